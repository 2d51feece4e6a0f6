// Tints, lightness, grey and black-and-white copies, captures, resizing and tiles, drawn with the
// real renderer and read back pixel by pixel.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "framework/MyUtil.h"
#include "framework/Sutility.h"
#include "framework/Tutility.h"
#include "framework/Utility.h"
#include "runtime/core/Trace.h"
#include "runtime/display/Sprite.h"
#include "runtime/render/Renderer.h"

namespace {

// A sprite filled with one colour over (0, 0, w, h).
std::shared_ptr<rt::Sprite> square(std::uint32_t rgb, double w = 40, double h = 40, double alpha = 1) {
  auto s = std::make_shared<rt::Sprite>();
  s->graphics()->beginFill(rgb, alpha);
  s->graphics()->drawRect(0, 0, w, h);
  s->graphics()->endFill();
  return s;
}

// The centre pixel of the object drawn with its own colour transform (inside a holder, since a
// drawn source leaves its own transform out).
std::uint32_t shown(const std::shared_ptr<rt::Sprite>& obj) {
  // The holder is a throwaway parent. The object is taken out again before returning, so the same
  // clip can be measured repeatedly within one test.
  auto holder = std::make_shared<rt::Sprite>();
  holder->addChild(obj);
  rt::BitmapData frame(40, 40, true, 0x00000000);
  rt::Renderer::get().draw(frame, *holder);
  holder->removeChild(obj.get());
  return frame.getPixel32(20, 20);
}

// Compares the four bytes one by one, alpha included, so an error in one channel cannot hide in
// another. The casts to int matter: an unsigned difference below zero would wrap to a huge value.
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 2) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  }
  return true;
}

// The steps run on one clip, so each result also proves that the previous tint is gone. At amount
// 0.5 towards blue, white gives 255 x 0.5 = 127.5, about 0x80, in red and green, and stays FF in
// blue. Stacked on the brown tint, the result would be far darker.
TEST(BitmapFunctions, TintsReplaceTheColourTransform) {
  auto clip = square(0xFFFFFF);
  clip->setAlpha(0.5);
  Tutility::changeColor(*clip, "0xA52A2A", 0);
  EXPECT_TRUE(near(shown(clip), 0xFFFFFFFF)) << "amount 0 keeps the colours and makes the clip opaque";
  Tutility::changeColor(*clip, "0xA52A2A", 1);
  EXPECT_TRUE(near(shown(clip), 0xFFA52A2A)) << std::hex << shown(clip);
  Tutility::changeColor(*clip, "0x0000FF", 0.5);
  EXPECT_TRUE(near(shown(clip), 0xFF8080FF, 3)) << std::hex << shown(clip);

  rt::TraceCapture trace;
  // A colour name is not a number text here. The call warns and returns before touching the
  // transform, so the half-blue tint from the step before is still shown.
  Tutility::changeColor(*clip, "teal", 1);
  EXPECT_TRUE(trace.contains("[Tutility] <WARNING> changeColor()"));
  EXPECT_TRUE(near(shown(clip), 0xFF8080FF, 3)) << "a bad colour text leaves the clip alone";
}

TEST(BitmapFunctions, NamedTints) {
  struct Case {
    const char* name;
    std::uint32_t colour;
  };
  const Case cases[] = {{"黒", 0xFF000000}, {"赤", 0xFFFF0000}, {"青", 0xFF0000FF}, {"黄", 0xFFFFFF00},
                        {"緑", 0xFF008000}, {"紫", 0xFF800080}, {"茶", 0xFFA52A2A}};
  for (const auto& c : cases) {
    auto clip = square(0xFFFFFF);
    // The return value tells whether the name was known. At amount 1 the tint fully replaces the
    // white, so the pixel is the named colour itself.
    EXPECT_TRUE(Sutility::changeColor(*clip, c.name, 1)) << c.name;
    EXPECT_TRUE(near(shown(clip), c.colour)) << c.name << std::hex << " " << shown(clip);
  }
  auto clip = square(0xFFFFFF);
  // An alpha other than 1 is set first, because a known tint would make the clip opaque; still
  // reading 0.5 shows that nothing was applied.
  clip->setAlpha(0.5);
  EXPECT_FALSE(Sutility::changeColor(*clip, "白", 1));
  EXPECT_EQ(clip->alpha(), 0.5) << "an unknown name changes nothing";
}

TEST(BitmapFunctions, LightnessKeepsTheTransparency) {
  struct Case {
    double meido;
    std::uint32_t shownAs;
  };
  // The leading 0x80 is the alpha of 0.5, which must survive each change. Lightness runs from -1
  // (black) through 0 (unchanged) to 1 (white), and -0.5 halves 0x80 to 0x40.
  const Case cases[] = {{0, 0x80808080}, {-1, 0x80000000}, {1, 0x80FFFFFF}, {-0.5, 0x80404040}};
  for (const auto& c : cases) {
    auto clip = square(0x808080);
    clip->setAlpha(0.5);
    MyUtil::meidoChange(*clip, c.meido);
    EXPECT_EQ(clip->alpha(), 0.5) << c.meido;
    EXPECT_TRUE(near(shown(clip), c.shownAs, 3)) << c.meido << std::hex << " " << shown(clip);
  }
}

TEST(BitmapFunctions, GreyCopyOfEachKindOfPixel) {
  rt::BitmapData source(3, 1, true, 0x00000000);
  source.setPixel32(0, 0, 0xFF0A141F);  // 10, 20, 31: opaque
  source.setPixel32(1, 0, 0x00000000);  // fully transparent
  source.setPixel32(2, 0, 0x80C86401);  // half transparent
  const auto grey = Sutility::grayscale_filter(&source);
  // (10 + 20 + 31) / 3 = 20.33, cut to 20 = 0x14 in all three channels.
  EXPECT_EQ(grey->getPixel32(0, 0), 0xFF141414u);
  EXPECT_EQ(grey->getPixel32(1, 0), 0x00000000u);
  EXPECT_EQ(grey->getPixel32(2, 0) >> 24, 0x80u) << "alpha kept";
  // (200 + 100 + 1) / 3 = 100 = 0x64. The colour of a half-transparent pixel is allowed small
  // rounding, whereas its alpha is checked exactly above.
  EXPECT_TRUE(near(grey->getPixel32(2, 0), 0x80646464));
  EXPECT_EQ(source.getPixel32(0, 0), 0xFF0A141Fu) << "the source is not changed";
  EXPECT_THROW(Sutility::grayscale_filter(nullptr), std::invalid_argument);
}

TEST(BitmapFunctions, ThresholdCopyIsBlackWithWhiteWhereBlueIsZero) {
  rt::BitmapData source(3, 1, true, 0xFF000000);
  source.setPixel32(0, 0, 0xFFFF8000);  // no blue
  source.setPixel32(1, 0, 0xFF000001);  // some blue
  source.setPixel32(2, 0, 0xFFFFFFFF);
  // Only the blue byte decides. The orange pixel has blue 00 and turns white, a blue of 1 is
  // already enough for black, and pure white turns black because its blue is FF.
  const auto bw = Sutility::threshold_filter(source);
  EXPECT_EQ(bw->getPixel32(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(bw->getPixel32(1, 0), 0xFF000000u);
  EXPECT_EQ(bw->getPixel32(2, 0), 0xFF000000u);
}

TEST(BitmapFunctions, SlicesAreCutRowByRowAndPlacedWhereTheyCameFrom) {
  rt::BitmapData source(100, 50, true, 0x00000000);
  // Paints a 4 x 2 grid of 25 pixel cells, each with its own blue. Cell 5, for example, is column
  // 1, row 1, at (25, 25) with blue 0x60, so a tile cut in the wrong order shows the wrong shade.
  for (int i = 0; i < 8; ++i) source.fillRect({(i % 4) * 25, (i / 4) * 25, 25, 25}, 0xFF000000u | (i + 1) * 0x10);
  const auto tiles = Sutility::getSliceBmpList(source, 4, 2);
  ASSERT_EQ(tiles.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    const auto& tile = *tiles[static_cast<std::size_t>(i)];
    EXPECT_EQ(tile.x(), (i % 4) * 25) << i;
    EXPECT_EQ(tile.y(), (i / 4) * 25) << i;
    ASSERT_EQ(tile.bitmapData()->width(), 25);
    EXPECT_EQ(tile.bitmapData()->height(), 25);
    EXPECT_EQ(tile.bitmapData()->getPixel32(12, 12), 0xFF000000u | (i + 1) * 0x10) << i;
    EXPECT_TRUE(tile.smoothing());
    EXPECT_TRUE(tile.pixelSnapping());
  }
  // Both slicers cut the same way but differ in pixel snapping, which is off here. The next line
  // fixes the default grid at 16 tiles.
  for (const auto& tile : Utility::bitmapSlicer(source, 2, 1)) EXPECT_FALSE(tile->pixelSnapping());
  EXPECT_EQ(Utility::bitmapSlicer(source).size(), 16u);
}

TEST(BitmapFunctions, ObjectSlicerDrawsAtTheOriginWithinTheSize) {
  auto obj = square(0x4CB05A, 300, 300);  // larger than the picture: clipped to it
  // The tile size follows from the given size, not from the object's bounds: 80 / 2 = 40 by 40 / 2
  // = 20. Pixel (39, 19) of the last tile is thus the bottom right corner of the whole picture.
  const auto tiles = Utility::mcSlicer(*obj, 80, 40, 2, 2);
  ASSERT_EQ(tiles.size(), 4u);
  EXPECT_EQ(tiles[3]->x(), 40);
  EXPECT_EQ(tiles[3]->y(), 20);
  EXPECT_EQ(tiles[3]->bitmapData()->getPixel32(39, 19), 0xFF4CB05Au);
}

TEST(BitmapFunctions, CapturesTakeTheRegionAtTheScale) {
  // Left half coral, right half sea, 100 x 50.
  auto clip = square(0xFF7A6B, 50, 50);
  auto right = square(0x2EA8D8, 50, 50);
  right->setX(50);
  clip->addChild(right);

  // The region x 40 to 60 at scale 2 becomes 40 pixels wide, with the colour edge at (50 - 40) x 2
  // = 20. Pixel 5 falls on the coral side and pixel 35 on the sea side, which is a child, so
  // children are captured too.
  const auto smooth = Tutility::mcToBitmapData(*clip, 40, 0, 20, 10, 2);
  ASSERT_EQ(smooth->width(), 40);
  ASSERT_EQ(smooth->height(), 20);
  EXPECT_TRUE(smooth->transparent());
  EXPECT_EQ(smooth->getPixel32(5, 10), 0xFFFF7A6Bu);
  EXPECT_EQ(smooth->getPixel32(35, 10), 0xFF2EA8D8u);
  // Pixel 15 of a region starting at 90 is x = 105, past the clip's right edge at 100. The opaque
  // variant below shows black at the same place.
  EXPECT_EQ(Tutility::mcToBitmapData(*clip, 90, 0, 20, 10, 1)->getPixel32(15, 5), 0u) << "clear outside the clip";

  const auto plain = MyUtil::clipToBitmapData(*clip, 90, 0, 20, 10, 1);
  EXPECT_FALSE(plain->transparent());
  EXPECT_EQ(plain->getPixel32(5, 5), 0xFF2EA8D8u);
  EXPECT_EQ(plain->getPixel32(15, 5), 0xFF000000u) << "a black background outside the clip";

  EXPECT_EQ(Tutility::mcToBitmapData(*clip, 0, 0, 10.7, 5.9, 1)->width(), 10) << "sizes are cut to whole pixels";
}

TEST(BitmapFunctions, ResizingSmoothsOrNot) {
  // A 2 x 1 picture, black and white, doubled.
  rt::BitmapData source(2, 1, true, 0xFF000000);
  source.setPixel32(1, 0, 0xFFFFFFFF);
  const auto nearest = MyUtil::createReSizeBitmapData(source, 2);
  const auto smooth = Tutility::bitmapDataResize(source, 2);
  ASSERT_EQ(nearest->width(), 4);
  ASSERT_EQ(smooth->height(), 2);
  // Without smoothing each source pixel becomes a 2 x 2 block, so the edge lies exactly between
  // columns 1 and 2.
  EXPECT_EQ(nearest->getPixel32(1, 0), 0xFF000000u);
  EXPECT_EQ(nearest->getPixel32(2, 0), 0xFFFFFFFFu);
  // One channel is enough, since a blend of black and white is grey. The wide bounds accept any
  // real mixture without fixing the exact filter weights.
  const std::uint32_t blended = smooth->getPixel32(1, 0) & 0xFF;
  EXPECT_GT(blended, 0x10u) << "smoothing blends across the edge";
  EXPECT_LT(blended, 0xF0u);
  // 2 x 0.75 = 1.5, cut down to 1 rather than rounded up to 2.
  EXPECT_EQ(Tutility::bitmapDataResize(source, 0.75)->width(), 1);
}

}  // namespace
