// The whole game on the desktop with its API host on the loopback server answering the ad unit
// ids, for the tests of the adverts as the player meets them: booted on the headless harness in a
// fresh app-storage folder, with helpers to reach the stage select (where the SDK has started) and
// to wait while someone keeps touching the screen.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "adverts/AdManager.h"
#include "adverts/AppLovinMax.h"
#include "adverts/MaxExtension.h"
#include "adverts/MaxStub.h"
#include "framework/Main.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/SpineFixture.h"
#include "runtime/launch/LaunchOptions.h"
#include "runtime/testing/Harness.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"

namespace adrun {

inline const std::string kIds = "max_re_and=RV1&max_in_and=IS1&max_ban_and=BN1&max_rec_and=MR1";

struct AdvertRun : spine::AppFolder {
  // `beforeStart` runs in the app-storage folder before the game boots (to prepare a save).
  explicit AdvertRun(std::string ids = kIds, rt::Point screen = {640, 1120},
                     const std::function<void()>& beforeStart = {}) {
    harness.stage().setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    server.script("/api_v1/get_max.php", rt::testkit::ScriptedAnswer{.body = std::move(ids)});
    rt::LaunchOptions options;
    options.apiHost = "127.0.0.1:" + std::to_string(server.port());
    rt::LaunchOptions::setCurrent(options);
    if (beforeStart) beforeStart();
    app = harness.start<Main>();
    rt::testkit::settleUntil([&] { return ads().mediation()->completedApi(); }, 10000);
  }

  AdManager& ads() { return *app->adManager; }
  AppLovinMax& controller() { return *ads().mediation(); }
  MaxStub* stub() { return controller().bridge() ? controller().bridge()->stub() : nullptr; }
  SceneController& scenes() { return *app->sceneController; }
  const SceneClass* live() { return scenes().getStartClass(); }
  void runTo(const SceneClass* c) {
    if (live() != c) scenes().toScene(c);
    ASSERT_TRUE(harness.stepUntil([&] { return live() == c && !scenes().isChanging(); }, 400));
    harness.step(2);
  }
  // Title, then the stage select; the desktop's identifier arrives 1000 ms after that change.
  void toSelect() {
    runTo(SceneClass::of<TitleScene>());
    runTo(SceneClass::of<SelectScene>());
    harness.advanceMs(1500);
    harness.step();
  }
  // Time passes while the pointer moves now and then, so the idle interstitial stays away.
  void busyFor(std::int64_t ms) {
    for (std::int64_t left = ms; left > 0; left -= 30000) {
      harness.hover({300 + static_cast<double>(left % 7), 300});
      harness.advanceMs(std::min<std::int64_t>(left, 30000));
    }
  }
  // Stages 1_1 .. 1_n cleared (3) in the save map.
  void clearStages(int n) {
    const rt::Value clear = app->so->data->get("clear_data");
    for (int s = 1; s <= n; ++s) clear[1].set(static_cast<std::size_t>(s), 3);
  }
  bool delivered(const std::string& event) { return harness.traced("イベント送信完了 @ Event: " + event); }
  // The runtime's own focus notices, as the window or the phone raises them.
  void systemDeactivate() { harness.stage().dispatchEvent(rt::Event(std::string(rt::events::DEACTIVATE))); }
  void systemActivate() { harness.stage().dispatchEvent(rt::Event(std::string(rt::events::ACTIVATE))); }

  rt::testkit::TestHttpsServer server;
  rt::testkit::TrustTestServer trust{server};
  rt::Harness harness{24};
  std::shared_ptr<Main> app;
};

}  // namespace adrun
