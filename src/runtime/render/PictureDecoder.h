// Decodes the art library's picture files (SVG through librsvg, PNG through cairo) at the size
// the library asks for, and SVG pictures again at a larger scale for the renderer; installed into
// the library by the renderer.
#pragma once

#include <memory>

#include "runtime/display/ArtSymbol.h"
#include "runtime/display/BitmapData.h"

namespace rt {

class PictureDecoder {
 public:
  // Null (with a trace line) when the file is missing or not a picture.
  static std::shared_ptr<BitmapData> decode(const PictureSource& source);
  // A picture decoded from a vector document, drawn again `scale` times as large (its pixel
  // (x, y) covers the original's (x / scale, y / scale)). Null, with a trace line, when the file
  // cannot be read or drawn.
  static std::unique_ptr<BitmapData> decodeEnlarged(const BitmapData::VectorSource& source, double scale);
  static void install();
};

}  // namespace rt
