// Pictures in and out of files: PNG encoding keeps the pixels, broken files fail cleanly, and the
// art library's SVG and PNG pictures decode at the size the library asks for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "runtime/core/Trace.h"
#include "runtime/render/PictureDecoder.h"
#include "runtime/render/PngCodec.h"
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
