/*
 * Implements the text helpers, choosing for each the level it needs. Searching and replacing work
 * directly on UTF-8 bytes, while trimming, widening and padding go through Utf16 to see or count
 * UTF-16 units. The number functions start from the runtime's number text and edit that, and dates
 * go to an ICU formatter that is kept between calls.
 */
#include "framework/quillkit/Str.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "framework/quillkit/Utf16.h"
#include "runtime/core/NumberText.h"

namespace {

// Takes a UTF-16 unit because U+3000 is one unit there but three bytes in UTF-8.
bool isBlank(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\u3000' || c == u'|';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool Str::isNullOrEmpty(OptionalText text) { return text.has_value() && !text->empty(); }

std::optional<std::string> Str::emptyToNull(OptionalText text) {
  if (!text || text->empty()) return std::nullopt;
  return std::string(*text);
}

std::string Str::nullToEmpty(OptionalText text) { return text ? std::string(*text) : std::string(); }

std::string Str::replaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
  // UTF-8 is self-synchronising, so a byte match is a match of whole characters.
  if (search.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find(search, from);
    if (at == std::string_view::npos) break;
    out.append(text, from, at - from);
    out += replacement;
    // Continues behind the match in the original text, so a replacement that contains the search
    // text cannot loop.
    from = at + search.size();
  }
  out.append(text, from);
  return out;
}

std::string Str::repeat(std::string_view text, std::uint32_t count) {
  std::string out;
  out.reserve(text.size() * count);
  for (std::uint32_t i = 0; i < count; ++i) out += text;
  return out;
}

// Walks the text once and decides for each run of blanks whether it touches a line's start or end.
// In "a \n b" the space before the line feed is cut, the line feed is copied, and the space after
// it goes as the start of a line, giving "a\nb".
std::string Str::trim(std::string_view text, bool all) {
  const std::u16string s = Utf16::fromUtf8(text);
  std::u16string out;
  out.reserve(s.size());
  if (all) {
    for (char16_t c : s) {
      if (!isBlank(c)) out += c;
    }
    return Utf16::toUtf8(out);
  }
  // One pass; "start of a line" and "end of a line" are judged on the original text.
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    if (!isBlank(s[i])) {
      out += s[i++];
      continue;
    }
    std::size_t runEnd = i;
    while (runEnd < n && isBlank(s[runEnd])) ++runEnd;
    // Looks at the original text, not at out: a line feed that was itself removed still makes what
    // follows the start of a line, so "a\n\nb" becomes "ab".
    if (i == 0 || s[i - 1] == u'\n') {  // a run at the start of a line, line feeds included
      i = runEnd;
      continue;
    }
    if (runEnd == n) {  // a run up to the end of the text
      i = runEnd;
      continue;
    }
    // The longest run from here that ends just before a line feed.
    std::size_t cut = i;
    for (std::size_t k = runEnd; k > i; --k) {
      if (k < n && s[k] == u'\n') {
        cut = k;
        break;
      }
    }
    if (cut > i) {
      i = cut;
      continue;
    }
    // A blank inside a line: only this one is copied, and the rest of the run is judged again from
    // the next position.
    out += s[i++];
  }
  return Utf16::toUtf8(out);
}

std::vector<std::string> Str::splitAndTrim(std::string_view text, std::string_view delimiter, bool all) {
  std::vector<std::string> pieces = Utf16::split(text, delimiter);
  // A piece of blanks alone becomes "" and stays in the list, so the positions of the other pieces
  // hold.
  for (auto& piece : pieces) piece = trim(piece, all);
  return pieces;
}

std::string Str::normalizeCRLF(std::string_view text, std::string_view replacement) {
  // The pair goes first; otherwise its CR and its LF would each be replaced, giving two breaks for
  // one.
  std::string s = replaceAll(text, "\r\n", replacement);
  s = replaceAll(s, "\r", replacement);
  return replaceAll(s, "\n", replacement);
}

std::string Str::trimLineBreaks(std::string_view text) {
  // Comparing bytes is enough, as these ASCII values never occur inside a multi-byte UTF-8
  // character.
  const auto isBreak = [](char c) { return c == ' ' || c == '\r' || c == '\n'; };
  while (!text.empty() && isBreak(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBreak(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string Str::halfToFull(std::string_view text) {
  std::u16string s = Utf16::fromUtf8(text);
  for (char16_t& c : s) {
    // The order matters: space and backslash have their own targets and must not get the fixed
    // offset, which takes "A" (65) to U+FF21 (65313).
    if (c == 32) c = 0x3000;
    else if (c == 92) c = 0xFFE5;
    else if (c >= 33 && c <= 126 && c != 46) c = static_cast<char16_t>(c + 65248);
  }
  return Utf16::toUtf8(s);
}

std::string Str::padding(std::string_view text, std::uint32_t digits, std::string_view pad) {
  std::string out(text);
  // An empty pad would never bring units up to digits, and the loop below would not end.
  if (pad.empty()) return out;
  const std::size_t padUnits = Utf16::length(pad);
  std::size_t units = Utf16::length(text);
  std::string front;
  while (units < digits) {
    front += pad;
    units += padUnits;
  }
  return front + out;
}

std::string Str::zeroPadding(double number, std::uint32_t digits) {
  return padding(rt::numberToText(number), digits, "0");
}

std::string Str::numberFormat(double number) {
  const std::string text = rt::numberToText(number);
  std::string out;
  out.reserve(text.size() + text.size() / 3);
  std::size_t i = 0;
  while (i < text.size()) {
    if (!isDigit(text[i])) {
      out += text[i++];
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && isDigit(text[end])) ++end;
    for (std::size_t k = i; k < end; ++k) {
      out += text[k];
      // Digits left in this run: in "1120" three remain after the "1", so the comma goes there.
      const std::size_t after = end - k - 1;
      if (after > 0 && after % 3 == 0) out += ',';
    }
    i = end;
  }
  return out;
}

std::string Str::dateFormat(rt::Date date, std::string_view pattern) {
  // One formatter for every call; it takes the pattern anew each time.
  static std::unique_ptr<icu::SimpleDateFormat> formatter;
  UErrorCode status = U_ZERO_ERROR;
  if (!formatter) {
    formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"yyyy-MM-dd HH:mm:ss"),
                                                        icu::Locale("ja", "JP"), status);
    if (U_FAILURE(status)) {
      // Dropping the half-made formatter lets the next call try again.
      formatter.reset();
      return "";
    }
  }
  // Needed on each call, since the shared formatter still holds the pattern of the call before.
  formatter->applyPattern(icu::UnicodeString::fromUTF8(icu::StringPiece(pattern.data(), pattern.size())));
  icu::UnicodeString out;
  formatter->format(date.ms, out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

std::string Str::secToTimeString(std::uint32_t seconds, std::string_view delimiter, bool useHour, bool useSec) {
  std::uint32_t minutes = seconds / 60;
  // For 3725: 62 minutes leave 5 seconds, then 1 hour leaves 2 minutes.
  seconds -= 60 * minutes;
  const std::uint32_t hours = minutes / 60;
  minutes -= 60 * hours;
  const auto two = [](std::uint32_t v) { return (v < 10 ? "0" : "") + std::to_string(v); };
  std::string out;
  if (useHour) {
    out += two(hours);
    out += delimiter;
  }
  out += two(minutes);
  if (useSec) {
    out += delimiter;
    out += two(seconds);
  }
  return out;
}

std::string Str::numToAlphabetFormat(double number) {
  // Capping the divisions at 25 keeps the letter within "A".."Z" and ends the loop for infinity.
  int unit = 0;
  while (unit < 25 && number / 1000 >= 1) {
    number /= 1000;
    ++unit;
  }
  const double cut = std::floor(number * 100) / 100;
  std::string whole;
  std::string decimals;
  if (cut > 999) {
    whole = "999";
    decimals = "99";
  } else {
    const std::string text = rt::numberToText(cut);
    const std::size_t point = text.find('.');
    whole = text.substr(0, point);
    // The number text has no trailing zeros, so 1.5 yields "5" and is filled up to "50"; a whole
    // number has no point and gets "00".
    if (point != std::string::npos) decimals = text.substr(point + 1, 2);
    while (decimals.size() < 2) decimals += '0';
  }
  return whole + "." + decimals + static_cast<char>('A' + unit);
}

std::uint32_t Str::colorToUint(std::string_view text) {
  std::string s(text);
  const std::size_t hash = s.find('#');
  // The "0x" prefix makes the number parser read hexadecimal; a text without "#" is parsed as it
  // stands.
  if (hash != std::string::npos) s.replace(hash, 1, "0x");
  const double v = rt::textToNumber(s);
  return std::isnan(v) ? 0 : rt::toUint32(v);
}

std::string Str::uintToColor(std::uint32_t color) {
  char buf[16];
  // Six digits are the minimum: a value above 0xFFFFFF prints up to eight, which still fits the
  // buffer.
  std::snprintf(buf, sizeof buf, "#%06x", color);
  return buf;
}
