// contact-sheet [OUT_DIR] [--scale S] [--frame F]
// Draws the content of every world for review: one PNG per world ("world_1.png" .. "world_7.png"
// in OUT_DIR, default "contact-sheets"), one row per stage with its finished object (at rest, or
// on frame F of its clip, its moving parts on theirs), its
// assembly guide and its strip of parts wrapped into lines, all drawn by the game's renderer
// from the art library. Exits 1 when a stage's art is missing.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/ArtLibrary.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"
#include "runtime/render/PngCodec.h"
#include "runtime/render/Renderer.h"

namespace {

namespace fs = std::filesystem;

// Layout in art units.
constexpr double kObjectW = 500, kObjectH = 450;  // a finished object with its margin
constexpr double kStripW = 1760;                  // ten slots of the strip per line
constexpr double kLineH = 180;                    // one line of the strip
constexpr double kLabelH = 44;
constexpr double kGap = 16;

int stagesOf(int world) { return world == 7 ? 1 : 5; }

// Stage names from the stage table ("1_2" -> its name), for the labels.
std::map<std::string, std::string> stageNames(const std::string& path) {
  std::map<std::string, std::string> names;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto a = line.find('\t');
    const auto b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b != std::string::npos) names[line.substr(0, a)] = line.substr(a + 1, b - a - 1);
  }
  return names;
}

// The strip's left end and width: its children's box in its own coordinates.
rt::Rectangle stripBox(rt::DisplayObject& strip) { return strip.getBounds(&strip); }

}  // namespace

int main(int argc, char** argv) {
  fs::path out = "contact-sheets";
  double scale = 0.5;
  int frame = 0;  // 0: the finished object at rest
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--scale" && i + 1 < argc) {
      scale = std::atof(argv[++i]);
    } else if (a == "--frame" && i + 1 < argc) {
      frame = std::atoi(argv[++i]);
    } else if (!a.empty() && a[0] != '-') {
      out = a;
    } else {
      std::cerr << "usage: contact-sheet [OUT_DIR] [--scale S] [--frame F]\n";
      return 2;
    }
  }
  if (scale <= 0) scale = 0.5;
  auto& lib = rt::ArtLibrary::get();
  auto& renderer = rt::Renderer::get();  // installs the picture decoder
  const std::string root = KP_SOURCE_DIR;
  if (!lib.load(root + "/assets/stages/library.json") || !lib.load(root + "/assets/shared/library.json")) {
    std::cerr << "contact-sheet: cannot read the art library under " << root << "/assets\n";
    return 1;
  }
  const auto names = stageNames(root + "/textfile/stage.txt");
  fs::create_directories(out);
  int missing = 0;
  for (int w = 1; w <= 7; ++w) {
    struct Row {
      std::string key;
      std::shared_ptr<rt::MovieClip> object, guide, strip;
      int lines;
      double height;
    };
    std::vector<Row> rows;
    for (int s = 1; s <= stagesOf(w); ++s) {
      Row r;
      r.key = std::to_string(w) + "_" + std::to_string(s);
      r.object = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate("clear_" + r.key));
      r.guide = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate("anser_" + r.key));
      r.strip = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate("runner_" + r.key));
      if (!r.object || !r.guide || !r.strip) {
        std::cerr << "contact-sheet: " << r.key << ": art missing\n";
        ++missing;
        continue;
      }
      // the object at rest, without the puzzle's glow; the assembly with only its guide
      if (frame > 0) {
        // the clip and its moving parts on frame F, as the game plays them together
        r.object->gotoAndStop(frame);
        for (int k = 1; k <= 4; ++k) {
          if (auto* a = r.object->child<rt::MovieClip>("_anim" + std::to_string(k))) a->gotoAndStop((frame - 1) % a->totalFrames() + 1);
        }
      } else {
        r.object->gotoAndStop(r.object->totalFrames());
      }
      if (auto* h = r.object->getChildByName("_haikei")) h->setVisible(false);
      for (int i = 0; i < r.guide->numChildren(); ++i) {
        auto* c = r.guide->getChildAt(i);
        c->setVisible(c->name() == "_guide");
      }
      const rt::Rectangle box = stripBox(*r.strip);
      r.lines = std::max(1, static_cast<int>((box.width + kStripW - 1) / kStripW));
      r.height = kLabelH + std::max(kObjectH, r.lines * kLineH);
      rows.push_back(std::move(r));
    }
    if (rows.empty()) continue;
    double total = kGap;
    for (const Row& r : rows) total += r.height + kGap;
    const double width = kGap + 2 * kObjectW + kGap + kStripW + kGap;
    rt::BitmapData sheet(static_cast<int>(width * scale + 1), static_cast<int>(total * scale + 1), false, 0xFFE8F6FF);
    double y = kGap;
    for (Row& r : rows) {
      rt::TextField label;
      rt::TextFormat f;
      f.font = "M PLUS 2";
      f.size = 30;
      f.color = 0x3A3A4A;
      label.setFormat(f);
      label.setWidth(kObjectW * 2);
      label.setHeight(kLabelH);
      auto name = names.find(r.key);
      label.setText(r.key + "  " + (name == names.end() ? std::string() : name->second));
      renderer.draw(sheet, label, rt::Matrix{scale, 0, 0, scale, kGap * scale, y * scale});
      const double top = y + kLabelH;
      // clips stand on the object's bottom centre
      renderer.draw(sheet, *r.object, rt::Matrix{scale, 0, 0, scale, (kGap + kObjectW / 2) * scale, (top + 436) * scale});
      renderer.draw(sheet, *r.guide,
                    rt::Matrix{scale, 0, 0, scale, (kGap + kObjectW * 1.5) * scale, (top + 436) * scale});
      const rt::Rectangle box = stripBox(*r.strip);
      const double left = kGap + 2 * kObjectW + kGap;
      for (int line = 0; line < r.lines; ++line) {
        const double from = box.x + line * kStripW;
        const double ly = top + line * kLineH + kLineH / 2;
        const rt::Rectangle clip{left * scale, (ly - kLineH / 2) * scale, kStripW * scale, kLineH * scale};
        renderer.draw(sheet, *r.strip, rt::Matrix{scale, 0, 0, scale, (left - from) * scale, ly * scale}, nullptr, &clip,
                      true);
      }
      y += r.height + kGap;
    }
    const fs::path file = out / ("world_" + std::to_string(w) + ".png");
    if (!rt::PngCodec::save(sheet, file.string())) {
      std::cerr << "contact-sheet: cannot write " << file.string() << "\n";
      return 1;
    }
    std::cout << file.string() << "\n";
  }
  return missing ? 1 : 0;
}
