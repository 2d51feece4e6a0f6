#include "runtime/display/TextField.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

TextField::Measurer& measurer() {
  static TextField::Measurer m;
  return m;
}

// Moves whenever another measurer is installed, so that sizes measured by the last one are not kept.
std::uint64_t& measurerGeneration() {
  static std::uint64_t generation = 1;
  return generation;
}

// Until the renderer measures with real fonts: half an em for ASCII, a full em for the rest.
Point estimate(const TextField& t) {
  const auto& f = t.format();
  double lineWidth = 0, widest = 0;
  int lines = t.text().empty() ? 0 : 1;
  const std::string& s = t.text();
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '\r') {
      widest = std::max(widest, lineWidth);
      lineWidth = 0;
      ++lines;
      continue;
    }
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    lineWidth += (c < 0x80 ? 0.5 : 1.0) * f.size + f.letterSpacing;
  }
  widest = std::max(widest, lineWidth);
  return {widest, lines * f.size * 1.2 + std::max(0, lines - 1) * f.leading};
}

}  // namespace

void TextField::setText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // "\r\n" -> "\r"
    out.push_back(text[i] == '\n' ? '\r' : text[i]);
  }
  if (out == text_) return;
  text_ = std::move(out);
  bump();
}

void TextField::setFormat(const TextFormat& f) {
  if (f == format_) return;
  format_ = f;
  bump();
}

void TextField::setWidth(double w) {
  if (!std::isfinite(w)) return;
  const double s = std::abs(scaleX());
  const double box = std::max(0.0, s > 0 ? w / s : w);
  if (box == boxWidth_) return;  // an unchanged box keeps its layout and its picture
  boxWidth_ = box;
  bump();
}

void TextField::setHeight(double h) {
  if (!std::isfinite(h)) return;
  const double s = std::abs(scaleY());
  const double box = std::max(0.0, s > 0 ? h / s : h);
  if (box == boxHeight_) return;  // an unchanged box keeps its layout and its picture
  boxHeight_ = box;
  bump();
}

const Point& TextField::measured() const {
  if (measuredVersion_ != version_ || measuredBy_ != measurerGeneration()) {
    measured_ = measurer() ? measurer()(*this) : estimate(*this);
    measuredVersion_ = version_;
    measuredBy_ = measurerGeneration();
  }
  return measured_;
}

void TextField::setMeasurer(Measurer m) {
  measurer() = std::move(m);
  ++measurerGeneration();
}

}  // namespace rt
