// PNG encoding and decoding of pictures, for screenshots, saved pictures, share images and the
// art library's PNG pictures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/BitmapData.h"

namespace rt {

class PngCodec {
 public:
  // The PNG bytes of a picture (straight alpha, as PNG stores it); empty for an empty picture.
  static std::vector<std::uint8_t> encode(const BitmapData& picture);
  // A transparent picture from PNG bytes; null (with a trace line) when they are not a PNG.
  static std::unique_ptr<BitmapData> decode(const std::vector<std::uint8_t>& bytes);

  // Files, for screenshots and tests; false / null (with a trace line) on failure.
  static bool save(const BitmapData& picture, const std::string& path);
  static std::unique_ptr<BitmapData> load(const std::string& path);
};

}  // namespace rt
