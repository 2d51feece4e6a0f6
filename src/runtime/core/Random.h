// The runtime's source of uniform reals in [0, 1). Seedable, so that tests and replays repeat.
#pragma once

#include <cstdint>

namespace rt {

// The seed of a run that must repeat (tests, headless runs).
inline constexpr std::uint64_t kFixedSeed = 0x6b756d697061ULL;

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed = kFixedSeed) { seed_(seed); }
  void seed(std::uint64_t s) { seed_(s); }
  // A uniform real in [0, 1), with 53 random bits.
  double next();

 private:
  void seed_(std::uint64_t s);
  std::uint64_t s_[4];
};

// The process-wide source (what `Math.random` is to the game).
double random();
void seedRandom(std::uint64_t seed);
// A seed from the system's entropy, different on every call (a window run's own).
std::uint64_t entropySeed();

}  // namespace rt
