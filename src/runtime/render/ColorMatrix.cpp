/*
 * Builds, combines and applies 4x5 colour maps. Each starts from the identity, after() chains two
 * into one, and the result is run over a single colour or a whole bitmap. The map works on
 * straight colour, so the bitmap version undoes the premultiplication before it and redoes it
 * afterwards.
 */
#include "runtime/render/ColorMatrix.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/BitmapData.h"

namespace rt {

ColorMatrix::ColorMatrix() {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 5; ++c) m_[r][c] = r == c ? 1.0 : 0.0;
}

ColorMatrix ColorMatrix::fromTransform(const ColorTransform& ct) {
  ColorMatrix m;
  m.m_[0][0] = ct.redMultiplier;
  m.m_[1][1] = ct.greenMultiplier;
  m.m_[2][2] = ct.blueMultiplier;
  m.m_[3][3] = ct.alphaMultiplier;
  m.m_[0][4] = ct.redOffset;
  m.m_[1][4] = ct.greenOffset;
  m.m_[2][4] = ct.blueOffset;
  m.m_[3][4] = ct.alphaOffset;
  return m;
}

ColorMatrix ColorMatrix::grey() {
  ColorMatrix m;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.m_[r][c] = 1.0 / 3.0;
  return m;
}

// This is the matrix product, with both maps read as if they had a fifth row 0 0 0 0 1; that is
// why this map's own offset enters only column 4. An inner offset of 10 under an outer multiplier
// of 0.5 and offset of 3 gives 0.5 * 10 + 3 = 8.
ColorMatrix ColorMatrix::after(const ColorMatrix& inner) const {
  ColorMatrix out;
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 5; ++c) {
      double v = c == 4 ? m_[r][4] : 0.0;
      for (int k = 0; k < 4; ++k) v += m_[r][k] * inner.m_[k][c];
      out.m_[r][c] = v;
    }
  }
  return out;
}

bool ColorMatrix::isIdentity() const { return isAlphaOnly() && m_[3][3] == 1.0; }

bool ColorMatrix::isAlphaOnly() const {
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 5; ++c) {
      if (r == 3 && c == 3) continue;
      // Compared exactly, so a factor only nearly 1 counts as a colour change.
      if (m_[r][c] != (r == c ? 1.0 : 0.0)) return false;
    }
  }
  return true;
}

namespace {
inline std::uint32_t clampChannel(double v) {
  if (!(v > 0)) return 0;  // NaN too
  if (v >= 255) return 255;
  // Adding 0.5 before the cut rounds to the nearest value: 84.6 becomes 85.
  return static_cast<std::uint32_t>(v + 0.5);
}
}  // namespace

std::uint32_t ColorMatrix::apply(std::uint32_t argb) const {
  const double in[4] = {static_cast<double>((argb >> 16) & 0xFF), static_cast<double>((argb >> 8) & 0xFF),
                        static_cast<double>(argb & 0xFF), static_cast<double>(argb >> 24)};
  std::uint32_t out[4];
  for (int r = 0; r < 4; ++r) {
    double v = m_[r][4];
    for (int k = 0; k < 4; ++k) v += m_[r][k] * in[k];
    out[r] = clampChannel(v);
  }
  return out[3] << 24 | out[0] << 16 | out[1] << 8 | out[2];
}

void ColorMatrix::apply(const BitmapData& in, BitmapData& out) const {
  // The smaller count bounds the loop, but pixels are matched by running index, not by row, so
  // bitmaps of different widths would not line up.
  const int n = std::min(in.width() * in.height(), out.width() * out.height());
  const std::uint32_t* src = in.pixels();
  std::uint32_t* dst = out.pixels();
  // Pictures repeat colours a lot (flat art): remember the last one.
  std::uint32_t lastIn = 0, lastOut = BitmapData::premultiply(apply(0u));
  for (int i = 0; i < n; ++i) {
    std::uint32_t p = src[i];
    // The starting pair already holds the result for pixel 0, so leading zero pixels need no work
    // either.
    if (p != lastIn) {
      lastIn = p;
      lastOut = BitmapData::premultiply(apply(BitmapData::unpremultiply(p)));
    }
    // The source pixel was read before this write, which is what lets `out` be `in`.
    dst[i] = lastOut;
  }
  out.markChanged();
}

}  // namespace rt
