// Opening a scene on the real start-up, every frame updated and rendered at 640 x 1120 as the
// window would: the puzzle on stage 4_1, and the gallery with all 30 objects finished. Each run
// comes from the stage select with the picture cache emptied of everything nothing shows (so the
// scene's pictures are decoded afresh, as on its first opening), and times every frame from the
// one in which the loading cover starts to lift, for four seconds (the cover's fade, the arrival
// wipe, the gallery's opening), beside a full-screen blit in the same loop. The frames under the
// cover, where the scene is made and its pictures decoded, are timed apart (cover_*).
//
// BM_VisitEveryScene: a run that opens all 31 stages and then the gallery, two seconds each;
// its peak memory (the process's peak resident size: run it alone, --benchmark_filter=Visit)
// beside the resident size once the title shows, the picture cache's budget and the most the
// cache kept (the renderer's pictures of drawings and texts counted in).
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <memory>

#include "BootedGame.h"
#include "FrameTimes.h"
#include "framework/Main.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "puzzle/GameScene.h"
#include "runtime/core/Value.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/PictureCache.h"
#include "runtime/render/Renderer.h"
#include "screens/SelectScene.h"
#include "screens/ViewScene.h"

namespace {

double residentMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024;
}

struct Game : bench::BootedGame {
  rt::BitmapData frame{640, 1120, false, 0xFF000000};
  double titleRss = 0;

  Game() {
    frames(60);  // the tables load, the title shows
    titleRss = residentMb();
    // Every stage open to play, the 30 objects finished.
    const rt::Value clear = app->so->data->get("clear_data");
    for (int w = 1; w <= 6; ++w) {
      for (std::size_t s = 1; s <= 5; ++s) clear[w].set(s, 3);
    }
  }
  void frame1() {
    harness->step();
    rt::Renderer::get().renderStage(harness->stage(), frame);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame1();
  }
  SceneController& controller() { return *app->sceneController; }

  // Asks for the scene and steps (rendering) until its cover starts to lift.
  template <class Scene>
  void open(bench::FrameTimes* underCover = nullptr) {
    controller().toScene(SceneClass::of<Scene>());
    for (int i = 0; i < 400 && !(controller().getStartClass() == SceneClass::of<Scene>()); ++i) {
      if (underCover != nullptr) underCover->time([&] { frame1(); });
      else frame1();
    }
  }
  void openStage(int world, int stage, bench::FrameTimes* underCover = nullptr) {
    app->NEXT_WORLD = world;
    app->NEXT_STAGE = stage;
    open<GameScene>(underCover);
  }
};

Game& game() {
  static Game g;
  return g;
}

// 0: the puzzle on 4_1; 1: the gallery, 30 objects finished.
void BM_FramesAfterCover(benchmark::State& state) {
  Game& g = game();
  bench::FrameTimes after, cover;
  for (auto _ : state) {
    g.open<SelectScene>();
    g.frames(48);
    // The cache lets go of every picture nothing shows: the scene decodes its own afresh.
    const std::size_t budget = rt::PictureCache::get().budget();
    rt::PictureCache::get().setBudget(0);
    rt::PictureCache::get().setBudget(budget);
    if (state.range(0) == 0) g.openStage(4, 1, &cover);
    else g.open<ViewScene>(&cover);
    for (int i = 0; i < 96; ++i) after.time([&] { g.frame1(); });
  }
  after.report(state);
  cover.report(state, 0, "cover_");
}
BENCHMARK(BM_FramesAfterCover)->ArgName("gallery")->Arg(0)->Arg(1)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_VisitEveryScene(benchmark::State& state) {
  Game& g = game();
  for (auto _ : state) {
    for (int w = 1; w <= 7; ++w) {
      for (int s = 1; s <= (w == 7 ? 1 : 5); ++s) {
        g.openStage(w, s);
        g.frames(48);
      }
    }
    g.open<ViewScene>();
    g.frames(48);
  }
  state.counters["peak_rss_mb"] = residentMb();
  state.counters["title_rss_mb"] = g.titleRss;
  state.counters["budget_mb"] = static_cast<double>(rt::PictureCache::get().budget()) / (1 << 20);
  state.counters["cache_peak_mb"] = static_cast<double>(rt::PictureCache::get().peakBytes()) / (1 << 20);
}
BENCHMARK(BM_VisitEveryScene)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
