/*
 * Pixels are stored premultiplied, so colours are converted on the way in and out, and compositing
 * works on the stored words directly. Writes clip to the picture first and return early when
 * nothing is left, so a call that touches no pixel leaves the version alone. Those that do change
 * pixels end in markChanged(), which gives the picture a fresh number from one counter shared by
 * all pictures. clone() and greyCopy() fill a new picture instead and leave the source as it was.
 */
#include "runtime/display/BitmapData.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "runtime/core/Trace.h"
#include "runtime/display/DisplayVersion.h"

namespace rt {

namespace {

// Beyond this a picture is refused rather than risking a failed allocation mid-game.
constexpr int kMaxSide = 16384;
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 26;

// Counting starts at 1, and the atomic increment keeps numbers distinct even when pictures are
// made on several threads.
std::uint64_t nextVersion() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

// Rounded division by 255 without a divide, for products of two bytes (0 to 65025): 200 * 128 =
// 25600 gives 100.
inline std::uint32_t div255(std::uint32_t v) { return (v + 128 + ((v + 128) >> 8)) >> 8; }

// Source-over of two premultiplied words.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
  std::uint32_t sa = s >> 24;
  if (sa == 255) return s;
  if (sa == 0 && s == 0) return d;
  // Half red 0x80800000 over opaque white: inv is 127, so alpha and red become 128 + 127 = 255,
  // green and blue 127, giving 0xFFFF7F7F.
  std::uint32_t inv = 255 - sa;
  std::uint32_t a = sa + div255((d >> 24) * inv);
  std::uint32_t r = ((s >> 16) & 0xFF) + div255(((d >> 16) & 0xFF) * inv);
  std::uint32_t g = ((s >> 8) & 0xFF) + div255(((d >> 8) & 0xFF) * inv);
  std::uint32_t b = (s & 0xFF) + div255((d & 0xFF) * inv);
  // The caps matter only for words whose colour exceeds their alpha; without them a sum above 255
  // would carry into the neighbouring channel.
  return (std::min(a, 255u) << 24) | (std::min(r, 255u) << 16) | (std::min(g, 255u) << 8) |
         std::min(b, 255u);
}

}  // namespace

PixelRect PixelRect::intersect(const PixelRect& o) const {
  int x0 = std::max(x, o.x);
  int y0 = std::max(y, o.y);
  int x1 = std::min(x + width, o.x + o.width);
  int y1 = std::min(y + height, o.y + o.height);
  // Rectangles that merely touch share no pixel and count as empty.
  if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
  return {x0, y0, x1 - x0, y1 - y0};
}

std::uint32_t BitmapData::premultiply(std::uint32_t argb) {
  std::uint32_t a = argb >> 24;
  if (a == 255) return argb;
  if (a == 0) return 0;
  std::uint32_t r = div255(((argb >> 16) & 0xFF) * a);
  std::uint32_t g = div255(((argb >> 8) & 0xFF) * a);
  std::uint32_t b = div255((argb & 0xFF) * a);
  return (a << 24) | (r << 16) | (g << 8) | b;
}

std::uint32_t BitmapData::unpremultiply(std::uint32_t p) {
  std::uint32_t a = p >> 24;
  if (a == 255) return p;
  if (a == 0) return 0;
  // Low alphas lose colour in the round trip: channel 200 at alpha 1 is stored as 1 and comes back
  // as 255.
  auto ch = [a](std::uint32_t c) { return std::min(255u, (c * 255 + a / 2) / a); };
  return (a << 24) | (ch((p >> 16) & 0xFF) << 16) | (ch((p >> 8) & 0xFF) << 8) | ch(p & 0xFF);
}

BitmapData::BitmapData(int width, int height, bool transparent, std::uint32_t fillColor)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), transparent_(transparent), version_(nextVersion()) {
  // Both limits are needed: 16384 x 16384 passes the side check but has four times the pixels
  // allowed. The product is taken in 64 bits.
  if (width_ > kMaxSide || height_ > kMaxSide ||
      std::int64_t{width_} * height_ > kMaxPixels) {
    trace("[BitmapData] <ERROR> picture too large @ " + std::to_string(width) + " x " +
          std::to_string(height));
    // Zeroed before the buffer is made, so a refused size allocates no pixels and the object stays
    // usable as an empty picture.
    width_ = height_ = 0;
  }
  if (!transparent_) fillColor |= 0xFF000000u;
  pixels_ = PixelBuffer(static_cast<std::size_t>(width_) * height_, premultiply(fillColor));
}

BitmapData::~BitmapData() { attachment_.reset(); }

std::uint32_t BitmapData::getPixel32(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return unpremultiply(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void BitmapData::setPixel32(int x, int y, std::uint32_t argb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  if (!transparent_) argb |= 0xFF000000u;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = premultiply(argb);
  markChanged();
}

void BitmapData::setPixel(int x, int y, std::uint32_t rgb) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Keeps the pixel's alpha, as the runtime's setPixel does.
  std::uint32_t a = getPixel32(x, y) & 0xFF000000u;
  // Where the alpha is 0 the colour is lost, because premultiplying gives 0.
  setPixel32(x, y, a | (rgb & 0xFFFFFF));
}

void BitmapData::fillRect(const PixelRect& rect, std::uint32_t argb) {
  PixelRect r = rect.intersect(this->rect());
  if (r.empty()) return;
  if (!transparent_) argb |= 0xFF000000u;
  std::uint32_t p = premultiply(argb);
  for (int y = r.y; y < r.y + r.height; ++y) {
    std::uint32_t* row = pixels_.data() + static_cast<std::size_t>(y) * width_ + r.x;
    std::fill(row, row + r.width, p);
  }
  markChanged();
}

void BitmapData::copyPixels(const BitmapData& source, const PixelRect& sourceRect, int destX,
                            int destY, bool mergeAlpha) {
  // Clip the source rect to the source, shifting the destination with it, then to the destination.
  PixelRect s = sourceRect.intersect(source.rect());
  if (s.empty()) return;
  // With sourceRect.x = -3 and destX = 5, the clipped source starts at 0 and destX becomes 8, so
  // the remaining pixels land where they would have anyway.
  destX += s.x - sourceRect.x;
  destY += s.y - sourceRect.y;
  PixelRect d = PixelRect{destX, destY, s.width, s.height}.intersect(rect());
  if (d.empty()) return;
  // What the destination cut off at its left or top is skipped in the source too: destX = -2 moves
  // s.x on by 2.
  s.x += d.x - destX;
  s.y += d.y - destY;
  s.width = d.width;
  s.height = d.height;

  // Rows are copied through a buffer so that an overlapping copy within one picture reads the
  // pixels as they were.
  std::vector<std::uint32_t> line(static_cast<std::size_t>(s.width));
  // Moving down within one picture starts at the last row; going top first, rows 0-9 copied to
  // 2-11 would overwrite row 2 before it was read.
  bool bottomUp = &source == this && d.y > s.y;
  for (int i = 0; i < s.height; ++i) {
    int row = bottomUp ? s.height - 1 - i : i;
    const std::uint32_t* from =
        source.pixels_.data() + static_cast<std::size_t>(s.y + row) * source.width_ + s.x;
    std::uint32_t* to = pixels_.data() + static_cast<std::size_t>(d.y + row) * width_ + d.x;
    std::memcpy(line.data(), from, line.size() * 4);
    for (int k = 0; k < s.width; ++k) {
      std::uint32_t p = line[k];
      if (mergeAlpha) {
        // Over an opaque pixel the result stays opaque, so merging needs no separate step for
        // opaque pictures.
        p = over(p, to[k]);
      } else if (!transparent_ && (p >> 24) != 255) {
        // An opaque picture takes the colour and drops the transparency.
        p = unpremultiply(p) | 0xFF000000u;
      }
      to[k] = p;
    }
  }
  markChanged();
}

std::unique_ptr<BitmapData> BitmapData::clone() const {
  // The copy gets its own version and carries over neither the attachment nor the vector source.
  auto copy = std::make_unique<BitmapData>(width_, height_, transparent_, 0);
  std::copy(pixels_.data(), pixels_.data() + pixels_.size(), copy->pixels_.data());
  return copy;
}

std::unique_ptr<BitmapData> BitmapData::greyCopy() const {
  auto copy = std::make_unique<BitmapData>(width_, height_, transparent_, 0);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    std::uint32_t p = pixels_[i];
    if ((p >> 24) == 0) {
      copy->pixels_[i] = p;
      continue;
    }
    std::uint32_t s = unpremultiply(p);
    // Opaque red 0xFFFF0000 averages to 255 / 3 = 85 and becomes 0xFF555555.
    std::uint32_t v = (((s >> 16) & 0xFF) + ((s >> 8) & 0xFF) + (s & 0xFF)) / 3;
    copy->pixels_[i] = premultiply((s & 0xFF000000u) | (v << 16) | (v << 8) | v);
  }
  return copy;
}

void BitmapData::dispose() {
  if (disposed_) return;
  // The attachment may wrap the pixels, so it goes before their buffer does.
  attachment_.reset();
  pixels_ = PixelBuffer();
  width_ = height_ = 0;
  disposed_ = true;
  markChanged();
}

void BitmapData::markChanged() {
  // Since this forgets the document, setVectorSource() has to come after the pixels are drawn and
  // marked.
  vectorSource_.reset();
  version_ = nextVersion();
  DisplayVersion::bump();
}

}  // namespace rt
