// The drag-to-scroll controller of the puzzle's parts strip. MyScroll holds what does not depend
// on the axis: the touch state machine with its movement threshold, the velocity, coasting after
// the release, the spring back to the ends, the started switch, the listeners and the removal.
// What does depend on it (which coordinate moves, the range, the culling size, the depth meter)
// is virtual; MyScrollHorizontal is the form the game uses.
//
// Its field names come from the vertical form the design started with: click_Y, movementY and
// loopMovementY hold x values in the horizontal form.
//
// Touches: a press on the container (1 ms after it, through the tap registry) stops any coasting
// or springing at once, started or not; a move beyond 10 units while started drags the content
// one to one, also beyond the ends; the release, leaving the container, leaving the scene's area
// or leaving the display area ends the touch, and the last drag step becomes the coasting
// velocity. play_loop, once per frame, coasts (x 0.92 a frame), springs back (an eighth of the
// overshoot) and keeps the depth meter in step. The scroller moves the container only; it decides
// nothing about what the content shows.
#pragma once

#include <memory>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Tracked.h"
#include "runtime/display/DisplayObjectContainer.h"

class IFScene;
class Main;
class MyClickManager;

namespace rt {
class PointerEvent;
class Stage;
}  // namespace rt

class MyScroll : public rt::Tracked {
 public:
  ~MyScroll() override;
  MyScroll(const MyScroll&) = delete;
  MyScroll& operator=(const MyScroll&) = delete;

  // Started: drags move the container and the frame step runs. A press stops coasting either way.
  void _start() { startFlg = true; }
  void _stop() { startFlg = false; }
  bool started() const { return startFlg; }

  // The frame step; the owner calls it once per frame.
  void play_loop();
  // The velocity in units per frame: the last drag step while dragging, the coasting or spring
  // velocity after the release, 0 at rest and from the moment a press has been handled.
  double loop_ovement_y() const { return loopMovementY; }

  // Recomputes the range from the content and the mask.
  virtual void checkMySize() = 0;
  // Puts the container at the fraction f of its range, unclamped (1: the content's start shows).
  virtual void OrderDepth(double f) = 0;
  // Adds a content clip on top of the container, at x and y when they are not 0; false when the
  // container would not take it.
  bool _entry_free(const std::shared_ptr<rt::DisplayObject>& clip, double height, double x, double y);

  // Lets go of everything; the scroller is not used afterwards.
  virtual void _remove();

  // Touch state: 0 none, 1 pressed, 3 dragging; spring state: 0 none, 1 towards the low end,
  // 2 towards the high end.
  int touchState() const { return mouseDownFlg; }
  int springState() const { return zeroFlg; }
  rt::DisplayObjectContainer* target() const { return TargetContainer.get(); }
  IFScene* ownerScene() const { return scene; }

 protected:
  explicit MyScroll(std::shared_ptr<rt::DisplayObjectContainer> container);
  // Installs the listeners; the subclass calls it once it can answer the axis questions.
  void listen();

  // --- the axis ---
  // The container's coordinate that moves, and the touch coordinate.
  virtual double position() const = 0;
  virtual void setPosition(double v) = 0;
  virtual double touchOf(const rt::PointerEvent& e) const = 0;
  // The allowed range of position() and the view span (both 0 when there is no mask).
  virtual double rangeLow() const = 0;
  virtual double rangeHigh() const = 0;
  virtual double viewLow() const = 0;
  virtual double viewHigh() const = 0;
  // The size along the axis that the culling uses.
  virtual double extentOf(const rt::DisplayObject& obj) const = 0;
  // The depth meter follows the fraction (none attached: nothing).
  virtual void syncDepth(double f) = 0;

  std::shared_ptr<rt::DisplayObjectContainer> TargetContainer;
  IFScene* scene = nullptr;
  Main* main = nullptr;
  bool startFlg = false;
  int mouseDownFlg = 0;
  int zeroFlg = 0;
  double click_Y = 0;
  double def_click_Y = 0;
  double movementY = 0;
  double loopMovementY = 0;
  double DISTANCE = 0;
  std::vector<std::weak_ptr<rt::DisplayObject>> containsObject;
  double TargetMementoY = 0;

 private:
  void onDown(const rt::PointerEvent& e);
  void onMove(const rt::PointerEvent& e);
  void onEnd() { mouseDownFlg = 0; }
  void _visibleCheck();
  // The tap registry while it lives (a scroller may outlive the application's services).
  MyClickManager* taps() const { return tapsLife_.alive() ? taps_ : nullptr; }

  MyClickManager* taps_ = nullptr;
  rt::OwnerRef tapsLife_;
  rt::DisplayObjectContainer* sceneClip_ = nullptr;
  rt::ListenerId sceneUp_ = 0;
  rt::ListenerId sceneOut_ = 0;
  rt::ListenerId stageLeave_ = 0;
  rt::Stage* stage_ = nullptr;
  rt::OwnerRef stageLife_;
};

class MyScrollHorizontal;

// The depth meter of the horizontal strip: the thumb (its origin at its centre) moves along the
// track as the strip scrolls, at the track's left end while the strip shows the start of its
// content. Display only; it holds the two clips without owning them.
class DepthManagerHorizontal {
 public:
  DepthManagerHorizontal(rt::DisplayObject* thumb, rt::DisplayObject* track, const MyScrollHorizontal* monitor);

  // Moves the thumb to fraction f of the strip's range (nothing while the strip is stopped or when
  // f is the fraction shown already).
  void sync(double f);
  void _remove();

  double minX() const { return MIN_X; }
  double maxX() const { return MAX_X; }

 private:
  rt::DisplayObject* myBar;            // the thumb
  rt::DisplayObject* depthEventArea;   // the track
  const MyScrollHorizontal* myMonitor;
  double MIN_X = 0;
  double MAX_X = 0;
  double DISTANCE = 0;
  double memento = 0;
};

class MyScrollHorizontal : public MyScroll {
 public:
  explicit MyScrollHorizontal(std::shared_ptr<rt::DisplayObjectContainer> container);
  ~MyScrollHorizontal() override;

  // Attaches the depth meter to the thumb and the track (the arrows are the scene's art and take
  // no touches).
  void toUseDepthMeter(rt::DisplayObject* thumb, rt::DisplayObject* track, rt::DisplayObject* left = nullptr,
                       rt::DisplayObject* right = nullptr);

  void checkMySize() override;
  void OrderDepth(double f) override;
  void _remove() override;

  double MIN_X = 0;
  double MAX_X = 0;
  // The mask's edges; both 0 without a mask.
  double VIEW_AREA_MIN_X = 0;
  double VIEW_AREA_MAX_X = 0;
  const DepthManagerHorizontal* depthMeter() const { return depthManagerH.get(); }
  double distance() const { return DISTANCE; }

 protected:
  double position() const override;
  void setPosition(double v) override;
  double touchOf(const rt::PointerEvent& e) const override;
  double rangeLow() const override { return MIN_X; }
  double rangeHigh() const override { return MAX_X; }
  double viewLow() const override { return VIEW_AREA_MIN_X; }
  double viewHigh() const override { return VIEW_AREA_MAX_X; }
  double extentOf(const rt::DisplayObject& obj) const override;
  void syncDepth(double f) override;

 private:
  std::unique_ptr<DepthManagerHorizontal> depthManagerH;
};
