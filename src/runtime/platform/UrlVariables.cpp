/*
 * Keeps name/value pairs in a plain list and converts them to and from percent-encoded text.
 * encode() passes each name and value through escape() and joins them; decode() cuts the text at
 * its separators first and unescapes the pieces afterwards, so an escaped '&' or '=' inside a
 * value cannot split it. Lookups run from the front of the list, so with duplicate names get() and
 * set() reach the first one.
 */
#include "runtime/platform/UrlVariables.h"

#include <stdexcept>

namespace rt {

namespace {

// Takes either letter case; -1 marks a character that is no hex digit, which unescape() turns into
// an exception.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

UrlVariables::UrlVariables(std::initializer_list<std::pair<std::string, std::string>> pairs) : pairs_(pairs) {}

void UrlVariables::set(std::string_view name, std::string value) {
  for (auto& [n, v] : pairs_) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  pairs_.emplace_back(std::string(name), std::move(value));
}

void UrlVariables::add(std::string name, std::string value) { pairs_.emplace_back(std::move(name), std::move(value)); }

std::optional<std::string> UrlVariables::get(std::string_view name) const {
  for (const auto& [n, v] : pairs_) {
    if (n == name) return v;
  }
  return std::nullopt;
}

std::string UrlVariables::escape(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Made unsigned because a negative char would make c >> 4 index outside the digit table; byte
    // 0xE9 gives "%E9".
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

std::string UrlVariables::unescape(std::string_view text, bool plusIsBlank) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '%') {
      // Both digits must lie inside the text: "%4" at the end throws, while "%41" gives 4 * 16 + 1
      // = 65, an 'A'.
      const bool room = i + 2 < text.size();
      const int hi = room ? hexValue(text[i + 1]) : -1;
      const int lo = room ? hexValue(text[i + 2]) : -1;
      if (hi < 0 || lo < 0) throw std::invalid_argument("bad escape in: " + std::string(text));
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plusIsBlank) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string UrlVariables::encode() const {
  std::string out;
  for (const auto& [n, v] : pairs_) {
    if (!out.empty()) out.push_back('&');
    out += escape(n);
    out.push_back('=');
    out += escape(v);
  }
  return out;
}

UrlVariables UrlVariables::decode(std::string_view text) {
  UrlVariables vars;
  std::size_t start = 0;
  // After the last item start is size + 1, which ends the loop; a trailing "&" leaves start equal
  // to size and yields one empty item, skipped below.
  while (start <= text.size()) {
    std::size_t end = text.find('&', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view item = text.substr(start, end - start);
    start = end + 1;
    if (item.empty()) continue;  // "a=1&&b=2", a trailing "&"
    const std::size_t eq = item.find('=');
    // A name is required, a value is not: "a=" gives an empty value and "=1" throws. The first '='
    // splits, so "a=b=c" gives a the value "b=c".
    if (eq == std::string_view::npos || eq == 0) {
      throw std::invalid_argument("not a list of name=value pairs: " + std::string(text.substr(0, 200)));
    }
    vars.add(unescape(item.substr(0, eq)), unescape(item.substr(eq + 1)));
  }
  return vars;
}

}  // namespace rt
