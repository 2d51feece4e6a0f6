// The system facade: the user identifier in the save store, and the inquiry page that this game
// cannot open, called from a real tap.
#include "services/SysUtil.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "framework/MyClickManager.h"
#include "framework/SpineFixture.h"
#include "runtime/display/Sprite.h"
#include "runtime/platform/Browser.h"

namespace {

TEST(SysUtil, TheUserIdIsMadeOnceStoredAndFlushed) {
  spine::ControllerRig rig;
  const std::string id = SysUtil::getUserId();
  EXPECT_TRUE(std::regex_match(id, std::regex("[a-zA-Z]{16}"))) << id;
  EXPECT_EQ(SysUtil::getUserId(), id);
  // Reads the save file and not the store in memory, which shows that the new identifier was
  // flushed at once.
  ASSERT_TRUE(rig.folder.primaryOnDisk());
  EXPECT_EQ(rig.folder.primaryOnDisk()->get("qm_user_id").toText(), id);

  // A stored identifier is returned as it is, without a check of its form: this one has 14
  // letters, not 16.
  rig.main->so->data->set("qm_user_id", "KeptFromBefore");
  EXPECT_EQ(SysUtil::getUserId(), "KeptFromBefore");
}

TEST(SysUtil, OpenContactFromATapLogsAndOpensNothing) {
  spine::ControllerRig rig;
  // The recorded pages are shared by the whole process, so those of earlier tests have to go
  // first.
  rt::Browser::clearRecorded();
  MyClickManager taps;
  auto button = std::make_shared<rt::Sprite>();
  // The filled square gives the sprite an area that can be hit; the tap at (50, 50) lands in its
  // middle.
  button->graphics()->beginFill(0xFFFFFF);
  button->graphics()->drawRect(0, 0, 100, 100);
  button->graphics()->endFill();
  rig.main->addChild(button);
  int taps_seen = 0;
  taps.addEventListener(button.get(), [&](rt::PointerEvent&) {
    ++taps_seen;
    SysUtil::openContact();
  });
  rig.harness.tap({50, 50});
  rig.harness.advanceMs(2);
  EXPECT_EQ(taps_seen, 1);
  EXPECT_EQ(rig.harness.traceLog().count("[SysUtil] <ERROR> openContact() @ 問い合わせを使うには ServerAccessManager が必要。"), 1u);
  // The missing manager is reported in the log only; no exception may escape through the tap
  // listener.
  EXPECT_EQ(rig.harness.traceLog().count("uncaught exception"), 0u);
  EXPECT_TRUE(rt::Browser::recorded().empty());
}

TEST(SysUtil, OpenReviewOpensTheReviewPageOnTheApiHost) {
  spine::ControllerRig rig;
  rt::Browser::clearRecorded();
  rig.main->domain = "api.example.test:8443";
  SysUtil::openReview();
  // The host is used together with its port, and the page is recorded instead of being opened in a
  // real browser.
  EXPECT_EQ(rt::Browser::recorded(), std::vector<std::string>{"https://api.example.test:8443/api_v1/review.php?app_id=126"});
  EXPECT_EQ(rig.harness.traceLog().count("[runtime] browser @ recorded https://api.example.test:8443/api_v1/review.php"), 1u)
      << "the trace shows the page without its query";

  rt::Browser::clearRecorded();
  // With no host there is no address to build, so the call logs a warning and opens nothing.
  rig.main->domain.clear();
  SysUtil::openReview();
  EXPECT_TRUE(rt::Browser::recorded().empty());
  EXPECT_EQ(rig.harness.traceLog().count("[MyUtil] <WARNING> _review() @ APIサーバーのホストが設定されていません。"), 1u);
}

}  // namespace
