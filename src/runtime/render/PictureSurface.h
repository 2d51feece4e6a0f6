// The cairo image surface that wraps a picture's own pixels (no copy), kept in the picture's
// attachment slot so that it is made once per picture. It tells cairo when the pixels were changed
// behind its back (the version moved), and tells the picture when cairo drew into it.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "runtime/display/BitmapData.h"

namespace rt {

class PictureSurface final : public BitmapData::Attachment {
 public:
  ~PictureSurface() override;

  // The surface of a picture, ready to be read as a source; null for an empty picture.
  static cairo_surface_t* of(const BitmapData& picture);
  // The surface to draw into; call finishDrawing afterwards.
  static cairo_surface_t* target(BitmapData& picture) { return of(picture); }
  // Flushes what cairo drew and bumps the picture's version (without making cairo re-read it).
  static void finishDrawing(BitmapData& picture);

 private:
  explicit PictureSurface(cairo_surface_t* s, std::uint64_t version) : surface_(s), seen_(version) {}
  cairo_surface_t* surface_;
  std::uint64_t seen_;
};

}  // namespace rt
