// A colour transform: each channel becomes channel * multiplier + offset (offsets in 0-255 units),
// clamped to 0-255. A display object's alpha is the alphaMultiplier of its colour transform, so
// assigning a new colour transform also sets the object's opacity (usually back to 1).
#pragma once

#include <algorithm>
#include <cstdint>

namespace rt {

struct ColorTransform {
  double redMultiplier = 1;
  double greenMultiplier = 1;
  double blueMultiplier = 1;
  double alphaMultiplier = 1;
  double redOffset = 0;
  double greenOffset = 0;
  double blueOffset = 0;
  double alphaOffset = 0;

  // A solid colour: multipliers 0 and the colour's channels as offsets (alpha untouched).
  void setColor(std::uint32_t rgb) {
    redMultiplier = greenMultiplier = blueMultiplier = 0;
    redOffset = (rgb >> 16) & 0xFF;
    greenOffset = (rgb >> 8) & 0xFF;
    blueOffset = rgb & 0xFF;
  }
  // This transform applied after `inner` (the parent's transform is the outer one).
  ColorTransform concat(const ColorTransform& inner) const {
    ColorTransform r;
    r.redMultiplier = redMultiplier * inner.redMultiplier;
    r.greenMultiplier = greenMultiplier * inner.greenMultiplier;
    r.blueMultiplier = blueMultiplier * inner.blueMultiplier;
    r.alphaMultiplier = alphaMultiplier * inner.alphaMultiplier;
    r.redOffset = redOffset + redMultiplier * inner.redOffset;
    r.greenOffset = greenOffset + greenMultiplier * inner.greenOffset;
    r.blueOffset = blueOffset + blueMultiplier * inner.blueOffset;
    r.alphaOffset = alphaOffset + alphaMultiplier * inner.alphaOffset;
    return r;
  }
  bool isIdentity() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && alphaMultiplier == 1 &&
           redOffset == 0 && greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
  }
  // Only the alpha multiplier differs from identity (the renderer can use a plain paint alpha).
  bool isAlphaOnly() const {
    return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 && redOffset == 0 &&
           greenOffset == 0 && blueOffset == 0 && alphaOffset == 0;
  }
  // A straight 0xAARRGGBB colour through the transform.
  std::uint32_t apply(std::uint32_t argb) const {
    auto ch = [](double v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0, 255.0) + 0.5) & 0xFF; };
    const double a = (argb >> 24) & 0xFF, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return ch(a * alphaMultiplier + alphaOffset) << 24 | ch(r * redMultiplier + redOffset) << 16 |
           ch(g * greenMultiplier + greenOffset) << 8 | ch(b * blueMultiplier + blueOffset);
  }
  bool operator==(const ColorTransform&) const = default;
};

}  // namespace rt
