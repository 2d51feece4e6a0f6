#include "framework/quillkit/Str.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "framework/quillkit/Utf16.h"
#include "runtime/core/Clock.h"

namespace {

TEST(Str, NullAndEmptyTexts) {
  // isNullOrEmpty answers the opposite of its name; callers rely on that.
  EXPECT_FALSE(Str::isNullOrEmpty(std::nullopt));
  EXPECT_FALSE(Str::isNullOrEmpty(""));
  EXPECT_TRUE(Str::isNullOrEmpty("a"));
  EXPECT_EQ(Str::emptyToNull(""), std::nullopt);
  EXPECT_EQ(Str::emptyToNull(std::nullopt), std::nullopt);
  EXPECT_EQ(Str::emptyToNull(" "), " ");
  EXPECT_EQ(Str::nullToEmpty(std::nullopt), "");
  EXPECT_EQ(Str::nullToEmpty("x"), "x");
}

TEST(Str, ReplaceAllAndRepeat) {
  struct Case {
    const char *text, *search, *replacement, *expected;
  };
  const Case cases[] = {
      {"aaa", "aa", "b", "ba"},          // left to right, no overlap
      {"abab", "ab", "abab", "abababab"},  // what is inserted is not searched again
      {"クミパ.クミパ", "クミパ", "K", "K.K"},
      {"abc", "", "x", "abc"},  // an empty search changes nothing (and ends)
      {"", "a", "b", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Str::replaceAll(c.text, c.search, c.replacement), c.expected) << c.text;
  EXPECT_EQ(Str::repeat("ab", 3), "ababab");
  EXPECT_EQ(Str::repeat("ab", 0), "");
}

TEST(Str, TrimRemovesBlankRunsAtLineEnds) {
  struct Case {
    const char *text, *expected;
  };
  const Case cases[] = {
      {"|x|", "x"},
      {"\u3000ab\u3000", "ab"},
      {"a \nb", "a\nb"},
      {"  a  \n  b  ", "a\nb"},
      {"a\n\nb", "ab"},  // the empty line is a run after a line feed, line feeds included
      {"a\nb", "a\nb"},
      {"a b", "a b"},  // inside a line nothing goes
      {"a\r\nb", "a\nb"},  // CR is a blank like any other
      {"\t\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Str::trim(c.text), c.expected) << c.text;
  EXPECT_EQ(Str::trim(" a b\u3000|c\n\td ", true), "abcd");
}

TEST(Str, SplitAndTrim) {
  EXPECT_EQ(Str::splitAndTrim(" a , b,,c "), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(Str::splitAndTrim("a b;c d", ";", true), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(Str::splitAndTrim("", ","), (std::vector<std::string>{""}));
  EXPECT_EQ(Str::splitAndTrim(" a😀 ", ""), (std::vector<std::string>{"", "a", "😀", ""}));
}

TEST(Str, LineBreaks) {
  EXPECT_EQ(Str::normalizeCRLF("a\r\nb\rc\nd"), "a\nb\nc\nd");
  EXPECT_EQ(Str::normalizeCRLF("a\r\nb", "<br>"), "a<br>b");
  // The later passes act on what the earlier ones inserted.
  EXPECT_EQ(Str::normalizeCRLF("a\nb", "\r\n"), "a\r\nb");
  EXPECT_EQ(Str::normalizeCRLF("a\rb", "\r\n"), "a\r\r\nb");
  EXPECT_EQ(Str::trimLineBreaks(" \r\n\ta b\t\n "), "\ta b\t");
}

TEST(Str, HalfToFull) {
  EXPECT_EQ(Str::halfToFull("A1 ."), "\uFF21\uFF11\u3000.");
  EXPECT_EQ(Str::halfToFull("\\~!"), "\uFFE5\uFF5E\uFF01");
  EXPECT_EQ(Str::halfToFull("あ\n"), "あ\n");
}

TEST(Str, PaddingCountsUtf16Units) {
  struct Case {
    const char* text;
    std::uint32_t digits;
    const char *pad, *expected;
  };
  const Case cases[] = {
      {"7", 3, " ", "  7"},
      {"1234", 3, "0", "1234"},
      {"7", 4, "ab", "abab7"},  // a pad of two overshoots by one
      {"あ", 2, "0", "0あ"},    // one unit
      {"😀", 2, "0", "😀"},     // a surrogate pair is two units
      {"x", 5, "", "x"},       // an empty pad changes nothing (and ends)
  };
  for (const auto& c : cases) EXPECT_EQ(Str::padding(c.text, c.digits, c.pad), c.expected) << c.text;
}

TEST(Str, NumberTexts) {
  EXPECT_EQ(Str::zeroPadding(7, 3), "007");
  EXPECT_EQ(Str::zeroPadding(1234, 3), "1234");
  EXPECT_EQ(Str::zeroPadding(-5, 3), "0-5");
  EXPECT_EQ(Str::zeroPadding(1.5, 4), "01.5");

  struct Case {
    double in;
    const char* expected;
  };
  const Case cases[] = {
      {1120, "1,120"},        {50000000, "50,000,000"}, {-1120, "-1,120"}, {999, "999"},
      {0.112, "0.112"},       {0.1120001, "0.1,120,001"}, {1000.5, "1,000.5"}, {1e21, "1e+21"},
      {std::nan(""), "NaN"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str::numberFormat(c.in), c.expected) << c.expected;
}

TEST(Str, SecToTimeString) {
  EXPECT_EQ(Str::secToTimeString(3725), "01:02:05");
  EXPECT_EQ(Str::secToTimeString(3725, ":", false), "02:05");  // hours dropped, not carried
  EXPECT_EQ(Str::secToTimeString(3725, "-", true, false), "01-02");
  EXPECT_EQ(Str::secToTimeString(0), "00:00:00");
  EXPECT_EQ(Str::secToTimeString(360000), "100:00:00");
}

TEST(Str, NumToAlphabetFormat) {
  struct Case {
    double in;
    const char* expected;
  };
  const Case cases[] = {
      {500, "500.00A"},
      {1500, "1.50B"},
      {1234567, "1.23C"},
      {999.5, "999.99A"},  // a cut value above 999 shows as 999.99
      {999, "999.00A"},
      {999.999, "999.99A"},
      {-5.678, "-5.68A"},  // negatives are never divided
      {0, "0.00A"},
      {5e75, "5.00Z"},
      {1e78, "999.99Z"},  // beyond the letters: capped
      {std::numeric_limits<double>::infinity(), "999.99Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(Str::numToAlphabetFormat(c.in), c.expected) << c.expected;
}

TEST(Str, Colours) {
  EXPECT_EQ(Str::colorToUint("#FF8800"), 0xFF8800u);
  EXPECT_EQ(Str::colorToUint("0x10"), 16u);
  EXPECT_EQ(Str::colorToUint("#zz"), 0u);
  EXPECT_EQ(Str::colorToUint("red"), 0u);
  EXPECT_EQ(Str::uintToColor(255), "#0000ff");
  EXPECT_EQ(Str::uintToColor(0xE27C4E), "#e27c4e");
  EXPECT_EQ(Str::uintToColor(0x12345678), "#12345678");
}

TEST(Str, DateFormatUsesLocalTimeAndTheGivenPattern) {
  const double ms = 1767225600000.0 + 3.5 * 86400000.0;  // some moment of early January 2026
  const rt::CalendarTime t = rt::toLocalCalendar(ms);
  char expected[64];
  std::snprintf(expected, sizeof expected, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hours,
                t.minutes, t.seconds);
  EXPECT_EQ(Str::dateFormat(rt::Date{ms}), expected);
  // The shared formatter takes each call's pattern anew.
  EXPECT_EQ(Str::dateFormat(rt::Date{ms}, "yyyy年M月"), std::to_string(t.year) + "年" + std::to_string(t.month) + "月");
  static const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};
  EXPECT_EQ(Str::dateFormat(rt::Date{ms}, "E"), kWeekdays[t.weekday]);
}

TEST(Utf16, SplitsAsTheRuntimeDoes) {
  struct Case {
    const char* text;
    const char* separator;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a,b,,c", ",", {"a", "b", "", "c"}},
      {"", ",", {""}},                          // no text: one empty piece
      {"a::b", "::", {"a", "b"}},               // a separator of more than one byte
      {"あいう", "い", {"あ", "う"}},
      {"aあ😀b", "", {"a", "あ", "😀", "b"}},  // no separator: characters, a surrogate pair one of them
      {"", "", {}},
      {"😀😀", "", {"😀", "😀"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf16::split(c.text, c.separator), c.pieces) << c.text << " / " << c.separator;
}

TEST(Utf16, CountsAndConvertsUnits) {
  EXPECT_EQ(Utf16::length("aあ😀"), 4u);
  EXPECT_EQ(Utf16::toUtf8(Utf16::fromUtf8("aあ😀")), "aあ😀");
  EXPECT_EQ(Utf16::toUtf8(u"\xD83D"), "\uFFFD");           // half a pair
  EXPECT_EQ(Utf16::fromUtf8("a\xFF" "b"), u"a\uFFFDb");    // a bad byte
  EXPECT_EQ(Utf16::fromUtf8("\xE3\x81"), u"\uFFFD\uFFFD");  // cut short at the end
}

}  // namespace
