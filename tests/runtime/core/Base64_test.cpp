/*
 * Checks Base64 both ways against known pairs, over the full range of byte values, and with
 * malformed text that must yield no value.
 */
#include "runtime/core/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Base64, EncodesAndDecodesEveryPaddingLength) {
  // The examples of the format's definition.
  const std::pair<const char*, const char*> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(rt::base64Encode(bytes(plain)), coded) << plain;
    EXPECT_EQ(rt::base64Decode(coded), bytes(plain)) << coded;
  }
}

TEST(Base64, AllByteValuesRoundTrip) {
  std::vector<std::uint8_t> all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  // Goes through the optional result, so a failed decode also fails the comparison.
  EXPECT_EQ(rt::base64Decode(rt::base64Encode(all)), all);
}

TEST(Base64, RefusesWhatIsNotBase64) {
  // Covers missing or excess padding, a foreign character, a line break and padding in front.
  for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v!A==", "Zm\n9v", "=Zm9"}) EXPECT_FALSE(rt::base64Decode(bad).has_value()) << bad;
}

}  // namespace
