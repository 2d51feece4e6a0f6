// A text label: UTF-8 text (Japanese included) drawn in one format inside a box. Line breaks are
// kept as "\r", as the runtime reports them: "\n" and "\r\n" given in setText() become "\r". The
// text is laid out from 2 units inside the box's top-left corner (the runtime's gutter); with
// wordWrap, lines also break at the box's width minus the gutters. Setting width or height
// resizes the box (not the scale). A text field takes pointer input (on its whole box) unless
// mouseEnabled is turned off. An input field takes the keyboard focus when it is pressed; typed
// text then goes into it (InputRouter).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/display/DisplayObject.h"
#include "runtime/display/TextFormat.h"

namespace rt {

namespace events {
// Sent to an input field when typing changed its text.
inline constexpr std::string_view CHANGE = "change";
}  // namespace events

class TextField : public DisplayObject {
 public:
  TextField() : DisplayObject(DisplayKind::Text) {}

  const std::string& text() const { return text_; }
  void setText(std::string_view text);
  void appendText(std::string_view text) { setText(text_ + std::string(text)); }
  const TextFormat& format() const { return format_; }
  void setFormat(const TextFormat& f);
  // The runtime's two names for the one format of this field.
  const TextFormat& defaultTextFormat() const { return format_; }
  void setDefaultTextFormat(const TextFormat& f) { setFormat(f); }
  void setTextFormat(const TextFormat& f) { setFormat(f); }

  bool multiline() const { return multiline_; }
  void setMultiline(bool on) {
    if (multiline_ != on) bump();
    multiline_ = on;
  }
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool on) {
    if (wordWrap_ != on) bump();
    wordWrap_ = on;
  }
  bool selectable() const { return selectable_; }
  void setSelectable(bool on) { selectable_ = on; }
  // An input field (the player types into it) rather than a label.
  bool isInput() const { return input_; }
  void setInput(bool on) { input_ = on; }
  // The most characters (UTF-16 units) typing may put in; 0: no limit.
  int maxChars() const { return maxChars_; }
  void setMaxChars(int n) { maxChars_ = n; }

  // The box, in local units (100 x 100 for a new field).
  double boxWidth() const { return boxWidth_; }
  double boxHeight() const { return boxHeight_; }
  double width() const override { return boxWidth_ * std::abs(scaleX()); }
  double height() const override { return boxHeight_ * std::abs(scaleY()); }
  void setWidth(double w) override;
  void setHeight(double h) override;

  // The laid-out text's size, from the measurer the renderer installs (a rough estimate until
  // one is installed). The text is laid out once per version: asking again, for either figure,
  // reads the kept size until the text, its format or its box changes.
  double textWidth() const { return measured().x; }
  double textHeight() const { return measured().y; }
  using Measurer = std::function<Point(const TextField&)>;
  static void setMeasurer(Measurer m);

  // Bumped by every change of the text or its look; a renderer may cache a picture per version.
  std::uint64_t version() const { return version_; }

  Rectangle contentBounds() const override { return {0, 0, boxWidth_, boxHeight_}; }
  bool contentHit(const Point& local, bool) const override { return contentBounds().contains(local); }

 private:
  void bump() {
    ++version_;
    DisplayVersion::bump();
  }
  const Point& measured() const;
  std::string text_;
  TextFormat format_;
  bool multiline_ = false;
  bool wordWrap_ = false;
  bool selectable_ = true;
  bool input_ = false;
  int maxChars_ = 0;
  double boxWidth_ = 100;
  double boxHeight_ = 100;
  std::uint64_t version_ = 1;
  // The size measured for version measuredVersion_ by measurer generation measuredBy_.
  mutable Point measured_;
  mutable std::uint64_t measuredVersion_ = 0;
  mutable std::uint64_t measuredBy_ = 0;
};

}  // namespace rt
