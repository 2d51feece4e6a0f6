// The whole game booted on the headless harness for the lifecycle and the platform services'
// tests: the stage select reached (so the opt-in chain has run), the runtime's own focus notices,
// and an advert source with a ready rectangle for the resume interstitial.
#pragma once

#include <memory>
#include <string>

#include "SpineFixture.h"
#include "adverts/AdManager.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "runtime/core/Event.h"
#include "runtime/testing/Harness.h"
#include "savedata/MyFileObject.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"

namespace life {

using spine::ScriptedAds;

// The game booted on the stage, taken to the stage select (so the opt-in chain has run).
struct Game {
  explicit Game(rt::Point screen = {640, 1120}) : harness(24) {
    harness.stage().setScreenSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    app = harness.start<Main>();
  }
  Main& main() { return *app; }
  MainShori& shori() { return *app->mainShori; }
  SceneController& scenes() { return *app->sceneController; }
  std::shared_ptr<MyFileObject> store() { return std::dynamic_pointer_cast<MyFileObject>(app->so); }
  double frameRate() { return harness.stage().frameRate(); }
  const SceneClass* live() { return scenes().getStartClass(); }

  void runTo(const SceneClass* c) {
    if (live() != c) scenes().toScene(c);
    ASSERT_TRUE(harness.stepUntil([&] { return live() == c; }, 200));
    harness.step(10);  // the cover has lifted
  }
  void toSelect() {
    runTo(SceneClass::of<TitleScene>());
    runTo(SceneClass::of<SelectScene>());
    harness.advanceMs(1500);  // the desktop's identifier arrives and the chain completes
    harness.step();
  }
  // The runtime's own notices, as the window or the phone raises them.
  void systemDeactivate() { harness.stage().dispatchEvent(rt::Event(std::string(rt::events::DEACTIVATE))); }
  void systemActivate() { harness.stage().dispatchEvent(rt::Event(std::string(rt::events::ACTIVATE))); }
  // Puts the game's advert source aside for one with a ready rectangle, so that a resume can show
  // its interstitial; the scene controller keeps the original.
  ScriptedAds& readyAds() {
    keptAds = std::move(app->adManager);
    auto ads = std::make_unique<ScriptedAds>();
    ads->rectanReady = true;
    ads->setChudanFukkiOn(true);
    ScriptedAds& ref = *ads;
    app->adManager = std::move(ads);
    return ref;
  }
  ~Game() {
    if (keptAds) app->adManager = std::move(keptAds);
  }

  rt::Harness harness;
  std::shared_ptr<Main> app;
  std::unique_ptr<AdManager> keptAds;
};

}  // namespace life
