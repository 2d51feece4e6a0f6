// Number texts, money and distance formats, rounding, digit counts and text cleaning.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/MyUtil.h"
#include "framework/Sutility.h"
#include "framework/Tutility.h"
#include "framework/Utility.h"
#include "framework/quillkit/Utf16.h"
#include "runtime/display/TextField.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/render/Renderer.h"

namespace {

// Shared by the tables whose only input is a number; cases that also need a digit count or a
// letter declare their own struct.
struct TextCase {
  double in;
  const char* expected;
};

TEST(NumberTexts, Grouping) {
  // This form groups the digits after the point too, counting from the right: the fraction 1120001
  // becomes 1,120,001.
  const TextCase numberFormat[] = {
      {999, "999"}, {1000, "1,000"}, {1120, "1,120"}, {-1000000, "-1,000,000"}, {0.1120001, "0.1,120,001"},
  };
  for (const auto& c : numberFormat) EXPECT_EQ(MyUtil::numberFormat(c.in), c.expected) << c.expected;

  const TextCase precise[] = {
      {1120.25, "1,120.25"}, {0.25, "0.25"}, {1000000, "1,000,000"}, {-1120.5, "-1,120.5"},
      {-0.25, "-0.25"},  // the sign survives a zero integer part
      {0.1120001, "0.1120001"},  // the fraction is not grouped
  };
  for (const auto& c : precise) EXPECT_EQ(Utility::numberFormat_precise(c.in), c.expected) << c.expected;

  struct IntCase {
    std::int32_t in;
    const char* expected;
  };
  // 2147483647 is the largest 32-bit value, so the top of the input range is covered. Inner groups
  // keep their leading zeros: 1000000005 ends in 005, not 5.
  const IntCase comma[] = {
      {0, "0"},           {999, "999"},           {1000, "1,000"},
      {1000000, "1,000,000"},  // the inner group written as three zeros
      {1000000005, "1,000,000,005"}, {2147483647, "2,147,483,647"}, {12345, "12,345"},
      {-1120, "-1120"},  // negatives plainly
  };
  for (const auto& c : comma) EXPECT_EQ(Tutility::getCommaString(c.in), c.expected) << c.expected;
}

TEST(NumberTexts, FormatZero) {
  struct Case {
    double n;
    std::uint32_t keta;
    const char* expected;
  };
  // keta is the width of the integer part; sign and fraction do not count, so -7.5 at 3 gives
  // -007.5. A longer integer part loses its leading digits: 1120 at 3 leaves 120.
  const Case cases[] = {
      {7, 3, "007"}, {-7.5, 3, "-007.5"}, {1120, 3, "120"}, {5, 2, "05"}, {123.45, 5, "00123.45"},
      {7, 30, "00000000000000000000000007"},  // at most 25 zeros are added
  };
  for (const auto& c : cases) EXPECT_EQ(MyUtil::formatZero(c.n, c.keta), c.expected) << c.expected;
}

TEST(NumberTexts, MyriadForms) {
  // The full form writes every group of four, zeros included: 1e12 has twelve zeros, so three
  // groups of 0000 follow the 1兆.
  const TextCase full[] = {
      {10000, "1万0000"},
      {1234, "1234"},  // no unit before a first group of four
      {1e12, "1兆0000億0000万0000"},
      {1e16, "9999兆9999億9999万9999"},
      {1e20, "1垓0000京0000兆0000億0000万0000"},
      {0, "0"},
  };
  for (const auto& c : full) EXPECT_EQ(MyUtil::numberFormatJP(c.in), c.expected) << c.expected;

  // The short form shows at most the two highest groups here and drops a group of zeros.
  // 1234567890123 splits into 1, 2345, 6789 and 0123, and only 1兆2345億 remains.
  const TextCase short_[] = {
      {10000, "1万"},      {10001, "1万0001"},        {1e8, "1億"},
      {1e8 + 5000, "1億"},  // the last four digits go from 10^8 up
      {123456789, "1億2345万"}, {1e12, "1兆"},       {1234567890123, "1兆2345億"},
      {9999, "9999"},      {20000, "2万"},
  };
  for (const auto& c : short_) EXPECT_EQ(Utility::numberFormatJPVer2(c.in), c.expected) << c.expected;
}

TEST(NumberTexts, MoneyFormats) {
  // Builds the marked-up text that the first two money functions return, so their tables need only
  // the figure and the letter.
  const auto unit = [](const char* figure, char letter) {
    return std::string(figure) + " <font color='#E27C4E'>" + letter + "</font>";
  };
  struct Case {
    double in;
    const char* figure;
    char letter;
  };
  // Each letter is a further factor of 1000: A is below 1000, B thousands, C millions. Digits past
  // the third decimal are cut, not rounded (12.3456 gives 12.345). A roll-over can change the
  // letter: 999999 would be 999.999 B and becomes 1.000 C. Z starts at 1e75, so 9.99999e77 is its
  // highest figure, and 1e80 stays at that figure.
  const Case plain[] = {
      {0, "0", 'A'},         {5, "5", 'A'},           {12.3456, "12.345", 'A'}, {999.9, "999.9", 'A'},
      {999, "999", 'A'},     {12.5, "12.5", 'A'},     {1000, "1.000", 'B'},     {1998, "1.998", 'B'},
      {5000, "5.000", 'B'},  {1999, "2.000", 'B'},  // a fraction of 999 rolls over
      {999999, "1.000", 'C'}, {1e6, "1.000", 'C'},    {5e9, "5.000", 'D'},      {1099000, "1.099", 'C'},
      {9.99999e77, "999.999", 'Z'}, {1e80, "999.999", 'Z'},
  };
  for (const auto& c : plain) EXPECT_EQ(Sutility::getMoneyString(c.in), unit(c.figure, c.letter)) << c.in;

  // Marume rounds an ending of 99 up one thousandth; 999 rolls over except on the last letter.
  const Case marume[] = {
      {1099000, "1.100", 'C'}, {1299, "1.300", 'B'}, {999999, "1.000", 'C'}, {1234, "1.234", 'B'}, {12.5, "12.5", 'A'},
  };
  // 1099000 tells the two functions apart: 1.099 C above, 1.100 C here.
  for (const auto& c : marume) EXPECT_EQ(Sutility::getMoneyStringMarume(c.in), unit(c.figure, c.letter)) << c.in;

  // The plain-text form has no space or markup and drops a fraction of zeros: 1000 is 1B, while
  // 1500 keeps all three digits as 1.500B.
  const TextCase text[] = {
      {1000, "1B"}, {5000, "5B"}, {2000, "2B"}, {12.5, "12.5A"}, {1500, "1.500B"}, {999999, "1C"},
      {9.99999e77, "999.999Z"},
  };
  for (const auto& c : text) EXPECT_EQ(Sutility::getMoneyStringText(c.in), c.expected) << c.expected;
}

TEST(NumberTexts, DistancesRoundingAndDigits) {
  // Below 1000 the fraction of a metre is cut, so 999.9 does not turn into a kilometre. From 1000
  // up there are three decimals, zeros included.
  const TextCase kyori[] = {
      {950, "950m"}, {999.9, "999m"}, {1000, "1.000km"}, {2000, "2.000km"}, {99999, "99.999km"}, {3005, "3.005km"},
  };
  for (const auto& c : kyori) EXPECT_EQ(Sutility::kyoriHenkan(c.in), c.expected) << c.expected;

  struct RoundCase {
    double num;
    std::int32_t keta;
    double expected;
  };
  // keta counts decimal places, and a negative one rounds left of the point: -2 means hundreds.
  // Halves go away from zero on both sides; 1.25 and 2.5 are exact in binary, so these are true
  // ties.
  const RoundCase rounding[] = {
      {1.25, 1, 1.3}, {-1.25, 1, -1.3}, {2.5, 0, 3}, {-2.5, 0, -3}, {1234, -2, 1200}, {1250, -2, 1300}, {0, 2, 0},
  };
  for (const auto& c : rounding) EXPECT_DOUBLE_EQ(Sutility::ketaMarume(c.num, c.keta), c.expected) << c.num;

  struct StrCase {
    const char* text;
    std::int32_t keta;
    double expected;
  };
  // The number at the start of the text is read, then rounded as above. Leading blanks, the
  // ideographic space included, are skipped and anything after the number is ignored: -2.5kg reads
  // as -2.5 and rounds to -3.
  const StrCase fromText[] = {
      {"  3.14159abc", 2, 3.14}, {"\u3000-2.5kg", 0, -3}, {"1e2x", 0, 100}, {".5", 0, 1}, {"5.", 0, 5},
      {"1e", 0, 1},  // an exponent without digits is not part of the number
  };
  for (const auto& c : fromText) EXPECT_DOUBLE_EQ(Sutility::ketaMarume_str(c.text, c.keta), c.expected) << c.text;
  // NaN equals nothing, not even itself, so these inputs cannot be rows of the table.
  EXPECT_TRUE(std::isnan(Sutility::ketaMarume_str("abc", 1)));
  EXPECT_TRUE(std::isnan(Sutility::ketaMarume_str("", 1)));

  struct DigitCase {
    double in;
    std::int32_t expected;
  };
  // Only the integer part counts, without the sign, and zero has one digit. 999999999999999 and
  // 1e15 sit on either side of a step: a count taken from log10 in doubles would round to 15 for
  // both and give 16 twice.
  const DigitCase digits[] = {
      {1000, 4}, {-1000, 4}, {9.99, 1}, {1e15, 16}, {999999999999999, 15}, {0, 1}, {0.5, 1}, {1e21, 22}, {99, 2},
  };
  for (const auto& c : digits) {
    EXPECT_EQ(Sutility::getKeta(c.in), c.expected) << c.in;
    EXPECT_EQ(Utility::getDigit(c.in), static_cast<std::uint32_t>(c.expected)) << c.in;
  }
}

TEST(Texts, CleaningAndCutting) {
  // Digits and the slash are widened; letters and characters that are already wide stay as they
  // are.
  EXPECT_EQ(MyUtil::Han2Zen("1/23"), "１/２３");
  EXPECT_EQ(MyUtil::Han2Zen("abc"), "abc");
  EXPECT_EQ(MyUtil::Han2Zen("１２"), "１２");

  // Spaces and line breaks go from both ends, but a tab is kept.
  EXPECT_EQ(MyUtil::trim("\r\n abc \n"), "abc");
  EXPECT_EQ(MyUtil::trim("\tabc "), "\tabc");

  EXPECT_EQ(Sutility::kaigyo_henkan("a@b＠c"), "a\rb\rc");
  // 1 gives lower case, 0 and 2 upper case, accented letters included. The result can be longer
  // than the input, as ß becomes SS.
  EXPECT_EQ(Sutility::changeMoziSize("AbÇ", 1), "abç");
  EXPECT_EQ(Sutility::changeMoziSize("AbÇ", 0), "ABÇ");
  EXPECT_EQ(Sutility::changeMoziSize("straße", 2), "STRASSE");

  // Without a second argument the limit is thirteen. The ellipsis comes on top of the limit, so a
  // cut text shows one character more than an uncut one of full length.
  const std::string thirteen = "あいうえおかきくけこさしす";
  EXPECT_EQ(Sutility::trimingText_mozisu(thirteen), thirteen);
  EXPECT_EQ(Sutility::trimingText_mozisu(thirteen + "せ"), thirteen + "…");
  EXPECT_EQ(Sutility::trimingText_mozisu("abcdef", 3), "abc…");
  // Units, not characters: the emoji is two, and is never cut in half.
  EXPECT_EQ(Sutility::trimingText_mozisu("a😀", 3), "a😀");
  // The text is 1 + 2 + 1 = 4 units. A limit of 3 ends right after the emoji; a limit of 2 would
  // end inside it, so the cut moves back to the a.
  EXPECT_EQ(Sutility::trimingText_mozisu("a😀b", 3), "a😀…");
  EXPECT_EQ(Sutility::trimingText_mozisu("a😀b", 2), "a…");
}

TEST(Texts, TextFieldToArray) {
  rt::TextField field;
  field.setText("a,b,,c\n");
  // The last argument is the index of the first cell. With 1, slot 0 stays a hole, which has()
  // tells apart from a cell holding an empty text.
  rt::ArrayPtr cells = MyUtil::textFieldToArray(field, ",", 1);
  EXPECT_EQ(cells->length(), 3u);
  EXPECT_FALSE(cells->has(0));
  EXPECT_EQ(cells->get(1).toText(), "a");
  EXPECT_EQ(cells->get(2).toText(), "b");

  field.setText("a,,b");
  cells = MyUtil::textFieldToArray(field, ",", 0);
  ASSERT_EQ(cells->length(), 3u);
  EXPECT_EQ(cells->get(0).toText(), "a");
  EXPECT_EQ(cells->get(1).toText(), "");
  EXPECT_EQ(cells->get(2).toText(), "b");

  field.setText("x\ry\rz");
  cells = MyUtil::textFieldToArray(field, "\r", 3);
  // Three cells from index 3 fill 3, 4 and 5; the length counts the unfilled slots before them
  // too.
  EXPECT_EQ(cells->length(), 6u);
  EXPECT_EQ(cells->get(5).toText(), "z");
}

}  // namespace

namespace {

// A label field measured by the real text layout.
std::unique_ptr<rt::TextField> label(double width, const std::string& text) {
  rt::Renderer::get();  // installs the text measurer
  auto f = std::make_unique<rt::TextField>();
  rt::TextFormat format;
  format.size = 12;
  f->setFormat(format);
  f->setWidth(width);
  f->setHeight(20);
  f->setWordWrap(true);
  f->setText(text);
  return f;
}

// The text must leave 4 of the box width free: in a field of 100 it may be at most 96 wide. The
// probes and the final check share this limit.
bool fits(const rt::TextField& f) { return f.textWidth() + 4 <= f.boxWidth(); }

// The most units of text that fit in front of "..." in the field.
std::size_t longestFitting(rt::TextField& f, const std::u16string& all) {
  // With wrapping on, a text that is too wide would be broken into lines and its measured width
  // would hide the overflow.
  f.setWordWrap(false);
  std::size_t n = 0;
  while (n < all.size()) {
    f.setText(Utf16::toUtf8(all.substr(0, n + 1)) + "...");
    if (!fits(f)) break;
    ++n;
  }
  return n;
}

// The shortest prefix of the text that does not fit the field on its own.
std::size_t firstOverflowing(rt::TextField& f, const std::u16string& all) {
  f.setWordWrap(false);
  // A result equal to all.size() means that no shorter prefix overflowed, which the caller
  // rejects.
  std::size_t n = 1;
  for (; n < all.size(); ++n) {
    f.setText(Utf16::toUtf8(all.substr(0, n)));
    if (!fits(f)) break;
  }
  return n;
}

TEST(Texts, TrimmingTextCutsToTheFieldsWidth) {
  const std::string texts[] = {"とても長いステージの名前がここに入ります", "abcdefghijklmnopqrstuvwxyz0123456789"};
  for (const std::string& text : texts) {
    const std::u16string all = Utf16::fromUtf8(text);
    // The helpers overwrite the text and the wrapping of the field they measure with, so they get
    // one of their own.
    auto probe = label(100, text);
    const std::size_t best = longestFitting(*probe, all);
    const std::size_t barely = firstOverflowing(*probe, all);
    ASSERT_LT(barely, all.size()) << "the sample must be too wide for the field";

    // A long text (quick first cut by character widths, then one at a time) and one that is only
    // just too wide (one at a time).
    for (const std::size_t length : {all.size(), barely}) {
      auto f = label(100, Utf16::toUtf8(all.substr(0, length)));
      Sutility::trimmingText(*f);
      EXPECT_FALSE(f->wordWrap());
      EXPECT_TRUE(fits(*f)) << f->text();
      const std::string shown = f->text();
      // Keeps size() - 3 from wrapping around. The dots are three single bytes, so cutting them
      // off cannot split a UTF-8 character.
      ASSERT_GE(shown.size(), 3u);
      EXPECT_EQ(shown.substr(shown.size() - 3), "...") << shown;
      const std::u16string body = Utf16::fromUtf8(shown.substr(0, shown.size() - 3));
      EXPECT_EQ(body, all.substr(0, body.size())) << shown;
      // The quick cut may take one character more than needed, never more.
      EXPECT_LE(body.size(), best) << shown;
      // The 1 is added on the left because best - 1 would wrap around for an unsigned best of 0.
      EXPECT_GE(body.size() + 1, best) << shown;
    }
  }
}

TEST(Texts, TrimmingTextLeavesAFittingTextAlone) {
  auto f = label(200, "短い");
  Sutility::trimmingText(*f);
  EXPECT_EQ(f->text(), "短い");
}

TEST(Texts, TrimmingTextEndsWhenNotEvenTheDotsFit) {
  // A width of 6 leaves 2 for the text, too little for the dots, so the shortening has to stop
  // once no characters are left.
  auto f = label(6, "abcdef");
  Sutility::trimmingText(*f);
  EXPECT_EQ(f->text(), "...");
}

}  // namespace

namespace {

TEST(Texts, CheckJPWantsExactlyJa) {
  struct Case {
    const char* language;
    bool japanese;
  };
  const Case cases[] = {{"ja", true}, {"en", false}, {"ja-JP", false}, {"JA", false}, {"", false}};
  for (const auto& c : cases) {
    rt::DeviceInfo::setLanguage(c.language);
    EXPECT_EQ(MyUtil::checkJP(), c.japanese) << c.language;
  }
  // The language is static state and would carry over into later tests. The loop uses EXPECT, so a
  // failed case still reaches this line.
  rt::DeviceInfo::reset();
}

}  // namespace
