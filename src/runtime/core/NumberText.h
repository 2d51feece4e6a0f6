// Numbers to text and back, by the runtime's rules (the same rules as ECMAScript's Number).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// Shortest decimal form that reads back to the same value: "0.30000000000000004", "1e+21",
// "1e-7", "-0" -> "0", "NaN", "Infinity", "-Infinity".
std::string numberToText(double d);

// Text to number: surrounding white space ignored, "" gives 0, "0x1F" is hexadecimal,
// "Infinity" is accepted; anything else that is not a whole decimal literal gives NaN.
double textToNumber(std::string_view s);

// A real stored into a 32-bit integer: cut toward zero, wrapped modulo 2^32; NaN and
// infinities give 0.
std::int32_t toInt32(double d);
std::uint32_t toUint32(double d);

}  // namespace rt
