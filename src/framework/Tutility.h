// Shared static functions (one of the four utility classes): thousands separators, a filled
// circular sector, random integers and the run's sequence counter.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "runtime/display/Sprite.h"

class Tutility {
 public:
  Tutility() = delete;

  // 1000000 -> "1,000,000"; negative values are written plainly: -1120 -> "-1120".
  static std::string getCommaString(std::int32_t value);

  // Draws a filled circular sector into the clip's own vector drawing, replacing what was there.
  // Angles in degrees from the positive x axis, clockwise on screen. outline: {colour, thickness}
  // (thickness 0 draws no outline); fill: {colour, opacity 0 or 1}. The arc is made of quadratic
  // curves of at most 2 degrees each.
  static void ougiCircle(rt::Sprite& clip, double centerX, double centerY, double radius, double startAngle,
                         double sweepAngle, const std::array<std::uint32_t, 2>& outline,
                         const std::array<std::uint32_t, 2>& fill);

  // A uniform integer from min to max, both included.
  static std::int32_t getRandom(std::int32_t min, std::int32_t max);

  // Without an argument (or with -1): raises the run's counter by one and answers it (1 on the
  // first call). With any other value: sets the counter to it and answers it.
  static std::int32_t getEnumNext(std::int32_t num = -1);
};
