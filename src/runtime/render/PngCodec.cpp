/*
 * Moves pictures to and from PNG bytes through cairo's stream calls, with files as a thin layer on
 * top: save writes what encode returns, and load hands the whole file to decode. Cairo pulls and
 * pushes the bytes through two callbacks, whose closure is a read cursor or the growing output
 * vector. Both directions reach a picture's pixels through its PictureSurface, so decode has to
 * finish its drawing there before returning the picture.
 */
#include "runtime/render/PngCodec.h"

#include <cairo.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "runtime/core/Trace.h"
#include "runtime/render/PictureSurface.h"

namespace rt {

namespace {

struct Reader {
  const std::vector<std::uint8_t>& bytes;
  std::size_t at = 0;
};

cairo_status_t readBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  // The cursor only moves by lengths that fit, so the subtraction cannot wrap. With 10 bytes and
  // the cursor at 8, a request for 4 fails and copies nothing.
  if (r->bytes.size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, r->bytes.data() + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::uint8_t> PngCodec::encode(const BitmapData& picture) {
  std::vector<std::uint8_t> out;
  cairo_surface_t* s = PictureSurface::of(picture);
  if (s == nullptr) return out;
  if (cairo_surface_write_to_png_stream(s, writeBytes, &out) != CAIRO_STATUS_SUCCESS) {
    trace("[PngCodec] <ERROR> encode @ cairo refused the picture");
    // Drops whatever was written before the failure, so save's empty check catches it too.
    out.clear();
  }
  return out;
}

std::unique_ptr<BitmapData> PngCodec::decode(const std::vector<std::uint8_t>& bytes) {
  Reader reader{bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(readBytes, &reader);
  // Cairo reports failure through an error surface, not a null pointer.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    trace(std::string("[PngCodec] <ERROR> decode @ ") +
          cairo_status_to_string(cairo_surface_status(s)));
    cairo_surface_destroy(s);
    return nullptr;
  }
  int w = cairo_image_surface_get_width(s);
  int h = cairo_image_surface_get_height(s);
  auto picture = std::make_unique<BitmapData>(w, h, true, 0);
  // A picture that did not get the size asked for is refused, not filled in part.
  if (picture->width() != w || picture->height() != h) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  // Whatever format the file had (grey, RGB, palette), painting converts it to ARGB32.
  cairo_surface_t* target = PictureSurface::target(*picture);
  if (target != nullptr) {
    cairo_t* cr = cairo_create(target);
    // Replaces the target's pixels, alpha included, instead of blending over them.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    PictureSurface::finishDrawing(*picture);
  }
  cairo_surface_destroy(s);
  return picture;
}

bool PngCodec::save(const BitmapData& picture, const std::string& path) {
  std::vector<std::uint8_t> bytes = encode(picture);
  if (bytes.empty()) {
    trace("[PngCodec] <ERROR> save @ nothing to write: " + path);
    return false;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a write that fails only then still shows in the check below.
  out.close();
  if (!out) {
    trace("[PngCodec] <ERROR> save @ cannot write " + path);
    return false;
  }
  return true;
}

std::unique_ptr<BitmapData> PngCodec::load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    trace("[PngCodec] <ERROR> load @ cannot read " + path);
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode(bytes);
}

}  // namespace rt
