// The stage: the top of the display list, the screen it is shown on and the input that comes
// from it. Its design area is 640 x 1120 units. Under show-all (the game's mode) that area is
// scaled uniformly to fit the screen whole and centred; what lies beyond it stays visible on a
// screen of another shape, so the visible area can be wider or taller than the design area (see
// visibleArea). Under no-scale the stage reports the screen's pixel size and one unit is one pixel.
// The background is black; the frame rate is the runtime loop's.
//
// One stage per process (Stage::get()). Runtime::reset() drops the frame steps of the loop, so
// call Stage::reset() right after it: that makes a fresh, empty stage whose Input, Timeline and
// first Render steps run on the new loop. The headless harness does both. Install drawing after
// the stage, so that clip entries made by enterFrame handlers come before the picture.
//
// The document root: createRoot<T>(args...) constructs T already on the stage, so stage() is
// non-null from the first line of T's constructor (the save store listens on the stage and may
// show its dialog from there); T joins the child list, and gets "added" and "addedToStage", when
// its constructor returns.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "runtime/core/FrameLoop.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/InputRouter.h"

namespace rt {

enum class ScaleMode { NoScale, ShowAll };

class Stage : public DisplayObjectContainer {
 public:
  static constexpr double kDesignWidth = 640;
  static constexpr double kDesignHeight = 1120;

  static Stage& get();
  static std::shared_ptr<Stage> shared();
  static void reset();
  ~Stage() override;

  template <class T, class... A>
  std::shared_ptr<T> createRoot(A&&... args) {
    RootClaim claim(*this);
    auto root = std::make_shared<T>(std::forward<A>(args)...);
    adoptRoot(root);
    return root;
  }
  DisplayObject* documentRoot() const { return root_.lock().get(); }
  // Something visible lies on the stage above the document root (an overlay with content). While
  // the game is suspended such an overlay still takes input and is drawn (see FrameLoop).
  bool overlayShown() const;

  // --- screen ---
  // The screen (window) size in device pixels; 640 x 1120 until a backend sets it.
  void setScreenSize(int width, int height);
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  ScaleMode scaleMode() const { return mode_; }
  void setScaleMode(ScaleMode m) {
    if (mode_ != m) DisplayVersion::bump();
    mode_ = m;
  }
  // Show-all: the design area; no-scale: the screen's pixel size.
  double stageWidth() const;
  double stageHeight() const;
  // Stage units to screen pixels, and back.
  Matrix screenMatrix() const;
  Point screenToStage(Point screenPx) const;
  // The part of the stage the screen shows, in stage units.
  Rectangle visibleArea() const;
  std::uint32_t color() const { return color_; }
  void setColor(std::uint32_t rgb) {
    if (color_ != rgb) DisplayVersion::bump();
    color_ = rgb;
  }
  const std::string& quality() const { return quality_; }
  void setQuality(std::string q) { quality_ = std::move(q); }
  double frameRate() const;
  void setFrameRate(double fps);

  // --- input ---
  InputRouter& input() { return input_; }
  Point pointer() const { return input_.pointer(); }
  // Touch events are sent only while this is on (off at start, as on the phone).
  bool touchPointInput() const { return touchPointInput_; }
  void setTouchPointInput(bool on) { touchPointInput_ = on; }

  // The stage is the top of every event path.
  EventDispatcher* eventParent() const override { return nullptr; }

 private:
  friend class DisplayObject;
  Stage();
  struct RootClaim {
    explicit RootClaim(Stage& s);
    ~RootClaim();
  };
  void adoptRoot(std::shared_ptr<DisplayObject> root);
  // The stage whose createRoot is constructing a root, if any (claimed by the first display
  // object constructed).
  static Stage* claiming_;
  static DisplayObject* claimed_;

  InputRouter input_;
  std::weak_ptr<DisplayObject> root_;
  int screenW_ = 640;
  int screenH_ = 1120;
  ScaleMode mode_ = ScaleMode::ShowAll;
  std::uint32_t color_ = 0x000000;
  std::string quality_ = "high";
  bool touchPointInput_ = false;
  StepId inputStep_ = 0;
  StepId timelineStep_ = 0;
  StepId entryStep_ = 0;
  StepId pausedInputStep_ = 0;
};

}  // namespace rt
