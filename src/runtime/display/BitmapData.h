// A picture: width x height pixels in premultiplied ARGB32 (one native-endian 32-bit word per
// pixel, alpha in the top byte, rows of width * 4 bytes), the layout the renderer's image surfaces
// use, so it draws them without a copy. The pixel functions speak straight alpha (0xAARRGGBB), as
// the game's code does. Every change bumps version(), which is how the renderer and the caches
// above it learn that a picture must be drawn afresh.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/PixelBuffer.h"

namespace rt {

// A rectangle of whole pixels; width or height 0 or below is empty.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  PixelRect intersect(const PixelRect& o) const;
  bool operator==(const PixelRect&) const = default;
};

class BitmapData {
 public:
  // A picture of at least 0 x 0 pixels (negative sizes are taken as 0), filled with fillColor
  // (straight 0xAARRGGBB). An opaque picture keeps every pixel's alpha at 0xFF.
  BitmapData(int width, int height, bool transparent = true, std::uint32_t fillColor = 0xFFFFFFFF);
  BitmapData(const BitmapData&) = delete;
  BitmapData& operator=(const BitmapData&) = delete;
  ~BitmapData();

  int width() const { return width_; }
  int height() const { return height_; }
  bool transparent() const { return transparent_; }
  PixelRect rect() const { return {0, 0, width_, height_}; }
  // Bytes per row of pixels().
  int stride() const { return width_ * 4; }

  // Straight 0xAARRGGBB; 0 outside the picture.
  std::uint32_t getPixel32(int x, int y) const;
  // Straight 0xRRGGBB, alpha left out.
  std::uint32_t getPixel(int x, int y) const { return getPixel32(x, y) & 0xFFFFFF; }
  // Outside the picture nothing happens; an opaque picture ignores the alpha given.
  void setPixel32(int x, int y, std::uint32_t argb);
  void setPixel(int x, int y, std::uint32_t rgb);

  // Replaces the pixels of rect (clipped to the picture) with the colour.
  void fillRect(const PixelRect& rect, std::uint32_t argb);
  // Copies source's pixels of sourceRect to (destX, destY), both clipped to their pictures. Without
  // mergeAlpha the pixels are replaced (alpha included); with it they are composed over the
  // destination. Source and destination may be the same picture, overlapping.
  void copyPixels(const BitmapData& source, const PixelRect& sourceRect, int destX, int destY,
                  bool mergeAlpha = false);

  // A new picture with the same pixels and transparency.
  std::unique_ptr<BitmapData> clone() const;
  // A grey copy: every pixel with alpha above 0 gets red, green and blue all equal to
  // (r + g + b) / 3 of its straight channels, fraction cut, alpha kept; transparent pixels stay.
  std::unique_ptr<BitmapData> greyCopy() const;

  // Frees the pixels: the picture becomes 0 x 0 and drawing it shows nothing.
  void dispose();
  bool disposed() const { return disposed_; }

  // Moves on with every change of the pixels, and is never the same for two pictures, so a
  // cache that remembers (picture, version) cannot mistake a new picture for an old one.
  std::uint64_t version() const { return version_; }

  // Direct access for the renderer and the codecs. Whoever writes through pixels() calls
  // markChanged() afterwards.
  std::uint32_t* pixels() { return pixels_.data(); }
  const std::uint32_t* pixels() const { return pixels_.data(); }
  void markChanged();

  // Where the pixels came from when they are a vector document drawn at `scale` pixels per
  // document unit and not changed since: the renderer draws such a picture afresh from the
  // document where it is shown enlarged, so that it stays sharp. The pixels the game reads stay
  // these. Any change of the pixels forgets it.
  struct VectorSource {
    std::string path;
    double scale = 1;
  };
  const VectorSource* vectorSource() const { return vectorSource_.get(); }
  void setVectorSource(VectorSource source) { vectorSource_ = std::make_shared<const VectorSource>(std::move(source)); }

  // A slot where the renderer keeps its own view of these pixels (an image surface wrapping
  // them). The picture owns it, so it never outlives the storage; dispose drops it.
  class Attachment {
   public:
    virtual ~Attachment() = default;
  };
  Attachment* attachment() const { return attachment_.get(); }
  void setAttachment(std::unique_ptr<Attachment> a) const { attachment_ = std::move(a); }

  // Premultiplied word of a straight colour, and back.
  static std::uint32_t premultiply(std::uint32_t argb);
  static std::uint32_t unpremultiply(std::uint32_t premultiplied);

 private:
  int width_;
  int height_;
  bool transparent_;
  bool disposed_ = false;
  std::uint64_t version_;
  PixelBuffer pixels_;
  std::shared_ptr<const VectorSource> vectorSource_;
  mutable std::unique_ptr<Attachment> attachment_;
};

}  // namespace rt
