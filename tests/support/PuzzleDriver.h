// Plays the puzzle scene by synthetic input only, frame by frame on the headless harness, as a
// player's finger would: drags the strip to bring a part into view, lifts the part with a long
// press or a steep drag, carries it until it hangs over a place and lets go.
//
// Use: boot the game on a harness (life::Game, or anything that made the real Main the document
// root), then
//     PuzzleDriver drive(harness, main);
//     GameScene& scene = drive.open(1, 4);   // as the stage select does: state 0, NEXT_*, toScene
//     drive.playToEnd();                     // every part in hint order; false when stuck
//     drive.drop(3, 3);                      // or one part onto one place
// open() returns once the arrival wipe has ended and the scene takes input; every gesture returns
// once the flights it started have landed. The driver only reads the scene's geometry (slot and
// place points, the lift height); all it does goes through the stage's input.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "framework/FadePop.h"
#include "framework/Main.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "puzzle/CatchParts.h"
#include "puzzle/GameScene.h"
#include "puzzle/MyScroll.h"
#include "runtime/core/Value.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/testing/Harness.h"

class PuzzleDriver {
 public:
  PuzzleDriver(rt::Harness& harness, Main& main) : h(harness), m(main) {}

  // Slots are used while their point lies this far inside the sides of the visible area.
  static constexpr double kViewMargin = 70;

  // Opens stage W_S as the stage select does: the stage state becomes 0 (unless keepState), the
  // stage to open is set and the puzzle scene asked for; returns once its arrival wipe has ended.
  GameScene& open(int world, int stage, bool keepState = false) {
    if (!keepState) m.so->data->get("clear_data").get(static_cast<std::size_t>(world)).set(static_cast<std::size_t>(stage), rt::Value(0));
    m.NEXT_WORLD = world;
    m.NEXT_STAGE = stage;
    m.sceneController->toScene(SceneClass::of<GameScene>());
    if (!h.stepUntil([&] { return started(); }, 400)) {
      std::string trace;
      for (const std::string& line : h.traceLog().lines()) trace += line + "\n";
      ADD_FAILURE() << "the puzzle scene never started; the trace:\n" << trace;
    }
    settle();
    return *scene();
  }

  // The live puzzle scene (null when another scene is live).
  GameScene* scene() const { return dynamic_cast<GameScene*>(m.sceneController->getStartScene()); }

  bool started() const {
    GameScene* s = scene();
    return s && s->_start_end == 1 && !m.sceneController->isChanging();
  }

  // Steps until a new puzzle scene, not `old`, has started. The old one is held weakly: in a
  // release build the new scene is often made where the freed one was, so addresses cannot tell
  // them apart.
  bool startedAfter(GameScene& old, int limit = 400) {
    const std::weak_ptr<rt::DisplayObject> was = old.shared_from_this();
    return h.stepUntil([&] { return was.expired() && started(); }, limit);
  }

  // Steps until nothing flies, the wipe has ended and the strip rests.
  void settle(int limit = 400) {
    EXPECT_TRUE(h.stepUntil(
        [&] {
          GameScene* s = scene();
          if (!s) return true;
          const bool wipe = s->wipe() && s->wipe()->_is_stat() == 1;
          const bool strip = s->strip() && s->strip()->loop_ovement_y() != 0;
          return !wipe && !s->flying() && !strip;
        },
        limit))
        << "the scene did not come to rest";
    h.step();
  }

  // Drags the strip sideways until part P's slot lies inside the view; a finger that holds
  // still one frame before it lifts leaves the strip without coasting.
  void bringIntoView(int part) {
    const rt::Rectangle view = h.stage().visibleArea();
    for (int tries = 0; tries < 30; ++tries) {
      const rt::Point slot = scene()->slotPoint(part);
      if (slot.x >= view.x + kViewMargin && slot.x <= view.x + view.width - kViewMargin) return;
      const double want = 320;
      const double dx = std::clamp(want - slot.x, -440.0, 440.0);
      // Below the slots, so that no part is the candidate and the first move scrolls; the finger
      // stays inside the strip (leaving it ends the touch).
      const rt::Point from{320 - dx / 2, slot.y + 80};
      h.press(from);
      h.step(2);
      const int steps = 8;
      for (int i = 1; i <= steps; ++i) {
        h.move({from.x + dx * i / steps, from.y});
        h.step();
      }
      h.step();  // holds still: the last drag step is 0
      h.release({from.x + dx, from.y});
      h.step(2);
      settle();
    }
    ADD_FAILURE() << "part " << part << " never came into view: its slot stands at " << scene()->slotPoint(part).x;
  }

  // Part P's slot point at whole units, as a finger presses (a press at a fraction of a unit
  // counts as a move in every frame, which stops the lift).
  rt::Point slotUnderFinger(int part) const {
    const rt::Point s = scene()->slotPoint(part);
    return {std::round(s.x), std::round(s.y)};
  }

  // Lifts part P with a long press on its slot; the finger stays down.
  void pickByLongPress(int part) {
    bringIntoView(part);
    at = slotUnderFinger(part);
    h.press(at);
    h.step(2);
    h.advanceMs(GameScene::kLongPressMs);
    h.step();
  }

  // Lifts part P with a steep drag upwards; the finger stays down.
  void pickBySteepDrag(int part) {
    bringIntoView(part);
    at = slotUnderFinger(part);
    h.press(at);
    h.step(2);
    for (int i = 1; i <= 3; ++i) {
      at.y -= 20;
      h.move(at);
      h.step();
    }
  }

  // Moves the finger so that the held part hangs over `target`, and waits until it stands there.
  void carryTo(rt::Point target) {
    const GameScene* s = scene();
    const double lift = s->liftHeight();
    const rt::Point finger{target.x, target.y + lift};
    const int steps = 6;
    const rt::Point from = at;
    for (int i = 1; i <= steps; ++i) {
      at = {from.x + (finger.x - from.x) * i / steps, from.y + (finger.y - from.y) * i / steps};
      h.move(at);
      h.step();
    }
    for (int i = 0; i < 80; ++i) {
      const CatchParts* held = s->heldSprite();
      if (!held || (std::abs(held->x() - target.x) < 1 && std::abs(held->y() - target.y) < 1)) break;
      h.step();
    }
  }

  // Lifts the finger and waits until the part has landed (the release reaches the scene's frame
  // step in the frame after the one that delivers it).
  void lift() {
    h.release(at);
    h.step(2);
    settle();
  }

  // Part P onto place X (its own or an exception place): long press (or steep drag), carry,
  // release.
  void drop(int part, int place, bool steep = false) {
    if (steep) {
      pickBySteepDrag(part);
    } else {
      pickByLongPress(part);
    }
    carryTo(scene()->placePoint(place));
    lift();
  }

  // The next move in hint order: the hinted place and the part that goes there (the place's own
  // part, or a free look-alike when the own part sits elsewhere); false when there is none.
  bool nextMove(int& part, int& place) const {
    const PuzzleRules& r = *scene()->rules();
    place = r.hintCandidate();
    if (place == 0) return false;
    const auto& hame = r.hame_no_arr();
    if (hame[static_cast<std::size_t>(place)] == 0) {
      part = place;
      return true;
    }
    for (int t = 1; t <= r.max_parts(); ++t) {
      if (hame[static_cast<std::size_t>(t)] != 0) continue;
      const auto& ex = r.reigai_no_arr()[static_cast<std::size_t>(t)];
      if (ex[1] > 0 && std::find(ex.begin() + 1, ex.end(), place) != ex.end()) {
        part = t;
        return true;
      }
    }
    return false;
  }

  // Plays every remaining part in hint order, lifting them by long presses and steep drags in
  // turn; true when the last part was accepted.
  bool playToEnd() {
    for (int guard = 0; guard < 2 * PuzzleRules::kMaxParts; ++guard) {
      GameScene* s = scene();
      if (!s || s->clear_flg > 0) return s != nullptr;
      int part = 0, place = 0;
      if (!nextMove(part, place)) return false;
      const int before = s->rules()->placedCount();
      drop(part, place, guard % 2 == 1);
      if (s->rules()->placedCount() != before + 1) {
        ADD_FAILURE() << "part " << part << " was not accepted into place " << place;
        return false;
      }
    }
    return false;
  }

  rt::Harness& h;
  Main& m;
  rt::Point at;  // where the finger is
};
