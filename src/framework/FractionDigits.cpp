/*
 * Takes the digits between the point and the next non-digit of the number's text, so an exponent
 * is left out.
 */
#include "framework/FractionDigits.h"

#include "runtime/core/NumberText.h"

std::string fractionDigits(double number) {
  const std::string text = rt::numberToText(number);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return "";
  std::size_t end = point + 1;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  return text.substr(point + 1, end - point - 1);
}
