// The colour work of one drawn leaf, folded into one affine map of straight RGBA channels (0-255):
// the colour transforms of the leaf and its ancestors and their grey filters. Folding lets the
// renderer colour each picture once (and cache it) instead of compositing groups per effect.
// Clamping happens once, at the end, where the runtime clamps after each transform: the two only
// differ when an inner transform pushes a channel out of range and an outer one brings it back.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/display/ColorTransform.h"

namespace rt {

class BitmapData;

class ColorMatrix {
 public:
  ColorMatrix();  // identity
  static ColorMatrix fromTransform(const ColorTransform& ct);
  // Red, green and blue all become their mean; alpha stays.
  static ColorMatrix grey();

  // `inner` first, then this.
  ColorMatrix after(const ColorMatrix& inner) const;

  bool isIdentity() const;
  // Only the alpha is scaled (by alphaScale()): drawable with a plain paint alpha.
  bool isAlphaOnly() const;
  double alphaScale() const { return m_[3][3]; }

  // A straight 0xAARRGGBB colour through the map.
  std::uint32_t apply(std::uint32_t argb) const;
  // The picture's pixels through the map into `out` (same size, premultiplied both; `out` may be
  // `in` itself).
  void apply(const BitmapData& in, BitmapData& out) const;

  bool operator==(const ColorMatrix& o) const { return m_ == o.m_; }

 private:
  // Rows: out R, G, B, A; columns: in R, G, B, A, then the offset.
  std::array<std::array<double, 5>, 4> m_;
};

}  // namespace rt
