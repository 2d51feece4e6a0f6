// The colour transform that tints toward one colour: amount 0 leaves the colours, 1 is the solid
// colour. Both utility classes' changeColor end here; they differ only in how they name the colour.
#pragma once

#include <cstdint>

#include "runtime/display/ColorTransform.h"

inline rt::ColorTransform colorTint(std::uint32_t rgb, double amount) {
  rt::ColorTransform ct;
  ct.redMultiplier = ct.greenMultiplier = ct.blueMultiplier = 1 - amount;
  ct.redOffset = ((rgb >> 16) & 0xFF) * amount;
  ct.greenOffset = ((rgb >> 8) & 0xFF) * amount;
  ct.blueOffset = (rgb & 0xFF) * amount;
  return ct;
}
