// The renderer on small fixtures: colour transforms (lightness, tint, alpha), grey, masks, text
// and bitmaps drawn through a matrix, compared with committed reference pictures; and the exact
// rules that the pictures alone would hide (whole-pixel copies, per-child alpha, hidden masks,
// cache invalidation, what BitmapData.draw leaves out).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "ReferenceImage.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"
#include "support/FrameDiff.h"

using namespace rt;

namespace {

constexpr std::uint32_t kSea = 0x2EA8D8, kDeepSea = 0x1B6FA8, kSand = 0xF6E3B4, kPalm = 0x4CB05A,
                        kCoral = 0xFF7A6B, kSun = 0xFFC93C, kInk = 0x3A3A4A, kWhite = 0xFFFFFF;

std::shared_ptr<Shape> rect(double x, double y, double w, double h, std::uint32_t rgb, double alpha = 1) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(rgb, alpha);
  s->graphics().drawRect(0, 0, w, h);
  s->graphics().endFill();
  s->setX(x);
  s->setY(y);
  return s;
}

std::shared_ptr<Shape> circle(double cx, double cy, double r, std::uint32_t rgb) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(rgb);
  s->graphics().drawCircle(cx, cy, r);
  s->graphics().endFill();
  return s;
}

// Four palette stripes, a picture with something to see when rotated or greyed.
std::shared_ptr<BitmapData> stripes(int w, int h) {
  auto pic = std::make_shared<BitmapData>(w, h, true, 0);
  const std::uint32_t colors[] = {kCoral, kSun, kPalm, kSea};
  for (int i = 0; i < 4; ++i) pic->fillRect({i * w / 4, 0, w / 4, h}, 0xFF000000u | colors[i]);
  pic->fillRect({0, 0, w, 2}, 0xFF000000u | kInk);  // an edge, so orientation shows
  return pic;
}

ColorTransform lightness(double l) {
  ColorTransform ct;
  if (l < 0) {
    ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 + l;
  } else {
    ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 - l;
    ct.redOffset = ct.greenOffset = ct.blueOffset = 255 * l;
  }
  return ct;
}

ColorTransform tint(std::uint32_t rgb, double amount) {
  ColorTransform ct;
  ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 - amount;
  ct.redOffset = ((rgb >> 16) & 0xFF) * amount;
  ct.greenOffset = ((rgb >> 8) & 0xFF) * amount;
  ct.blueOffset = (rgb & 0xFF) * amount;
  return ct;
}

// A fixture drawn into a fresh opaque picture.
std::unique_ptr<BitmapData> drawn(const DisplayObject& root, int w, int h, std::uint32_t bg = kWhite) {
  auto out = std::make_unique<BitmapData>(w, h, false, 0xFF000000u | bg);
  Renderer::get().draw(*out, root, Matrix{});
  return out;
}

int channel(std::uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

using framediff::differing;

}  // namespace

TEST(RendererPictures, ColourTransforms) {
  // Cells: as drawn; lightness -0.3 (a control shown as unavailable); lightness 0.5; a half tint
  // to deep sea; a container at alpha 0.5 over two overlapping squares (each child fades alone).
  auto root = std::make_shared<Sprite>();
  auto cell = [&](int i, const ColorTransform* ct) {
    auto s = std::make_shared<Sprite>();
    s->addChild(rect(0, 0, 40, 40, kCoral));
    s->setX(8 + i * 48);
    s->setY(10);
    if (ct) s->setColorTransform(*ct);
    root->addChild(s);
    return s;
  };
  cell(0, nullptr);
  auto dark = lightness(-0.3), light = lightness(0.5), blue = tint(kDeepSea, 0.5);
  cell(1, &dark);
  cell(2, &light);
  cell(3, &blue);
  auto faded = std::make_shared<Sprite>();
  faded->addChild(rect(0, 0, 28, 28, kSea));
  faded->addChild(rect(12, 12, 28, 28, kPalm));
  faded->setX(8 + 4 * 48);
  faded->setY(10);
  faded->setAlpha(0.5);
  root->addChild(faded);

  auto out = drawn(*root, 248, 60);
  EXPECT_TRUE(kptest::matchesReference(*out, "colour_transforms"));

  // The numbers behind the picture.
  EXPECT_EQ(out->getPixel32(28, 30), 0xFFFF7A6Bu);
  std::uint32_t d = out->getPixel32(48 + 28, 30);  // 70 % of each channel
  EXPECT_NEAR(channel(d, 16), 255 * 0.7, 1);
  EXPECT_NEAR(channel(d, 8), 0x7A * 0.7, 1);
  EXPECT_NEAR(channel(d, 0), 0x6B * 0.7, 1);
  std::uint32_t l = out->getPixel32(96 + 28, 30);
  EXPECT_NEAR(channel(l, 8), 0x7A * 0.5 + 127.5, 1);
  std::uint32_t overlap = out->getPixel32(192 + 8 + 20, 10 + 20);
  std::uint32_t alone = out->getPixel32(192 + 8 + 34, 10 + 34);
  EXPECT_NE(overlap, alone) << "the sea square shows through the palm one: alpha reaches each child";
}

TEST(RendererPictures, GreyFilter) {
  auto root = std::make_shared<Sprite>();
  auto pic = stripes(64, 32);
  auto plain = std::make_shared<Bitmap>(pic);
  plain->setX(4);
  plain->setY(4);
  auto grey = std::make_shared<Bitmap>(pic);
  grey->setX(4);
  grey->setY(40);
  grey->setGreyFilter(true);
  // Grey on a container reaches everything inside, lightness on top of it still applies.
  auto group = std::make_shared<Sprite>();
  group->addChild(circle(20, 20, 18, kCoral));
  group->addChild(circle(36, 24, 12, kPalm));
  group->setX(76);
  group->setY(4);
  group->setGreyFilter(true);
  auto dimmed = std::make_shared<Sprite>();
  dimmed->addChild(circle(20, 20, 18, kSun));
  dimmed->setX(76);
  dimmed->setY(40);
  dimmed->setGreyFilter(true);
  dimmed->setColorTransform(lightness(-0.3));
  root->addChild(plain);
  root->addChild(grey);
  root->addChild(group);
  root->addChild(dimmed);

  auto out = drawn(*root, 132, 76);
  EXPECT_TRUE(kptest::matchesReference(*out, "grey_filter"));
  std::uint32_t g = out->getPixel32(4 + 40, 60);  // the palm stripe, greyed
  EXPECT_EQ(channel(g, 16), channel(g, 8));
  EXPECT_EQ(channel(g, 8), channel(g, 0));
  EXPECT_NEAR(channel(g, 0), (0x4C + 0xB0 + 0x5A) / 3, 1);
  EXPECT_EQ(pic->getPixel32(40, 20), 0xFF4CB05Au) << "the shared picture is not changed";
}

TEST(RendererPictures, Masks) {
  // Left: masked by a visible circle; middle: the same mask hidden (still masking, not drawn);
  // right: the mask taken away again.
  auto root = std::make_shared<Sprite>();
  std::shared_ptr<Shape> masks[3];
  for (int i = 0; i < 3; ++i) {
    auto content = std::make_shared<Sprite>();
    content->addChild(rect(0, 0, 60, 60, kSand));
    content->addChild(rect(0, 20, 60, 20, kCoral));
    content->setX(6 + i * 70);
    content->setY(6);
    masks[i] = circle(36 + i * 70, 36, 24, kInk);
    root->addChild(content);
    root->addChild(masks[i]);
    content->setMask(masks[i]);
  }
  masks[1]->setVisible(false);
  root->getChildAt(4)->setMask(static_cast<DisplayObject*>(nullptr));

  auto out = drawn(*root, 212, 72);
  EXPECT_TRUE(kptest::matchesReference(*out, "masks"));
  for (int i = 0; i < 2; ++i) {
    int ox = i * 70;
    EXPECT_EQ(out->getPixel32(ox + 8, 8), 0xFFFFFFFFu) << "outside the circle nothing shows, mask " << i;
    EXPECT_EQ(out->getPixel32(ox + 36, 36), 0xFFFF7A6Bu) << "inside it the content shows, not the mask";
  }
  EXPECT_EQ(out->getPixel32(140 + 8, 8), 0xFFF6E3B4u) << "without its mask the content shows whole";
  EXPECT_EQ(out->getPixel32(140 + 36, 14), 0xFF3A3A4Au) << "an object that masks nothing is drawn";
}

TEST(RendererPictures, Text) {
  auto root = std::make_shared<Sprite>();
  root->addChild(rect(0, 0, 320, 150, kSand));
  auto title = std::make_shared<TextField>();
  TextFormat f;
  f.size = 32;
  f.color = kInk;
  f.align = TextAlign::Center;
  title->setFormat(f);
  title->setText("クミパ.ラグーン");
  title->setWidth(320);
  title->setHeight(48);
  title->setY(4);
  auto lines = std::make_shared<TextField>();
  f.size = 22;
  f.align = TextAlign::Left;
  lines->setFormat(f);
  lines->setText("1行目 line one\r2行目 No.12");
  lines->setWidth(300);
  lines->setHeight(60);
  lines->setX(10);
  lines->setY(50);
  auto outlined = std::make_shared<TextField>();
  f.size = 26;
  f.color = kWhite;
  f.align = TextAlign::Right;
  f.outlineWidth = 3;
  f.outlineColor = kInk;
  outlined->setFormat(f);
  outlined->setText("クリア!");
  outlined->setWidth(300);
  outlined->setHeight(40);
  outlined->setY(108);
  root->addChild(title);
  root->addChild(lines);
  root->addChild(outlined);

  auto out = drawn(*root, 320, 150);
  EXPECT_TRUE(kptest::inkMatchesReference(*out, "text"));
  // Alignment, independent of the font's exact shapes: centred ink is centred, right is right.
  auto inkColumns = [&](int y0, int y1) {
    int left = 320, right = -1;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < 320; ++x)
        if (channel(out->getPixel32(x, y), 0) < 0x90) left = std::min(left, x), right = std::max(right, x);
    return std::pair{left, right};
  };
  auto [tl, tr] = inkColumns(4, 50);
  EXPECT_NEAR((tl + tr) / 2.0, 160, 6) << tl << ".." << tr;
  auto [ol, orr] = inkColumns(110, 148);
  EXPECT_GT(orr, 280);
  EXPECT_GT(ol, 100);
}

TEST(RendererPictures, BitmapThroughAMatrix) {
  auto pic = stripes(48, 32);
  auto out = std::make_unique<BitmapData>(200, 100, false, 0xFFFFFFFF);
  // Scaled 1.5 and turned 30 degrees, smoothed on the left; the same unsmoothed on the right.
  Matrix m = Matrix::createBox(1.5, 1.5, M_PI / 6, 40, 10);
  Renderer::get().draw(*out, *pic, m, nullptr, nullptr, true);
  Renderer::get().draw(*out, *pic, Matrix::createBox(1.5, 1.5, M_PI / 6, 140, 10), nullptr, nullptr, false);
  EXPECT_TRUE(kptest::matchesReference(*out, "bitmap_matrix"));
  // Inside the picture (away from its outline), unsmoothed drawing shows only the picture's own
  // colours; smoothed drawing blends where stripes meet.
  const std::uint32_t own[] = {0xFF000000u | kCoral, 0xFF000000u | kSun, 0xFF000000u | kPalm,
                               0xFF000000u | kSea, 0xFF000000u | kInk};
  auto isOwn = [&](std::uint32_t p) { return std::find(std::begin(own), std::end(own), p) != std::end(own); };
  auto blendedInside = [&](int x0, int x1) {
    int n = 0;
    for (int y = 1; y < 99; ++y)
      for (int x = x0 + 1; x < x1 - 1; ++x) {
        bool interior = true;
        for (int dy = -2; dy <= 2 && interior; ++dy)
          for (int dx = -2; dx <= 2; ++dx)
            if (out->getPixel32(x + dx, y + dy) == 0xFFFFFFFFu) interior = false;
        if (interior && !isOwn(out->getPixel32(x, y))) ++n;
      }
    return n;
  };
  EXPECT_EQ(blendedInside(110, 200), 0) << "unsmoothed: no resampled colours";
  EXPECT_GT(blendedInside(0, 110), 20) << "smoothed: stripes blend where they meet";
}

TEST(RendererRules, WholeUnitPlacementCopiesPixelsExactly) {
  auto pic = stripes(16, 8);
  struct Case {
    double x, y;
    int atX, atY;
    const char* why;
  } cases[] = {
      {3, 5, 3, 5, "a whole-unit position"},
      {3.4, 5.6, 3, 6, "a fractional position snaps to the nearest pixel"},
  };
  for (const auto& c : cases) {
    auto b = std::make_shared<Bitmap>(pic, true);
    b->setX(c.x);
    b->setY(c.y);
    auto root = std::make_shared<Sprite>();
    root->addChild(b);
    auto out = drawn(*root, 24, 16, 0x000000);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x)
        ASSERT_EQ(out->getPixel32(c.atX + x, c.atY + y), pic->getPixel32(x, y)) << c.why << " at " << x << "," << y;
  }
}

TEST(RendererRules, ChangedDrawingsAndTextsAreDrawnAfresh) {
  auto root = std::make_shared<Sprite>();
  auto s = rect(0, 0, 10, 10, kCoral);
  root->addChild(s);
  EXPECT_EQ(drawn(*root, 10, 10)->getPixel32(5, 5), 0xFFFF7A6Bu);
  s->graphics().clear();
  s->graphics().beginFill(kSea);
  s->graphics().drawRect(0, 0, 10, 10);
  EXPECT_EQ(drawn(*root, 10, 10)->getPixel32(5, 5), 0xFF2EA8D8u) << "a cached picture must not outlive its drawing";

  auto t = std::make_shared<TextField>();
  TextFormat f;
  f.size = 24;
  t->setFormat(f);
  t->setText("A");
  auto ink = [](const BitmapData& b) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y)
      for (int x = 0; x < b.width(); ++x) n += (b.getPixel32(x, y) & 0xFF) < 0x80;
    return n;
  };
  auto holder = std::make_shared<Sprite>();
  holder->addChild(t);
  int one = ink(*drawn(*holder, 100, 40));
  t->setText("AAAA");
  int four = ink(*drawn(*holder, 100, 40));
  EXPECT_GT(four, 3 * one);

  // A shared picture changed in place shows its new pixels.
  auto pic = std::make_shared<BitmapData>(4, 4, true, 0xFFFF0000);
  auto b = std::make_shared<Bitmap>(pic);
  auto r2 = std::make_shared<Sprite>();
  r2->addChild(b);
  EXPECT_EQ(drawn(*r2, 4, 4)->getPixel32(1, 1), 0xFFFF0000u);
  pic->fillRect({0, 0, 4, 4}, 0xFF00FF00);
  EXPECT_EQ(drawn(*r2, 4, 4)->getPixel32(1, 1), 0xFF00FF00u);
  b->setColorTransform(lightness(-0.5));
  EXPECT_NEAR(channel(drawn(*r2, 4, 4)->getPixel32(1, 1), 8), 128, 1);
  pic->fillRect({0, 0, 4, 4}, 0xFF0000FF);
  EXPECT_NEAR(channel(drawn(*r2, 4, 4)->getPixel32(1, 1), 0), 128, 1) << "the coloured copy follows the picture";
}

TEST(RendererRules, DrawLeavesOutTheSourcesOwnPlacementAndLook) {
  auto source = std::make_shared<Sprite>();
  source->addChild(rect(2, 2, 4, 4, kCoral));
  source->setX(100);
  source->setScaleX(3);
  source->setAlpha(0.2);
  source->setVisible(false);
  auto target = std::make_unique<BitmapData>(10, 10, true, 0);
  Renderer::get().draw(*target, *source);
  EXPECT_EQ(target->getPixel32(3, 3), 0xFFFF7A6Bu);
  EXPECT_EQ(target->getPixel32(7, 3), 0u);

  // The matrix, colour transform and clip given are applied; the target's pixels stay beneath.
  auto t2 = std::make_unique<BitmapData>(20, 10, true, 0xFF0000FF);
  Rectangle clip{0, 0, 6, 10};
  ColorTransform ct = lightness(-1);
  Renderer::get().draw(*t2, *source, Matrix::translation(2, 0), &ct, &clip);
  EXPECT_EQ(t2->getPixel32(5, 3), 0xFF000000u);
  EXPECT_EQ(t2->getPixel32(6, 3), 0xFF0000FFu) << "clipped";
  EXPECT_EQ(t2->getPixel32(1, 1), 0xFF0000FFu) << "drawn over what was there";
}

TEST(RendererRules, StageShowsItsVisibleAreaOnBlack) {
  Stage& stage = Stage::get();
  stage.removeChildren();
  stage.setScreenSize(1280, 1120);  // wider than the design area: 320 units more on each side
  auto marker = rect(0, 0, 10, 10, kSun);
  stage.addChild(marker);
  Rectangle vis = stage.visibleArea();
  int w = Renderer::frameWidth(stage), h = Renderer::frameHeight(stage);
  EXPECT_EQ(w, static_cast<int>(std::ceil(vis.width)));
  BitmapData frame(w, h, false, 0);
  Renderer::get().renderStage(stage, frame);
  int mx = static_cast<int>(-vis.x), my = static_cast<int>(-vis.y);
  EXPECT_EQ(frame.getPixel32(mx + 5, my + 5), 0xFFFFC93Cu) << "the design origin lies where the fit puts it";
  EXPECT_EQ(frame.getPixel32(1, 1), 0xFF000000u) << "the background is the stage's colour";
  stage.removeChildren();
  stage.setScreenSize(640, 1120);
}

TEST(RendererRules, APictureDrawnIntoItselfReadsItsOldPixels) {
  auto pic = std::make_shared<BitmapData>(4, 1, true, 0);
  const std::uint32_t px[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (int x = 0; x < 4; ++x) pic->setPixel32(x, 0, px[x]);
  auto holder = std::make_shared<Sprite>();
  holder->addChild(std::make_shared<Bitmap>(pic));
  Renderer::get().draw(*pic, *holder, Matrix::translation(1, 0));
  for (int x = 1; x < 4; ++x) EXPECT_EQ(pic->getPixel32(x, 0), px[x - 1]) << x;
  Renderer::get().draw(*pic, *pic, Matrix::translation(1, 0));
  EXPECT_EQ(pic->getPixel32(3, 0), px[1]);
}

TEST(RendererRules, DrawingsTooLargeToKeepStillTakeTheirColour) {
  struct Case {
    double alpha;
    ColorTransform ct;
    const char* why;
  } cases[] = {
      {1, lightness(-0.5), "lightness through the scratch picture"},
      {0.5, ColorTransform{}, "alpha alone as a paint alpha"},
  };
  for (const auto& c : cases) {
    auto root = std::make_shared<Sprite>();
    auto huge = rect(-1500, -1500, 3000, 3000, 0xFF0000);  // 9 million pixels: never cached
    huge->setColorTransform(c.ct);
    huge->setAlpha(c.alpha);
    root->addChild(huge);
    auto out = drawn(*root, 8, 8, 0x000000);
    std::uint32_t p = out->getPixel32(4, 4);
    EXPECT_NEAR(channel(p, 16), 0x80, 1) << c.why;
    EXPECT_EQ(channel(p, 8), 0) << c.why;
  }
}

namespace {

// A w x h rectangle at (x, y) turned by `degrees` about its corner, either as a Shape turned by
// its transform or as the turned outline drawn unturned.
std::shared_ptr<Shape> turnedRect(double x, double y, double w, double h, double degrees, bool byTransform) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(kCoral);
  if (byTransform) {
    s->graphics().drawRect(0, 0, w, h);
    s->setRotation(degrees);
  } else {
    const double a = degrees * M_PI / 180, c = std::cos(a), n = std::sin(a);
    s->graphics().moveTo(0, 0);
    s->graphics().lineTo(w * c, w * n);
    s->graphics().lineTo(w * c - h * n, w * n + h * c);
    s->graphics().lineTo(-h * n, h * c);
    s->graphics().lineTo(0, 0);
  }
  s->graphics().endFill();
  s->setX(x);
  s->setY(y);
  return s;
}

}  // namespace

// A turned drawing is painted from its paths: its edges are as sharp as those of the same outline
// drawn unturned, with alpha alone and through a colour map alike.
TEST(RendererRules, TurnedDrawingsArePaintedFromTheirPaths) {
  struct Case {
    double alpha;
    ColorTransform ct;
    const char* why;
  } cases[] = {
      {1, ColorTransform{}, "plain"},
      {0.5, ColorTransform{}, "with alpha"},
      {1, tint(kSea, 0.5), "through a colour map"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<BitmapData> out[2];
    for (bool byTransform : {true, false}) {
      auto root = std::make_shared<Sprite>();
      auto s = turnedRect(40, 12, 60, 30, 30, byTransform);
      s->setColorTransform(c.ct);
      s->setAlpha(c.alpha);
      root->addChild(s);
      out[byTransform ? 0 : 1] = drawn(*root, 100, 80);
    }
    int worst = 0;
    for (int y = 0; y < 80; ++y) {
      for (int x = 0; x < 100; ++x) {
        const std::uint32_t a = out[0]->getPixel32(x, y), b = out[1]->getPixel32(x, y);
        for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(channel(a, shift) - channel(b, shift)));
      }
    }
    EXPECT_LE(worst, 3) << c.why;
    EXPECT_NE(out[0]->getPixel32(58, 40), 0xFFFFFFFFu) << c.why << ": the inside is drawn";
  }
}

// A mask that is one upright rectangle, drawn by itself or held as the one shape of a clip (how
// the scenes' art keeps its masks), clips instead of drawing two groups; it shows what the same
// rectangle shows as a general mask (drawn as five corners, so that it takes the group path), at
// whole and fractional places and scaled.
TEST(RendererRules, RectangleMasksClipAsGeneralMasksDo) {
  Renderer::get();  // installs the text measurer
  struct Case {
    double x, y, scale;
    bool held;
    const char* why;
  } cases[] = {
      {20, 10, 1, false, "at a whole place"},
      {20.4, 10.6, 1, false, "at a fractional place"},
      {20, 10, 1.5, false, "scaled"},
      {20, 10, 1, true, "held by a clip, at a whole place"},
      {20.4, 10.6, 1, true, "held by a clip, at a fractional place"},
      {20, 10, 1.5, true, "held by a clip, scaled"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<BitmapData> out[2];
    std::size_t cached[2] = {0, 0};
    for (bool asClip : {true, false}) {
      auto root = std::make_shared<Sprite>();
      auto content = std::make_shared<Bitmap>(stripes(80, 60), true);
      root->addChild(content);
      root->addChild(circle(40, 30, 35, kSun));
      auto area = std::make_shared<Shape>();
      area->graphics().beginFill(0);
      if (asClip) {
        area->graphics().drawRect(0, 0, 30, 20);
      } else {
        area->graphics().moveTo(0, 0);
        area->graphics().lineTo(15, 0);  // a corner on a side: not seen as a rectangle
        area->graphics().lineTo(30, 0);
        area->graphics().lineTo(30, 20);
        area->graphics().lineTo(0, 20);
        area->graphics().lineTo(0, 0);
      }
      area->graphics().endFill();
      std::shared_ptr<DisplayObject> mask = area;
      if (c.held) {
        // The clip stands elsewhere; its area is placed back onto the same spot.
        auto holder = std::make_shared<Sprite>();
        holder->addChild(area);
        holder->setVisible(false);  // a hidden mask keeps masking
        area->setX(6);
        area->setY(-4);
        holder->setX(c.x - 6 * c.scale);
        holder->setY(c.y + 4 * c.scale);
        holder->setScaleX(c.scale);
        holder->setScaleY(c.scale);
        mask = holder;
      } else {
        area->setX(c.x);
        area->setY(c.y);
        area->setScaleX(c.scale);
        area->setScaleY(c.scale);
      }
      root->addChild(mask);
      auto shown = std::make_shared<Sprite>();
      shown->addChild(root);
      root->setMask(mask);
      Renderer renderer;
      out[asClip ? 0 : 1] = std::make_unique<BitmapData>(90, 70, false, 0xFF000000u | kWhite);
      renderer.draw(*out[asClip ? 0 : 1], *shown, Matrix{});
      cached[asClip ? 0 : 1] = renderer.cachedObjects();
    }
    EXPECT_EQ(cached[0] + 1, cached[1]) << c.why << ": the clip draws no picture of the mask";
    // A scaled general mask is laid through the bilinear filter, which softens its edge pixels; a
    // clip keeps them exact. Everywhere else the two agree.
    const double left = c.x, right = c.x + 30 * c.scale, top = c.y, bottom = c.y + 20 * c.scale;
    auto nearEdge = [&](int x, int y) {
      const double px = x + 0.5, py = y + 0.5;
      const bool acrossX = px > left - 2 && px < right + 2, acrossY = py > top - 2 && py < bottom + 2;
      return (acrossY && (std::abs(px - left) < 2 || std::abs(px - right) < 2)) ||
             (acrossX && (std::abs(py - top) < 2 || std::abs(py - bottom) < 2));
    };
    int worst = 0;
    for (int y = 0; y < 70; ++y) {
      for (int x = 0; x < 90; ++x) {
        if (c.scale != 1 && nearEdge(x, y)) continue;
        const std::uint32_t a = out[0]->getPixel32(x, y), b = out[1]->getPixel32(x, y);
        for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(channel(a, shift) - channel(b, shift)));
      }
    }
    EXPECT_LE(worst, c.x == std::floor(c.x) && c.scale == 1 ? 0 : 3) << c.why;
    EXPECT_EQ(out[0]->getPixel32(5, 5), 0xFFFFFFFFu) << c.why << ": outside the mask";
    EXPECT_NE(out[0]->getPixel32(static_cast<int>(c.x) + 10, static_cast<int>(c.y) + 10), 0xFFFFFFFFu)
        << c.why << ": inside it";
  }
}

// What lies wholly outside the drawn area (the target, within the clip) is neither rasterised nor
// coloured: only what shows takes a place in the caches. What shows in part is drawn in full.
TEST(RendererRules, WhatLiesOutsideTheDrawnAreaIsLeftAlone) {
  Renderer::get();  // installs the text measurer
  auto tinted = [](double x, double y) {
    auto b = std::make_shared<Bitmap>(stripes(20, 20), true);
    b->setColorTransform(tint(kSea, 0.5));
    b->setX(x);
    b->setY(y);
    return b;
  };
  auto root = std::make_shared<Sprite>();
  root->addChild(rect(10, 10, 20, 20, kCoral));     // inside
  root->addChild(rect(-200, 10, 50, 50, kCoral));   // wholly left
  root->addChild(rect(90, 40, 50, 20, kPalm));      // in part, off the right edge
  root->addChild(tinted(10, -100));                 // wholly above
  root->addChild(tinted(10, 90));                   // in part, off the bottom edge
  auto below = std::make_shared<TextField>();
  below->setText("1行目");
  below->setY(300);                                 // wholly below
  root->addChild(below);

  struct Case {
    bool clipped;
    std::size_t cached;
    const char* why;
  } cases[] = {
      {false, 3, "the inside drawing, the drawing and the coloured picture in part"},
      {true, 2, "a clip to the left half leaves out the drawing off the right edge too"},
  };
  for (const auto& c : cases) {
    Renderer renderer;
    BitmapData out(100, 100, false, 0xFF000000u | kWhite);
    const Rectangle left{0, 0, 50, 100};
    renderer.draw(out, *root, Matrix{}, nullptr, c.clipped ? &left : nullptr);
    EXPECT_EQ(renderer.cachedObjects(), c.cached) << c.why;
    EXPECT_EQ(out.getPixel(20, 20), kCoral) << c.why;
    EXPECT_NE(out.getPixel(20, 95), kWhite) << c.why << ": the coloured picture shows in part";
    EXPECT_EQ(out.getPixel(95, 45), c.clipped ? kWhite : kPalm) << c.why;
  }
}

// A drawing or a text shown at a steady scale that is not one of the raster steps (the window's
// 1.157 on a 2560 x 1440 screen) is drawn at that exact scale from the second frame on: the same
// as the drawing made that much larger, not a step's picture resampled.
TEST(RendererRules, SteadyScalesAreDrawnExactly) {
  Renderer::get();  // installs the text measurer
  auto text = [](double size) {
    auto t = std::make_shared<TextField>();
    TextFormat f;
    f.size = size;
    f.color = kInk;
    t->setFormat(f);
    t->setText("1行目");
    t->setWidth(60 * size / 22);
    t->setHeight(30 * size / 22);
    return t;
  };
  constexpr double kScale = 1.157;
  struct Case {
    std::shared_ptr<DisplayObject> scaled, large;
    const char* why;
  } cases[] = {
      {circle(20, 10, 9, kCoral), circle(20 * kScale, 10 * kScale, 9 * kScale, kCoral), "a drawing"},
      {text(22), text(22 * kScale), "a text"},
  };
  for (const auto& c : cases) {
    auto scaledRoot = std::make_shared<Sprite>();
    scaledRoot->addChild(c.scaled);
    auto largeRoot = std::make_shared<Sprite>();
    largeRoot->addChild(c.large);
    BitmapData scaled(80, 48, false, 0xFFFFFFFF), large(80, 48, false, 0xFFFFFFFF);
    for (int frame = 0; frame < 2; ++frame) {
      scaled.fillRect(scaled.rect(), 0xFFFFFFFF);
      Renderer::get().draw(scaled, *scaledRoot, Matrix{kScale, 0, 0, kScale, 0, 0});
    }
    Renderer::get().draw(large, *largeRoot);
    int worst = 0;
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 80; ++x)
        for (int shift : {0, 8, 16})
          worst = std::max(worst, std::abs(channel(scaled.getPixel32(x, y), shift) - channel(large.getPixel32(x, y), shift)));
    EXPECT_LE(worst, 2) << c.why;  // a step's picture resampled is off by 30 levels and more
  }
}

// A window above design size draws its drawings and texts at its exact scale; a draw of the same
// objects into a picture between two frames (the wipe's snapshot at 1x) neither makes the next
// frames draw them again nor changes a pixel of the frames or of the snapshot.
TEST(RendererRules, ASnapshotBetweenFramesLeavesTheFramesPicturesAlone) {
  Renderer::get();  // installs the text measurer
  Stage& stage = Stage::get();
  stage.removeChildren();
  stage.setScreenSize(640, 1120);
  auto scene = std::make_shared<Sprite>();
  scene->addChild(circle(60, 50, 40, kCoral));
  auto word = std::make_shared<TextField>();
  word->setText("1行目");
  word->setX(20);
  word->setY(100);
  scene->addChild(word);
  stage.addChild(scene);
  constexpr double kScale = 1.157;  // a 2560 x 1440 screen
  const int width = Renderer::frameWidth(stage, kScale), height = Renderer::frameHeight(stage, kScale);

  Renderer renderer;
  auto frame = [&] {
    auto out = std::make_unique<BitmapData>(width, height, false, 0);
    renderer.renderStage(stage, *out, kScale);
    return out;
  };
  auto snapshot = [&](Renderer& by) {
    auto out = std::make_unique<BitmapData>(200, 200, false, 0xFF000000u | kWhite);
    by.draw(*out, *scene, Matrix::translation(10, 10));
    return out;
  };
  frame();
  const auto steady = frame();  // from here on both are drawn at the exact scale
  const std::size_t before = renderer.rastersMade();
  const auto shot = snapshot(renderer);
  EXPECT_EQ(renderer.rastersMade(), before + 2) << "the snapshot draws both at 1x";
  const std::size_t afterShot = renderer.rastersMade();
  std::unique_ptr<BitmapData> next[] = {frame(), frame()};
  EXPECT_EQ(renderer.rastersMade(), afterShot) << "the frames after it find their pictures";
  for (const auto& f : next) EXPECT_EQ(differing(*f, *steady), 0) << "a frame after the snapshot";

  Renderer fresh;
  EXPECT_EQ(differing(*shot, *snapshot(fresh)), 0) << "the snapshot is the one a renderer with no history draws";
  stage.removeChildren();
}

// A stage frame that starts from the kept bottom (the pixels that the paints it began with, alike
// with the frames before, made) is byte for byte the frame painted in full, whatever changes under
// it. Each step changes one thing below the top (or nothing); then a few frames are drawn by a
// renderer that keeps the bottom and by one that paints everything plainly, while the top moves
// every frame.
TEST(RendererRules, AKeptBottomGivesTheFramePaintedInFull) {
  Renderer::get();  // installs the text measurer
  Stage& stage = Stage::get();
  stage.removeChildren();
  stage.setScreenSize(640, 1120);
  const std::uint32_t stageColor = stage.color();

  auto ground = std::make_shared<Bitmap>(stripes(640, 900));  // the stage's colour shows below it
  auto tintedPic = stripes(60, 40);
  auto tinted = std::make_shared<Bitmap>(tintedPic);
  tinted->setX(40.5);
  tinted->setY(40);
  tinted->setColorTransform(tint(kSea, 0.4));
  auto soft = rect(100, 200, 120, 80, kCoral, 0.6);
  auto word = std::make_shared<TextField>();
  word->setText("1行目");
  word->setX(300);
  word->setY(100);
  auto turned = turnedRect(420, 300, 90, 40, 30, true);
  auto clipped = std::make_shared<Sprite>();
  clipped->addChild(circle(200, 500, 70, kPalm));
  auto clip = rect(150, 450, 80, 60, kWhite);
  clipped->addChild(clip);
  clipped->setMask(clip);
  auto top = circle(0, 0, 40, kSun);
  for (const auto& child : std::initializer_list<std::shared_ptr<DisplayObject>>{ground, tinted, soft, word, turned, clipped, top}) {
    stage.addChild(child);
  }
  auto round = circle(160, 240, 30, kWhite);  // a general mask, given in one step
  auto under = rect(0, 0, 640, 1120, kDeepSea);

  struct Step {
    std::function<void()> change;
    double scale;
    const char* why;
  } steps[] = {
      {[] {}, 0.5, "nothing changes under the moving top"},
      {[&] { tinted->setColorTransform(lightness(0.3)); }, 0.5, "a colour transform"},
      {[&] { tintedPic->setPixel32(10, 10, 0xFF000000u | kInk); }, 0.5, "a picture's pixels"},
      {[&] {
         soft->graphics().clear();
         soft->graphics().beginFill(kSand, 0.6);
         soft->graphics().drawRect(0, 0, 120, 80);
         soft->graphics().endFill();
       }, 0.5, "a drawing drawn again"},
      {[&] { word->setText("2行目"); }, 0.5, "a text"},
      {[&] { soft->setVisible(false); }, 0.5, "hidden"},
      {[&] { soft->setVisible(true); }, 0.5, "shown again"},
      {[&] { stage.swapChildren(tinted.get(), soft.get()); }, 0.5, "two swapped"},
      {[&] { clip->setX(clip->x() + 0.5); }, 0.5, "a clip moved by half a unit"},
      {[&] { word->setScaleX(1.157); word->setScaleY(1.157); }, 0.5, "held at a scale between raster steps"},
      {[&] { turned->setRotation(35); }, 0.5, "turned further"},
      {[&] { stage.addChild(round); soft->setMask(round); }, 0.5, "masked through a group"},
      {[&] { stage.setColor(kInk); }, 0.5, "the stage's colour"},
      {[&] { stage.addChildAt(under, 0); }, 0.5, "a new child at the bottom"},
      {[] {}, 1, "another scale"},
      {[&] { stage.removeChild(under.get()); }, 1, "the bottom child taken away"},
  };
  Renderer kept, plain({false, false});
  double x = 20;
  for (const auto& step : steps) {
    step.change();
    const int w = Renderer::frameWidth(stage, step.scale), h = Renderer::frameHeight(stage, step.scale);
    BitmapData a(w, h, false, 0), b(w, h, false, 0);
    for (int frame = 0; frame < 4; ++frame) {
      top->setX(x += 7.3);
      top->setY(x * 1.7);
      kept.renderStage(stage, a, step.scale);
      plain.renderStage(stage, b, step.scale);
      EXPECT_EQ(differing(a, b), 0) << step.why << ", frame " << frame;
      EXPECT_EQ(plain.restoredPaints(), 0u);
    }
    EXPECT_GT(kept.restoredPaints(), 0u) << step.why << ": the kept bottom serves once two frames began alike";
  }
  stage.removeChildren();
  stage.setColor(stageColor);
}

namespace {

// A glow as the finished objects' clips turn it: 16 translucent rays in one fill, a paler disc.
std::shared_ptr<Shape> glow(double raysAlpha) {
  auto s = std::make_shared<Shape>();
  s->graphics().beginFill(kSun, raysAlpha);
  for (int i = 0; i < 16; ++i) {
    const double a0 = 2 * M_PI * i / 16, a1 = a0 + M_PI / 16;
    s->graphics().moveTo(300, 300);
    s->graphics().lineTo(300 + 300 * std::cos(a0), 300 + 300 * std::sin(a0));
    s->graphics().lineTo(300 + 300 * std::cos(a1), 300 + 300 * std::sin(a1));
    s->graphics().lineTo(300, 300);
  }
  s->graphics().endFill();
  s->graphics().beginFill(kWhite, 0.45);
  s->graphics().drawCircle(300, 300, 192);
  s->graphics().endFill();
  return s;
}

}  // namespace

// A large translucent fill laid through a coverage mask gives the very pixels of cairo's own fill,
// wherever it is drawn: turned onto the target, into its cached picture, through a group or a
// colour map, partly outside, under a clip; an opaque fill and a clip across pixels keep cairo's
// fill, whose pixels a mask would not match.
TEST(RendererRules, LargeFillsThroughMasksGiveThePlainPixels) {
  Renderer::get();  // installs the text measurer
  struct Case {
    double rotation, x, raysAlpha, alpha;
    ColorTransform ct;
    Rectangle clip;
    const char* why;
  } cases[] = {
      {10.3, 20.25, 0.55, 1, {}, {}, "turned, at a place between pixels"},
      {0, 20.25, 0.55, 1, {}, {}, "upright: into its cached picture"},
      {10.3, -250, 0.55, 1, {}, {}, "partly outside the target"},
      {10.3, 20.25, 0.55, 1, {}, {40, 50, 300, 400}, "under a clip along whole pixels"},
      {10.3, 20.25, 0.55, 1, {}, {40.5, 50.25, 300, 400}, "under a clip across pixels"},
      {10.3, 20.25, 1, 1, {}, {}, "opaque rays"},
      {10.3, 20.25, 0.55, 0.5, {}, {}, "through an alpha group"},
      {10.3, 20.25, 0.55, 1, tint(kSea, 0.5), {}, "through a colour map"},
  };
  for (const auto& c : cases) {
    auto root = std::make_shared<Sprite>();
    root->addChild(std::make_shared<Bitmap>(stripes(640, 700)));
    auto g = glow(c.raysAlpha);
    g->setRotation(c.rotation);
    g->setX(c.x);
    g->setY(30.5);
    g->setAlpha(c.alpha);
    if (c.alpha == 1) g->setColorTransform(c.ct);
    root->addChild(g);
    Renderer masks, plain({false, false});
    BitmapData a(640, 700, false, 0xFF000000u | kInk), b(640, 700, false, 0xFF000000u | kInk);
    const Rectangle* clip = c.clip.isEmpty() ? nullptr : &c.clip;
    masks.draw(a, *root, Matrix{}, nullptr, clip);
    plain.draw(b, *root, Matrix{}, nullptr, clip);
    EXPECT_EQ(differing(a, b), 0) << c.why;
  }
}
