/*
 * Scales one draw of the runtime's random source to the wanted range.
 */
#include "framework/quillkit/Random.h"

#include <cmath>

#include "runtime/core/NumberText.h"
#include "runtime/core/Random.h"

std::int32_t Random::range(std::int32_t min, std::int32_t max) {
  // Taken in double because max - min can overflow 32 bits; for 1 to 6 the span is 6, and a draw
  // of 0.99 gives floor(5.94) + 1 = 6.
  const double span = static_cast<double>(max) - static_cast<double>(min) + 1;
  return rt::toInt32(std::floor(rt::random() * span) + min);
}

double Random::rangeNumber(double min, double max) { return min + rt::random() * std::abs(max - min); }

std::uint32_t Random::rangeUint(std::uint32_t min, std::uint32_t max) {
  const double span = static_cast<double>(max) - static_cast<double>(min) + 1;
  return rt::toUint32(std::floor(rt::random() * span) + min);
}
