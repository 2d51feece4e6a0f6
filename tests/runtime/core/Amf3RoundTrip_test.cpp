// Round trips of random values through the AMF3 writer and reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "runtime/core/Amf3.h"

namespace rt {
namespace {

// Random values of every kind the writer knows: arrays with holes and named keys, objects,
// nesting, and containers reused so that the map shares them.
class RandomValues {
 public:
  explicit RandomValues(unsigned seed) : rng_(seed) {}

  Value make(int depth = 0) {
    const int pick = below(depth < 5 ? 14 : 9);
    switch (pick) {
      case 0: return {};
      case 1: return nullptr;
      case 2: return below(2) == 1;
      case 3: return integer();
      case 4: return real();
      case 5:
      case 6: return text();
      case 7: return Date{below(8) == 0 ? std::nan("") : static_cast<double>(rng_()) * 1000.0};
      case 8: return bytes();
      case 9:
        if (!shared_.empty() && below(3) == 0) return shared_[below(static_cast<int>(shared_.size()))];
        [[fallthrough]];
      case 10:
      case 11: return remember(array(depth));
      default: return remember(object(depth));
    }
  }

 private:
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  Value integer() {
    static const std::int32_t edges[] = {0, 1, -1, 127, 128, 16383, 16384, 2097151, 2097152, 268435455,
                                         -268435456, 268435456, -268435457, INT32_MAX, INT32_MIN};
    if (below(2) == 0) return edges[below(std::size(edges))];
    return static_cast<std::int32_t>(rng_());
  }

  Value real() {
    switch (below(6)) {
      case 0: return -0.0;
      case 1: return std::nan("");
      case 2: return below(2) ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
      case 3: return 1.7e9 + below(1000000);  // lastAppData-like
      case 4: return static_cast<double>(below(1000));  // whole reals become integers
      default: return std::uniform_real_distribution<double>(-1e6, 1e6)(rng_);
    }
  }

  std::string key() {
    static const char* pool[] = {"a", "clear_data", "bgmVol", "\xE9\x8D\xB5", "0", "7", "01", "length", "x y"};
    if (below(4) == 0) return "k" + std::to_string(below(50));
    return pool[below(std::size(pool))];
  }

  Value text() {
    if (below(3) == 0) {
      // Any bytes at all, not only well-formed UTF-8.
      std::string s(static_cast<std::size_t>(below(12)), '\0');
      for (char& c : s) c = static_cast<char>(below(256));
      return s;
    }
    return below(4) == 0 ? std::string() : key();
  }

  Value bytes() {
    auto b = std::make_shared<ByteArray>();
    b->data.resize(static_cast<std::size_t>(below(20)));
    for (auto& x : b->data) x = static_cast<std::uint8_t>(below(256));
    return b;
  }

  Value array(int depth) {
    auto a = Array::make();
    const int length = below(12);
    for (int i = 0; i < length; ++i) {
      // Holes anywhere but at the end, where the format cannot keep them.
      if (i == length - 1 || below(10) < 7) a->set(static_cast<std::size_t>(i), make(depth + 1));
    }
    for (int n = below(3); n > 0; --n) a->setKey(key(), make(depth + 1));
    return a;
  }

  Value object(int depth) {
    auto o = Object::make();
    for (int n = below(7); n > 0; --n) o->set(key(), make(depth + 1));
    return o;
  }

  Value remember(Value v) {
    shared_.push_back(v);
    return v;
  }

  std::mt19937 rng_;
  std::vector<Value> shared_;  // finished containers only, so no value ever contains itself
};

TEST(Amf3RoundTrip, RandomValuesReadBackEqualAndWriteBackTheSameBytes) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    RandomValues random(seed);
    const Value v = random.make();
    const std::vector<std::uint8_t> bytes = amf3Encode(v);
    std::size_t consumed = 0;
    const Value back = amf3Decode(bytes, &consumed);
    EXPECT_EQ(consumed, bytes.size()) << "seed " << seed;
    EXPECT_TRUE(deepEquals(back, v)) << "seed " << seed;
    // Same bytes again means the same sharing and the same order of keys.
    EXPECT_EQ(amf3Encode(back), bytes) << "seed " << seed;
  }
}

TEST(Amf3RoundTrip, DamagedEncodingsReadOrFailCleanly) {
  std::mt19937 rng(7);
  for (unsigned seed = 1; seed <= 200; ++seed) {
    RandomValues random(seed);
    std::vector<std::uint8_t> bytes = amf3Encode(random.make());
    for (int damage = 0; damage < 20; ++damage) {
      std::vector<std::uint8_t> bad = bytes;
      for (int n = 1 + static_cast<int>(rng() % 3); n > 0 && !bad.empty(); --n) {
        bad[rng() % bad.size()] = static_cast<std::uint8_t>(rng());
      }
      try {
        const Value v = amf3Decode(bad);
        // Whatever reads must write and read back the same.
        EXPECT_TRUE(deepEquals(amf3Decode(amf3Encode(v)), v)) << "seed " << seed;
      } catch (const Amf3Error&) {
      }
    }
  }
}

}  // namespace
}  // namespace rt
