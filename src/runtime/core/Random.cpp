/*
 * Draws uniform reals from a xoshiro256** state that splitmix64 fills from one 64-bit seed.
 * random() and seedRandom() act on a single process-wide source, so their callers share one
 * sequence.
 */
#include "runtime/core/Random.h"

#include <random>

namespace rt {

namespace {

std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

RandomSource& processSource() {
  static RandomSource source;
  return source;
}

}  // namespace

void RandomSource::seed_(std::uint64_t s) {
  // splitmix advances `s` at each call, so the four words differ; an all-zero state would yield
  // nothing but zeros.
  for (auto& word : s_) word = splitmix(s);
}

double RandomSource::next() {
  // xoshiro256**
  const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
  const std::uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  // The top 53 bits fit a double exactly; the largest result is 1 - 2^-53, never 1.
  return static_cast<double>(result >> 11) * 0x1.0p-53;
}

double random() { return processSource().next(); }
void seedRandom(std::uint64_t seed) { processSource().seed(seed); }

std::uint64_t entropySeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace rt
