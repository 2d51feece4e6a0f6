/*
 * Stateless helpers that format amounts, distances and dates, shorten texts, compute curve points
 * and shuffle or compare lists. The three money texts share money(), which picks the figure and
 * its letter, and differ in how they treat the decimals. Text is cut and compared in UTF-16 units,
 * so lengths count those and not bytes. getLoginBounus is the one function here that writes to the
 * save store, and trimmingText changes the field it is given.
 */
#include "framework/Sutility.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "framework/Main.h"
#include "framework/Utility.h"
#include "framework/quillkit/Log.h"
#include "framework/quillkit/Random.h"
#include "framework/quillkit/Str.h"
#include "framework/quillkit/Utf16.h"
#include "runtime/core/Clock.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"

namespace {

constexpr std::string_view kTag = "Sutility";

// --- money formats ---

enum class Ending { Plain, Marume, Text };

// The letter counts powers of a thousand: 'A' is the plain amount, 'B' thousands, 'C' millions, up
// to 'Z' for 1000 to the 25th.
struct Money {
  std::string figure;
  char letter;
};

// Pads with zeros in front, 7 to "007"; a longer number is left whole.
std::string threeDigits(std::int64_t v) {
  std::string s = std::to_string(v);
  return std::string(s.size() < 3 ? 3 - s.size() : 0, '0') + s;
}

// Finds the power n of a thousand, then cuts the scaled amount to three decimals. For 1234567, n
// is 2, q is 1.234567 and thousandths is 1234, which gives "1.234" with 'C'.
Money money(double v, Ending ending) {
  // This cap keeps n at 25 or less, so the letter cannot run past 'Z'.
  if (v >= 9.99999e77) return {"999.999", 'Z'};
  int n = 0;
  // The factor is a little over one third so that an exact power of a thousand is not lost to
  // rounding: log10 of 1000 is 3, and the product lands just above 1. Zero is left out because its
  // logarithm is infinite.
  if (v != 0) n = rt::toInt32(std::log(v) * std::numbers::log10e * 0.33333333333334);
  if (n <= 0) {
    // The plain amount with up to three decimals, cut.
    const std::string text = rt::numberToText(v);
    // Takes the decimals from the text rather than by arithmetic, so 12.3456 gives "12.345" and 5
    // gives "5" with no point. The scan stops at the first character that is not a digit.
    std::string decimals;
    const std::size_t point = text.find('.');
    if (point != std::string::npos) {
      std::size_t end = point + 1;
      while (end < text.size() && end < point + 4 && text[end] >= '0' && text[end] <= '9') ++end;
      if (end > point + 1) decimals = text.substr(point, end - point);
    }
    return {rt::numberToText(std::trunc(v)) + decimals, 'A'};
  }
  const double q = v / std::pow(1000.0, n);
  const auto thousandths = static_cast<std::int64_t>(std::trunc(q * 1000));
  std::int64_t whole = thousandths / 1000;
  std::int64_t fraction = thousandths % 1000;
  // Carries a fraction of .999 into the whole part: 1.999 B becomes 2.000 B, and 999.999 B becomes
  // 1.000 C.
  const auto rollOver = [&] {
    // A roll-over past the last letter would make the figure wrong by a thousand: it stays.
    if (whole + 1 == 1000 && n == 25) return;
    fraction = 0;
    if (++whole == 1000) {
      whole = 1;
      ++n;
    }
  };
  // Marume also lifts a fraction ending in 99 to the next tenth, .199 to .200. At the letter 'Z'
  // it leaves .999 alone, whereas the other endings still carry it there unless the whole part is
  // 999.
  if (ending == Ending::Marume) {
    if (fraction == 999) {
      if (n != 25) rollOver();
    } else if (fraction % 100 == 99) {
      fraction += 1;
    }
  } else if (fraction == 999) {
    rollOver();
  }
  std::string figure = std::to_string(whole);
  // Text drops a zero fraction, giving "5" where the other endings give "5.000".
  if (!(ending == Ending::Text && fraction == 0)) figure += "." + threeDigits(fraction);
  return {figure, static_cast<char>('A' + n)};
}

std::string coloured(const Money& m) {
  return m.figure + " <font color='#E27C4E'>" + std::string(1, m.letter) + "</font>";
}

// --- texts ---

bool isLeadingSpace(char16_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x20 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 ||
         c == 0xFEFF;
}

// The leading decimal literal of a text, as the runtime's parseFloat reads it; NaN when none.
double leadingNumber(std::string_view text) {
  // Collects the longest prefix that forms a number and converts just that, so " -12.5e3px" is
  // read as -12.5e3. mantissa counts the digits on both sides of the point.
  const std::u16string s = Utf16::fromUtf8(text);
  std::size_t i = 0;
  while (i < s.size() && isLeadingSpace(s[i])) ++i;
  std::string literal;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) literal += static_cast<char>(s[i++]);
  // i is at most the size of s, so compare() cannot throw here; a shorter text simply does not
  // match.
  if (s.compare(i, 8, u"Infinity") == 0) return rt::textToNumber(literal + "Infinity");
  const auto digit = [&](std::size_t k) { return k < s.size() && s[k] >= u'0' && s[k] <= u'9'; };
  std::size_t mantissa = 0;
  while (digit(i)) literal += static_cast<char>(s[i++]), ++mantissa;
  if (i < s.size() && s[i] == u'.') {
    std::size_t j = i + 1;
    std::string decimals;
    while (digit(j)) decimals += static_cast<char>(s[j++]);
    // ".5" and "5." are numbers, a lone "." is not.
    if (mantissa > 0 || !decimals.empty()) {
      literal += "." + decimals;
      mantissa += decimals.size();
      i = j;
    }
  }
  if (mantissa == 0) return std::nan("");
  // The exponent is taken only when a digit follows it, so "3em" reads as 3 and "2e+" as 2.
  if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
    std::size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == u'+' || s[j] == u'-')) exponent += static_cast<char>(s[j++]);
    if (digit(j)) {
      while (digit(j)) exponent += static_cast<char>(s[j++]);
      literal += exponent;
    }
  }
  return rt::textToNumber(literal);
}

// How far the field's one-line text is wider than the field (0 when it fits), the runtime's
// 2-unit gutters on each side counted.
double overflow(const rt::TextField& field) {
  const double over = field.textWidth() + 4 - field.boxWidth();
  return over > 0 ? over : 0;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// --- dates ---

const char* const kWeekdays[] = {"日", "月", "火", "水", "木", "金", "土"};

// --- curves ---

rt::Point curvePoint(const rt::Point& a, const rt::Point& c, const rt::Point& b, double t) {
  // The quadratic Bézier formula: t 0 gives a, t 1 gives b, and c bends the path without lying on
  // it in general.
  const double u = 1 - t;
  return {u * u * a.x + 2 * t * u * c.x + t * t * b.x, u * u * a.y + 2 * t * u * c.y + t * t * b.y};
}

// --- sorting ---

icu::Collator* japaneseCollator() {
  // Made at the first use and kept. If ICU cannot make it, the null is kept too, so callers must
  // test the result.
  static std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(icu::Locale("ja", "JP"), status));
    if (U_FAILURE(status)) c.reset();
    return c;
  }();
  return collator.get();
}

// Splits off a trailing run of ASCII digits; false when there is none.
bool splitTrailingNumber(std::string_view text, std::string_view& front, std::string_view& digits) {
  // "item12" splits into "item" and "12", and a text of digits alone has an empty front. Both
  // views point into the caller's text and must not outlive it.
  std::size_t i = text.size();
  while (i > 0 && text[i - 1] >= '0' && text[i - 1] <= '9') --i;
  if (i == text.size()) return false;
  front = text.substr(0, i);
  digits = text.substr(i);
  return true;
}

}  // namespace

// --- money, distance, rounding ---

std::string Sutility::getMoneyString(double amount) { return coloured(money(amount, Ending::Plain)); }

std::string Sutility::getMoneyStringMarume(double amount) { return coloured(money(amount, Ending::Marume)); }

std::string Sutility::getMoneyStringText(double amount) {
  const Money m = money(amount, Ending::Text);
  return m.figure + std::string(1, m.letter);
}

// Cuts to whole metres first: 999.9 gives "999m" and 12345.6 gives "12.345km". The remainder is
// padded to three places, since 1005 must read "1.005km" and not "1.5km".
std::string Sutility::kyoriHenkan(double metres) {
  const double m = std::trunc(metres);
  if (m < 1000) return rt::numberToText(m) + "m";
  const double km = std::floor(m / 1000);
  return rt::numberToText(km) + "." + Str::zeroPadding(m - km * 1000, 3) + "km";
}

// Rounds halves away from zero, so 1.25 to one place is 1.3 and -1.25 is -1.3. A negative _keta
// rounds before the decimal point: 1234 with -2 gives 1200.
double Sutility::ketaMarume(double _num, std::int32_t _keta) {
  const double f = std::pow(10.0, _keta);
  return _num > 0 ? std::floor(_num * f + 0.5) / f : std::ceil(_num * f - 0.5) / f;
}

// A text that does not start with a number gives NaN, which passes through the rounding unchanged.
double Sutility::ketaMarume_str(std::string_view text, std::int32_t _keta) {
  return ketaMarume(leadingNumber(text), _keta);
}

// Utility's count under Sutility's name and type; it never exceeds 309.
std::int32_t Sutility::getKeta(double number) { return static_cast<std::int32_t>(Utility::getDigit(number)); }

// --- texts ---

std::string Sutility::kaigyo_henkan(std::string_view text) {
  return Str::replaceAll(Str::replaceAll(text, "@", "\r"), "＠", "\r");
}

// 1 means lower case, any other value upper case. The root locale keeps the result independent of
// the device's language. The length can change, as "ß" becomes "SS".
std::string Sutility::changeMoziSize(std::string_view text, std::int32_t _flg) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), text.size()));
  if (_flg == 1) s.toLower(icu::Locale::getRoot());
  else s.toUpper(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

// The limit counts UTF-16 units without the added "…", so a cut text can be one unit longer than
// maxMozisu. A limit of zero or less turns any non-empty text into "…" alone.
std::string Sutility::trimingText_mozisu(std::string_view text, std::int32_t maxMozisu) {
  const std::u16string s = Utf16::fromUtf8(text);
  const std::size_t limit = maxMozisu > 0 ? static_cast<std::size_t>(maxMozisu) : 0;
  if (s.size() <= limit) return std::string(text);
  std::size_t cut = limit;
  // Never keep half of a surrogate pair.
  if (cut > 0 && isHighSurrogate(s[cut - 1])) --cut;
  return Utf16::toUtf8(std::u16string_view(s).substr(0, cut)) + "…";
}

// Wrapping is turned off first because the fit is judged by the width of a single line. A text
// that fits is left as it is.
void Sutility::trimmingText(rt::TextField& field, double defaultFontSize) {
  field.setWordWrap(false);
  if (overflow(field) <= 0) return;
  std::u16string body = Utf16::fromUtf8(field.text());
  // Writes the body with its dots into the field, so that the next measurement includes them.
  const auto show = [&] { field.setText(Utf16::toUtf8(body) + "..."); };
  show();
  const double over = overflow(field);
  // A large excess is removed in one estimate to save many rounds of layout: 30 units, 100 too
  // wide at font size 20, keep 30 - 1 - 5 = 24. The loop below then removes whatever is still too
  // much.
  if (over > 1.5 * defaultFontSize) {
    // A first cut by the width of a character, then one character at a time.
    const double keep = static_cast<double>(body.size()) - 1 - std::ceil(over / defaultFontSize);
    body.resize(keep > 0 ? static_cast<std::size_t>(keep) : 0);
    if (!body.empty() && isHighSurrogate(body.back())) body.pop_back();
    show();
  }
  // Ends with "..." alone when not even that fits.
  while (overflow(field) > 0 && !body.empty()) {
    const bool pair = body.size() >= 2 && isLowSurrogate(body.back()) && isHighSurrogate(body[body.size() - 2]);
    body.resize(body.size() - (pair ? 2 : 1));
    show();
  }
}

// --- dates and times ---

bool Sutility::getLoginBounus(Main& main) {
  if (!main.so || !main.so->data) {
    Log::logError(kTag, "getLoginBounus() @ セーブストアがありません。");
    return false;
  }
  const rt::ObjectPtr& data = main.so->data;
  const rt::CalendarTime today = rt::toLocalCalendar(rt::wallTime());
  const rt::Value record = data->get("last_login");
  // The record is an array of count, year, month and day. With none stored, this is the first
  // login: the count starts at 1 and the bonus is due.
  if (record.isNullish()) {
    data->set("last_login", rt::Array::make({1, today.year, today.month, today.day}));
    return true;
  }
  const rt::Value year = record[1];
  const rt::Value month = record[2];
  const rt::Value day = record[3];
  const auto isNumber = [](const rt::Value& v) { return v.isNumeric() && !std::isnan(v.toNumber()); };
  // A damaged date earns nothing and is left in the store unchanged.
  if (!isNumber(year) || !isNumber(month) || !isNumber(day)) {
    Log::logWarning(kTag, "getLoginBounus() @ last_login が壊れています: " + record.toText());
    return false;
  }
  // Only a stored date before today is a new day; a later one (the clock was set back) is not.
  const double stored[] = {year.toNumber(), month.toNumber(), day.toNumber()};
  const double now[] = {static_cast<double>(today.year), static_cast<double>(today.month),
                        static_cast<double>(today.day)};
  bool earlier = false;
  // The first field that differs decides, so 31 December of last year is earlier than 1 January
  // although its month and day are larger. With all three equal, earlier stays false, and a second
  // call on the same day returns false.
  for (int i = 0; i < 3; ++i) {
    if (stored[i] != now[i]) {
      earlier = stored[i] < now[i];
      break;
    }
  }
  if (!earlier) return false;
  // A count that is missing or not a number counts from 0.
  const rt::Value count = record[0];
  const std::int64_t previous = isNumber(count) ? count.toInt() : 0;
  // The count rises by one however many days were missed, so it counts the days with a login and
  // not an unbroken run.
  data->set("last_login", rt::Array::make({previous + 1, today.year, today.month, today.day}));
  return true;
}

std::string Sutility::secHenkan(double seconds) {
  // Written as a negation so that NaN is caught along with zero and negative values.
  if (!(seconds > 0)) return "00:00";
  // Whole hours are dropped: 3725 seconds leave 125, shown as "02:05".
  const auto rest = static_cast<std::int64_t>(std::fmod(std::trunc(seconds), 3600));
  return Str::zeroPadding(static_cast<double>(rest / 60), 2) + ":" + Str::zeroPadding(static_cast<double>(rest % 60), 2);
}

std::vector<rt::Value> Sutility::getDayData(std::int32_t _heisei) {
  const rt::CalendarTime t = rt::toLocalCalendar(rt::wallTime());
  // A nonzero _heisei gives the year of the Heisei era: 2019 becomes 19 + 12 = 31.
  const int year = _heisei != 0 ? t.year % 1000 + 12 : t.year;
  return {year, t.month, t.day, kWeekdays[t.weekday], t.hours, t.minutes, t.seconds, t.milliseconds};
}

std::vector<std::string> Sutility::getDayDataTXT(std::int32_t _heisei) {
  // The labels below go by position, so they must keep the order in which getDayData returns its
  // values.
  const std::vector<rt::Value> d = getDayData(_heisei);
  return {
      (_heisei != 0 ? "平成" : "西暦") + d[0].toText() + "年",
      d[1].toText() + "月",
      d[2].toText() + "日",
      d[3].toText() + "曜日",
      d[4].toText() + "時",
      d[5].toText() + "分",
      d[6].toText() + "秒",
      d[7].toText() + "ミリ秒",
  };
}

void Sutility::time_keisoku() {
  volatile double sink = 0;
  const std::int64_t t0 = rt::getTimer();
  for (int i = 0; i < 1000000; ++i) sink = _test(-1000000);
  const std::int64_t t1 = rt::getTimer();
  for (int i = 0; i < 1000000; ++i) sink = _test2(-1000000);
  const std::int64_t t2 = rt::getTimer();
  (void)sink;
  (void)(t1 - t0);
  (void)(t2 - t1);
}

double Sutility::_test(double value) { return value > 1000 ? value * 20 / 3 : value; }

double Sutility::_test2(double value) { return value > 1000 ? value * 20 / 3 : value; }

// --- geometry ---

std::int32_t Sutility::single_abs(double value) {
  // The sign is turned in unsigned arithmetic because negating the smallest signed integer
  // directly would be undefined.
  const std::int32_t v = rt::toInt32(value);
  // The runtime's integers wrap: the magnitude of -2^31 is -2^31 again.
  return v < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(v)) : v;
}

// _center is the share of p1: 1 gives p1, 0 gives p2, and 0.25 between x = 8 and x = 0 gives 2.
rt::Point Sutility::point_center(const rt::Point& p1, const rt::Point& p2, double _center) {
  return {p2.x + _center * (p1.x - p2.x), p2.y + _center * (p1.y - p2.y)};
}

// The index is the frame number: entry 0 is empty and entry k is the position after k frames. Half
// a second at 24 frames per second gives n = 12 and 13 entries. A duration under one frame gives
// an empty list, without even entry 0.
std::vector<std::optional<rt::Point>> Sutility::QuadraticBezPoint(const rt::Point& start, const rt::Point& control,
                                                                  const rt::Point& end, double seconds) {
  const Main* app = Main::getInstance();
  const int fps = app ? app->fps : 24;
  const std::int32_t n = rt::toInt32(fps * seconds);
  std::vector<std::optional<rt::Point>> path;
  if (n <= 0) return path;
  path.reserve(static_cast<std::size_t>(n) + 1);
  path.emplace_back();
  double t = 0;
  for (std::int32_t k = 1; k <= n; ++k) {
    // t is summed up step by step, so the last point may miss the end by a rounding error.
    t += 1.0 / n;
    path.emplace_back(curvePoint(start, control, end, t));
  }
  return path;
}

std::vector<std::optional<rt::Point>> Sutility::QuadraticBezPoint_Accel(const rt::Point& start,
                                                                        const rt::Point& control,
                                                                        const rt::Point& end) {
  std::vector<std::optional<rt::Point>> path(1);
  // The straight distance sets the number of steps; the control point does not count.
  const double total = std::hypot(end.x - start.x, end.y - start.y);
  double d = total;
  // The guard also ends the walk for an infinite or NaN distance.
  while (d >= 1 && std::isfinite(d)) {
    // The remaining distance shrinks by 15 % a step, so the points start far apart and draw closer
    // together. A distance of 10 gives t = 0.15, then 0.2775, and stops after 15 points at about
    // 0.91, short of the end itself. Under a distance of 1 the list holds just its empty first
    // entry.
    d *= 0.85;
    path.emplace_back(curvePoint(start, control, end, 1 - d / total));
  }
  return path;
}

// --- random orders, duplicates, sort comparisons ---

rt::ArrayPtr Sutility::shuffle_return_array(const rt::ArrayPtr& list) {
  // Works on a new array, so the caller's list keeps its order; a null list gives an empty one.
  auto out = rt::Array::make();
  if (!list) return out;
  for (std::size_t i = 0; i < list->length(); ++i) out->push(list->get(i));
  // A Fisher-Yates shuffle from the back: each slot n swaps with a random slot from 0 to n, itself
  // included. It relies on rt::random() staying below 1, or i would reach past n.
  for (std::size_t n = out->length(); n > 0;) {
    --n;
    const auto i = static_cast<std::size_t>(rt::random() * static_cast<double>(n + 1));
    const rt::Value a = out->get(n);
    out->set(n, out->get(i));
    out->set(i, a);
  }
  return out;
}

std::int32_t Sutility::shuffle_return_int(const rt::ArrayPtr& list) {
  const rt::ArrayPtr shuffled = shuffle_return_array(list);
  const std::size_t length = shuffled->length();
  // A list of one element gives 0, not that element.
  if (length < 2) return 0;
  const std::int32_t index = Random::range(1, static_cast<std::int32_t>(length) - 1);
  return shuffled->get(static_cast<std::size_t>(index)).toInt();
}

rt::ArrayPtr Sutility::getUniqueArray(const rt::ArrayPtr& list) {
  auto out = rt::Array::make();
  if (!list) return out;
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < list->length(); ++i) {
    // Values are compared by their text, so the number 1 and the text "1" are duplicates. The
    // result holds the texts, in order of first appearance, not the original values.
    std::string text = list->get(i).toText();
    if (std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    // This copy has to come before the next line moves the text away.
    seen.push_back(text);
    out->push(std::move(text));
  }
  return out;
}

double Sutility::VectorSortNumber(double a, double b) { return a - b; }

// Orders by UTF-16 unit, not by dictionary. A text that has ended counts as 0, so "ab" against
// "abc" gives 0 - 99 and sorts first.
double Sutility::VectorSortString(std::string_view a, std::string_view b) {
  const std::u16string ua = Utf16::fromUtf8(a);
  const std::u16string ub = Utf16::fromUtf8(b);
  const std::size_t n = std::max(ua.size(), ub.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int ca = i < ua.size() ? ua[i] : 0;
    const int cb = i < ub.size() ? ub[i] : 0;
    if (ca != cb) return ca - cb;
  }
  return 0;
}

double Sutility::VectorSortSerialNumberString(std::string_view a, std::string_view b) {
  std::string_view frontA, digitsA, frontB, digitsB;
  // With equal fronts the trailing numbers are compared by value: "stage2" against "stage10" gives
  // 2 - 10 = -8, where comparing character by character would put "stage10" first.
  if (splitTrailingNumber(a, frontA, digitsA) && splitTrailingNumber(b, frontB, digitsB) && frontA == frontB) {
    return rt::textToNumber(digitsA) - rt::textToNumber(digitsB);
  }
  icu::Collator* collator = japaneseCollator();
  // Without a collator, or if it fails on the texts, the plain unit order still gives a result.
  if (!collator) return VectorSortString(a, b);
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult r = collator->compareUTF8(icu::StringPiece(a.data(), a.size()),
                                                   icu::StringPiece(b.data(), b.size()), status);
  if (U_FAILURE(status)) return VectorSortString(a, b);
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}
