// Uniform random numbers from the runtime's source (rt::random(), a real in [0, 1)), which tests
// seed with rt::seedRandom so that they repeat.
#pragma once

#include <cstdint>
#include <string_view>

class Random {
 public:
  static constexpr std::string_view VERSION = "1.0.2";

  // A uniform integer from min to max, both included (min not above max).
  static std::int32_t range(std::int32_t min, std::int32_t max);
  // Uniform from min up to, not including, min + |max - min|, also when max is below min.
  static double rangeNumber(double min, double max);
  // As range, in real arithmetic, so max 4294967295 does not wrap.
  static std::uint32_t rangeUint(std::uint32_t min, std::uint32_t max);
};
