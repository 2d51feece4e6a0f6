/*
 * Copies well-formed UTF-8 sequences unchanged and replaces the rest byte by byte. The lead byte
 * sets the expected length, the continuation bytes build the code point, and range checks on that
 * code point settle whether the sequence stands.
 */
#include "runtime/platform/Utf8Text.h"

#include <cstdint>

namespace rt {

std::string Utf8Text::decode(std::string_view in, bool* repaired) {
  if (repaired) *repaired = false;
  if (in.size() >= 3 && static_cast<unsigned char>(in[0]) == 0xEF && static_cast<unsigned char>(in[1]) == 0xBB &&
      static_cast<unsigned char>(in[2]) == 0xBF) {
    in.remove_prefix(3);
  }
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto c = static_cast<unsigned char>(in[i]);
    // Stays 0 for a byte that cannot lead a sequence: a stray continuation byte, C0, C1, or F5 and
    // above.
    std::size_t len = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      len = 2, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4, cp = c & 0x07;
    }
    bool ok = len != 0 && i + len <= in.size();
    for (std::size_t k = 1; ok && k < len; ++k) {
      const auto cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF))) {
      // For example, E0 80 80 gives 0 and ED A0 80 gives D800.
      ok = false;
    }
    if (ok) {
      out.append(in.substr(i, len));
      i += len;
    } else {
      out.append("\xEF\xBF\xBD");
      if (repaired) *repaired = true;
      // Only one byte is passed over, so a valid character right after a broken lead byte
      // survives; a cut-off E2 82 at the end gives two U+FFFD.
      ++i;
    }
  }
  return out;
}

}  // namespace rt
