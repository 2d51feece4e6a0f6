// The bitmap cache over real library pictures: PNG files written in a temporary folder with known
// pixels, loaded through the art library and decoded by the renderer's decoder.
#include "framework/BitmapDataMaster.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/core/Trace.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Sprite.h"
#include "runtime/render/PngCodec.h"
#include "runtime/render/Renderer.h"
#include "runtime/testing/TempDir.h"

namespace {

// The art library is one shared instance, so symbols loaded by one test would still be there for
// the next. The constructor therefore loads the pictures and the destructor overwrites their
// names. The folder and the cache are members, so each test starts with an empty cache.
class BitmapCacheTest : public ::testing::Test {
 protected:
  BitmapCacheTest() {
    rt::Renderer::get();
    // parts_1_2_3: 4 x 2 pixels, the left half opaque (200, 100, 1), the right half transparent.
    rt::BitmapData part(4, 2, true, 0x00000000);
    // The rectangle is x, y, width, height, so it covers columns 0 and 1 of both rows. 0xFFC86401
    // is alpha FF, then C8 = 200, 64 = 100 and 01 = 1; the uneven channels make a wrong channel
    // order or a wrong grey average show up.
    part.fillRect({0, 0, 2, 2}, 0xFFC86401);
    rt::PngCodec::save(part, (dir / "part.png").string());
    rt::BitmapData star(3, 3, true, 0xFFFFC93C);
    rt::PngCodec::save(star, (dir / "star.png").string());
    load(R"({"symbols": {
      "parts_1_2_3": {"type": "picture", "file": "part.png"},
      "star_2": {"type": "picture", "file": "star.png"},
      "kagi_1": {"type": "shape", "draw": [["beginFill", "#FFC93C"], ["drawCircle", 0, 0, 20]]}
    }})");
  }
  ~BitmapCacheTest() override {
    // The list also holds names that the constructor does not load, because a test may add them
    // itself, as with haikei_2. This body runs before the members are destroyed, so the temporary
    // folder still exists here.
    for (const char* name : {"parts_1_2_3", "star_2", "kagi_1", "haikei_2", "hako_1_1_2"}) remove(name);
  }
  // ASSERT_TRUE returns from the enclosing function, so it needs a void function and cannot stand
  // in the constructor itself. A failed load ends only this helper, and the calling code carries
  // on.
  void load(const std::string& json) { ASSERT_TRUE(rt::ArtLibrary::get().loadText(json, dir.path().string())); }
  static void remove(const char* name) {
    // The library has no single-symbol removal: replace the symbol by a sound, which makes no picture.
    rt::ArtLibrary::get().loadText(std::string(R"({"symbols": {")") + name + R"(": {"type": "sound", "file": "x.wav"}}})",
                                   "/");
  }

  rt::testkit::TempDir dir;
  // Built before the constructor body loads any symbol. That order works because the cache looks a
  // picture up when it is asked for one.
  BitmapDataMaster cache{nullptr};
};

TEST_F(BitmapCacheTest, TheSameNameGivesTheSamePicture) {
  const auto first = cache.getParts(1, 2, 3);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->width(), 4);
  EXPECT_EQ(first->getPixel32(0, 0), 0xFFC86401u);
  // This compares the pointers, not the pixels: a second decode of the same file would fail here.
  EXPECT_EQ(cache.getParts(1, 2, 3), first) << "one picture object for every caller";
  EXPECT_EQ(cache.getNanidoStar(2), cache.getNanidoStar(2));
  // Two null results would also satisfy the line above, so this one proves that a picture was
  // really found.
  EXPECT_NE(cache.getNanidoStar(2), nullptr);
}

TEST_F(BitmapCacheTest, AMissingNameGivesNothingQuietlyAndIsLookedUpAgain) {
  // The capture has to exist before the lookups, or their trace lines would be missed. The message
  // that calls front() is evaluated only on failure, when there is at least one line.
  rt::TraceCapture trace;
  EXPECT_EQ(cache.getHaikeiBmp(2), nullptr);
  EXPECT_EQ(cache.getHako(1, 1, 2), nullptr);
  EXPECT_EQ(cache.getKagi(1), nullptr) << "a shape symbol makes no picture";
  EXPECT_TRUE(trace.lines().empty()) << trace.lines().front();

  // The art arrives later in the run: the next request finds it.
  load(R"({"symbols": {"haikei_2": {"type": "picture", "file": "star.png"}}})");
  // The same name gave null above, so a miss must not be remembered. Only the found picture is
  // kept, as the repeated request shows.
  const auto found = cache.getHaikeiBmp(2);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(cache.getHaikeiBmp(2), found);
}

TEST_F(BitmapCacheTest, AMissingPictureShowsNothing) {
  rt::Renderer::get();
  auto holder = std::make_shared<rt::Sprite>();
  // The missing picture goes straight into a Bitmap without a null check, as callers may do.
  // Drawing it must leave every pixel of the clear frame at 0.
  holder->addChild(std::make_shared<rt::Bitmap>(cache.getHirakuAnimBmp(3, 1, 2), true));
  rt::BitmapData frame(20, 20, true, 0x00000000);
  rt::Renderer::get().draw(frame, *holder);
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 20; ++x) ASSERT_EQ(frame.getPixel32(x, y), 0u);
  }
}

TEST_F(BitmapCacheTest, GreyCopiesAreGreyAndMadeOnce) {
  const auto grey = cache.getGrayParts(1, 2, 3);
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->getPixel32(1, 1), 0xFF646464u) << "(200 + 100 + 1) / 3 = 100, still opaque";
  EXPECT_EQ(grey->getPixel32(3, 0), 0x00000000u) << "transparent pixels stay as they are";
  EXPECT_EQ(cache.getGrayParts(1, 2, 3), grey);
  // The grey copy is a separate object beside the colour one. If the filter worked in place, the
  // next line would read grey instead of the original colour.
  EXPECT_NE(grey, cache.getParts(1, 2, 3));
  EXPECT_EQ(cache.getParts(1, 2, 3)->getPixel32(0, 0), 0xFFC86401u) << "the colour picture is untouched";
  EXPECT_EQ(cache.getGrayParts(1, 2, 4), nullptr) << "no part picture, no grey one";
}

// An index outside its table is a different case from a missing picture: it also gives null, but
// with one warning per call, so the five calls below add up to five. The fade index 80 is the
// first one past 8 columns by 10 rows of 110 x 132 cells in the 880 x 1320 buffer.
TEST_F(BitmapCacheTest, IndicesOutsideTheTablesGiveNothingWithAWarning) {
  rt::TraceCapture trace;
  EXPECT_EQ(cache.getParts(20, 0, 0), nullptr);
  EXPECT_EQ(cache.getParts(0, 0, 500), nullptr);
  EXPECT_EQ(cache.getHaikeiBmp(-1), nullptr);
  EXPECT_EQ(cache.getPramoHaikei(8, 0), nullptr);
  EXPECT_EQ(cache.getFadeBmp(80), nullptr);
  EXPECT_EQ(trace.count("[BitmapDataMaster] <WARNING>"), 5u);
}

TEST_F(BitmapCacheTest, SnapshotBuffersStartOpaqueWhite) {
  for (const auto& buffer : {cache.fade_sorce(), cache.fade_sorce2()}) {
    EXPECT_EQ(buffer->width(), 880);
    EXPECT_EQ(buffer->height(), 1320);
    EXPECT_TRUE(buffer->transparent());
    EXPECT_EQ(buffer->getPixel32(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(buffer->getPixel32(879, 1319), 0xFFFFFFFFu);
  }
  EXPECT_NE(cache.fade_sorce(), cache.fade_sorce2());
}

TEST_F(BitmapCacheTest, TilesCopyTheSnapshotAndKeepTheirFirstSize) {
  EXPECT_EQ(cache.getFadeBmp(9), nullptr) << "empty before its first fill";
  // The cell of tile 9 spans x 110 to 219 and y 132 to 263. The tile is cut from (109, 131), so
  // tile pixel (1, 1) is the first cell pixel, (110, 132) the last, and (0, 0) and (111, 133) lie
  // just outside in the white surround.
  cache.fade_sorce()->fillRect({110, 132, 110, 132}, 0xFF2EA8D8);
  // Tile 9 (row 1, column 1): its cell widened by one pixel on every side.
  cache.setFadeBmp(9, {109, 131, 112, 134}, {0, 0});
  const auto tile = cache.getFadeBmp(9);
  ASSERT_TRUE(tile);
  EXPECT_EQ(tile->width(), 112);
  EXPECT_EQ(tile->height(), 134);
  EXPECT_EQ(tile->getPixel32(0, 0), 0xFFFFFFFFu) << "the overlap shows the neighbour";
  EXPECT_EQ(tile->getPixel32(1, 1), 0xFF2EA8D8u);
  EXPECT_EQ(tile->getPixel32(110, 132), 0xFF2EA8D8u);
  EXPECT_EQ(tile->getPixel32(111, 133), 0xFFFFFFFFu);

  // A later, larger rectangle fills the same picture, still at its first size.
  cache.fade_sorce()->fillRect({0, 0, 880, 1320}, 0xFF3A3A4A);
  // The first fill fixed the tile at 112 x 134, so only that much of the 300 x 300 rectangle
  // arrives. Holders of the tile pointer see the new pixels without fetching it again.
  cache.setFadeBmp(9, {0, 0, 300, 300}, {0, 0});
  EXPECT_EQ(cache.getFadeBmp(9), tile);
  EXPECT_EQ(tile->width(), 112);
  EXPECT_EQ(tile->getPixel32(111, 133), 0xFF3A3A4Au);

  // Tile 0 is cut from (-1, -1): the part outside the buffer copies nothing.
  cache.setFadeBmp(0, {-1, -1, 112, 134}, {0, 0});
  // Tile pixel (0, 0) would come from (-1, -1) and keeps the white the tile began with, while (1,
  // 1) comes from buffer pixel (0, 0).
  EXPECT_EQ(cache.getFadeBmp(0)->getPixel32(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(cache.getFadeBmp(0)->getPixel32(1, 1), 0xFF3A3A4Au);
}

TEST_F(BitmapCacheTest, DrawingIntoTheSnapshotKeepsTheOldOneWhereTheSceneIsClear) {
  cache.fade_sorce()->fillRect({0, 0, 880, 1320}, 0xFFFF7A6B);
  // A scene that covers only its left half.
  auto scene = std::make_shared<rt::Sprite>();
  scene->graphics()->beginFill(0x4CB05A);
  scene->graphics()->drawRect(0, 0, 320, 1120);
  scene->graphics()->endFill();
  const rt::Rectangle clip{0, 0, 880, 1320};
  // Moved by (120, 100), the scene covers x 120 to 439 and y 100 to 1219. Of the pixels read
  // below, x = 200 is inside, 700 is to the right and 60 is to the left. The draw must not clear
  // the buffer first, or the last two would lose the old colour.
  rt::Renderer::get().draw(*cache.fade_sorce(), *scene, rt::Matrix::translation(120, 100), nullptr, &clip, true);
  EXPECT_EQ(cache.fade_sorce()->getPixel32(200, 600), 0xFF4CB05Au);
  EXPECT_EQ(cache.fade_sorce()->getPixel32(700, 600), 0xFFFF7A6Bu) << "the earlier snapshot shows through";
  EXPECT_EQ(cache.fade_sorce()->getPixel32(60, 600), 0xFFFF7A6Bu) << "and in the margin";
}

}  // namespace
