// Pictures: straight-alpha pixel access over premultiplied storage, fills, clipped copies, grey
// copies, the change counter that the renderer relies on, and large pictures' own pages.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "runtime/core/Trace.h"
#include "runtime/display/BitmapData.h"

using rt::BitmapData;
using rt::PixelRect;

// Colours are given and read in straight alpha but stored multiplied by it, so a read has to undo
// the multiplication and may not recover everything.
TEST(BitmapData, PixelsRoundTripInStraightAlpha) {
  BitmapData b(4, 4, true, 0);
  struct Case {
    std::uint32_t in, out;
    const char* why;
  } cases[] = {
      {0xFF102030, 0xFF102030, "opaque colours are exact"},
      {0x80FF8000, 0x80FF8000, "half alpha keeps full channels"},
      {0x00FFFFFF, 0x00000000, "fully transparent loses its colour"},
      {0x01FF0000, 0x01FF0000, "alpha 1 still reads back its colour channel at 255"},
  };
  // For 0x80FF8000 the green 128 is stored as 128 * 128 / 255, about 64, and 64 * 255 / 128 =
  // 127.5 has to round up to 128 again. At alpha 1 a channel of 255 is stored as 1 and comes back
  // as 255; at alpha 0 everything is stored as 0, so the colour is gone.
  for (const auto& c : cases) {
    b.setPixel32(1, 2, c.in);
    EXPECT_EQ(b.getPixel32(1, 2), c.out) << c.why;
  }
  // The storage is premultiplied, as the image surfaces want it.
  b.setPixel32(0, 0, 0x80FF0000);
  // Red 255 * 128 / 255 = 128, hence 0x80 in both the alpha and the red byte.
  EXPECT_EQ(b.pixels()[0], 0x80800000u);
}

TEST(BitmapData, OutsideAndOpaqueRules) {
  BitmapData b(2, 2, false, 0x00123456);
  EXPECT_EQ(b.getPixel32(0, 0), 0xFF123456u) << "an opaque picture fills opaque";
  b.setPixel32(1, 1, 0x00ABCDEF);
  EXPECT_EQ(b.getPixel32(1, 1), 0xFFABCDEFu) << "an opaque picture ignores the alpha given";
  // Columns -1 and 2 are the first ones outside a picture 2 wide. Writes there are dropped, and
  // reads outside give 0, without the full alpha that an opaque picture's own pixels have.
  b.setPixel32(-1, 0, 0xFFFFFFFF);
  b.setPixel32(2, 0, 0xFFFFFFFF);
  EXPECT_EQ(b.getPixel32(-1, 0), 0u);
  EXPECT_EQ(b.getPixel32(5, 5), 0u);
  BitmapData t(1, 1, true, 0x80FFFFFF);
  t.setPixel(0, 0, 0x000000);
  EXPECT_EQ(t.getPixel32(0, 0), 0x80000000u) << "setPixel keeps the alpha";
}

TEST(BitmapData, FillRectClipsToThePicture) {
  BitmapData b(4, 3, true, 0);
  // Columns -2 to 1 are cut to 0 and 1, and rows 1 to 10 to rows 1 and 2.
  b.fillRect({-2, 1, 4, 10}, 0xFFFF0000);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      bool inside = x < 2 && y >= 1;
      EXPECT_EQ(b.getPixel32(x, y), inside ? 0xFFFF0000u : 0u) << x << "," << y;
    }
  }
}

TEST(BitmapData, CopyPixelsClipsBothSides) {
  BitmapData src(4, 4, true, 0);
  // Each pixel carries its own position, row in the high hex digit and column in the low one, so
  // 0x33 can only have come from (3, 3).
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.setPixel32(x, y, 0xFF000000u | (y * 16 + x));
  struct Case {
    PixelRect from;
    int dx, dy;
    int probeX, probeY;
    std::uint32_t want;
    const char* why;
  } cases[] = {
      {{0, 0, 4, 4}, 0, 0, 3, 3, 0xFF000033, "whole copy"},
      {{2, 2, 4, 4}, 0, 0, 1, 1, 0xFF000033, "source rect hangs off the source"},
      {{-1, -1, 3, 3}, 0, 0, 1, 1, 0xFF000000, "source rect starts before the source"},
      {{0, 0, 4, 4}, -2, -2, 0, 0, 0xFF000022, "destination starts before the picture"},
      {{0, 0, 4, 4}, 2, 2, 3, 3, 0xFF000011, "destination hangs off the picture"},
  };
  for (const auto& c : cases) {
    BitmapData dst(4, 4, true, 0);
    // Clipping one side has to shift the other by as much. With the source starting at (-1, -1),
    // the probe at (1, 1) must show source (0, 0); with the destination at (-2, -2), the probe at
    // (0, 0) must show source (2, 2), which is 0x22.
    dst.copyPixels(src, c.from, c.dx, c.dy);
    EXPECT_EQ(dst.getPixel32(c.probeX, c.probeY), c.want) << c.why;
  }
  BitmapData dst(4, 4, true, 0);
  dst.copyPixels(src, {0, 0, 4, 4}, 2, 2);
  EXPECT_EQ(dst.getPixel32(1, 1), 0u) << "nothing copied outside the clipped area";
}

TEST(BitmapData, CopyPixelsReplacesOrMerges) {
  BitmapData src(1, 1, true, 0x80FF0000);
  BitmapData dst(1, 1, true, 0xFF0000FF);
  dst.copyPixels(src, {0, 0, 1, 1}, 0, 0);
  EXPECT_EQ(dst.getPixel32(0, 0), 0x80FF0000u) << "without merging the alpha is copied too";
  BitmapData dst2(1, 1, true, 0xFF0000FF);
  // Merging lays the source over the destination: red is 128 and blue is 255 * (255 - 128) / 255 =
  // 127, while the alpha adds up to 255. The tolerance of 1 leaves room for rounding.
  dst2.copyPixels(src, {0, 0, 1, 1}, 0, 0, true);
  std::uint32_t p = dst2.getPixel32(0, 0);
  EXPECT_EQ(p >> 24, 0xFFu);
  EXPECT_NEAR(static_cast<int>((p >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(p & 0xFF), 127, 1);
}

TEST(BitmapData, OverlappingCopyWithinOnePicture) {
  BitmapData b(1, 5, true, 0);
  for (int y = 0; y < 5; ++y) b.setPixel32(0, y, 0xFF000000u | y);
  // Rows 0 to 3 move to rows 1 to 4 of the same picture. A plain copy from the top would overwrite
  // row 1 before reading it and smear row 0 all the way down.
  b.copyPixels(b, {0, 0, 1, 4}, 0, 1);
  for (int y = 1; y < 5; ++y) EXPECT_EQ(b.getPixel32(0, y), 0xFF000000u | (y - 1)) << y;
}

TEST(BitmapData, GreyCopyAveragesStraightChannels) {
  BitmapData b(4, 1, true, 0);
  b.setPixel32(0, 0, 0xFF0A141F);  // 10, 20, 31 -> 20
  b.setPixel32(1, 0, 0xFFC86401);  // 200, 100, 1 -> 100
  b.setPixel32(2, 0, 0x80FF0000);  // half transparent red -> 85, alpha kept
  // The average drops the remainder here: 61 / 3 gives 20 and 301 / 3 gives 100.
  auto g = b.greyCopy();
  EXPECT_EQ(g->getPixel32(0, 0), 0xFF141414u);
  EXPECT_EQ(g->getPixel32(1, 0), 0xFF646464u);
  EXPECT_EQ(g->getPixel32(2, 0) >> 24, 0x80u);
  // A grey of 85 at alpha 0x80 is stored as 43 and reads back as 85 or 86, hence the tolerance.
  EXPECT_NEAR(static_cast<int>(g->getPixel32(2, 0) & 0xFF), 85, 1);
  EXPECT_EQ(g->getPixel32(3, 0), 0u);
  EXPECT_EQ(b.getPixel32(0, 0), 0xFF0A141Fu) << "the source is untouched";
}

TEST(BitmapData, VersionCountsEveryChangeAndCloneIsIndependent) {
  BitmapData b(2, 2, true, 0);
  // The version is read afresh before each step, and only its growth is checked, so nothing here
  // depends on how far one change moves it.
  auto v = b.version();
  b.setPixel32(0, 0, 0xFFFFFFFF);
  EXPECT_GT(b.version(), v);
  v = b.version();
  b.fillRect({0, 0, 1, 1}, 0);
  EXPECT_GT(b.version(), v);
  v = b.version();
  b.fillRect({5, 5, 1, 1}, 0);
  EXPECT_EQ(b.version(), v) << "a fill that touches nothing changes nothing";

  auto c = b.clone();
  EXPECT_NE(c->version(), b.version()) << "no two pictures share a version, so caches cannot mix them up";
  c->setPixel32(1, 1, 0xFF00FF00);
  EXPECT_EQ(b.getPixel32(1, 1), 0u);
  EXPECT_EQ(c->width(), 2);
  EXPECT_TRUE(c->transparent());
}

TEST(BitmapData, DisposeEmptiesThePicture) {
  BitmapData b(3, 3, true, 0xFFFFFFFF);
  // Disposal counts as a change too, so whoever compares versions notices that the pixels are
  // gone.
  auto v = b.version();
  b.dispose();
  EXPECT_TRUE(b.disposed());
  EXPECT_EQ(b.width(), 0);
  EXPECT_EQ(b.getPixel32(0, 0), 0u);
  EXPECT_GT(b.version(), v);
  b.fillRect({0, 0, 3, 3}, 0xFF000000);  // harmless
  b.dispose();                           // twice is harmless
}

// A large picture's pixels are pages of its own: they read as any picture's, and they leave the
// process the moment the picture is disposed or goes, instead of staying behind as a hole in the
// heap that the next scene may never fill.
TEST(BitmapData, LargePicturesHandTheirPagesBackWhenTheyGo) {
  struct Case {
    int width, height;
    std::uint32_t fill;
    bool pagesOfItsOwn;
    const char* why;
  };
  // The sizes come to 1,024, 16,384 and 2,867,200 bytes at four bytes a pixel; the middle one sits
  // exactly on the 16 KB limit.
  const Case cases[] = {
      {16, 16, 0xFF2EA8D8, false, "a small picture lives on the heap"},
      {64, 64, 0, true, "from 16 KB on, transparent: its fresh pages read as clear"},
      {640, 1120, 0x80FFC93C, true, "a screenful, half transparent"},
  };
  // Tells whether the memory at an address has left the process. mincore asks the kernel about the
  // range without reading through the pointer, so a freed address can be passed.
  const auto gone = [](const void* at, std::size_t bytes) {
    const long page = sysconf(_SC_PAGESIZE);
    // mincore accepts only an address at the start of a page, so the address is rounded down.
    const auto first = reinterpret_cast<std::uintptr_t>(at) / page * page;
    // One byte is needed for each page asked about; the two extra cover the division's remainder
    // and leave one to spare.
    std::vector<unsigned char> resident(bytes / page + 2);
    // mincore answers ENOMEM for addresses the process no longer has.
    return mincore(reinterpret_cast<void*>(first), bytes, resident.data()) != 0 && errno == ENOMEM;
  };
  for (const Case& c : cases) {
    // A single pixel with the same fill supplies the expected value, because a half-transparent
    // colour may change slightly on its way through premultiplied storage.
    const std::uint32_t expected = BitmapData(1, 1, true, c.fill).getPixel32(0, 0);
    const std::size_t bytes = static_cast<std::size_t>(c.width) * c.height * 4;
    BitmapData b(c.width, c.height, true, c.fill);
    EXPECT_EQ(b.getPixel32(0, 0), expected) << c.why;
    EXPECT_EQ(b.getPixel32(c.width - 1, c.height - 1), expected) << c.why;
    auto copy = b.clone();
    EXPECT_EQ(copy->getPixel32(c.width - 1, c.height - 1), expected) << c.why;
    // Taken before dispose(), after which the picture no longer holds these pixels. From then on
    // it serves only as an address and must not be read through.
    const void* at = b.pixels();
    b.dispose();
    EXPECT_EQ(gone(at, bytes), c.pagesOfItsOwn) << c.why << ": disposed";
    const void* copyAt = copy->pixels();
    // The clone has pixels of its own that outlived the disposal of the first picture, so this
    // checks the destructor's path separately from dispose().
    copy.reset();
    EXPECT_EQ(gone(copyAt, bytes), c.pagesOfItsOwn) << c.why << ": destroyed";
  }
}

TEST(BitmapData, RefusesAbsurdSizes) {
  rt::TraceCapture trace;
  // This would be 10,000,000,000 pixels, more than 32 bits can count. The refusal leaves an empty
  // picture and a trace line rather than an exception, and a negative side also ends with width 0.
  BitmapData b(100000, 100000);
  EXPECT_EQ(b.width(), 0);
  EXPECT_TRUE(trace.contains("too large"));
  BitmapData n(-5, 3);
  EXPECT_EQ(n.width(), 0);
}
