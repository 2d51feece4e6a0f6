#include "runtime/window/SdlWindow.h"

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/core/Trace.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/Clipboard.h"
#include "runtime/render/PictureSurface.h"
#include "runtime/render/Renderer.h"

namespace rt {

namespace {

// Paints the frame into a window image of w x h pixels: black, then the frame at `origin`, `k`
// image pixels per frame pixel, through the bilinear filter (a plain copy at k = 1 and a whole
// origin).
void paintFrame(cairo_surface_t* into, const BitmapData& frame, Point origin, double k) {
  cairo_t* cr = cairo_create(into);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_translate(cr, origin.x, origin.y);
  cairo_scale(cr, k, k);
  cairo_set_source_surface(cr, PictureSurface::of(frame), 0, 0);
  cairo_pattern_t* source = cairo_get_source(cr);
  cairo_pattern_set_filter(source, CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(source, CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, frame.width(), frame.height());
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(into);
}

// The window images whose pixels are the renderer's own words (alpha, or nothing, on top).
bool sameWords(const SDL_Surface& s) {
  return s.format->format == SDL_PIXELFORMAT_RGB888 || s.format->format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

bool SdlWindow::showError(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, std::string& error) {
  // One finger is one touch and one click is one press: no events made up from the other kind.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The window's own pixels, never a GL texture (which SDL would probe for by starting GL).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // The game pauses itself on focus loss; the desktop must not minimise it as well.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // The runners turn SIGINT and SIGTERM (and SIGHUP) into the close themselves (StopSignals).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot open a display: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  SDL_Rect usable{0, 0, 1280, 1024};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int h = std::max(560, static_cast<int>(usable.h * 0.9));
  int wd = static_cast<int>(std::lround(h * Stage::kDesignWidth / Stage::kDesignHeight));
  if (wd > usable.w * 0.9) {
    wd = static_cast<int>(usable.w * 0.9);
    h = static_cast<int>(std::lround(wd * Stage::kDesignHeight / Stage::kDesignWidth));
  }
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, wd, h,
                                SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (w->window_ == nullptr) {
    error = std::string("cannot open a window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 160, 280);
  if (SDL_GetWindowSurface(w->window_) == nullptr) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GetWindowSize(w->window_, &w->pointW_, &w->pointH_);
  SDL_GetWindowSizeInPixels(w->window_, &w->pixelW_, &w->pixelH_);
  // Typing reaches the game as text (input fields), and the clipboard is the desktop's.
  SDL_StartTextInput();
  Clipboard::setBackend([](const std::string& text) { SDL_SetClipboardText(text.c_str()); },
                        [] {
                          char* text = SDL_GetClipboardText();
                          std::string out = text ? text : "";
                          SDL_free(text);
                          return out;
                        });
  return w;
}

SdlWindow::~SdlWindow() {
  Clipboard::setBackend(nullptr, nullptr);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  // SDL itself stays up for the rest of the process: the sound engine shares it, and quitting
  // would unload the GL driver under whatever still refers to it.
}

std::uint32_t SdlWindow::id() const { return SDL_GetWindowID(window_); }

void SdlWindow::updateSize(Stage& stage) {
  SDL_GetWindowSize(window_, &pointW_, &pointH_);
  SDL_GetWindowSizeInPixels(window_, &pixelW_, &pixelH_);
  stage.setScreenSize(std::max(1, pixelW_), std::max(1, pixelH_));
}

Point SdlWindow::pointToStage(const Stage& stage, double x, double y) const {
  double sx = pointW_ > 0 ? static_cast<double>(pixelW_) / pointW_ : 1;
  double sy = pointH_ > 0 ? static_cast<double>(pixelH_) / pointH_ : 1;
  return stage.screenToStage({x * sx, y * sy});
}

Point SdlWindow::touchToStage(const Stage& stage, double nx, double ny) const {
  return stage.screenToStage({nx * pixelW_, ny * pixelH_});
}

Point SdlWindow::stageToPoint(const Stage& stage, Point p) const {
  Point px = stage.screenMatrix().transformPoint(p);
  double sx = pixelW_ > 0 ? static_cast<double>(pointW_) / pixelW_ : 1;
  double sy = pixelH_ > 0 ? static_cast<double>(pointH_) / pixelH_ : 1;
  return {px.x * sx, px.y * sy};
}

double SdlWindow::renderScale(const Stage& stage) const {
  double fit = stage.screenMatrix().a;
  return fit > 1.05 ? fit : 1.0;
}

void SdlWindow::present(const Stage& stage, const BitmapData& frame) {
  if (frame.width() <= 0 || frame.height() <= 0) return;
  // Made again by SDL after a resize.
  SDL_Surface* image = SDL_GetWindowSurface(window_);
  if (image == nullptr || image->w <= 0 || image->h <= 0) {
    trace(std::string("[SdlWindow] <ERROR> present @ ") + SDL_GetError());
    return;
  }
  // The frame holds the visible area at the render scale; the fit maps it onto the window, whose
  // image may count its pixels otherwise than the drawable size (points on some HiDPI desktops).
  const double toImage = pixelW_ > 0 ? static_cast<double>(image->w) / pixelW_ : 1;
  const double k = stage.screenMatrix().a / renderScale(stage) * toImage;
  const Rectangle vis = stage.visibleArea();
  Point origin = stage.screenMatrix().transformPoint({vis.x, vis.y});
  origin = {origin.x * toImage, origin.y * toImage};
  if (SDL_MUSTLOCK(image)) SDL_LockSurface(image);
  if (sameWords(*image)) {
    cairo_surface_t* into = cairo_image_surface_create_for_data(static_cast<unsigned char*>(image->pixels),
                                                                CAIRO_FORMAT_RGB24, image->w, image->h, image->pitch);
    paintFrame(into, frame, origin, k);
    cairo_surface_destroy(into);
  } else {
    // Another pixel layout: painted at the image's size, then converted by SDL.
    if (!converted_ || converted_->width() != image->w || converted_->height() != image->h) {
      converted_ = std::make_unique<BitmapData>(image->w, image->h, false, 0);
    }
    paintFrame(PictureSurface::target(*converted_), frame, origin, k);
    PictureSurface::finishDrawing(*converted_);
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(converted_->pixels(), image->w, image->h, 32,
                                                           converted_->stride(), SDL_PIXELFORMAT_ARGB8888);
    if (from != nullptr) {
      SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_NONE);
      SDL_BlitSurface(from, nullptr, image, nullptr);
      SDL_FreeSurface(from);
    }
  }
  if (readback_) {
    shownW_ = image->w;
    shownH_ = image->h;
    shown_.assign(static_cast<std::size_t>(shownW_) * shownH_, 0);
    if (sameWords(*image)) {
      for (int y = 0; y < shownH_; ++y) {
        std::memcpy(&shown_[static_cast<std::size_t>(y) * shownW_],
                    static_cast<const unsigned char*>(image->pixels) + static_cast<std::ptrdiff_t>(y) * image->pitch,
                    static_cast<std::size_t>(shownW_) * 4);
      }
    } else {
      std::memcpy(shown_.data(), converted_->pixels(), shown_.size() * 4);
    }
  }
  if (SDL_MUSTLOCK(image)) SDL_UnlockSurface(image);
  if (SDL_UpdateWindowSurface(window_) != 0) trace(std::string("[SdlWindow] <ERROR> present @ ") + SDL_GetError());
}

void SdlWindow::pushMouseButton(Point p, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = id();
  e.button.which = 0;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = static_cast<int>(std::lround(p.x));
  e.button.y = static_cast<int>(std::lround(p.y));
  SDL_PushEvent(&e);
}

void SdlWindow::pushMouseMove(Point p) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = id();
  e.motion.which = 0;
  e.motion.x = static_cast<int>(std::lround(p.x));
  e.motion.y = static_cast<int>(std::lround(p.y));
  SDL_PushEvent(&e);
}

void SdlWindow::pushClose() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = id();
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
  // Closing the last window also quits, as the desktop's close does.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
}

std::uint32_t SdlWindow::shownPixel(int px, int py) const {
  if (px < 0 || py < 0 || px >= shownW_ || py >= shownH_ || shown_.empty()) return 0;
  return shown_[static_cast<std::size_t>(py) * shownW_ + px];
}

}  // namespace rt
