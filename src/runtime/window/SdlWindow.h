// The desktop window: an SDL2 window that shows the stage's frames, scaled to fill it (the stage's
// show-all fit decides what a frame holds), and answers where window points lie in stage units.
// The window is resizable and HiDPI-aware: the stage's screen is the window's size in device
// pixels, which is what the game reads as the screen resolution.
//
// Frames are made on the CPU, so they are shown through the window's own pixel surface (shared
// memory with the X server), not through a GL texture: no GL stack is loaded, which on a software
// GL is most of the window's memory and of the cost of showing a frame. Where the desktop offers
// no such surface (Wayland), SDL stands one in on its renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Point.h"

struct SDL_Window;

namespace rt {

class Stage;

class SdlWindow {
 public:
  ~SdlWindow();
  // Opens the window, about 90 % of the monitor's height tall with the design area's shape.
  // Null with a message when there is no display (or SDL cannot open one).
  static std::unique_ptr<SdlWindow> open(const std::string& title, std::string& error);
  // A message box of the desktop with one OK button, shown without a window of the game (for a
  // start that cannot go on); waits until the player closes it. False when none can be shown.
  static bool showError(const std::string& title, const std::string& text);

  // The drawable size in device pixels (larger than the window's size in points on HiDPI).
  int pixelWidth() const { return pixelW_; }
  int pixelHeight() const { return pixelH_; }
  std::uint32_t id() const;
  // Reads the sizes again (after a resize) and tells the stage its screen size.
  void updateSize(Stage& stage);
  // Window points (mouse coordinates) and normalised touch positions to stage units.
  Point pointToStage(const Stage& stage, double x, double y) const;
  Point touchToStage(const Stage& stage, double nx, double ny) const;
  // Stage units to window points (for tests that push mouse events).
  Point stageToPoint(const Stage& stage, Point p) const;

  // Pixels per stage unit that frames are drawn at: the fit's scale when the window shows the
  // stage enlarged (sharp text on big and HiDPI screens), else 1 (design size, the renderer's
  // fast path; present() shrinks it).
  double renderScale(const Stage& stage) const;
  // Shows a frame drawn at renderScale(stage) covering the stage's visible area.
  void present(const Stage& stage, const BitmapData& frame);

  // Tests and tools: put a left-button press or release, a mouse move, or the window manager's
  // close request on SDL's queue, as if the player had done it (window points).
  void pushMouseButton(Point windowPoint, bool down);
  void pushMouseMove(Point windowPoint);
  void pushClose();

  // Tests: keep a copy of each shown window image (as it went to the window).
  void setReadback(bool on) { readback_ = on; }
  // Straight ARGB of a device pixel of the last shown image; 0 without readback.
  std::uint32_t shownPixel(int px, int py) const;

 private:
  SdlWindow() = default;
  SDL_Window* window_ = nullptr;
  int pixelW_ = 0, pixelH_ = 0;
  int pointW_ = 0, pointH_ = 0;
  // The frame painted at the window image's size, when that image keeps its pixels otherwise.
  std::unique_ptr<BitmapData> converted_;
  bool readback_ = false;
  std::vector<std::uint32_t> shown_;
  int shownW_ = 0, shownH_ = 0;
};

}  // namespace rt
