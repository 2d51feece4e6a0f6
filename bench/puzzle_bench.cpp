// One frame of the puzzle scene on the real start-up, update and render at 640 x 1120: stage 4_1
// (46 parts, half of them placed), a part carried under a pointer that moves every frame while
// the strip's content moves too (in play a carry stops the strip; here both run, the worst case).
// With finishing on, the finished object's clip (its turning glow and sparkles) plays over it on
// a loop, as when the last part goes in: the heaviest frame of the game.
// The yardstick in the same run: one full-screen picture painted straight with cairo.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "FrameTimes.h"
#include "framework/GameArt.h"
#include "framework/Main.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "puzzle/GameScene.h"
#include "puzzle/MyScroll.h"
#include "runtime/core/Value.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/BitmapData.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/Directories.h"
#include "runtime/render/CairoBaseline.h"
#include "runtime/render/Renderer.h"
#include "runtime/testing/TempDir.h"
#include "savedata/MyFileObject.h"

namespace {

struct Puzzle {
  rt::testkit::TempDir dir;
  std::unique_ptr<rt::Harness> harness;
  std::shared_ptr<Main> app;
  GameScene* scene = nullptr;
  std::unique_ptr<rt::BitmapData> frame;
  std::shared_ptr<rt::MovieClip> finished;
  double t = 0;

  Puzzle() {
    rt::Directories::setAppStorage(dir.path());
    MyFileObject::test_NewRun();
    harness = std::make_unique<rt::Harness>(24);
    GameArt::loadAll();
    app = harness->start<Main>();
    harness->step(60);  // the tables load
    // Half of 4_1 placed: part P in place P for P = 1..23, in that order.
    const rt::Value data(app->so->data);
    data["clear_data"][4].set(1, rt::Value(2));
    for (int p = 1; p <= 23; ++p) {
      data["chudan_data"][4][1].set(static_cast<std::size_t>(p), rt::Value(p));
      data["back_data"][4][1].set(static_cast<std::size_t>(p), rt::Value(p));
    }
    data["back_data"][4][1].set(0, rt::Value(23));
    app->NEXT_WORLD = 4;
    app->NEXT_STAGE = 1;
    app->sceneController->toScene(SceneClass::of<GameScene>());
    harness->stepUntil([&] {
      scene = dynamic_cast<GameScene*>(app->sceneController->getStartScene());
      return scene && scene->_start_end == 1 && !app->sceneController->isChanging();
    });
    harness->stepUntil([&] { return !scene->_return_check(); }, 400);  // the arrival wipe has ended
    // A free part whose slot shows, lifted with a long press.
    rt::Point slot = scene->slotPoint(24);
    for (int p = 24; p <= 46; ++p) {
      slot = scene->slotPoint(p);
      if (slot.x > 60 && slot.x < 580) break;
    }
    harness->press({std::round(slot.x), std::round(slot.y)});
    harness->step(10);
    frame = std::make_unique<rt::BitmapData>(640, 1120, false, 0xFF000000);
  }

  // The finished object's clip over the assembly, or not.
  void finishing(bool on) {
    if (!on) {
      if (finished && finished->parent()) finished->parent()->removeChild(finished.get());
      return;
    }
    if (!finished) {
      finished = std::dynamic_pointer_cast<rt::MovieClip>(rt::ArtLibrary::get().tryCreate("clear_4_1"));
      if (!finished) return;
      finished->setX(GameScene::kAssemblyX);
      finished->setY(GameScene::kAssemblyY);
    }
    if (!finished->parent()) scene->addChild(finished);
  }
  ~Puzzle() {
    app.reset();
    harness.reset();
    MyFileObject::test_NewRun();
    rt::Directories::resetToDefaults();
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
  void render(double scale = 1) {
    const int w = static_cast<int>(std::ceil(640 * scale - 1e-6)), h = static_cast<int>(std::ceil(1120 * scale - 1e-6));
    if (frame->width() != w || frame->height() != h) frame = std::make_unique<rt::BitmapData>(w, h, false, 0xFF000000);
    rt::Renderer::get().renderStage(harness->stage(), *frame, scale);
  }
};

void BM_PuzzleFrame(benchmark::State& state) {
  static Puzzle puzzle;
  puzzle.finishing(state.range(0) != 0);
  const double scale = static_cast<double>(state.range(1)) / 1000;
  bench::FrameTimes times;
  for (auto _ : state) {
    times.time([&] {
      puzzle.update();
      puzzle.render(scale);
    });
  }
  times.report(state, puzzle.frame->width() * puzzle.frame->height());
  state.counters["carrying"] = puzzle.scene->heldSprite() != nullptr ? 1 : 0;
  state.counters["finishing"] = puzzle.finished && puzzle.finished->parent() ? 1 : 0;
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

// The yardstick: one opaque full-screen picture painted straight with cairo.
void BM_FullScreenBlit(benchmark::State& state) {
  rt::BitmapData picture(640, 1120, false, 0xFF2EA8D8);
  rt::BitmapData target(640, 1120, false, 0xFF000000);
  const std::vector<rt::CairoBaseline::Item> items{{&picture, 0, 0}};
  for (auto _ : state) rt::CairoBaseline::paint(target, items);
}
BENCHMARK(BM_FullScreenBlit)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace
