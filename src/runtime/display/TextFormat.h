// How a text field draws its text: one format for the whole field.
#pragma once

#include <cstdint>
#include <string>

namespace rt {

enum class TextAlign : std::uint8_t { Left, Center, Right };

struct TextFormat {
  std::string font = "sans";  // a fontconfig family name
  double size = 12;           // design units (the height of an em)
  std::uint32_t color = 0x000000;
  bool bold = false;
  TextAlign align = TextAlign::Left;
  double leading = 0;        // extra space between lines
  double letterSpacing = 0;  // extra space between characters
  // An outline around the glyphs (width 0: none), for white text over pictures.
  double outlineWidth = 0;
  std::uint32_t outlineColor = 0x000000;

  bool operator==(const TextFormat&) const = default;
};

}  // namespace rt
