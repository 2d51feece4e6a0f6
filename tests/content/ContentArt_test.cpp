// Every shipped library file parses whole (the game parses a file only when it first uses one of
// its symbols, so a mistake would otherwise show only on the screen that uses it). Every name the
// game composes for the 31 stages is in the art library, with the children, frames and sizes the
// scenes rely on, and every picture file is there and draws at its stated size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ShippedTables.h"
#include "runtime/core/Trace.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/MovieClip.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/SvgRasterizer.h"

namespace {

namespace fs = std::filesystem;
using rt::ArtLibrary;
using rt::ArtSymbol;

class StageArt : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    rt::Renderer::get();  // installs the picture decoder: the clips below draw their real pictures
    auto& lib = ArtLibrary::get();
    lib.clear();
    ASSERT_TRUE(lib.load(std::string(KP_SOURCE_DIR) + "/assets/stages/library.json"));
    ASSERT_TRUE(lib.load(std::string(KP_SOURCE_DIR) + "/assets/shared/library.json"));
  }

  struct Stage {
    int world, stage, parts;
    std::string key;
  };
  static std::vector<Stage> stages() {
    std::vector<Stage> out;
    for (int w = 1; w <= 7; ++w) {
      for (int s = 1; s <= (w == 7 ? 1 : 5); ++s) {
        const int n = std::atoi(shippedTables().getStageData(w, s, 4).c_str());
        out.push_back({w, s, n, std::to_string(w) + "_" + std::to_string(s)});
      }
    }
    return out;
  }
  ArtLibrary& lib = ArtLibrary::get();

  void expectPicture(const std::string& name) {
    auto sym = lib.find(name);
    ASSERT_TRUE(sym) << name;
    EXPECT_EQ(sym->kind, ArtSymbol::Kind::Picture) << name;
    EXPECT_TRUE(fs::exists(sym->picture.path)) << name << ": " << sym->picture.path;
  }
  std::shared_ptr<rt::MovieClip> clip(const std::string& name) {
    auto c = std::dynamic_pointer_cast<rt::MovieClip>(lib.tryCreate(name));
    EXPECT_TRUE(c) << name;
    return c;
  }
};

TEST(ShippedArt, EveryLibraryFileParsesWhole) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(KP_SOURCE_DIR) / "assets")) {
    const fs::path file = entry.path() / "library.json";
    if (!fs::is_regular_file(file)) continue;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    rt::TraceCapture trace;
    EXPECT_TRUE(ArtLibrary::get().loadText(text.str(), entry.path().string()))
        << file << ": " << (trace.lines().empty() ? "" : trace.lines()[0]);
    ++files;
  }
  EXPECT_GT(files, 0) << "the folders of assets/ were not found";
}

TEST_F(StageArt, EveryComposedNameOfEveryStageExists) {
  for (const Stage& st : stages()) {
    SCOPED_TRACE(st.key);
    ASSERT_GT(st.parts, 0);
    for (int p = 1; p <= st.parts; ++p) expectPicture("parts_" + st.key + "_" + std::to_string(p));
    expectPicture("hako_" + st.key + "_1");
    expectPicture("hako_" + st.key + "_2");
    for (int v = 1; v <= 3; ++v) expectPicture("view_" + st.key + "_" + std::to_string(v));
    expectPicture("p_haikei_" + st.key);
    for (const std::string& name : {"view_" + st.key + "_3", "hako_" + st.key + "_2"}) {
      const auto pic = lib.tryPicture(name);
      ASSERT_TRUE(pic) << name << " does not draw";
      EXPECT_EQ(pic->width(), lib.find(name)->picture.width) << name;
    }

    auto runner = clip("runner_" + st.key);
    auto anser = clip("anser_" + st.key);
    auto clear = clip("clear_" + st.key);
    ASSERT_TRUE(runner && anser && clear);
    for (int p = 1; p <= st.parts; ++p) {
      const std::string n = std::to_string(p);
      EXPECT_TRUE(runner->getChildByName("parts_" + n)) << "parts_" << n;
      EXPECT_TRUE(anser->getChildByName("ans_" + n)) << "ans_" << n;
      EXPECT_TRUE(anser->getChildByName("kage_" + n)) << "kage_" << n;
    }
    EXPECT_FALSE(runner->getChildByName("parts_" + std::to_string(st.parts + 1)));
    // The finished object: a background child, and a clip that rests on its last frame, which
    // the gallery waits for.
    EXPECT_TRUE(clear->getChildByName("_haikei"));
    EXPECT_TRUE(clear->getChildByName("_anim1"));
    const auto& tl = lib.find("clear_" + st.key)->clip;
    EXPECT_GE(tl.frames, 2);
    EXPECT_EQ(tl.stops, std::vector<int>{tl.frames});
  }
  for (const char* name : {"kagi_1", "kagi_2", "kagi_3", "zyomae_1", "zyomae_2", "zyomae_3", "star_1", "star_2",
                           "haikei_1", "haikei_2", "haikei_3"}) {
    expectPicture(name);
  }
}

TEST_F(StageArt, LookAlikePartsShowOnePicture) {
  Tables& t = shippedTables();
  for (const Stage& st : stages()) {
    for (int p = 1; p <= st.parts; ++p) {
      const int reuse = std::atoi(t.getRuleData(st.world, st.stage, p, 18).c_str());
      if (reuse == 0) continue;
      const auto a = lib.find("parts_" + st.key + "_" + std::to_string(p));
      const auto b = lib.find("parts_" + st.key + "_" + std::to_string(reuse));
      ASSERT_TRUE(a && b);
      EXPECT_EQ(a->picture.path, b->picture.path) << st.key << " part " << p;
    }
  }
}

TEST_F(StageArt, PlacesSitWherePartPicturesAreCentred) {
  // A place's picture is centred on the place, so that a part dropped over its home lands there.
  for (const Stage& st : stages()) {
    auto anser = clip("anser_" + st.key);
    ASSERT_TRUE(anser);
    for (int p = 1; p <= st.parts; ++p) {
      auto* place = dynamic_cast<rt::DisplayObjectContainer*>(anser->getChildByName("ans_" + std::to_string(p)));
      ASSERT_TRUE(place) << st.key << " ans_" << p;
      ASSERT_EQ(place->numChildren(), 1);
      const auto* pic = place->getChildAt(0);
      const auto sym = lib.find("parts_" + st.key + "_" + std::to_string(p));
      EXPECT_DOUBLE_EQ(pic->x(), -sym->picture.width / 2.0) << st.key << " ans_" << p;
      EXPECT_DOUBLE_EQ(pic->y(), -sym->picture.height / 2.0) << st.key << " ans_" << p;
    }
  }
}

TEST_F(StageArt, TheFinishedObjectStartsAsItsGalleryPicture) {
  // The gallery swaps the finished object's picture for its clip when it starts to play, and the
  // puzzle shows the clip on frame 1 before it plays: frame 1 must look like the picture.
  for (const Stage& st : stages()) {
    if (st.world == 7) continue;
    SCOPED_TRACE(st.key);
    auto clear = clip("clear_" + st.key);
    const auto pic = lib.tryPicture("view_" + st.key + "_3");
    ASSERT_TRUE(clear && pic);
    clear->gotoAndStop(1);
    for (int k = 1; k <= 4; ++k) {
      if (auto* a = clear->child<rt::MovieClip>("_anim" + std::to_string(k))) a->gotoAndStop(1);
    }
    clear->getChildByName("_haikei")->setVisible(false);
    // both drawn with the object's bottom centre at the picture's bottom centre
    rt::BitmapData drawn(pic->width(), pic->height(), true, 0);
    rt::Renderer::get().draw(drawn, *clear, rt::Matrix{1, 0, 0, 1, pic->width() / 2.0, double(pic->height())});
    int differ = 0;
    for (int y = 0; y < pic->height(); y += 2) {
      for (int x = 0; x < pic->width(); x += 2) {
        const int a = drawn.getPixel32(x, y) >> 24, b = pic->getPixel32(x, y) >> 24;
        differ += std::abs(a - b) > 96;
      }
    }
    EXPECT_LT(differ, pic->width() * pic->height() / 4 / 100) << differ << " of the sampled pixels differ";
  }
}

TEST_F(StageArt, EveryPictureFileDrawsAtItsStatedSize) {
  std::set<std::string> files;
  for (const std::string& name : lib.symbolNames()) {
    const auto sym = lib.find(name);
    if (sym->kind != ArtSymbol::Kind::Picture || !files.insert(sym->picture.path).second) continue;
    std::ifstream in(sym->picture.path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    rt::SvgRasterizer::Size size{};
    ASSERT_TRUE(rt::SvgRasterizer::intrinsicSize(text.str(), size)) << sym->picture.path;
    EXPECT_EQ(static_cast<int>(size.width + 0.5), sym->picture.width) << sym->picture.path;
    EXPECT_EQ(static_cast<int>(size.height + 0.5), sym->picture.height) << sym->picture.path;
  }
  EXPECT_GT(files.size(), 600u);
}

}  // namespace
