// One gallery frame at design size, update and render, during a two-finger pinch of the diorama
// with all 30 objects finished, at zoom 0.25, 1 and 3, beside the yardstick measured in the same
// run: a full-screen picture painted straight with cairo. The game boots on the virtual clock
// from an app-storage folder of its own, goes to the gallery and waits until the island has
// opened; then each frame both fingers move (at 0.25 and 3 the pinch presses against its limit,
// at 1 it breathes in and out about 1 by a few per cent, so the scale changes every frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "framework/GameArt.h"
#include "framework/Main.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/Stage.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/Directories.h"
#include "runtime/render/CairoBaseline.h"
#include "runtime/render/Renderer.h"
#include "runtime/testing/TempDir.h"
#include "runtime/launch/LaunchOptions.h"
#include "savedata/MyFileObject.h"
#include "screens/ViewScene.h"

namespace {

double median(std::vector<double> v) {
  std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
  return v[v.size() / 2];
}

void BM_GalleryPinchFrame(benchmark::State& state) {
  const double zoom = state.range(0) / 100.0;
  rt::testkit::TempDir storage;
  rt::Directories::setAppStorage(storage.path());
  rt::LaunchOptions::setCurrent(rt::LaunchOptions{});
  MyFileObject::test_NewRun();
  static const bool art = GameArt::loadAll() > 0;
  if (!art) {
    state.SkipWithError("no art");
    return;
  }
  auto harness = std::make_unique<rt::Harness>();
  auto app = harness->start<Main>();
  SceneController& sc = *app->sceneController;
  harness->stepUntil([&] { return sc.getStartClass() == app->titleSceneClass; }, 600);
  harness->step(24);
  const rt::Value clear = app->so->data->get("clear_data");
  for (int w = 1; w <= 6; ++w) {
    for (std::size_t s = 1; s <= 5; ++s) clear[w].set(s, 3);
  }
  sc.toScene(SceneClass::of<ViewScene>());
  ViewScene* scene = nullptr;
  harness->stepUntil([&] {
    scene = dynamic_cast<ViewScene*>(sc.getStartScene());
    return scene && scene->controller() && scene->controller()->running();
  }, 600);
  if (!scene) {
    state.SkipWithError("the gallery did not open");
    return;
  }
  scene->controller()->setScale(zoom, zoom);
  scene->controller()->fix();

  rt::Stage& stage = rt::Stage::get();
  rt::BitmapData frame(rt::Renderer::frameWidth(stage), rt::Renderer::frameHeight(stage), false, 0);
  rt::BitmapData direct(frame.width(), frame.height(), false, 0);
  rt::BitmapData full(frame.width(), frame.height(), false, 0xFF2EA8D8);
  const std::vector<rt::CairoBaseline::Item> yard{{&full, 0, 0}};

  // The two fingers: down once, then moving every frame.
  const rt::Point c{320, 560};
  double half = 150;
  harness->press({c.x - half, c.y}, 1);
  harness->press({c.x + half, c.y}, 2);
  harness->step();
  auto onePinchFrame = [&] {
    if (zoom < 0.5) half -= 3;  // closing against the lowest scale
    else if (zoom > 2) half += 3;  // spreading against the highest
    else half += scene->zoom()->scaleY() > zoom ? -6 : 6;  // about 1, in and out
    half = std::clamp(half, 40.0, 300.0);
    harness->move({c.x - half, c.y}, 1);
    harness->move({c.x + half, c.y}, 2);
    rt::Runtime::get().loop().stepFrame();
    rt::Renderer::get().renderStage(stage, frame);
  };
  for (int i = 0; i < 10; ++i) onePinchFrame();  // caches warm

  std::vector<double> frames, yardstick;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    auto t0 = Clock::now();
    onePinchFrame();
    auto t1 = Clock::now();
    rt::CairoBaseline::paint(direct, yard);
    auto t2 = Clock::now();
    frames.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    yardstick.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }
  state.counters["frame_ms"] = median(frames);
  state.counters["blit_ms"] = median(yardstick);
  state.counters["scale"] = scene->zoom()->scaleX();
  app.reset();
  harness.reset();
  MyFileObject::test_NewRun();
  rt::Directories::resetToDefaults();
}
BENCHMARK(BM_GalleryPinchFrame)->Arg(25)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
