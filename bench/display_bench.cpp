// Display list costs: making a clip of 50 named children from the art library, and one tick of a
// display list of 500 objects (clips playing, children tweened by their timelines).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Runtime.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Stage.h"

using namespace rt;

namespace {

// "fifty": 50 named children, each a two-layer clip, placed and tweened over 24 frames.
// "spinner": a 24-frame clip of 9 tweened children (a shape, clips and a text).
void loadArt() {
  std::string json = R"({"symbols": {
    "dot": {"type": "clip", "frames": 12, "children": [
      {"shape": [["beginFill", "#FFC93C"], ["lineStyle", 3, "#3A3A4A"], ["drawCircle", 0, 0, 20]]},
      {"name": "shine", "frames": [1, 6], "shape": [["beginFill", "#FFFFFF", 0.6], ["drawCircle", -6, -6, 6]]}]},
    "spinner": {"type": "clip", "frames": 24, "children": [
      {"shape": [["beginFill", "#2EA8D8"], ["drawRoundRect", -40, -40, 80, 80, 16]]},
      {"name": "label", "text": {"text": "ボタン", "size": 24, "width": 80, "height": 30}})";
  for (int i = 0; i < 7; ++i) {
    json += R"(, {"name": "d)" + std::to_string(i) + R"(", "symbol": "dot", "keys": [
      {"frame": 1, "x": 0, "rotation": 0, "tween": true, "ease": "inOut"}, {"frame": 24, "x": 60, "rotation": 180}]})";
  }
  json += R"(]}, "fifty": {"type": "clip", "frames": 24, "children": [)";
  for (int i = 0; i < 50; ++i) {
    if (i) json += ",";
    json += R"({"name": "c)" + std::to_string(i) + R"(", "symbol": "dot", "keys": [
      {"frame": 1, "x": )" + std::to_string(i * 12) + R"(, "y": 0, "alpha": 0, "tween": true},
      {"frame": 12, "y": 400, "alpha": 1}]})";
  }
  json += "]}}}";
  ArtLibrary::get().clear();
  if (!ArtLibrary::get().loadText(json, ".")) std::abort();
}

void BM_CreateClipOf50NamedChildren(benchmark::State& state) {
  Runtime::reset(true);
  Stage::reset();
  loadArt();
  for (auto _ : state) {
    auto clip = ArtLibrary::get().create("fifty");
    benchmark::DoNotOptimize(clip.get());
  }
}
BENCHMARK(BM_CreateClipOf50NamedChildren)->Unit(benchmark::kMicrosecond);

void BM_TickOf500Objects(benchmark::State& state) {
  Runtime::reset(true);
  Stage::reset();
  loadArt();
  Runtime::get().loop().setFrameRate(24);
  auto root = std::make_shared<MovieClip>();
  Stage::get().addChild(root);
  // Each spinner is 1 + 9 children + 7 x 2 grandchildren = 24 objects; 21 of them make 504.
  int objects = 1;
  while (objects < 500) {
    auto s = ArtLibrary::get().create("spinner");
    root->addChild(s);
    objects += 24;
  }
  state.counters["objects"] = objects;
  state.counters["clips"] = static_cast<double>(MovieClip::liveClipCount());
  for (auto _ : state) Runtime::get().loop().stepFrame();
}
BENCHMARK(BM_TickOf500Objects)->Unit(benchmark::kMicrosecond);

}  // namespace
