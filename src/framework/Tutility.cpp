/*
 * Formats grouped integers, draws circular sectors, picks random integers and keeps a sequence
 * counter. The sector drawing rests on two local helpers: one turns an angle into a point on the
 * circle, the other appends a curve from wherever the pen stands, so the pieces must be drawn in
 * angle order. The counter is a function-local static, shared by all callers.
 */
#include "framework/Tutility.h"

#include <cmath>
#include <numbers>

#include "framework/quillkit/Str.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Random.h"

std::string Tutility::getCommaString(std::int32_t value) {
  if (value < 0) return std::to_string(value);
  static const std::int32_t kSteps[] = {1000000000, 1000000, 1000};
  std::int32_t rest = value;
  std::string out;
  bool written = false;
  // Once a group is written, later ones need three digits: 1002003 gives "1,", then "002,", and
  // the rest 3 becomes "003".
  for (std::int32_t step : kSteps) {
    if (rest >= step) {
      const std::int32_t q = rest / step;
      out += written ? Str::zeroPadding(q, 3) : std::to_string(q);
      out += ",";
      rest -= q * step;
      written = true;
    } else if (written) {
      // A group worth nothing still holds its place: 1000005 becomes "1,000,005".
      out += "000,";
    }
  }
  out += written ? Str::zeroPadding(rest, 3) : std::to_string(rest);
  return out;
}

namespace {

constexpr double kDegree = std::numbers::pi / 180;

rt::Point onCircle(double cx, double cy, double r, double degrees) {
  return {cx + r * std::cos(degrees * kDegree), cy + r * std::sin(degrees * kDegree)};
}

// One piece of the arc from angle a over b degrees, as a quadratic curve whose control point is
// where the tangents at both ends meet.
void arcPiece(rt::Graphics& g, double cx, double cy, double r, double a, double b) {
  const rt::Point end = onCircle(cx, cy, r, a + b);
  // Both tangents have this length from their end of the arc to the meeting point; the direction
  // 90 degrees behind the end angle leads back along the end's tangent.
  const double reach = r * std::tan(b / 2 * kDegree);
  const double back = (a + b - 90) * kDegree;
  g.curveTo(end.x + reach * std::cos(back), end.y + reach * std::sin(back), end.x, end.y);
}

}  // namespace

void Tutility::ougiCircle(rt::Sprite& clip, double cx, double cy, double r, double start, double sweep,
                          const std::array<std::uint32_t, 2>& outline, const std::array<std::uint32_t, 2>& fill) {
  rt::Graphics& g = *clip.graphics();
  g.clear();
  if (outline[1] != 0) g.lineStyle(outline[1], outline[0]);
  g.beginFill(fill[0], fill[1]);
  g.moveTo(cx, cy);
  const rt::Point first = onCircle(cx, cy, r, start);
  g.lineTo(first.x, first.y);
  if (sweep <= 2) {
    arcPiece(g, cx, cy, r, start, sweep);
  } else {
    // The odd part goes first, then whole 2 degree pieces: a sweep of 5 from 0 draws 0-1, 1-3 and
    // 3-5.
    const double remainder = std::fmod(sweep, 2);
    const auto pieces = static_cast<long>(std::floor(sweep / 2));
    if (remainder != 0) arcPiece(g, cx, cy, r, start, remainder);
    for (long i = 0; i < pieces; ++i) arcPiece(g, cx, cy, r, start + remainder + 2.0 * static_cast<double>(i), 2);
  }
  g.lineTo(cx, cy);
  g.endFill();
}

std::int32_t Tutility::getRandom(std::int32_t min, std::int32_t max) {
  // Computed in double, since max - min + 1 can exceed 32 bits. Truncating before min is added
  // keeps negative ranges even.
  const double span = static_cast<double>(max) - static_cast<double>(min) + 1;
  return rt::toInt32(std::trunc(rt::random() * span) + min);
}

std::int32_t Tutility::getEnumNext(std::int32_t num) {
  static std::int32_t counter = 0;
  if (num == -1) {
    // Wraps at 32 bits like every integer of the runtime.
    counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
  } else {
    // As -1 means "advance", the counter cannot be set to -1 directly; setting 10 makes the next
    // plain call answer 11.
    counter = num;
  }
  return counter;
}
