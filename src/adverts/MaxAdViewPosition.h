// Where a banner stands on the screen: one of nine places, each with the text the extension takes.
#pragma once

#include <string_view>

// Wraps one position text in a small value type. The constructor is private, so other code gets a
// position by copying one of the constants. The bridge hands the text of getPosition() to the
// native banner call, while the simulator compares whole positions with ==.
class MaxAdViewPosition {
 public:
  static const MaxAdViewPosition TOP_LEFT;
  static const MaxAdViewPosition TOP_CENTER;
  static const MaxAdViewPosition TOP_RIGHT;
  static const MaxAdViewPosition CENTER_LEFT;
  static const MaxAdViewPosition CENTERED;
  static const MaxAdViewPosition CENTER_RIGHT;
  static const MaxAdViewPosition BOTTOM_LEFT;
  static const MaxAdViewPosition BOTTOM_CENTER;
  static const MaxAdViewPosition BOTTOM_RIGHT;

  constexpr std::string_view getPosition() const { return text_; }
  constexpr bool operator==(const MaxAdViewPosition& o) const { return text_ == o.text_; }

 private:
  // Keeps a view, not a copy, of the text; the constants below pass string literals, which live as
  // long as the program.
  constexpr explicit MaxAdViewPosition(std::string_view text) : text_(text) {}
  std::string_view text_;
};

// The constants are defined here because the class is still incomplete inside its own body.
inline constexpr MaxAdViewPosition MaxAdViewPosition::TOP_LEFT{"top_left"};
inline constexpr MaxAdViewPosition MaxAdViewPosition::TOP_CENTER{"top_center"};
inline constexpr MaxAdViewPosition MaxAdViewPosition::TOP_RIGHT{"top_right"};
inline constexpr MaxAdViewPosition MaxAdViewPosition::CENTER_LEFT{"center_left"};
inline constexpr MaxAdViewPosition MaxAdViewPosition::CENTERED{"centered"};
inline constexpr MaxAdViewPosition MaxAdViewPosition::CENTER_RIGHT{"center_right"};
inline constexpr MaxAdViewPosition MaxAdViewPosition::BOTTOM_LEFT{"bottom_left"};
inline constexpr MaxAdViewPosition MaxAdViewPosition::BOTTOM_CENTER{"bottom_center"};
inline constexpr MaxAdViewPosition MaxAdViewPosition::BOTTOM_RIGHT{"bottom_right"};
