// Decoded sound samples as the mixer reads them: interleaved floats in [-1, 1], one or two
// channels, at the rate of the file they came from.
#pragma once

#include <cstdint>
#include <vector>

namespace rt {

struct PcmData {
  int rate = 22050;
  int channels = 1;  // 1 or 2
  std::vector<float> samples;

  std::int64_t frames() const { return channels > 0 ? static_cast<std::int64_t>(samples.size()) / channels : 0; }
  double lengthMs() const { return rate > 0 ? static_cast<double>(frames()) * 1000.0 / rate : 0; }
};

}  // namespace rt
