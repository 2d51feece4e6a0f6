#include "framework/Utility.h"

#include <cmath>
#include <vector>

#include "framework/FractionDigits.h"
#include "framework/quillkit/Log.h"
#include "framework/quillkit/Str.h"
#include "runtime/core/Amf3.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Random.h"

namespace {

std::string without(const std::string& s, std::string_view what) { return Str::replaceAll(s, what, ""); }

}  // namespace

std::string Utility::numberFormat_precise(double number) {
  const double whole = std::trunc(number);
  std::string out = Str::numberFormat(whole);
  // -0.25 must not lose its sign with its zero integer part.
  if (number < 0 && whole == 0) out = "-" + out;
  const std::string fraction = fractionDigits(number);
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

std::string Utility::numberFormatJPVer2(double number) {
  static const char* const kUnits[] = {"万", "億", "兆"};
  const std::string text = rt::numberToText(number);
  std::string out;
  int placed = 0;  // units placed so far; the highest is the last
  for (std::size_t count = 0, i = text.size(); i > 0; --i) {
    out.insert(0, 1, text[i - 1]);
    ++count;
    if (count % 4 == 0 && i > 1 && count / 4 <= 3) {
      out.insert(0, kUnits[count / 4 - 1]);
      placed = static_cast<int>(count / 4);
    }
  }
  // Keep the two highest units only.
  if (placed == 3) {
    const std::size_t oku = out.find("億");
    if (oku != std::string::npos) out.resize(oku + std::string("億").size());
  } else if (placed == 2) {
    const std::size_t man = out.find("万");
    if (man != std::string::npos) out.resize(man + std::string("万").size());
  }
  out = without(out, "0000万");
  out = without(out, "0000億");
  return without(out, "0000");
}

std::uint32_t Utility::getDigit(double number) {
  const double a = std::abs(std::trunc(number));
  if (std::isnan(a) || a < 1) return 1;
  if (std::isinf(a)) return 309;  // more than any finite real
  // Read off the shortest text, which is exact at every power of ten ("1e+21" has 22 digits).
  const std::string text = rt::numberToText(a);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) return static_cast<std::uint32_t>(text.size());
  return static_cast<std::uint32_t>(std::stoi(text.substr(e + 1)) + 1);
}

std::int32_t Utility::_abs2pt(double a, double b) { return rt::toInt32(std::abs(a - b)); }

double Utility::_absXY(const rt::Point& a, const rt::Point& b) {
  const double dx = a.x - b.x;
  const double dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

rt::ArrayPtr Utility::shuffle(const rt::ArrayPtr& list) {
  auto out = rt::Array::make();
  if (!list) return out;
  std::vector<rt::Value> left;
  left.reserve(list->length());
  for (std::size_t i = 0; i < list->length(); ++i) left.push_back(list->get(i));
  while (!left.empty()) {
    const auto k = static_cast<std::size_t>(rt::random() * static_cast<double>(left.size()));
    out->push(left[k]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return out;
}

namespace {

// Row r of the table, or none.
rt::ArrayPtr row(const rt::ArrayPtr& table, std::size_t r) { return table->get(r).array(); }

std::size_t width(const rt::ArrayPtr& table) {
  const rt::ArrayPtr first = table->length() > 0 ? row(table, 0) : nullptr;
  return first ? first->length() : 0;
}

rt::Value cell(const rt::ArrayPtr& table, std::size_t r, std::size_t c) {
  const rt::ArrayPtr rowArray = row(table, r);
  return rowArray ? rt::Value(rowArray->get(c).toInt()) : rt::Value(0);
}

// The table turned a quarter turn: w rows of h cells, where `from(k, i, h, w)` is the cell of the
// source that lands at row k, place i. The two turns differ only in that choice.
template <class From>
rt::ArrayPtr quarterTurn(const rt::ArrayPtr& table, From from) {
  auto out = rt::Array::make();
  if (!table) return out;
  const std::size_t h = table->length();
  const std::size_t w = width(table);
  for (std::size_t k = 0; k < w; ++k) {
    auto r = rt::Array::make();
    for (std::size_t i = 0; i < h; ++i) r->push(from(k, i, h, w));
    out->push(r);
  }
  return out;
}

}  // namespace

rt::ArrayPtr Utility::around2dArray(const rt::ArrayPtr& table) {
  return quarterTurn(table, [&](std::size_t k, std::size_t i, std::size_t h, std::size_t) {
    return cell(table, h - 1 - i, k);
  });
}

rt::ArrayPtr Utility::around2dArrayReverse(const rt::ArrayPtr& table) {
  return quarterTurn(table, [&](std::size_t k, std::size_t i, std::size_t, std::size_t w) {
    return cell(table, i, w - 1 - k);
  });
}

rt::ArrayPtr Utility::toArray(const rt::Value& value) {
  auto out = rt::Array::make();
  if (value.isArray()) {
    const rt::ArrayPtr& a = value.array();
    for (std::size_t i = 0; i < a->length(); ++i) out->push(a->get(i));
  } else if (value.isObject()) {
    const double n = value.get("length").toNumber();
    // A length that is not a sane count gives nothing rather than a huge walk.
    if (n >= 1 && n <= static_cast<double>(rt::Array::kMaxIndex)) {
      const auto count = static_cast<std::size_t>(n);
      for (std::size_t i = 0; i < count; ++i) out->push(value.get(std::to_string(i)));
    }
  }
  return out;
}

rt::Value Utility::clone(const rt::Value& value) {
  try {
    return rt::amf3Decode(rt::amf3Encode(value));
  } catch (const std::exception& e) {
    Log::logError("Utility", std::string("clone() @ コピーできません: ") + e.what());
    return rt::Value();
  }
}
