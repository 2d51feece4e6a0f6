// Decodes the art library's picture files (SVG through librsvg, PNG through cairo) at the size
// the library asks for; installed into the library by the renderer.
#pragma once

#include <memory>

#include "runtime/display/ArtSymbol.h"
#include "runtime/display/BitmapData.h"

namespace rt {

class PictureDecoder {
 public:
  // Null (with a trace line) when the file is missing or not a picture.
  static std::shared_ptr<BitmapData> decode(const PictureSource& source);
  static void install();
};

}  // namespace rt
