// One-finger pan and two-finger pinch zoom of a display object (the target) inside a view area of
// the screen and between scale limits. A quick release lets the target travel on a little (the
// fling); after every gesture the target is eased back into the view area (the bounds return) and,
// after a pinch past the limits, back to the nearest limit (the scale return).
//
// Touch handlers only record; everything that moves the target happens in play_loop, which the
// owner calls once per frame, or in the owner's own move calls (slide, setScale, fix) in frames in
// which it does not call play_loop. Touch begins and moves come from the event source, touch ends
// from the whole stage ahead of every other receiver, so whichever finger lifts, anywhere, ends
// the gesture. The target lies directly in a parent whose coordinates are the screen's; the
// controller only scales it uniformly and translates it. It draws nothing and owns neither the
// target nor the event source.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Tracked.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/Matrix.h"
#include "runtime/display/Point.h"
#include "runtime/display/Rectangle.h"

namespace rt {
class Event;
class Stage;
class TouchEvent;
}  // namespace rt

class MultiDraggable : public rt::Tracked {
 public:
  // Switches the stage to touch-point input, listens for touch begins on the event source and for
  // the pointer leaving the window, and measures the target's content once. Stopped. The event
  // source outlives the controller, or _remove comes first (the gallery owns its controller).
  MultiDraggable(const std::shared_ptr<rt::DisplayObject>& target, rt::DisplayObject* eventSource);
  ~MultiDraggable() override;
  MultiDraggable(const MultiDraggable&) = delete;
  MultiDraggable& operator=(const MultiDraggable&) = delete;

  // Each pair is sorted, so the order of top and bottom (left and right) does not matter.
  void setViewArea(double top, double bottom, double left, double right);
  // The over limits follow: min x 0.5 and max x 1.5.
  void setScaleLimit(double min, double max);
  void setScaleLimitOver(double min, double max);

  void _start();
  // Also empties the touch list (when it was running).
  void _stop();
  bool running() const { return startFlg == 1; }

  void play_loop();

  // The owner's moves, applied at once; the moved transform becomes the new touch-down transform,
  // so a finger still down goes on from there.
  void slide(double tx, double ty);
  // About the screen point (320, 480).
  void setScale(double sx, double sy);
  // Clamps into the view area at once; discards queued positions.
  void fix();
  // Discards queued positions, ends a running scale return and clears the pinch mark.
  void moment_clear();

  bool isZoom() const { return _is_zoom; }
  bool isMove() const { return _is_move; }
  void flgReset();
  // Empties the touch list and stops listening for touch moves and ends.
  void touchReset();
  // The end of the controller's life: no event reaches it any more, the target is let go.
  void _remove();

  // The target (not the event source); its content rectangle is measured through it.
  rt::DisplayObject* eventTarget() const { return _target.lock().get(); }
  // The pinch centre in the target's coordinates (a copy).
  rt::Point center() const { return _center; }
  const rt::Rectangle& objectRect() const { return OBJECT_RECT; }
  // Touch ids taking part in the gesture, in the order they began.
  const std::vector<int>& touchList() const { return _downQueue; }
  bool returningScale() const { return shiftFlg == 2; }

  // Circular ease-out: t clamped to d, then c x sqrt(1 - (t/d - 1)^2) + b.
  static double easeCircOut(double t, double b, double c, double d);

  // Settings (see setScaleLimit and setViewArea).
  double SCALE_MIN = 0.8;
  double SCALE_MAX = 2;
  double SCALE_MIN_OVER = 0.6;
  double SCALE_MAX_OVER = 2.5;
  // A change of the finger distance by 1 unit changes the scale by this many per cent.
  double SCALE_SPEED = 0.5;
  double VIEW_STAGE_MIN_X = -120;
  double VIEW_STAGE_MAX_X = 760;
  double VIEW_STAGE_MIN_Y = -100;
  double VIEW_STAGE_MAX_Y = 1220;

 protected:
  // A touch ended somewhere on the stage (the one handler a subclass may change).
  virtual void end(rt::TouchEvent& e);
  // What end does once it accepts the touch end.
  void endGesture();

 private:
  struct Locus {
    rt::Point p;
    int k;  // finger index: 0 the first finger, else the second
  };

  void start(rt::TouchEvent& e);
  void update(rt::TouchEvent& e);
  void leave();
  void updateRect();
  void resync();
  void listenMovesAndEnds();
  void stopMovesAndEnds();
  void applyLocus(const Locus& l);
  void panStep(rt::Point first);
  void pinchStep(rt::Point first, rt::Point second);
  void shift_zoom_loop();
  void _touchEndShori();
  void limitCheck(double mx, double my);
  void clearMoments();
  // Scales the target by factor about a screen point, keeping the content under it in place.
  void scaleAbout(double newScaleY, rt::Point screen);
  double delayFor(int n) const;
  static std::int64_t now();

  std::weak_ptr<rt::DisplayObject> _target;
  rt::DisplayObject* _eventTarget = nullptr;
  std::weak_ptr<rt::Stage> _stage;
  rt::ListenerId beginId_ = 0, moveId_ = 0, endCaptureId_ = 0, endAtStageId_ = 0, leaveId_ = 0;
  bool removed_ = false;

  rt::Rectangle OBJECT_RECT;
  int startFlg = 0;

  std::vector<int> _downQueue;
  std::map<int, rt::Point> _touches;
  rt::Matrix _downMatrix;
  std::vector<rt::Point> pts;

  bool locusUpdate = false;
  double mx = 0, my = 0;
  int mid = 0;
  std::int64_t lastUpdateTime = 0;

  std::deque<Locus> mouseLocus;
  int locusUpdateCnt = 0;
  std::int64_t lt = 0;
  // 0 unset; the time of the first move since the path queue was last empty; kAllDue with two
  // fingers.
  std::int64_t downTime = 0;
  static constexpr std::int64_t kAllDue = -999;

  double lx = 0, ly = 0;
  double frame_moment_x = 0, frame_moment_y = 0;
  std::array<double, 6> moment_x_log{};
  std::array<double, 6> moment_y_log{};
  std::deque<double> momentX, momentY;

  bool touchEndFlg = false;
  bool momentIgnore = false;
  int limitCheckFlg = 0;  // bit 2: the gesture made a pinch step
  int shiftFlg = 0;       // 2 while the scale return runs

  rt::Point _center_gp;
  rt::Point _center;
  double last_dist = 0, new_dist = 0;
  bool lastDistUpdateFlg = false;

  bool _is_zoom = false;
  bool _is_move = false;
};
