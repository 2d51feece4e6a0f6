// Lays out and paints text fields with pango. Fonts come from fontconfig; a family the machine
// lacks falls back to the game's font (M PLUS 1, then IPAex Gothic), so Japanese text always has
// glyphs and looks the same everywhere. Hinting is off so layouts scale evenly and screenshots
// do not depend on the machine's font settings.
#pragma once

#include <cairo.h>

#include "runtime/display/Point.h"

namespace rt {

class TextField;

class TextPainter {
 public:
  // The family list the game's texts use when their own font is missing.
  static constexpr const char* kFallbackFamilies = "M PLUS 1,IPAexGothic";
  static constexpr double kGutter = 2;

  // Paints the field's text into cr (current transform: the field's local units, at `scale`
  // device pixels per unit), clipped to the field's box.
  static void paint(cairo_t* cr, const TextField& field, double scale);
  // The laid-out text's width and height in local units (without the gutters).
  static Point measure(const TextField& field);
  // Makes TextField::textWidth/textHeight use measure().
  static void installMeasurer();
};

}  // namespace rt
