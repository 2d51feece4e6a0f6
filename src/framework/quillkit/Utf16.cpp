/*
 * Converts between UTF-8 and UTF-16 and offers counting and splitting in those terms. Decoding
 * goes through one function that replaces malformed input with U+FFFD instead of failing, so
 * fromUtf8() and length() agree on the number of units for the same text.
 */
#include "framework/quillkit/Utf16.h"

#include <cstdint>

#include "runtime/core/Utf8.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at text[i], advancing i; invalid sequences give U+FFFD and skip one byte.
char32_t decodeOne(std::string_view text, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int extra = 0;
  char32_t cp = 0;
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    extra = 1, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    extra = 2, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    extra = 3, cp = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // Checked before the continuation bytes are read, so the loop below stays inside the text.
  if (i + extra >= text.size()) {  // the sequence runs past the end
    ++i;
    return kReplacement;
  }
  for (int k = 1; k <= extra; ++k) {
    const std::uint8_t b = byte(i + k);
    if ((b & 0xC0) != 0x80) {
      // Skipping only the lead byte lets the next call start on the byte that broke the sequence,
      // which may begin a valid character.
      ++i;
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // Rejects overlong forms, values above the Unicode range and encoded surrogates; C0 80 decodes
  // to 0, below the two-byte minimum 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += extra + 1;
  return cp;
}

using rt::appendUtf8;

}  // namespace

std::u16string Utf16::fromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t cp = decodeOne(text, i);
    if (cp >= 0x10000) {
      // U+1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00.
      out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string Utf16::toUtf8(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      appendUtf8(out, 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      // A surrogate without its partner has no UTF-8 form.
      appendUtf8(out, kReplacement);
    } else {
      appendUtf8(out, u);
    }
  }
  return out;
}

std::size_t Utf16::length(std::string_view text) {
  std::size_t n = 0;
  std::size_t i = 0;
  while (i < text.size()) n += decodeOne(text, i) >= 0x10000 ? 2 : 1;
  return n;
}

std::vector<std::string> Utf16::split(std::string_view text, std::string_view separator) {
  std::vector<std::string> pieces;
  if (separator.empty()) {
    const std::u16string s = fromUtf8(text);
    for (std::size_t i = 0; i < s.size(); ++i) {
      // Testing the first half is enough, because fromUtf8() writes surrogates only as complete
      // pairs.
      const bool pair = s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size();
      pieces.push_back(toUtf8(std::u16string_view(s).substr(i, pair ? 2 : 1)));
      if (pair) ++i;
    }
    return pieces;
  }
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(separator, from);
    if (at == std::string_view::npos) break;
    pieces.emplace_back(text.substr(from, at - from));
    from = at + separator.size();
  }
  // The rest is added even when empty: "a," gives "a" and "", and an empty text gives one empty
  // piece.
  pieces.emplace_back(text.substr(from));
  return pieces;
}
