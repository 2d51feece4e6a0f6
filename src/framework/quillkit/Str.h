// Text functions used all over the game. Texts are UTF-8; where a function counts or walks
// characters it counts UTF-16 code units, as the phone runtime does.
//
// A blank, for trim and splitAndTrim, is a space, tab, line feed, carriage return, the ideographic
// space U+3000 or the vertical bar "|".
//
// Numbers are written in the runtime's shortest form (rt::numberToText): "7", "-1.5", "NaN".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Value.h"

class Str {
 public:
  static constexpr std::string_view VERSION = "1.0.0";
  using OptionalText = std::optional<std::string_view>;

  // Despite its name: true when the text is neither null nor empty; false for null and for "".
  static bool isNullOrEmpty(OptionalText text);
  // Null for ""; any other text (and null) unchanged.
  static std::optional<std::string> emptyToNull(OptionalText text);
  // "" for null; any other text unchanged.
  static std::string nullToEmpty(OptionalText text);

  // Every occurrence of search, left to right without overlap; what is inserted is not searched
  // again. An empty search changes nothing.
  static std::string replaceAll(std::string_view text, std::string_view search, std::string_view replacement);
  static std::string repeat(std::string_view text, std::uint32_t count);
  // all false: removes the runs of blanks at the start and end of every line (only the line feed
  // ends a line; a line break next to a removed run can go with it). all true: every blank.
  static std::string trim(std::string_view text, bool all = false);
  // Splits at every occurrence of the delimiter (an empty delimiter splits into characters) and
  // trims each piece.
  static std::vector<std::string> splitAndTrim(std::string_view text, std::string_view delimiter = ",",
                                               bool all = false);
  // Three passes over the whole text: CR LF, then CR, then LF become the replacement; each pass
  // also acts on what the passes before it inserted.
  static std::string normalizeCRLF(std::string_view text, std::string_view replacement = "\n");
  // Removes the run of spaces, CR and LF at the start and at the end of the whole text.
  static std::string trimLineBreaks(std::string_view text);
  // Printable ASCII to its full-width form, per UTF-16 unit: space to U+3000, "\" to U+FFE5;
  // "." stays half-width.
  static std::string halfToFull(std::string_view text);
  // Puts pad in front again and again while the text is shorter than digits UTF-16 units; a pad
  // of several characters goes in whole and can overshoot. An empty pad changes nothing.
  static std::string padding(std::string_view text, std::uint32_t digits, std::string_view pad = " ");
  // padding() of the number's text with "0": 7 -> "007"; -5 -> "0-5".
  static std::string zeroPadding(double number, std::uint32_t digits);
  // "," after every digit followed by whole groups of three digits up to a non-digit or the end:
  // 1120 -> "1,120"; digit runs after a point are grouped too: 0.1120 -> "0.1,120".
  static std::string numberFormat(double number);
  // The date in local time, by the "ja-JP" locale's date formatter with the given ICU pattern.
  static std::string dateFormat(rt::Date date, std::string_view pattern = "yyyy-MM-dd HH:mm:ss");
  // "01:02:05" for 3725 s; without useHour the hours are dropped, not carried into the minutes.
  static std::string secToTimeString(std::uint32_t seconds, std::string_view delimiter = ":", bool useHour = true,
                                     bool useSec = true);
  // Scaled by powers of 1000, two decimals cut downward and a unit letter: 1500 -> "1.50B". From
  // the 26th power of 1000 up the letter stays "Z" and the figure is capped at "999.99".
  static std::string numToAlphabetFormat(double number);
  // "#FF8800" -> 0xFF8800; 0 for a text that is not a number.
  static std::uint32_t colorToUint(std::string_view text);
  // 255 -> "#0000ff".
  static std::string uintToColor(std::uint32_t color);
};
