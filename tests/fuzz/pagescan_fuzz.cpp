// Scans arbitrary bytes as a web page. Whatever the bytes, the title is valid UTF-8 when the page
// is, holds no control character, is trimmed and no longer than its limit; the link is empty or
// an address a web view may follow; and a second scan gives the same answer.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "runtime/core/PageScan.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "pagescan_fuzz: %s\n", what);
  std::abort();
}

// Whether s is valid UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool validUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) { ++i; continue; }
    if ((c & 0xE0) == 0xC0) { n = 1; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { n = 2; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { n = 3; cp = c & 0x07; }
    else return false;
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000)) return false;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

std::size_t characters(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const rt::PageFacts facts = rt::PageScan::scan(page);
  const std::string& t = facts.title;
  for (unsigned char c : t) {
    if (c < 0x20 || c == 0x7F) fault("a control character in the title");
  }
  if (!t.empty() && (t.front() == ' ' || t.back() == ' ')) fault("the title is not trimmed");
  if (characters(t) > rt::PageScan::kTitleChars + 1) fault("the title is longer than its limit");
  if (validUtf8(page) && !validUtf8(t)) fault("a valid page gave a title that is not valid UTF-8");
  if (!facts.link.empty() && !rt::PageScan::isWebAddress(facts.link)) fault("the link is no followable address");
  const rt::PageFacts again = rt::PageScan::scan(page);
  if (again.title != t || again.link != facts.link) fault("a second scan answered differently");
  return 0;
}
