// Pictures in and out of files: PNG encoding keeps the pixels, broken files fail cleanly, the
// art library's SVG and PNG pictures decode at the size the library asks for, and an SVG picture
// shown enlarged is drawn from its document at that scale; the picture cache's budget, which the
// renderer's own pictures count in.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/core/Trace.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/PictureCache.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/render/PictureDecoder.h"
#include "runtime/render/PngCodec.h"
#include "runtime/render/Renderer.h"
#include "runtime/render/SvgRasterizer.h"

using namespace rt;

namespace {

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    path = std::filesystem::temp_directory_path() / ("kp_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
  }
  ~TempDir() { std::filesystem::remove_all(path); }
  std::string file(const std::string& name, const std::string& bytes) const {
    std::string p = (path / name).string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }
};

const char* kSquareSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
    R"(<rect x="0" y="0" width="20" height="20" fill="#2EA8D8"/></svg>)";

}  // namespace

TEST(PngCodec, RoundTripKeepsPixels) {
  BitmapData pic(5, 3, true, 0);
  pic.setPixel32(0, 0, 0xFF2EA8D8);
  pic.setPixel32(4, 2, 0x80FF7A6B);
  pic.setPixel32(2, 1, 0x00000000);
  auto bytes = PngCodec::encode(pic);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes[1], 'P');
  auto back = PngCodec::decode(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width(), 5);
  EXPECT_EQ(back->getPixel32(0, 0), 0xFF2EA8D8u);
  std::uint32_t half = back->getPixel32(4, 2);
  EXPECT_EQ(half >> 24, 0x80u);
  EXPECT_NEAR(static_cast<int>((half >> 16) & 0xFF), 0xFF, 2);
  EXPECT_EQ(back->getPixel32(2, 1), 0u);
}

TEST(PngCodec, BrokenInputFailsWithATraceLine) {
  TraceCapture trace;
  EXPECT_EQ(PngCodec::decode({}), nullptr);
  EXPECT_EQ(PngCodec::decode({0x89, 'P', 'N', 'G', 1, 2, 3}), nullptr);
  EXPECT_EQ(PngCodec::load("/nonexistent/x.png"), nullptr);
  EXPECT_TRUE(trace.contains("[PngCodec] <ERROR>"));
  BitmapData empty(0, 0);
  EXPECT_TRUE(PngCodec::encode(empty).empty());
  EXPECT_FALSE(PngCodec::save(BitmapData(2, 2), "/nonexistent/dir/x.png"));
}

TEST(SvgRasterizer, DrawsAtTheAskedScale) {
  auto pic = SvgRasterizer::rasterize(kSquareSvg, 2.0);
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->width(), 80);
  EXPECT_EQ(pic->height(), 40);
  EXPECT_EQ(pic->getPixel32(10, 10), 0xFF2EA8D8u);
  EXPECT_EQ(pic->getPixel32(60, 10), 0u) << "outside the drawing stays transparent";
  TraceCapture trace;
  EXPECT_EQ(SvgRasterizer::rasterize("<svg"), nullptr);
  EXPECT_EQ(SvgRasterizer::rasterize("not svg at all"), nullptr);
  EXPECT_TRUE(trace.contains("[SvgRasterizer] <ERROR>"));
}

TEST(PictureDecoder, LibraryPicturesAtTheirSizes) {
  TempDir dir;
  std::string svg = dir.file("square.svg", kSquareSvg);
  BitmapData png(8, 4, true, 0xFFFF7A6B);
  std::string pngPath = (dir.path / "coral.png").string();
  ASSERT_TRUE(PngCodec::save(png, pngPath));

  struct Case {
    std::string path;
    int w, h;
    int wantW, wantH;
    const char* why;
  } cases[] = {
      {svg, 0, 0, 40, 20, "an SVG at its own size"},
      {svg, 80, 0, 80, 40, "an SVG scaled to a width keeps its shape"},
      {svg, 0, 10, 20, 10, "or to a height"},
      {svg, 30, 30, 30, 30, "both sides given: exactly that"},
      {pngPath, 0, 0, 8, 4, "a PNG as it is"},
      {pngPath, 16, 0, 16, 8, "a PNG resized"},
  };
  for (const auto& c : cases) {
    PictureSource src;
    src.name = "pic";
    src.path = c.path;
    src.width = c.w;
    src.height = c.h;
    auto pic = PictureDecoder::decode(src);
    ASSERT_TRUE(pic) << c.why;
    EXPECT_EQ(pic->width(), c.wantW) << c.why;
    EXPECT_EQ(pic->height(), c.wantH) << c.why;
  }
  TraceCapture trace;
  PictureSource missing;
  missing.name = "gone";
  missing.path = (dir.path / "gone.svg").string();
  EXPECT_EQ(PictureDecoder::decode(missing), nullptr);
  PictureSource garbage;
  garbage.name = "junk";
  garbage.path = dir.file("junk.png", "definitely not a png");
  EXPECT_EQ(PictureDecoder::decode(garbage), nullptr);
  EXPECT_TRUE(trace.contains("gone.svg"));
  EXPECT_TRUE(trace.contains("junk.png"));
}

// In a frame above design size (a window taller than 1120 pixels) an SVG picture is drawn from its
// document at the frame's scale: the same pixels as the document drawn at that scale, so no softer
// than at 1x. The picture the game holds keeps its 1x size and pixels; once the game changes them,
// they are what is shown. Other draws (captures at a scale) keep the picture's own pixels.
TEST(PictureDecoder, SvgPicturesAreDrawnAtTheFramesScale) {
  TempDir dir;
  const std::string svg =
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
      R"(<circle cx="20" cy="10" r="9" fill="#FF7A6B"/></svg>)";
  PictureSource src;
  src.name = "disc";
  src.path = dir.file("disc.svg", svg);
  Renderer::get();
  Stage& stage = Stage::get();
  struct Case {
    double scale;
    const char* why;
  } cases[] = {
      {1.157, "a 2560 x 1440 screen"},
      {1.736, "a 4K screen"},
      {2.0, "a scale of two"},
  };
  for (const auto& c : cases) {
    auto pic = PictureDecoder::decode(src);
    ASSERT_TRUE(pic);
    const auto before = pic->clone();
    stage.removeChildren();
    stage.addChild(std::make_shared<Bitmap>(pic, true));
    BitmapData frame(Renderer::frameWidth(stage, c.scale), Renderer::frameHeight(stage, c.scale), false, 0);
    Renderer::get().renderStage(stage, frame, c.scale);
    // The document drawn at that scale, shown at a scale of one.
    std::shared_ptr<BitmapData> sharp = SvgRasterizer::rasterize(svg, c.scale);
    ASSERT_TRUE(sharp);
    stage.removeChildren();
    stage.addChild(std::make_shared<Bitmap>(sharp, true));
    BitmapData expected(Renderer::frameWidth(stage), Renderer::frameHeight(stage), false, 0);
    Renderer::get().renderStage(stage, expected);
    stage.removeChildren();
    stage.addChild(std::make_shared<Bitmap>(pic, true));
    int differ = 0;
    for (int y = 0; y < sharp->height(); ++y)
      for (int x = 0; x < sharp->width(); ++x) differ += frame.getPixel32(x, y) != expected.getPixel32(x, y);
    EXPECT_EQ(differ, 0) << c.why;
    EXPECT_EQ(pic->width(), 40) << c.why;
    EXPECT_EQ(pic->height(), 20) << c.why;
    EXPECT_EQ(pic->getPixel32(20, 10), before->getPixel32(20, 10)) << c.why;
    EXPECT_EQ(pic->getPixel32(11, 10), before->getPixel32(11, 10)) << c.why;

    BitmapData capture(sharp->width(), sharp->height(), true, 0);
    Renderer::get().draw(capture, *pic, Matrix{c.scale, 0, 0, c.scale, 0, 0});
    EXPECT_NE(capture.getPixel32(static_cast<int>(11 * c.scale), static_cast<int>(10 * c.scale)),
              sharp->getPixel32(static_cast<int>(11 * c.scale), static_cast<int>(10 * c.scale)))
        << c.why << ": a capture is the picture's own pixels scaled";

    pic->fillRect({0, 0, 4, 4}, 0xFF3A3A4A);
    Renderer::get().renderStage(stage, frame, c.scale);
    EXPECT_EQ(frame.getPixel32(static_cast<int>(2 * c.scale), static_cast<int>(2 * c.scale)), 0xFF3A3A4Au)
        << c.why << ": the changed pixels show";
  }
  stage.removeChildren();
}

// The art library with one SVG picture, "disc" (40 x 20), on an emptied picture cache; the budget
// is put back and the library emptied afterwards.
struct DiscLibrary {
  static constexpr std::size_t kDisc = 40 * 20 * 4;
  TempDir dir;
  ArtLibrary& lib = ArtLibrary::get();
  PictureCache& cache = PictureCache::get();
  const std::size_t budget = cache.budget();

  DiscLibrary() {
    dir.file("disc.svg",
             R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
             R"(<circle cx="20" cy="10" r="9" fill="#FF7A6B"/></svg>)");
    Renderer::get();
    lib.clear();
    EXPECT_TRUE(lib.loadText(R"({"symbols": {"disc": {"type": "picture", "file": "disc.svg"}}})", dir.path.string()));
  }
  ~DiscLibrary() {
    cache.setBudget(budget);
    lib.clear();
  }
};

// Within the picture cache's budget: a library picture let go is decoded again to the same
// pixels, and the copies drawn for a frame above design size count in the budget, stay while
// they are on the screen and go once they are not.
TEST(PictureCache, PicturesLetGoComeBackTheSameAndEnlargedCopiesCount) {
  DiscLibrary disc;
  ArtLibrary& lib = disc.lib;
  PictureCache& cache = disc.cache;
  constexpr std::size_t kOwn = DiscLibrary::kDisc, kEnlarged = 80 * 40 * 4;

  auto pic = lib.picture("disc");
  ASSERT_TRUE(pic);
  const auto first = pic->clone();
  Stage& stage = Stage::get();
  stage.removeChildren();
  stage.addChild(std::make_shared<Bitmap>(pic, true));
  BitmapData frame(Renderer::frameWidth(stage, 2), Renderer::frameHeight(stage, 2), false, 0);
  Renderer::get().renderStage(stage, frame, 2);
  EXPECT_EQ(cache.bytes(), kOwn + kEnlarged);
  cache.setBudget(0);
  Renderer::get().renderStage(stage, frame, 2);
  EXPECT_EQ(cache.bytes(), kOwn + kEnlarged) << "both are on the screen";

  stage.removeChildren();
  Renderer::get().renderStage(stage, frame, 2);
  Renderer::get().renderStage(stage, frame, 2);
  EXPECT_EQ(cache.bytes(), kOwn) << "the enlarged copy went; the picture is still held";

  const BitmapData* old = pic.get();
  pic.reset();
  cache.setBudget(0);
  EXPECT_EQ(cache.bytes(), 0u);
  auto again = lib.picture("disc");
  ASSERT_TRUE(again);
  EXPECT_NE(again.get(), old);
  ASSERT_EQ(again->width(), first->width());
  ASSERT_EQ(again->height(), first->height());
  int differ = 0;
  for (int y = 0; y < first->height(); ++y)
    for (int x = 0; x < first->width(); ++x) differ += again->getPixel32(x, y) != first->getPixel32(x, y);
  EXPECT_EQ(differ, 0) << "decoded again to the same pixels";
  EXPECT_NE(again->vectorSource(), nullptr) << "and still drawn sharp above design size";
}

// The renderer's pictures of the drawings it shows count in the same budget: beside a drawing's
// picture, a library picture that nothing shows goes sooner; the drawing's picture goes with the
// first frame after the drawing itself went (a scene left), not a second later.
TEST(PictureCache, TheRenderersDrawingsCountInTheBudget) {
  DiscLibrary disc;
  ArtLibrary& lib = disc.lib;
  PictureCache& cache = disc.cache;
  constexpr std::size_t kDisc = DiscLibrary::kDisc;

  Stage& stage = Stage::get();
  stage.removeChildren();
  auto drawing = std::make_shared<Shape>();
  drawing->graphics().beginFill(0x2EA8D8);
  drawing->graphics().drawRect(0, 0, 200, 100);
  drawing->graphics().endFill();
  stage.addChild(drawing);
  BitmapData frame(Renderer::frameWidth(stage), Renderer::frameHeight(stage), false, 0);
  Renderer::get().renderStage(stage, frame);
  const std::size_t drawn = cache.bytes();
  EXPECT_GE(drawn, std::size_t{200} * 100 * 4) << "the drawing's picture is counted";

  const BitmapData* first = lib.picture("disc").get();  // decoded, then shown by nothing
  EXPECT_EQ(cache.bytes(), drawn + kDisc);
  cache.setBudget(drawn + kDisc - 1);
  EXPECT_EQ(cache.bytes(), drawn) << "with the drawing there is no room left for the disc";
  EXPECT_NE(lib.picture("disc").get(), first) << "it went, and is decoded again";

  cache.setBudget(disc.budget);
  stage.removeChildren();
  drawing.reset();
  Renderer::get().renderStage(stage, frame);
  EXPECT_EQ(cache.bytes(), kDisc) << "the drawing's picture went with the drawing";
}
