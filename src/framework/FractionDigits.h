// The fraction part of a number as the runtime writes it, for the number formats of MyUtil and
// Utility, which both append every fraction digit the number has.
#pragma once

#include <string>

// The digits after the point of the number's shortest text, "" when it has none:
// 1120.25 -> "25", 3 -> "", 1.5e-7 -> "5".
std::string fractionDigits(double number);
