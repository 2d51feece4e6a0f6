// Texts are kept as UTF-8, but the game counts, cuts and compares them in UTF-16 code units, as
// the phone runtime does. These convert between the two.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class Utf16 {
 public:
  // Invalid UTF-8 becomes U+FFFD.
  static std::u16string fromUtf8(std::string_view text);
  // A lone surrogate (half of a pair cut apart) becomes U+FFFD.
  static std::string toUtf8(std::u16string_view units);
  // Number of UTF-16 code units of a UTF-8 text.
  static std::size_t length(std::string_view text);
  // The runtime's split: the pieces between the occurrences of the separator; an empty separator
  // splits into characters, a surrogate pair staying one.
  static std::vector<std::string> split(std::string_view text, std::string_view separator);
};
