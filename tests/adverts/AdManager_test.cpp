// The advert coordinator with no advert source yet: its counters and clocks, and the answers
// of an app that has nothing to show.
#include <gtest/gtest.h>

#include <memory>

#include "adverts/AdManager.h"
#include "framework/Main.h"
#include "runtime/core/Runtime.h"

namespace {

class MemoryStore : public BaseSharedObject {
 public:
  bool flush() override { return true; }
};

struct AdRig {
  AdRig() {
    rt::Runtime::reset(true);
    app.so = std::make_shared<MemoryStore>();
    ads = std::make_unique<AdManager>();
  }
  void wait(std::int64_t ms) { rt::Runtime::get().virtualClock()->advance(ms); }
  Main app;
  std::unique_ptr<AdManager> ads;
};

TEST(AdManager, CountsChangesAndWholeSecondsSinceTheLastReset) {
  AdRig rig;
  rig.wait(1500);
  rig.ads->addSceneChangeCnt();
  rig.ads->addSceneChangeCnt();
  EXPECT_EQ(rig.ads->getLastInterChangeCnt(), 2);
  EXPECT_EQ(rig.ads->getLastInterSec(), 1);
  EXPECT_EQ(rig.ads->getLastRewardVideoSec(), 1);
  rig.ads->resetInterAdCondition();
  rig.wait(2000);
  EXPECT_EQ(rig.ads->getLastInterChangeCnt(), 0);
  EXPECT_EQ(rig.ads->getLastInterSec(), 2);
  EXPECT_EQ(rig.ads->getLastRewardVideoSec(), 3) << "a reset leaves the rewarded clock alone";
  rig.ads->zengamenCnt = 4;
  rig.ads->addSceneChangeCnt();
  rig.ads->reset();
  EXPECT_EQ(rig.ads->zengamenCnt, 0);
  EXPECT_EQ(rig.ads->getLastInterChangeCnt(), 0);
}

TEST(AdManager, WithNoAdvertSourceNothingIsReadyAndEveryPlayFails) {
  AdRig rig;
  rig.ads->useInterAdMC();
  EXPECT_FALSE(rig.ads->isSinsaMode());
  EXPECT_FALSE(rig.ads->isReadyInterstitial());
  EXPECT_FALSE(rig.ads->isReadyInterAdRectan());
  EXPECT_FALSE(rig.ads->isPlayingInterstitial());
  EXPECT_FALSE(rig.ads->_is_disp_interAdMC());
  EXPECT_FALSE(rig.ads->_is_disp_jishaZengamen());
  EXPECT_FALSE(rig.ads->_start_interAdMC("Chudan"));
  std::string result;
  rig.ads->playInterstitial("SceneChange", [&](const std::string& r) { result = r; }, "SceneChange");
  EXPECT_EQ(result, "failed") << "before the call returns";
}

TEST(AdManager, NoAdsModeFollowsTheSaveKey) {
  AdRig rig;
  EXPECT_FALSE(rig.ads->isNoAdMode());
  rig.app.so->data->set("noad", 1);
  EXPECT_TRUE(rig.ads->isNoAdMode());
  rig.app.so->data->set("noad", 2);
  EXPECT_FALSE(rig.ads->isNoAdMode());
}

TEST(AdManager, TheEndHookGetsTheKindOfTheLastStartOnce) {
  AdRig rig;
  std::vector<std::string> ends;
  rig.ads->useInterAdMC({}, [&](bool video, const std::string& kubun) {
    ends.push_back(std::string(video ? "video " : "static ") + kubun);
  });
  rig.ads->callInterAdEndCallback();
  rig.ads->setChudanFukkiOn(true);
  EXPECT_TRUE(rig.ads->getChudanFukkiOn());
  EXPECT_EQ(ends, std::vector<std::string>{"static null"}) << "nothing had started";
}

}  // namespace
