/*
 * Converts between doubles and text, and reduces doubles to 32-bit integers. Writing takes the
 * shortest digits that read back to the same value and lays them out as plain or exponent notation
 * according to size. Reading trims spaces, handles hex and Infinity itself, and checks the whole
 * decimal form before a library parser sees it, so trailing junk gives NaN instead of a partial
 * number.
 */
#include "runtime/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace rt {

std::string numberToText(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  if (d == 0) return "0";  // also -0

  std::string out;
  if (d < 0) {
    out = "-";
    d = -d;
  }
  // Shortest round-trip digits in scientific form: "d.ddde[+-]x".
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  const auto e = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e)) {
    if (c != '.') digits += c;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int exp10 = std::atoi(std::string(sci.substr(e + 1)).c_str());
  const int k = static_cast<int>(digits.size());
  // n counts the digits before the decimal point: 12.5 has digits "125" and n = 2, while 0.00015
  // has "15" and n = -3.
  const int n = exp10 + 1;  // position of the decimal point relative to the digits

  // Whole numbers of up to 21 digits: 1500 has digits "15" and n = 4, so two zeros are appended.
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out += digits.substr(0, static_cast<std::size_t>(n));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(n));
  } else if (-6 < n && n <= 0) {
    out += "0.";
    // For 0.00015, n = -3 puts three zeros between "0." and "15". The smallest power of ten
    // written this way is 0.000001; 1e-7 has n = -6 and takes the exponent form.
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    // The sign is written for positive exponents too, so 1e21 (n = 22) becomes "1e+21".
    out += (n - 1 >= 0) ? '+' : '-';
    out += std::to_string(std::abs(n - 1));
  }
  return out;
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

double textToNumber(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  // Empty or all-space text reads as 0, not NaN.
  if (s.empty()) return 0;
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();

  // No sign may precede the prefix: "-0x10" falls through to the decimal check and gives NaN, as
  // does a bare "0x".
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    double v = 0;
    for (char c : s.substr(2)) {
      int digit;
      if (c >= '0' && c <= '9') digit = c - '0';
      else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
      else return nan;
      // Accumulated in a double, so long hex texts lose precision rather than wrap around.
      v = v * 16 + digit;
    }
    return v;
  }

  bool negative = false;
  std::string_view body = s;
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body == "Infinity") return negative ? -std::numeric_limits<double>::infinity()
                                          : std::numeric_limits<double>::infinity();
  // Only a plain decimal literal: digits, an optional point, an optional exponent.
  std::size_t i = 0;
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone gives NaN.
  std::size_t mantissaDigits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++mantissaDigits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return nan;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return nan;
  }
  // This check must precede the parsers, as strtod would accept forms such as "inf" and ignore
  // trailing characters.
  if (i != body.size()) return nan;

  double v = 0;
  auto res = std::from_chars(body.data(), body.data() + body.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Overflow gives infinity, underflow zero, as the runtime reads them.
    v = std::strtod(std::string(body).c_str(), nullptr);
  } else if (res.ec != std::errc() || res.ptr != body.data() + body.size()) {
    // from_chars refuses a leading "." or a trailing "."; strtod reads them.
    v = std::strtod(std::string(body).c_str(), nullptr);
  }
  // The sign was stripped earlier, since from_chars refuses a leading '+'. Negating at the end
  // also makes "-0" a negative zero.
  return negative ? -v : v;
}

// Drops the fraction and wraps modulo 2^32; NaN and the infinities give 0.
std::uint32_t toUint32(double d) {
  if (!std::isfinite(d)) return 0;
  const double t = std::trunc(d);
  double m = std::fmod(t, 4294967296.0);
  // fmod keeps the sign of its input, so -1 is moved up to 4294967295. Casting a negative double
  // to an unsigned type would be undefined.
  if (m < 0) m += 4294967296.0;
  return static_cast<std::uint32_t>(m);
}

// Values from 2^31 up come out negative: 4294967295 gives -1.
std::int32_t toInt32(double d) { return static_cast<std::int32_t>(toUint32(d)); }

}  // namespace rt
