// Pointer and touch input of the stage. Backends (the window, the headless harness) queue raw
// input at any time; the Input phase of each tick delivers the queue in order, so handlers always
// run inside a tick and see the display list as the last frame left it.
//
// Delivery of one input, at a stage position p:
//  - the pointer position becomes p (readable as Stage::pointer(), DisplayObject::mouseX/Y);
//  - the target is the innermost interactive object under p (see pick); the stage when none;
//  - when the target changed: mouseOut on the old target, rollOut on each old ancestor that is not
//    an ancestor of the new one (innermost first), mouseOver on the new target, rollOver on each
//    new ancestor (outermost first);
//  - then, for a finger (with touch-point input on): touchBegin / touchMove / touchEnd to the
//    target; for the primary finger (the first real one down while no other real one is; a
//    made-up finger never is) or the mouse:
//    mouseDown / mouseMove / mouseUp to the target, and click after mouseUp when the release
//    target is the press target. A hover (the mouse moving with no button) sends only mouseMove.
//  - leaving the display area: mouseOut / rollOut for what the pointer was over, then mouseLeave
//    on the stage.
//  - a press gives the keyboard focus to the input text field it lands on, and takes it from the
//    one that had it otherwise; typed text and backspace go into the focused field (up to its
//    maxChars) and send "change" to it.
//
// pick: children are tested from the top down; hidden objects, masks and points outside an
// object's mask are skipped; an object with mouseEnabled off is transparent (the search goes on
// below it) but its children still count while its mouseChildren is on; a container with
// mouseChildren off takes every hit inside it; a Sprite's hit area replaces its own region;
// shapes are hit on their drawn geometry, bitmaps and text fields on their boxes.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "runtime/display/Matrix.h"
#include "runtime/display/Point.h"

namespace rt {

class DisplayObject;
class DisplayObjectContainer;
class Stage;
class TextField;

class InputRouter {
 public:
  enum class Phase { Down, Move, Up };

  explicit InputRouter(Stage& stage) : stage_(stage) {}

  // A finger (or the mouse with its button held: use id 0) at a stage position. A made-up finger
  // (the desktop's stand-ins for a second finger) sends touch events only: it never becomes the
  // primary touch, and real fingers choose the primary touch as if it were not down.
  void queueTouch(Phase phase, int id, Point stagePos, bool madeUp = false);
  // The mouse moving with no button held.
  void queueHover(Point stagePos);
  // The pointer left the application's display area.
  void queueLeave();
  // Text typed on the keyboard (UTF-8), and the backspace key.
  void queueText(std::string text);
  void queueBackspace();
  std::size_t pending() const { return queue_.size(); }
  void clear();

  // The Input phase: delivers everything queued (input queued by handlers waits for next tick).
  void deliverQueued();
  // The same while the game is suspended: input reaches only what lies on the stage outside the
  // document root (the overlays above it), never the stage's own listeners, and no over or out
  // notices are sent. Input that finds no such object is dropped, as a suspended phone app gets
  // none.
  void deliverQueuedSuspended();

  Point pointer() const { return pointer_; }
  bool pointerDown() const { return primaryId_ >= 0; }
  // Fingers currently down, by id, with their last stage positions.
  const std::map<int, Point>& touches() const { return touches_; }
  // The input text field that typing goes into; none when no field has the focus.
  TextField* focus() const;
  void setFocus(TextField* field);

  // The interactive object that would take input at a stage position (null: only the stage),
  // leaving out the child `skip` of root and everything in it.
  static DisplayObject* pick(const DisplayObjectContainer& root, Point stagePos, const DisplayObject* skip = nullptr);

 private:
  struct Raw {
    enum class Kind { Touch, Hover, Leave, Text, Backspace } kind;
    Phase phase;
    int id;
    Point pos;
    bool madeUp = false;
    std::string text = {};
  };
  void type(const Raw& r);
  void deliver(const Raw& r, bool suspended);
  std::shared_ptr<DisplayObject> targetAt(Point p);
  void updateOver(const std::shared_ptr<DisplayObject>& target);

  Stage& stage_;
  std::deque<Raw> queue_;
  Point pointer_;
  int primaryId_ = -1;
  std::map<int, Point> touches_;
  std::set<int> madeUp_;  // ids of the made-up fingers down
  std::weak_ptr<DisplayObject> over_;
  std::weak_ptr<DisplayObject> pressTarget_;
  std::weak_ptr<DisplayObject> focus_;
};

}  // namespace rt
