#include "runtime/render/PictureSurface.h"

#include <memory>

namespace rt {

PictureSurface::~PictureSurface() { cairo_surface_destroy(surface_); }

cairo_surface_t* PictureSurface::of(const BitmapData& picture) {
  if (picture.width() <= 0 || picture.height() <= 0) return nullptr;
  auto* cached = dynamic_cast<PictureSurface*>(picture.attachment());
  if (cached == nullptr) {
    // Cairo only reads a source surface; the const is restored by how we use it.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(picture.pixels()));
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        data, CAIRO_FORMAT_ARGB32, picture.width(), picture.height(), picture.stride());
    picture.setAttachment(std::unique_ptr<PictureSurface>(new PictureSurface(s, picture.version())));
    return s;
  }
  if (cached->seen_ != picture.version()) {
    cairo_surface_mark_dirty(cached->surface_);
    cached->seen_ = picture.version();
  }
  return cached->surface_;
}

void PictureSurface::finishDrawing(BitmapData& picture) {
  auto* cached = dynamic_cast<PictureSurface*>(picture.attachment());
  if (cached == nullptr) return;
  cairo_surface_flush(cached->surface_);
  picture.markChanged();
  cached->seen_ = picture.version();
}

}  // namespace rt

// Fontconfig, pango, glib and the X libraries keep process-long caches that the leak checker of
// sanitizer builds would otherwise report from every program that draws text or opens a window.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:librsvg-2.so\n"
         "leak:libX11.so\n"
         "leak:libSDL2-2.0.so\n"
         "leak:libdbus-1.so\n";
}
