/*
 * Reads a picture file from disk and turns it into a bitmap of the asked size. install() hands
 * decode() to ArtLibrary as its decoder. decode() draws paths ending in ".svg" from their vectors
 * and treats the others as PNG; resized() serves both when the decoded size does not fit. An SVG
 * drawn at one even scale carries its path and scale along, which is what decodeEnlarged() needs
 * to draw it afresh.
 */
#include "runtime/render/PictureDecoder.h"

#include <cairo.h>

#include <fstream>
#include <iterator>
#include <string>

#include "runtime/core/Trace.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/render/PictureSurface.h"
#include "runtime/render/PngCodec.h"
#include "runtime/render/SvgRasterizer.h"

namespace rt {

namespace {

bool endsWith(const std::string& s, const char* tail) {
  std::string t(tail);
  if (s.size() < t.size()) return false;
  // Only the path is lowered, so `tail` must be given in lower case: "ART.SVG" matches ".svg".
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[s.size() - t.size() + i])) != t[i]) return false;
  }
  return true;
}

// The picture scaled to w x h with smoothing (a PNG asked for at another size).
std::unique_ptr<BitmapData> resized(const BitmapData& in, int w, int h) {
  auto out = std::make_unique<BitmapData>(w, h, true, 0);
  cairo_surface_t* src = PictureSurface::of(in);
  cairo_surface_t* dst = PictureSurface::target(*out);
  // Without surfaces the caller gets the new bitmap undrawn, not null.
  if (src == nullptr || dst == nullptr) return out;
  cairo_t* cr = cairo_create(dst);
  // The scale has to come before the source: cairo ties a source pattern to the user space in
  // force when it is set, so a later scale would not stretch the picture.
  cairo_scale(cr, static_cast<double>(w) / in.width(), static_cast<double>(h) / in.height());
  cairo_set_source_surface(cr, src, 0, 0);
  // The filter belongs to the pattern just set, so it cannot be chosen any earlier.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  PictureSurface::finishDrawing(*out);
  return out;
}

}  // namespace

std::shared_ptr<BitmapData> PictureDecoder::decode(const PictureSource& source) {
  std::ifstream in(source.path, std::ios::binary);
  if (!in) {
    trace("[PictureDecoder] <ERROR> decode @ cannot read " + source.path + " for " + source.name);
    return nullptr;
  }
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::unique_ptr<BitmapData> pic;
  if (endsWith(source.path, ".svg")) {
    SvgRasterizer::Size size;
    if (!SvgRasterizer::intrinsicSize(bytes, size)) {
      trace("[PictureDecoder] <ERROR> decode @ not an SVG document: " + source.path);
      return nullptr;
    }
    // Drawn at the asked size straight from the vectors (a side left at 0 keeps the shape).
    double scale = 1;
    // The width rules when both sides are given. A 100 x 50 document asked for at 200 x 0 gets
    // scale 2 and comes out 200 x 100; asked for at 200 x 200 it is also drawn at 2, then
    // stretched, and so gets no vector source.
    if (source.width > 0 && size.width > 0) scale = source.width / size.width;
    else if (source.height > 0 && size.height > 0) scale = source.height / size.height;
    pic = SvgRasterizer::rasterize(bytes, scale);
    if (pic && source.width > 0 && source.height > 0 &&
        (pic->width() != source.width || pic->height() != source.height)) {
      pic = resized(*pic, source.width, source.height);
    } else if (pic) {
      // Drawn evenly from the document: it can be drawn again at any scale.
      pic->setVectorSource({source.path, scale});
    }
  } else {
    pic = PngCodec::decode(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    if (pic && (source.width > 0 || source.height > 0)) {
      // A side left at 0 follows the other in proportion, rounded to nearest: a 100 x 50 PNG asked
      // for at height 75 gets width 100 * 1.5 = 150.
      int w = source.width > 0 ? source.width
                               : static_cast<int>(pic->width() * (static_cast<double>(source.height) / pic->height()) + 0.5);
      int h = source.height > 0 ? source.height
                                : static_cast<int>(pic->height() * (static_cast<double>(source.width) / pic->width()) + 0.5);
      if (w != pic->width() || h != pic->height()) pic = resized(*pic, w, h);
    }
  }
  // Both branches meet here, so a failed rasterizing or PNG decoding is traced in one place.
  if (!pic) {
    trace("[PictureDecoder] <ERROR> decode @ cannot decode " + source.path + " for " + source.name);
    return nullptr;
  }
  return std::shared_ptr<BitmapData>(std::move(pic));
}

std::unique_ptr<BitmapData> PictureDecoder::decodeEnlarged(const BitmapData::VectorSource& source, double scale) {
  std::ifstream in(source.path, std::ios::binary);
  if (!in) {
    trace("[PictureDecoder] <ERROR> decodeEnlarged @ cannot read " + source.path);
    return nullptr;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The scales multiply because decode() stored source.scale relative to the document's own size:
  // 2 enlarged by 1.5 is drawn at 3.
  return SvgRasterizer::rasterize(bytes, source.scale * scale);
}

void PictureDecoder::install() { ArtLibrary::get().setPictureDecoder(&PictureDecoder::decode); }

}  // namespace rt
