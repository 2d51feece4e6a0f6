/*
 * Picks a title and a followable link out of raw HTML with one index that moves forward through
 * the page, building no tree. scan() hops from '<' to '<' and branches on the lower-cased tag
 * name. Title text goes through decodeEntities and then foldTitle; an href goes through
 * decodeEntities, trimBlanks and isWebAddress in that order, because a decoded reference can
 * itself be a blank or a control character. The helpers work on views into the caller's page and
 * keep no state between calls.
 */
#include "runtime/core/PageScan.h"

#include <array>
#include <cstdint>
#include <utility>

#include "runtime/core/Utf8.h"

namespace rt {

namespace {

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Just `s` is folded, so `word` must already be lower case: a capital in it can never match.
bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view word) {
  if (at + word.size() > s.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (lower(s[at + i]) != word[i]) return false;
  }
  return true;
}

// The first place at or after `from` where `word` (lower case) starts, ignoring case; npos if none.
std::size_t findNoCase(std::string_view s, std::size_t from, std::string_view word) {
  if (word.empty() || s.size() < word.size()) return std::string_view::npos;
  for (std::size_t i = from; i + word.size() <= s.size(); ++i) {
    if (lower(s[i]) == word[0] && startsWithNoCase(s, i, word)) return i;
  }
  return std::string_view::npos;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
// Takes an unsigned char: as a signed char, a UTF-8 byte of 0x80 or more would be negative and
// pass for a control character.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A character reference that names U+0000 gives U+FFFD, as in a browser.
void appendCharacter(std::string& out, std::uint32_t cp) { appendUtf8(out, cp == 0 ? 0xFFFD : cp); }

// The named references a page title or a link is likely to hold. nbsp is a plain space here:
// the title is folded into one line anyway.
constexpr std::array<std::pair<std::string_view, std::uint32_t>, 16> kNamed{{
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},
    {"apos", '\''},     {"nbsp", ' '},      {"copy", 0xA9},     {"reg", 0xAE},
    {"yen", 0xA5},      {"middot", 0xB7},   {"laquo", 0xAB},    {"raquo", 0xBB},
    {"ndash", 0x2013},  {"mdash", 0x2014},  {"hellip", 0x2026}, {"trade", 0x2122},
}};

// Decodes the reference starting at s[at] == '&'; answers the bytes it took (0: not one).
std::size_t decodeOne(std::string_view s, std::size_t at, std::string& out) {
  std::size_t i = at + 1;
  if (i < s.size() && s[i] == '#') {
    ++i;
    const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
    if (hex) ++i;
    const std::size_t first = i;
    std::uint32_t cp = 0;
    bool overflow = false;
    while (i < s.size()) {
      const char c = s[i];
      int d = -1;
      if (isDigit(c)) d = c - '0';
      else if (hex && lower(c) >= 'a' && lower(c) <= 'f') d = lower(c) - 'a' + 10;
      if (d < 0) break;
      // Tested before the multiplication, so cp stays at or below 0x10FFFF * 16 + 15 and cannot
      // wrap. The digits after that are still consumed, which makes one U+FFFD stand for the whole
      // run.
      if (cp > 0x10FFFF) overflow = true;
      else cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      ++i;
    }
    // No digits, as in "&#;" or "&#x": nothing was appended, and the caller keeps the '&' as text.
    if (i == first) return 0;
    if (i < s.size() && s[i] == ';') ++i;
    if (overflow) cp = 0xFFFD;
    appendCharacter(out, cp);
    return i - at;
  }
  std::size_t end = i;
  while (end < s.size() && end - i < 8 && (isAsciiLetter(s[end]) || isDigit(s[end]))) ++end;
  // A named reference needs its ';', while a numeric one above may go without. The longest name in
  // the table has 6 letters, so stopping after 8 loses none.
  if (end >= s.size() || s[end] != ';') return 0;
  const std::string_view name = s.substr(i, end - i);
  for (const auto& [n, cp] : kNamed) {
    if (n == name) {
      appendCharacter(out, cp);
      return end + 1 - at;
    }
  }
  return 0;
}

// Blanks and control characters become single spaces, trimmed at both ends; at most kTitleChars
// characters (counted by their lead bytes) are kept.
std::string foldTitle(std::string_view text) {
  std::string out;
  bool space = false;
  std::size_t chars = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (isBlank(static_cast<char>(c)) || isControl(c)) {
      // The space is only owed here and is written before the next character, so blanks at either
      // end vanish: "  a   b " becomes "a b".
      space = !out.empty();
      continue;
    }
    const bool lead = (c & 0xC0) != 0x80;
    if (lead) {
      // An owed space counts toward the limit: after 119 characters and a blank, 119 + 1 reaches
      // 120 and the cut comes without a space before "…". Testing at lead bytes alone keeps a
      // multi-byte character whole.
      if (chars + (space ? 1 : 0) >= PageScan::kTitleChars) {
        out += "…";
        return out;
      }
      if (space) {
        out += ' ';
        ++chars;
        space = false;
      }
      ++chars;
    }
    out += static_cast<char>(c);
  }
  return out;
}

// Both views point into the scanned page and hold raw text; references in the value are not yet
// decoded. An attribute without '=' has an empty value.
struct Attribute {
  std::string_view name;
  std::string_view value;
};

// Reads the attributes of a tag whose name ends at `i`, up to its '>' (or the end of the scan);
// calls `seen` for each; answers the place after the tag.
template <class F>
std::size_t readAttributes(std::string_view s, std::size_t i, F&& seen) {
  while (i < s.size()) {
    while (i < s.size() && (isBlank(s[i]) || s[i] == '/')) ++i;
    if (i >= s.size()) break;
    if (s[i] == '>') return i + 1;
    const std::size_t nameStart = i;
    while (i < s.size() && !isBlank(s[i]) && s[i] != '=' && s[i] != '>' && s[i] != '/') ++i;
    const std::string_view name = s.substr(nameStart, i - nameStart);
    while (i < s.size() && isBlank(s[i])) ++i;
    std::string_view value;
    if (i < s.size() && s[i] == '=') {
      ++i;
      while (i < s.size() && isBlank(s[i])) ++i;
      // Within quotes a '>' or a blank belongs to the value, so alt="a>b" does not end the tag; a
      // quote that never closes runs to the end of the scan.
      if (i < s.size() && (s[i] == '"' || s[i] == '\'')) {
        const char quote = s[i++];
        const std::size_t start = i;
        while (i < s.size() && s[i] != quote) ++i;
        value = s.substr(start, i - start);
        if (i < s.size()) ++i;
      } else {
        const std::size_t start = i;
        while (i < s.size() && !isBlank(s[i]) && s[i] != '>') ++i;
        value = s.substr(start, i - start);
      }
    }
    if (!name.empty()) seen(Attribute{name, value});
    if (name.empty() && i < s.size() && s[i] != '>') ++i;  // a stray '=': step over it
  }
  return s.size();
}

std::string trimBlanks(std::string_view s) {
  std::size_t a = 0, b = s.size();
  while (a < b && (isBlank(s[a]) || isControl(static_cast<unsigned char>(s[a])))) ++a;
  while (b > a && (isBlank(s[b - 1]) || isControl(static_cast<unsigned char>(s[b - 1])))) --b;
  return std::string(s.substr(a, b - a));
}

}  // namespace

std::string PageScan::decodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      // Decoded text is not read again, so "&amp;lt;" gives "&lt;" and not '<'.
      const std::size_t took = decodeOne(text, i, out);
      if (took > 0) {
        i += took;
        continue;
      }
    }
    out += text[i++];
  }
  return out;
}

bool PageScan::isWebAddress(std::string_view a) {
  if (a.empty() || a.size() > kLinkBytes) return false;
  for (unsigned char c : a) {
    if (c <= 0x20 || c == 0x7F) return false;
  }
  std::size_t rest = 0;
  if (startsWithNoCase(a, 0, "https://")) rest = 8;
  else if (startsWithNoCase(a, 0, "http://")) rest = 7;
  else return false;
  // The host must begin right after "//": a bare scheme, or one followed at once by a path, query
  // or fragment, is refused.
  return rest < a.size() && a[rest] != '/' && a[rest] != '?' && a[rest] != '#';
}

PageFacts PageScan::scan(std::string_view page) {
  const std::string_view s = page.substr(0, kScanBytes);
  PageFacts facts;
  bool titleDone = false, linkDone = false;
  std::size_t i = 0;
  while (i < s.size() && !(titleDone && linkDone)) {
    const std::size_t lt = s.find('<', i);
    if (lt == std::string_view::npos) break;
    i = lt + 1;
    if (s.substr(i, 3) == "!--") {
      const std::size_t end = s.find("-->", i + 3);
      i = end == std::string_view::npos ? s.size() : end + 3;
      continue;
    }
    const std::size_t nameStart = i;
    while (i < s.size() && (isAsciiLetter(s[i]) || isDigit(s[i]))) ++i;
    std::string name;
    for (char c : s.substr(nameStart, i - nameStart)) name += lower(c);
    // Closing tags, declarations and a lone '<' have no letter or digit next, so their name is
    // empty and the search resumes at the next '<'.
    if (name.empty()) continue;
    if (name == "script" || name == "style") {
      const std::size_t end = findNoCase(s, i, name == "script" ? "</script" : "</style");
      // Two bytes on is past the closing tag's '<', so the next search cannot land on it again.
      i = end == std::string_view::npos ? s.size() : end + 2;
      continue;
    }
    if (name == "title" && !titleDone) {
      i = readAttributes(s, i, [](const Attribute&) {});
      titleDone = true;
      const std::size_t end = findNoCase(s, i, "</title");
      if (end == std::string_view::npos) break;  // an unfinished title is no title
      facts.title = foldTitle(decodeEntities(s.substr(i, end - i)));
      i = end + 2;
      continue;
    }
    if ((name == "a" || name == "area") && !linkDone) {
      bool hrefSeen = false;  // only a tag's first href counts, as in a browser
      i = readAttributes(s, i, [&](const Attribute& a) {
        if (hrefSeen || a.name.size() != 4 || !startsWithNoCase(a.name, 0, "href")) return;
        hrefSeen = true;
        std::string address = trimBlanks(decodeEntities(a.value));
        if (isWebAddress(address)) {
          facts.link = std::move(address);
          // Set by an accepted address alone, so a relative or mailto link leaves the scan looking
          // at later tags.
          linkDone = true;
        }
      });
      continue;
    }
  }
  return facts;
}

}  // namespace rt
