// One frame of the puzzle scene on the real start-up, update and render at 640 x 1120: stage 4_1
// (46 parts, half of them placed), a part carried under a pointer that moves every frame while
// the strip's content moves too (in play a carry stops the strip; here both run, the worst case).
// With finishing on, the finished object's clip (its turning glow and sparkles) plays over it on
// a loop, as when the last part goes in.
// The heaviest frame of the game: every part on the assembly but the one carried, the strip moving
// and the finished object's clip over it; on 4_1 and, once each, on every stage (the slowest
// reported).
// With the renderer's two shortcuts (a frame that begins with the paints of the frames before
// starts from a copy of their pixels; large translucent fills laid through coverage masks), with
// one of them, and painting everything plainly; every stage's frames are also compared byte for
// byte with those painted plainly.
// The yardstick in the same run: one full-screen picture painted straight with cairo.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "FrameTimes.h"
#include "framework/Main.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "puzzle/GameScene.h"
#include "puzzle/MyScroll.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Value.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/BitmapData.h"
#include "runtime/render/CairoBaseline.h"
#include "runtime/render/Renderer.h"
#include "savedata/Tables.h"

namespace {

struct Puzzle : bench::BootedGame {
  GameScene* scene = nullptr;
  std::unique_ptr<rt::BitmapData> frame;
  std::shared_ptr<rt::MovieClip> finished;
  int world = 0, stage = 0, asked = 0, placed = 0;
  rt::Point held;
  double t = 0;

  Puzzle() {
    harness->step(60);  // the tables load
    frame = std::make_unique<rt::BitmapData>(640, 1120, false, 0xFF000000);
  }

  // The stage's number of parts; 0 for a stage the tables do not have.
  int partsOf(int w, int s) const { return rt::toInt32(rt::textToNumber(app->_tables->getStageData(w, s, 4))); }

  // Opens stage w_s with parts 1..n in places 1..n, in that order (n < 0: all but the last), and
  // lifts a free part whose slot shows with a long press.
  void open(int w, int s, int n) {
    if (w == world && s == stage && n == asked) return;
    asked = n;
    finishing(false);
    finished.reset();
    if (scene) harness->release(held);
    const int parts = partsOf(w, s);
    if (n < 0) n = parts - 1;
    const rt::Value data(app->so->data);
    data["clear_data"][w].set(static_cast<std::size_t>(s), rt::Value(2));
    for (int p = 1; p <= parts; ++p) {
      data["chudan_data"][w][s].set(static_cast<std::size_t>(p), rt::Value(p <= n ? p : 0));
      data["back_data"][w][s].set(static_cast<std::size_t>(p), rt::Value(p <= n ? p : 0));
    }
    data["back_data"][w][s].set(0, rt::Value(n));
    app->NEXT_WORLD = w;
    app->NEXT_STAGE = s;
    scene = nullptr;
    app->sceneController->toScene(SceneClass::of<GameScene>());
    harness->stepUntil([&] {
      scene = dynamic_cast<GameScene*>(app->sceneController->getStartScene());
      return scene && scene->_start_end == 1 && !app->sceneController->isChanging() && scene->world_no() == w &&
             scene->stage_no() == s;
    });
    harness->stepUntil([&] { return !scene->_return_check(); }, 400);  // the arrival wipe has ended
    rt::Point slot = scene->slotPoint(n + 1);
    for (int p = n + 1; p <= parts; ++p) {
      slot = scene->slotPoint(p);
      if (slot.x > 60 && slot.x < 580) break;
    }
    if (slot.x <= 60 || slot.x >= 580) {
      // The free part lies beyond the shown stretch of the strip: bring its slot to the middle.
      rt::DisplayObject* content = scene->strip()->target();
      content->setX(content->x() + 320 - slot.x);
      harness->step();
      slot = scene->slotPoint(n + 1);
    }
    held = {std::round(slot.x), std::round(slot.y)};
    harness->press(held);
    harness->step(10);
    world = w;
    stage = s;
    placed = n;
  }

  // The finished object's clip over the assembly, or not.
  void finishing(bool on) {
    if (!on) {
      if (finished && finished->parent()) finished->parent()->removeChild(finished.get());
      return;
    }
    if (!finished) {
      const std::string name = "clear_" + std::to_string(world) + "_" + std::to_string(stage);
      finished = std::dynamic_pointer_cast<rt::MovieClip>(rt::ArtLibrary::get().tryCreate(name));
      if (!finished) return;
      finished->setX(GameScene::kAssemblyX);
      finished->setY(GameScene::kAssemblyY);
    }
    if (!finished->parent()) scene->addChild(finished);
  }

  // One frame: input, the strip, the loop's frame, the clip's loop; rendering when `render`.
  void update() {
    t += 1;
    harness->move({320 + 180 * std::sin(t / 9), 520 + 200 * std::cos(t / 13)});
    MyScrollHorizontal* strip = scene->strip();
    strip->_start();
    strip->target()->setX(strip->MIN_X + strip->distance() * (0.5 + 0.5 * std::sin(t / 20)));
    harness->step();
    if (finished && finished->parent() && finished->currentFrame() == finished->totalFrames()) finished->gotoAndPlay(1);
  }
  void render(double scale = 1, rt::Renderer& renderer = rt::Renderer::get()) {
    const int w = static_cast<int>(std::ceil(640 * scale - 1e-6)), h = static_cast<int>(std::ceil(1120 * scale - 1e-6));
    if (frame->width() != w || frame->height() != h) frame = std::make_unique<rt::BitmapData>(w, h, false, 0xFF000000);
    renderer.renderStage(harness->stage(), *frame, scale);
  }
  void frameTimed(bench::FrameTimes& times, double scale = 1, rt::Renderer& renderer = rt::Renderer::get()) {
    times.time([&] {
      update();
      render(scale, renderer);
    });
  }
  void report(benchmark::State& state, const bench::FrameTimes& times) const {
    times.report(state, frame->width() * frame->height());
    state.counters["carrying"] = scene->heldSprite() != nullptr ? 1 : 0;
    state.counters["finishing"] = finished && finished->parent() ? 1 : 0;
    state.counters["placed"] = placed;
  }
};

Puzzle& puzzle() {
  static Puzzle p;
  return p;
}

void BM_PuzzleFrame(benchmark::State& state) {
  Puzzle& puzzle = ::puzzle();
  puzzle.open(4, 1, 23);
  puzzle.finishing(state.range(0) != 0);
  const double scale = static_cast<double>(state.range(1)) / 1000;
  bench::FrameTimes times;
  for (auto _ : state) puzzle.frameTimed(times, scale);
  puzzle.report(state, times);
}
// At design size, and at the window's scale above it (a 2560 x 1440 screen, a 4K one).
BENCHMARK(BM_PuzzleFrame)
    ->ArgNames({"finishing", "scale_permille"})
    ->Args({0, 1000})
    ->Args({1, 1000})
    ->Args({0, 1157})
    ->Args({0, 1736})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// A renderer of its own that paints everything plainly: no kept bottom, every fill straight.
rt::Renderer& paintingInFull() {
  static rt::Renderer renderer({false, false});
  return renderer;
}

// The game's renderer with both of its shortcuts; a renderer of its own for each other choice.
rt::Renderer& rendererWith(bool keepBottom, bool fillThroughMasks) {
  if (keepBottom && fillThroughMasks) return rt::Renderer::get();
  if (!keepBottom && !fillThroughMasks) return paintingInFull();
  static rt::Renderer keepsOnly({true, false}), masksOnly({false, true});
  return keepBottom ? keepsOnly : masksOnly;
}

// The heaviest frame: 4_1 with 45 parts placed and the 46th carried, the strip moving, clear_4_1
// (its turning glow and sparkles) playing over it.
void BM_HeaviestFrame(benchmark::State& state) {
  Puzzle& puzzle = ::puzzle();
  puzzle.open(4, 1, -1);
  puzzle.finishing(true);
  rt::Renderer& renderer = rendererWith(state.range(0) != 0, state.range(1) != 0);
  bench::FrameTimes times;
  for (auto _ : state) puzzle.frameTimed(times, 1, renderer);
  puzzle.report(state, times);
  state.counters["restored_paints"] = static_cast<double>(renderer.restoredPaints());
}
BENCHMARK(BM_HeaviestFrame)
    ->ArgNames({"kept_bottom", "fill_masks"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

// The same frame on every stage, 96 frames each (four turns of a 24-frame glow loop at least):
// the slowest stage's median and p99 (world * 10 + stage names it), the fastest's median, and the
// blit beside the slowest.
void BM_HeaviestFrameEveryStage(benchmark::State& state) {
  Puzzle& puzzle = ::puzzle();
  struct Stage {
    int id;
    double median, p99, blit;
  };
  std::vector<Stage> stages;
  rt::BitmapData inFull(640, 1120, false, 0xFF000000);
  int differing = 0;
  for (auto _ : state) {
    stages.clear();
    differing = 0;
    for (int w = 1; w <= 7; ++w) {
      for (int s = 1; s <= 5; ++s) {
        if (puzzle.partsOf(w, s) < 2) continue;
        puzzle.open(w, s, -1);
        puzzle.finishing(true);
        // First decodes and rasters; the renderer that paints in full sees the same frames, so the
        // two have the same history (a drawing held at one scale is drawn exactly from its second
        // frame on).
        auto inFullToo = [&] { paintingInFull().renderStage(puzzle.harness->stage(), inFull, 1); };
        for (int i = 0; i < 8; ++i) puzzle.update(), puzzle.render(), inFullToo();
        bench::FrameTimes times;
        for (int i = 0; i < 96; ++i) {
          puzzle.frameTimed(times);
          inFullToo();
          differing += std::memcmp(inFull.pixels(), puzzle.frame->pixels(), 640 * 1120 * 4) != 0;
        }
        stages.push_back({w * 10 + s, times.median(), times.p99(), times.blitMedian()});
      }
    }
  }
  if (stages.empty()) return;
  auto by = [](const Stage& a, const Stage& b) { return a.median < b.median; };
  const Stage& slowest = *std::max_element(stages.begin(), stages.end(), by);
  state.counters["stages"] = static_cast<double>(stages.size());
  state.counters["slowest_stage"] = slowest.id;
  state.counters["slowest_ms"] = slowest.median;
  state.counters["slowest_p99_ms"] = slowest.p99;
  state.counters["blit_ms"] = slowest.blit;
  state.counters["fastest_ms"] = std::min_element(stages.begin(), stages.end(), by)->median;
  state.counters["frames_unlike_painted_in_full"] = differing;
}
BENCHMARK(BM_HeaviestFrameEveryStage)->Unit(benchmark::kMillisecond)->Iterations(1);

// The yardstick: one opaque full-screen picture painted straight with cairo.
void BM_FullScreenBlit(benchmark::State& state) {
  rt::BitmapData picture(640, 1120, false, 0xFF2EA8D8);
  rt::BitmapData target(640, 1120, false, 0xFF000000);
  const std::vector<rt::CairoBaseline::Item> items{{&picture, 0, 0}};
  for (auto _ : state) rt::CairoBaseline::paint(target, items);
}
BENCHMARK(BM_FullScreenBlit)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace
