// stage-coords W_S
// Prints where things are in the puzzle scene for stage W_S, in design units, so that an input
// script can be written for it: for each part its slot on the strip, its slot point with the
// strip at its left end, the size of the picture carried and the lift height it hangs at above
// the finger, its hint priority, and its place's position. Read from the game's own library (the
// "GameScene" clip, the stage's strip and assembly clips) and tables, laid out by the game's own
// strip scroller. Exits 1 when the stage's art or table row is missing, 2 on a bad argument.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "puzzle/GameScene.h"
#include "puzzle/MyScroll.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/render/Renderer.h"
#include "savedata/Tables.h"

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int cell(Tables& t, int w, int s, int p, int column) {
  try {
    return std::stoi(t.getRuleData(w, s, p, column));
  } catch (...) {
    return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  int world = 0, stage = 0;
  if (argc != 2 || std::sscanf(argv[1], "%d_%d", &world, &stage) != 2) {
    std::cerr << "usage: stage-coords W_S   (for example: stage-coords 1_4)\n";
    return 2;
  }
  const std::string root = KP_SOURCE_DIR;
  rt::Renderer::get();  // installs the picture decoder
  auto& lib = rt::ArtLibrary::get();
  if (!lib.load(root + "/assets/stages/library.json") || !lib.load(root + "/assets/puzzle/library.json")) {
    std::cerr << "stage-coords: cannot read the art library under " << root << "/assets\n";
    return 1;
  }
  Tables tables([&](std::string_view name) { return readFile(root + "/textfile/" + std::string(name)); });
  int parts = 0;
  try {
    parts = std::stoi(tables.getStageData(world, stage, 4));
  } catch (...) {
  }
  const std::string id = std::to_string(world) + "_" + std::to_string(stage);
  auto scene = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate("GameScene"));
  auto runner = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate("runner_" + id));
  if (!runner) runner = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate("runner_3_5"));
  auto anser = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate("anser_" + id));
  auto* box = scene ? scene->child<rt::DisplayObjectContainer>("container_smc") : nullptr;
  auto* mask = scene ? scene->child<rt::DisplayObjectContainer>("mask_smc") : nullptr;
  auto* zoom = scene ? scene->getChildByName("zoomTarget") : nullptr;
  if (parts < 1 || !runner || !anser || !box || !mask || !zoom) {
    std::cerr << "stage-coords: stage " << id << " has no table row, strip, assembly or scene art\n";
    return 1;
  }
  // The strip as the scene sets it up: masked, the strip clip entered at its place, at its left end.
  box->setMask(mask);
  MyScrollHorizontal strip(std::dynamic_pointer_cast<rt::DisplayObjectContainer>(box->self()));
  strip._start();
  strip.checkMySize();
  strip.OrderDepth(1);
  strip._entry_free(runner, runner->height(), -320, GameScene::kStripY);
  strip.OrderDepth(1);

  struct Row {
    int part, slot;
    double sx, sy, w, h, lift;
    int priority;
    double px, py;
  };
  std::vector<Row> rows;
  std::vector<double> slotXs;
  for (int p = 1; p <= parts; ++p) {
    if (auto* s = runner->getChildByName("parts_" + std::to_string(p))) slotXs.push_back(s->x());
  }
  std::sort(slotXs.begin(), slotXs.end());
  for (int p = 1; p <= parts; ++p) {
    Row r{p, 0, 0, 0, 0, 0, 0, cell(tables, world, stage, p, 31), 0, 0};
    if (auto* s = runner->getChildByName("parts_" + std::to_string(p))) {
      r.slot = static_cast<int>(std::lower_bound(slotXs.begin(), slotXs.end(), s->x()) - slotXs.begin()) + 1;
      r.sx = s->x() + runner->x() + box->x();
      r.sy = s->y() + runner->y() + box->y();
    }
    const int reuse = cell(tables, world, stage, p, 18);
    const int shown = reuse >= 1 && reuse <= parts ? reuse : p;
    if (auto pic = lib.tryPicture("parts_" + id + "_" + std::to_string(shown))) {
      r.w = pic->width();
      r.h = pic->height();
    }
    r.lift = std::max(GameScene::kMinLift, r.h * 0.8);
    if (auto* a = anser->getChildByName("ans_" + std::to_string(p))) {
      r.px = a->x() + GameScene::kAssemblyX + zoom->x();
      r.py = a->y() + GameScene::kAssemblyY + zoom->y();
    }
    rows.push_back(r);
  }
  std::printf("stage %s: %d parts; the strip's slot line at y %.0f, the strip at its left end\n", id.c_str(), parts,
              rows.empty() ? 0.0 : rows.front().sy);
  std::printf("%4s %4s %16s %11s %6s %4s %16s\n", "part", "slot", "slot point", "picture", "lift", "hint", "place");
  for (const Row& r : rows) {
    std::printf("%4d %4d %7.1f,%7.1f %5.0fx%-5.0f %6.1f %4d %7.1f,%7.1f\n", r.part, r.slot, r.sx, r.sy, r.w, r.h,
                r.lift, r.priority, r.px, r.py);
  }
  strip._remove();
  return 0;
}
