/*
 * Turns a text field into a pango layout and either measures it or draws it with cairo. Measuring
 * and painting build their layout through the same function, so font, spacing and wrapping follow
 * the same rules in both. Measuring lays out at scale 1, where a pixel is a unit, while painting
 * lays out at device size and scales the context back down. The layouts share one pango context,
 * made on first use and kept for the life of the process.
 */
#include "runtime/render/TextPainter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/display/TextField.h"

namespace rt {

namespace {

PangoContext* sharedContext() {
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* c = pango_font_map_create_context(map);
    cairo_font_options_t* o = cairo_font_options_create();
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(c, o);
    cairo_font_options_destroy(o);
    // The language steers font and glyph choice: many Han characters share a code point between
    // Japanese and Chinese but are drawn differently.
    pango_context_set_language(c, pango_language_from_string("ja"));
    return c;
  }();
  return context;
}

std::string familiesFor(const std::string& font) {
  // The generic names ask for the game's own font rather than whatever "sans" means here.
  if (font.empty() || font == "sans" || font == "_sans" || font == "sans-serif")
    return TextPainter::kFallbackFamilies;
  // Pango splits a family list at commas, so a comma inside the field's font name would start
  // another family. "A,B" becomes "A B", followed by the fallbacks.
  std::string f = font;
  std::replace(f.begin(), f.end(), ',', ' ');
  return f + "," + TextPainter::kFallbackFamilies;
}

// A layout of the field's text at `scale` device pixels per unit; the caller unrefs it.
PangoLayout* layoutFor(const TextField& field, double scale) {
  const TextFormat& fmt = field.format();
  PangoLayout* layout = pango_layout_new(sharedContext());
  PangoFontDescription* desc = pango_font_description_new();
  pango_font_description_set_family(desc, familiesFor(fmt.font).c_str());
  pango_font_description_set_weight(desc, fmt.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // The size is absolute, in device pixels rather than points, so no dpi enters into it: size 12
  // at scale 2 is 24 pixels. The floor of one pixel keeps tiny scales from asking for a zero size.
  double px = std::max(1.0, fmt.size * scale);
  pango_font_description_set_absolute_size(desc, px * PANGO_SCALE);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);

  if (fmt.letterSpacing != 0) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(
                                      static_cast<int>(std::lround(fmt.letterSpacing * scale * PANGO_SCALE))));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  if (fmt.leading != 0) pango_layout_set_spacing(layout, static_cast<int>(std::lround(fmt.leading * scale * PANGO_SCALE)));
  if (field.wordWrap()) {
    // The wrap width leaves out the gutter on both sides: a box 100 wide at scale 2 wraps at (100
    // - 4) * 2 = 192 pixels. A box narrower than its gutters still gets one pixel, since a
    // negative width would turn wrapping off in pango.
    double inner = std::max(1.0, (field.boxWidth() - 2 * TextPainter::kGutter) * scale);
    pango_layout_set_width(layout, static_cast<int>(inner * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  }
  // The field keeps breaks as "\r"; pango breaks paragraphs at "\r" as well, but say "\n".
  std::string text = field.text();
  std::replace(text.begin(), text.end(), '\r', '\n');
  pango_layout_set_text(layout, text.c_str(), static_cast<int>(text.size()));
  return layout;
}

}  // namespace

Point TextPainter::measure(const TextField& field) {
  // Pango gives even an empty layout the height of one line, so empty text is answered here as
  // zero.
  if (field.text().empty()) return {0, 0};
  PangoLayout* layout = layoutFor(field, 1.0);
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return {static_cast<double>(logical.width) / PANGO_SCALE, static_cast<double>(logical.height) / PANGO_SCALE};
}

void TextPainter::installMeasurer() {
  TextField::setMeasurer([](const TextField& f) { return measure(f); });
}

void TextPainter::paint(cairo_t* cr, const TextField& field, double scale) {
  if (field.text().empty()) return;
  const TextFormat& fmt = field.format();
  PangoLayout* layout = layoutFor(field, scale);
  pango_cairo_update_context(cr, sharedContext());

  cairo_save(cr);
  // The clip is set before the move to the gutter, so it covers the whole box, gutters included.
  cairo_rectangle(cr, 0, 0, field.boxWidth(), field.boxHeight());
  cairo_clip(cr);
  // The layout is made at device size; draw it in device pixels from the gutter.
  cairo_translate(cr, kGutter, kGutter);
  cairo_scale(cr, 1.0 / scale, 1.0 / scale);

  const double inner = (field.boxWidth() - 2 * kGutter) * scale;
  auto color = [cr](std::uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
  };

  // Lines are placed one by one so that alignment works within the box without wrapping.
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  // Pass 0 strokes the outlines of all lines and pass 1 fills the glyphs, so no line's outline can
  // cover a neighbour's letters. Without an outline the loop starts at pass 1. Each pass needs a
  // fresh iterator, as the previous one has run to the end.
  for (int pass = fmt.outlineWidth > 0 ? 0 : 1; pass < 2; ++pass) {
    pango_layout_iter_free(it);
    it = pango_layout_get_iter(layout);
    do {
      PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
      PangoRectangle logical;
      pango_layout_iter_get_line_extents(it, nullptr, &logical);
      PangoRectangle lineLogical;
      pango_layout_line_get_extents(line, nullptr, &lineLogical);
      double width = static_cast<double>(lineLogical.width) / PANGO_SCALE;
      double x = 0;
      // With 192 pixels inside and a line of 100, centring starts at 46 and right alignment at 92.
      // A line wider than the box gets a negative start and is cut by the clip.
      if (fmt.align == TextAlign::Center) x = (inner - width) / 2;
      else if (fmt.align == TextAlign::Right) x = inner - width;
      x -= static_cast<double>(lineLogical.x) / PANGO_SCALE;
      double baseline = static_cast<double>(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
      cairo_move_to(cr, x, baseline);
      if (pass == 0) {
        // The outline: a stroke of the glyph outlines, half of it outside the glyph.
        pango_cairo_layout_line_path(cr, line);
        color(fmt.outlineColor);
        // The width is doubled because the fill of the next pass covers the inner half of the
        // stroke: an outline of 1 at scale 2 is stroked 4 pixels wide and shows 2.
        cairo_set_line_width(cr, 2 * fmt.outlineWidth * scale);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
      } else {
        color(fmt.color);
        pango_cairo_show_layout_line(cr, line);
      }
    } while (pango_layout_iter_next_line(it));
  }
  pango_layout_iter_free(it);
  cairo_restore(cr);
  g_object_unref(layout);
}

}  // namespace rt
