#include "runtime/window/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "runtime/core/Trace.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/Clipboard.h"
#include "runtime/render/Renderer.h"

namespace rt {

bool SdlWindow::showError(const std::string& title, const std::string& text) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, std::string& error) {
  // One finger is one touch and one click is one press: no events made up from the other kind.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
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
  w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
  if (w->renderer_ == nullptr) {
    error = std::string("cannot draw into the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_GetWindowSize(w->window_, &w->pointW_, &w->pointH_);
  SDL_GetRendererOutputSize(w->renderer_, &w->pixelW_, &w->pixelH_);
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
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  // SDL itself stays up for the rest of the process: the sound engine shares it, and quitting
  // would unload the GL driver under whatever still refers to it.
}

std::uint32_t SdlWindow::id() const { return SDL_GetWindowID(window_); }

void SdlWindow::updateSize(Stage& stage) {
  SDL_GetWindowSize(window_, &pointW_, &pointH_);
  SDL_GetRendererOutputSize(renderer_, &pixelW_, &pixelH_);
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
  if (texture_ == nullptr || textureW_ != frame.width() || textureH_ != frame.height()) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    // ARGB8888 is a native-endian word with alpha on top: the renderer's own layout.
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width(),
                                 frame.height());
    if (texture_ == nullptr) {
      trace(std::string("[SdlWindow] <ERROR> present @ ") + SDL_GetError());
      return;
    }
    textureW_ = frame.width();
    textureH_ = frame.height();
  }
  SDL_UpdateTexture(texture_, nullptr, frame.pixels(), frame.stride());
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  // The frame holds the visible area at the render scale; the fit maps it onto the window.
  double k = stage.screenMatrix().a / renderScale(stage);
  Rectangle vis = stage.visibleArea();
  Point origin = stage.screenMatrix().transformPoint({vis.x, vis.y});
  SDL_FRect dest{static_cast<float>(origin.x), static_cast<float>(origin.y), static_cast<float>(frame.width() * k),
                 static_cast<float>(frame.height() * k)};
  SDL_RenderCopyF(renderer_, texture_, nullptr, &dest);
  if (readback_) {
    shownW_ = pixelW_;
    shownH_ = pixelH_;
    shown_.assign(static_cast<std::size_t>(shownW_) * shownH_, 0);
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shown_.data(), shownW_ * 4) != 0) {
      shown_.clear();
    }
  }
  SDL_RenderPresent(renderer_);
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
