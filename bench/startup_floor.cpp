// The floor for the game's start-up time: a program that does only what no start of the game can
// avoid. It starts SDL, makes a design-size cairo picture, lays out one Japanese text with pango
// in the game's font and draws it, then exits. bench/startup-time runs it beside
// `kumipa2 --headless --frames 1` under hyperfine, so both are timed in the same run.
//
// This is a measuring stick for the libraries themselves, so unlike the game's code it talks to
// SDL, cairo and pango directly.
#include <SDL.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include <cstdio>

int main() {
  if (SDL_Init(SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "startup_floor: SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 1120);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = pango_font_description_from_string("M PLUS 2, M PLUS 1, IPAexGothic Bold 36px");
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, "クミパ.ラグーンへようこそ", -1);
  int width = 0;
  int height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  cairo_move_to(cr, 20, 36);
  pango_cairo_show_layout(cr, layout);
  cairo_surface_flush(surface);
  const int drawn = width > 0 && height > 0 ? 0 : 1;
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  SDL_Quit();
  if (drawn != 0) std::fprintf(stderr, "startup_floor: the text laid out empty\n");
  return drawn;
}
