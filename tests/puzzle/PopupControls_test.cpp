// The README's "Where to tap" rows of the puzzle's pop-ups: each button's centre on the screen
// while its pop-up rests (placed at (0, 0) on top of the scene, as the scene places them).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "PuzzlePopWorld.h"
#include "adverts/AdManager.h"
#include "puzzle/BackPop.h"
#include "puzzle/ClearPop.h"
#include "puzzle/DogaGoPop.h"
#include "puzzle/DogaPop.h"
#include "puzzle/ResetPop.h"
#include "support/ReadmeRows.h"

namespace {

// Opens the puzzle's pop-ups one after another, records where their buttons lie at rest, and
// compares those centres with the rows readmeRows() returns. measure() fills the shared map `at`,
// and the comparison reads it, so it has to follow the last measure() call.
class PopupControls : public PuzzlePopWorld {
 protected:
  PopupControls() { main->adManager = std::make_unique<AdManager>(); }

  // Opens the pop-up, lets it come to rest and notes the centres of its controls.
  void measure(const std::string& name, const std::shared_ptr<BasePop>& pop, const std::function<void()>& open,
               const std::function<bool()>& resting, std::initializer_list<const char*> controls) {
    place(pop);
    open();
    // A timeout ends only this helper, not the test body; the controls then stay out of `at` and
    // the row count no longer matches.
    ASSERT_TRUE(harness.stepUntil(resting, 400)) << name;
    harness.step(2);
    for (const char* path : controls) {
      rt::DisplayObject* obj = harness.find(std::string("pop.") + path);
      ASSERT_NE(obj, nullptr) << path;
      at[name + " " + path] = rt::Harness::centreOf(*obj);
    }
    // Taken down before the next pop-up is placed, so that "pop." paths find the new one.
    pop->_remove();
    root->removeChild(pop.get());
  }

  std::map<std::string, rt::Point> at;
};

TEST_F(PopupControls, TheReadmePositionsAreWhereTheButtonsAre) {
  auto back = std::make_shared<BackPop>(1, 1, 1);
  measure("BackPop", back, [&] { back->_open("0/8"); }, [&] { return back->currentFrame() == BackPop::kInputFrame; },
          {"s5._btn", "s6._btn"});
  auto reset = std::make_shared<ResetPop>(1, 1);
  measure("ResetPop", reset, [&] { reset->_open(); }, [&] { return reset->currentFrame() == ResetPop::kInputFrame; },
          {"s5._btn", "s6._btn"});
  auto offer = std::make_shared<DogaPop>();
  measure("DogaPop", offer, [&] { offer->_open(0, 0); }, [&] { return offer->currentFrame() == DogaPop::kRestFrame; },
          {"s5._btn", "s6._btn"});
  auto hint = std::make_shared<DogaGoPop>();
  // It rests on frame 1, so there is nothing to wait for beyond measure()'s two extra steps.
  measure("DogaGoPop", hint, [&] { hint->_open(1, 1, 1); }, [] { return true; }, {"s5._btn"});
  auto clear = std::make_shared<ClearPop>(0, 1);
  // Registered before measure(), whose stepping relies on these _loop() calls while the pop-up
  // reports itself open.
  root->addEventListener(rt::events::ENTER_FRAME, [&](rt::Event&) {
    if (clear->_is_stat() == 1) clear->_loop();
  });
  auto* camera = clear->child<rt::MovieClip>("kamera_btn");
  measure("ClearPop", clear, [&] { clear->_open(1, 1); },
          [&] { return camera->visible() && camera->currentFrame() == camera->totalFrames(); },
          {"closeBtn._anim._btn", "retryBtn._anim._btn", "kamera_btn._anim._btn"});

  // Printed ahead of the checks, so the rows come out even when the comparison fails.
  if (std::getenv("KP_POPUPS_PRINT")) {
    for (const auto& [name, p] : at) std::printf("| `%s` | %.0f, %.0f |\n", name.c_str(), p.x, p.y);
  }
  std::map<std::string, rt::Point> listed = readmeRows("Puzzle pop-ups");
  // Equal sizes plus every measured name being found rule out leftover rows.
  ASSERT_EQ(listed.size(), at.size()) << "one row per control";
  for (const auto& [name, p] : at) {
    ASSERT_TRUE(listed.count(name)) << name;
    // Printed rows are rounded to whole units, up to 0.5 off, hence the tolerance of 1.
    EXPECT_NEAR(listed[name].x, p.x, 1) << name;
    EXPECT_NEAR(listed[name].y, p.y, 1) << name;
    // Every control lies above the advert band.
    EXPECT_LT(p.y + 44, 1020) << name;
  }
}

}  // namespace
