// Bytes taken as UTF-8 text: a leading byte-order mark is dropped and every invalid sequence
// becomes U+FFFD, so that what the game reads from files and servers is always valid text.
#pragma once

#include <string>
#include <string_view>

namespace rt {

class Utf8Text {
 public:
  // `repaired`, when given, is set when an invalid sequence had to be replaced.
  static std::string decode(std::string_view bytes, bool* repaired = nullptr);
};

}  // namespace rt
