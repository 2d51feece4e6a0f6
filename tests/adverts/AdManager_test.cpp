// The advert coordinator with no advert source yet: its counters and clocks, and the answers
// of an app that has nothing to show.
#include <gtest/gtest.h>

#include <memory>

#include "adverts/AdManager.h"
#include "framework/Main.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "support/MemoryStore.h"

namespace {

// An application with an in-memory save and a coordinator on the virtual clock, so that time moves
// only through wait().
struct AdRig {
  AdRig() {
    rt::Runtime::reset(true);
    app.so = std::make_shared<MemoryStore>();
    // Made last, after the clock and the save are in place: the tests count its seconds from this
    // moment.
    ads = std::make_unique<AdManager>();
  }
  void wait(std::int64_t ms) { rt::Runtime::get().virtualClock()->advance(ms); }
  // Declared before the coordinator, so it is destroyed after it.
  Main app;
  std::unique_ptr<AdManager> ads;
};

TEST(AdManager, CountsChangesAndWholeSecondsSinceTheLastReset) {
  AdRig rig;
  rig.wait(1500);
  rig.ads->addSceneChangeCnt();
  rig.ads->addSceneChangeCnt();
  EXPECT_EQ(rig.ads->getLastInterChangeCnt(), 2);
  // 1500 ms gives 1, because seconds are cut to whole ones and not rounded.
  EXPECT_EQ(rig.ads->getLastInterSec(), 1);
  EXPECT_EQ(rig.ads->getLastRewardVideoSec(), 1);
  rig.ads->resetInterAdCondition();
  // The interstitial clock now counts from the reset and reaches 2; the rewarded one has run 3500
  // ms since the start and reads 3.
  rig.wait(2000);
  EXPECT_EQ(rig.ads->getLastInterChangeCnt(), 0);
  EXPECT_EQ(rig.ads->getLastInterSec(), 2);
  EXPECT_EQ(rig.ads->getLastRewardVideoSec(), 3) << "a reset leaves the rewarded clock alone";
  rig.ads->zengamenCnt = 4;
  rig.ads->addSceneChangeCnt();
  // Unlike resetInterAdCondition alone, this is also expected to clear the full-screen counter.
  rig.ads->reset();
  EXPECT_EQ(rig.ads->zengamenCnt, 0);
  EXPECT_EQ(rig.ads->getLastInterChangeCnt(), 0);
}

TEST(AdManager, WithNoAdvertSourceNothingIsReadyAndEveryPlayFails) {
  AdRig rig;
  EXPECT_FALSE(rig.ads->isSinsaMode());
  EXPECT_FALSE(rig.ads->isReadyInterstitial());
  EXPECT_FALSE(rig.ads->isReadyInterAdRectan());
  EXPECT_FALSE(rig.ads->isPlayingInterstitial());
  EXPECT_FALSE(rig.ads->_is_disp_interAdMC());
  EXPECT_FALSE(rig.ads->_is_disp_jishaZengamen());
  EXPECT_FALSE(rig.ads->_start_interAdMC("Chudan")) << "no overlay made";
  std::string result;
  // No time passes before the check, so the callback has to run inside the call.
  rig.ads->playInterstitial("SceneChange", [&](const std::string& r) { result = r; }, "SceneChange");
  EXPECT_EQ(result, "failed") << "before the call returns";
}

TEST(AdManager, NoAdsModeFollowsTheSaveKey) {
  AdRig rig;
  EXPECT_FALSE(rig.ads->isNoAdMode());
  rig.app.so->data->set("noad", 1);
  EXPECT_TRUE(rig.ads->isNoAdMode());
  // Only the value 1 means no adverts; another non-zero number does not switch the mode on.
  rig.app.so->data->set("noad", 2);
  EXPECT_FALSE(rig.ads->isNoAdMode());
}

TEST(AdManager, TheEndHookGetsTheKindOfTheLastStartOnce) {
  AdRig rig;
  std::vector<std::string> ends;
  // The hook's two arguments are joined into one text, so a single comparison covers the kind, the
  // name and the number of calls.
  rig.ads->useInterAdMC({}, [&](bool video, const std::string& kubun) {
    ends.push_back(std::string(video ? "video " : "static ") + kubun);
  });
  rig.ads->callInterAdEndCallback();
  // Setting this flag must not run the hook again: the list below still holds one entry.
  rig.ads->setChudanFukkiOn(true);
  EXPECT_TRUE(rig.ads->getChudanFukkiOn());
  EXPECT_EQ(ends, std::vector<std::string>{"static null"}) << "nothing had started";
}

// A coordinator whose store-review answer the test sets.
class ReviewAds : public AdManager {
 public:
  // Read at each call, so a test can choose the mode after construction.
  bool sinsa = false;
  bool isSinsaMode() const override { return sinsa; }
};

// Runs the four combinations of store review and no-ads. The show requests are refused by either
// mode, while sinsaCheck follows the store review alone: it stays true in the row with only
// no-ads. Closing and the in-house full screen must behave alike in all four.
TEST(AdManager, TheModesRefuseOnlyTheShowRequests) {
  struct Case {
    const char* intent;
    bool sinsa, noad;
    bool shows, sinsaCheck;
  };
  const Case cases[] = {
      {"no mode: both requests are taken", false, false, true, true},
      {"store review refuses both and says no adverts", true, false, false, false},
      {"no-ads refuses both but adverts may still be shown", false, true, false, true},
      {"both modes", true, true, false, false},
  };
  for (const Case& c : cases) {
    AdRig rig;
    // The rig supplies the clock, the application and the save; its own coordinator stays idle
    // while this one is tested.
    ReviewAds ads;
    ads.sinsa = c.sinsa;
    rig.app.so->data->set("noad", c.noad ? 1 : 0);
    ads.showFooter();
    ads.showRectan();
    EXPECT_EQ(ads.isShownFooter(), c.shows) << c.intent;
    EXPECT_EQ(ads.isShownRectan(), c.shows) << c.intent;
    EXPECT_EQ(ads.sinsaCheck(), c.sinsaCheck) << c.intent;
    ads.closeFooter();
    ads.closeRectan();
    EXPECT_FALSE(ads.isShownFooter()) << c.intent << ": the closes work in every mode";
    EXPECT_FALSE(ads.isShownRectan()) << c.intent;
    // Called before useJishaZengamen, so the counter must stay at 0; after it the two calls below
    // bring it to exactly 2.
    ads._start_jishaZengamen();
    EXPECT_EQ(ads.zengamenCnt, 0) << c.intent << ": not enabled, so not counted";
    ads.useJishaZengamen();
    ads._start_jishaZengamen();
    ads._start_jishaZengamen();
    EXPECT_EQ(ads.zengamenCnt, 2) << c.intent << ": the in-house full screen ignores the modes";
    EXPECT_FALSE(ads._is_disp_jishaZengamen() || ads._is_disp_jishaWall() || ads._is_disp_interAdMC())
        << c.intent << ": no advert clip exists, so none is modal";
  }
}

// Both parents' offsets count: the centre lies at 40 + 130 + 300 / 2 = 320 across and 300 + 80 +
// 250 / 2 = 505 down.
TEST(AdManager, TheRectangleIsCentredOnItsTargetAndAsWideAsIt) {
  AdRig rig;
  auto pop = std::make_shared<rt::Sprite>();
  pop->setX(40);
  pop->setY(300);
  auto placeholder = std::make_shared<rt::Shape>();
  placeholder->graphics().beginFill(0x808080);
  placeholder->graphics().drawRect(0, 0, 300, 250);
  placeholder->graphics().endFill();
  placeholder->setX(130);
  placeholder->setY(80);
  pop->addChild(placeholder);
  rig.ads->showRectan(placeholder.get());
  EXPECT_EQ(rig.ads->rectanCenter(), (rt::Point{40 + 130 + 150, 300 + 80 + 125}));
  EXPECT_DOUBLE_EQ(rig.ads->rectanWidth(), 300);
  rig.ads->closeRectan();
  // The move would put the centre at 40 + 0 + 150 = 190. The later 320 therefore proves that a
  // call without a target reuses the stored place and does not measure the old target again.
  placeholder->setX(0);
  rig.ads->showRectan();
  EXPECT_TRUE(rig.ads->isShownRectan());
  EXPECT_EQ(rig.ads->rectanCenter(), (rt::Point{320, 505})) << "without a target the last place again";
}

TEST(AdManager, ClosingEverythingWithdrawsBothRequests) {
  AdRig rig;
  rig.ads->showFooter();
  rig.ads->showRectan();
  rig.ads->closeAllAdsAndJisha();
  EXPECT_FALSE(rig.ads->isShownFooter());
  EXPECT_FALSE(rig.ads->isShownRectan());
  rig.ads->closeAllAdsAndJisha();  // safe with nothing open
}

TEST(AdManager, ARewardedVideoWithNoneReadyFailsBeforeThePlayReturnsAndPausesNothing) {
  AdRig rig;
  EXPECT_FALSE(rig.ads->isReadyRewardedAd());
  std::vector<std::string> results;
  rig.ads->playRewardedAd("Hint", [&](const std::string& r) { results.push_back(r); });
  // Checked before the clock moves, so the failure was reported during the call itself.
  EXPECT_EQ(results, std::vector<std::string>{"failed"});
  EXPECT_EQ(rig.app.chudanFlg, 0);
  // Five seconds more would bring out a delayed second report.
  rig.wait(5000);
  EXPECT_EQ(results.size(), 1u) << "the callback runs once";
}

}  // namespace
