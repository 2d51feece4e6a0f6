// One frame of the renderer at design size (640 x 1120): 200 pictures of 100 x 100 at whole-unit
// places, 20 text fields and 20 vector shapes, against cairo painting the same 200 pictures
// straight (the yardstick). Variants show what leaves the fast path: text that changes every
// frame (no cached picture), pictures scaled, rotated, or coloured. Last, the finished object's
// turning glow (600 x 600) as the game shows it, beside its picture turned and one full-screen blit;
// and a window above design size whose frames are interleaved with 1x snapshots of the scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "FrameTimes.h"
#include "framework/GameArt.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/CairoBaseline.h"
#include "runtime/render/Renderer.h"

namespace {

using namespace rt;

constexpr int kBitmaps = 200, kTexts = 20, kShapes = 20;

// Ten pictures like the game's parts: a soft-edged coloured disc with an outline, alpha around.
std::vector<std::shared_ptr<BitmapData>> pictures() {
  const std::uint32_t colors[] = {0x2EA8D8, 0x1B6FA8, 0xBFE9FF, 0xF6E3B4, 0x4CB05A,
                                  0x2E7D3A, 0xFF7A6B, 0xFFC93C, 0xB9794A, 0xFFFFFF};
  std::vector<std::shared_ptr<BitmapData>> out;
  for (std::uint32_t c : colors) {
    auto pic = std::make_shared<BitmapData>(100, 100, true, 0);
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        double d = std::hypot(x - 49.5, y - 49.5);
        if (d < 44) pic->setPixel32(x, y, 0xFF000000u | c);
        else if (d < 48) pic->setPixel32(x, y, 0xFF3A3A4Au);
        else if (d < 50) pic->setPixel32(x, y, 0x803A3A4Au);
      }
    }
    out.push_back(pic);
  }
  return out;
}

struct Scene {
  std::vector<std::shared_ptr<BitmapData>> pics = pictures();
  std::vector<std::shared_ptr<Bitmap>> bitmaps;
  std::vector<std::shared_ptr<TextField>> texts;
  std::vector<CairoBaseline::Item> baseline;
  std::unique_ptr<BitmapData> frame;

  explicit Scene(bool withTextsAndShapes = true) {
    Runtime::reset(true);
    Stage::reset();
    Stage& stage = Stage::get();
    auto root = stage.createRoot<Sprite>();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> px(0, 540), py(0, 1020);
    for (int i = 0; i < kBitmaps; ++i) {
      auto b = std::make_shared<Bitmap>(pics[i % pics.size()], true);
      int x = px(rng), y = py(rng);
      b->setX(x);
      b->setY(y);
      root->addChild(b);
      bitmaps.push_back(b);
      baseline.push_back({pics[i % pics.size()].get(), x, y});
    }
    if (withTextsAndShapes) {
      for (int i = 0; i < kShapes; ++i) {
        auto s = std::make_shared<Shape>();
        s->graphics().lineStyle(4, 0x3A3A4A);
        s->graphics().beginFill(0xFFFFFF);
        s->graphics().drawRoundRect(0, 0, 180, 88, 24);
        s->graphics().endFill();
        s->setX(px(rng));
        s->setY(py(rng));
        root->addChild(s);
      }
      for (int i = 0; i < kTexts; ++i) {
        auto t = std::make_shared<TextField>();
        TextFormat f;
        f.size = 26;
        f.color = 0x3A3A4A;
        t->setFormat(f);
        t->setText("ステージ No." + std::to_string(i + 1));
        t->setWidth(240);
        t->setHeight(40);
        t->setX(px(rng));
        t->setY(py(rng));
        root->addChild(t);
        texts.push_back(t);
      }
    }
    frame = std::make_unique<BitmapData>(Renderer::frameWidth(stage), Renderer::frameHeight(stage), false, 0);
  }
  void render() { Renderer::get().renderStage(Stage::get(), *frame); }
};

void BM_Frame(benchmark::State& state) {
  Scene scene;
  scene.render();  // the first frame fills the caches
  for (auto _ : state) scene.render();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_FrameBitmapsOnly(benchmark::State& state) {
  Scene scene(false);
  scene.render();
  for (auto _ : state) scene.render();
}
BENCHMARK(BM_FrameBitmapsOnly)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_CairoDirect(benchmark::State& state) {
  Scene scene(false);
  for (auto _ : state) CairoBaseline::paint(*scene.frame, scene.baseline);
}
BENCHMARK(BM_CairoDirect)->Unit(benchmark::kMillisecond)->Repetitions(15)->ReportAggregatesOnly(true);

// The frame and the yardstick in turns, so that load from elsewhere on the machine falls on both:
// reports the median of each (ms) and the ratio of the medians.
void BM_FrameVsCairoDirect(benchmark::State& state) {
  Scene scene;
  // The same 200 pictures at the same places, into a frame of the same size.
  BitmapData directFrame(scene.frame->width(), scene.frame->height(), false, 0);
  scene.render();
  std::vector<double> frame, yardstick;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    scene.render();
    auto t1 = Clock::now();
    CairoBaseline::paint(directFrame, scene.baseline);
    auto t2 = Clock::now();
    frame.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    yardstick.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  auto median = [](std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
  };
  double f = median(frame), d = median(yardstick);
  state.counters["frame_ms"] = f;
  state.counters["cairo_ms"] = d;
  state.counters["ratio"] = f / d;
}
BENCHMARK(BM_FrameVsCairoDirect)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Every text changes every frame: each is laid out and drawn again.
void BM_FrameChangingTexts(benchmark::State& state) {
  Scene scene;
  scene.render();
  int n = 0;
  for (auto _ : state) {
    ++n;
    for (auto& t : scene.texts) t->setText("スコア " + std::to_string(n));
    scene.render();
  }
}
BENCHMARK(BM_FrameChangingTexts)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The pictures leave the plain-copy path: scaled by 1.25 with smoothing, or turned 15 degrees.
void BM_FrameScaledBitmaps(benchmark::State& state) {
  Scene scene;
  for (auto& b : scene.bitmaps) {
    b->setScaleX(1.25);
    b->setScaleY(1.25);
  }
  scene.render();
  for (auto _ : state) scene.render();
}
BENCHMARK(BM_FrameScaledBitmaps)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrameRotatedBitmaps(benchmark::State& state) {
  Scene scene;
  for (auto& b : scene.bitmaps) b->setRotation(15);
  scene.render();
  for (auto _ : state) scene.render();
}
BENCHMARK(BM_FrameRotatedBitmaps)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Every picture shown at lightness -0.3 (controls shown as unavailable): coloured copies, cached.
void BM_FrameDimmedBitmaps(benchmark::State& state) {
  Scene scene;
  ColorTransform dim;
  dim.redMultiplier = dim.greenMultiplier = dim.blueMultiplier = 0.7;
  for (auto& b : scene.bitmaps) b->setColorTransform(dim);
  scene.render();
  for (auto _ : state) scene.render();
}
BENCHMARK(BM_FrameDimmedBitmaps)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A fresh stage with the game's art library loaded, and its root; null (the benchmark skipped)
// without the library.
std::shared_ptr<Sprite> artStage(benchmark::State& state) {
  Runtime::reset(true);
  Stage::reset();
  static const bool art = GameArt::loadAll() > 0;
  if (!art) {
    state.SkipWithError("no art library");
    return nullptr;
  }
  return Stage::get().createRoot<Sprite>();
}

// The finished object's glow turning behind it, as the completion clip turns it (40 degrees over
// 48 frames), in a 640 x 1120 frame: the library's vector glow painted from its paths, and the same
// glow as a 600 x 600 picture turned through the bilinear filter (how it was shown before), each
// in turns with one full-screen blit (an OVER paint of a 640 x 1120 picture) in the same loop.
// From its paths both with its translucent fills laid through coverage masks (the renderer's way)
// and filled straight by cairo.
void BM_TurningGlowVsBlit(benchmark::State& state) {
  const bool fromPaths = state.range(0) == 1;
  static Renderer straightFills({true, false});
  Renderer& renderer = state.range(1) != 0 ? Renderer::get() : straightFills;
  auto root = artStage(state);
  if (!root) return;
  Stage& stage = Stage::get();
  auto turner = std::make_shared<Sprite>();
  turner->setX(320);
  turner->setY(342);
  root->addChild(turner);
  std::shared_ptr<DisplayObject> glow = ArtLibrary::get().tryCreate("stage_glow");
  if (!glow) {
    state.SkipWithError("no stage_glow");
    return;
  }
  if (!fromPaths) {
    auto pic = std::make_shared<BitmapData>(600, 600, true, 0);
    Renderer::get().draw(*pic, *glow);
    glow = std::make_shared<Bitmap>(pic, true);
  }
  glow->setX(-300);
  glow->setY(-300);
  turner->addChild(glow);
  BitmapData frame(640, 1120, false, 0);
  bench::FrameTimes times;
  int step = 0;
  for (auto _ : state) {
    turner->setRotation(1 + (step++ % 47) * 40.0 / 47);
    times.time([&] { renderer.renderStage(stage, frame); });
  }
  times.report(state);
}
BENCHMARK(BM_TurningGlowVsBlit)
    ->ArgNames({"from_paths", "fill_masks"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// A window above design size (render scale 1.157, a 2560 x 1440 screen) showing the stage select,
// whose drawings are drawn at that exact scale, with a snapshot of the scene at 1x (as the wipe
// takes) every eighth frame. The frames are timed beside the blit, the snapshots apart; how many
// pictures of drawings the renderer made per snapshot, the snapshot's own and the frames' after
// it, is a counter.
void BM_FramesAroundSnapshots(benchmark::State& state) {
  auto root = artStage(state);
  if (!root) return;
  Stage& stage = Stage::get();
  std::shared_ptr<DisplayObject> select = ArtLibrary::get().tryCreate("SelectScene");
  if (!select) {
    state.SkipWithError("no SelectScene");
    return;
  }
  root->addChild(select);
  constexpr double kScale = 1.157;
  Renderer& renderer = Renderer::get();
  BitmapData frame(Renderer::frameWidth(stage, kScale), Renderer::frameHeight(stage, kScale), false, 0);
  BitmapData snapshot(640, 1120, false, 0);
  for (int i = 0; i < 2; ++i) renderer.renderStage(stage, frame, kScale);  // steady from here on
  bench::FrameTimes frames, snapshots;
  std::size_t made = 0, taken = 0;
  int n = 0;
  for (auto _ : state) {
    if (n++ % 8 == 0) {
      const std::size_t before = renderer.rastersMade();
      snapshots.time([&] { renderer.draw(snapshot, *root); });
      for (int i = 0; i < 2; ++i) frames.time([&] { renderer.renderStage(stage, frame, kScale); });
      made += renderer.rastersMade() - before;
      ++taken;
      continue;
    }
    frames.time([&] { renderer.renderStage(stage, frame, kScale); });
  }
  frames.report(state, frame.width() * frame.height());
  snapshots.report(state, 0, "snapshot_");
  state.counters["rasters_per_snapshot"] = taken > 0 ? static_cast<double>(made) / static_cast<double>(taken) : 0;
}
BENCHMARK(BM_FramesAroundSnapshots)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
