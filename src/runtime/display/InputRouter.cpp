/*
 * Turns queued raw input into events on display objects. The queue calls just store records; a
 * delivery swaps the queue out and passes the records one by one to deliver, which finds the
 * target through pick, updates the pointer, the over state and the touches, and then dispatches.
 * Text and backspace skip the target search and go to the focused field. The objects under the
 * pointer, pressed or focused are held weakly, so the router does not keep them alive between
 * inputs. State is updated around the dispatches in a deliberate order, because handlers can read
 * it.
 */
#include "runtime/display/InputRouter.h"

#include <algorithm>

#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/display/TouchEvent.h"

namespace rt {

namespace {

// The answer for one subtree. Shapes and bitmaps cannot take input themselves, so they report
// content and the nearest container decides; with neither field set, the search goes on with what
// lies below.
struct Picked {
  DisplayObject* target = nullptr;  // an interactive object that takes the input
  bool content = false;             // the point is on a shape or bitmap, for its container to take
};

// Takes p in stage coordinates and carries the matrix down, so each level turns p into its own
// space by inverting its full matrix instead of walking up the parents again.
Picked pickObject(DisplayObject& o, const Matrix& parentToStage, const Point& p) {
  if (!o.visible() || o.isMask() || !o.maskAllows(p.x, p.y)) return {};
  const Matrix m = o.matrix().concat(parentToStage);
  const Point local = m.inverted().transformPoint(p);
  switch (o.kind()) {
    case DisplayKind::Shape:
    case DisplayKind::Bitmap:
      return {nullptr, o.contentHit(local, true)};
    case DisplayKind::Text:
      return {o.mouseEnabled() && o.contentHit(local, true) ? &o : nullptr, false};
    case DisplayKind::Container:
      break;
  }
  auto& c = static_cast<DisplayObjectContainer&>(o);
  // A hit area settles the matter alone: the sprite's children and own drawing are not searched,
  // even on a miss. The area can sit elsewhere in the tree, so p is converted through its own
  // place there, not through m.
  if (auto* sprite = dynamic_cast<Sprite*>(&c); sprite && sprite->hitArea()) {
    DisplayObject* area = sprite->hitArea();
    const bool hit = area->hitsLocal(area->globalToLocal(p), true, false);
    return {hit && c.mouseEnabled() ? &c : nullptr, false};
  }
  if (!c.mouseChildren()) {
    const bool hit = c.hitsLocal(local, true, true);
    return {hit && c.mouseEnabled() ? &c : nullptr, false};
  }
  const auto children = c.children();  // a snapshot: masks and hit areas are looked up live
  // The last child is on top, so the search runs backwards and the first taker wins.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    const Picked r = pickObject(**it, m, p);
    if (r.target) return r;
    if (r.content && c.mouseEnabled()) return {&c, false};
    // A disabled container's own shapes let the pointer through to what lies below.
  }
  // The container's own drawing comes last, as it lies beneath its children.
  if (c.mouseEnabled() && c.contentHit(local, true)) return {&c, false};
  return {};
}

// The object and its ancestors below the stage, innermost first.
std::vector<std::shared_ptr<DisplayObject>> chainOf(const std::shared_ptr<DisplayObject>& t) {
  // Strong references keep these objects alive while the over and out handlers run, which may take
  // them off the display list. A null object gives an empty list, and so does the stage itself.
  std::vector<std::shared_ptr<DisplayObject>> out;
  for (DisplayObject* o = t.get(); o && !dynamic_cast<Stage*>(o); o = o->parent()) {
    if (auto s = o->self()) out.push_back(std::move(s));
  }
  return out;
}

// Length in UTF-16 units, as the runtime counts characters: a four-byte UTF-8 sequence is two.
std::size_t utf16Length(const std::string& s) {
  // Continuation bytes (10xxxxxx) are skipped and lead bytes counted: a letter of one byte and a
  // character of four give 1 + 2 = 3.
  std::size_t n = 0;
  for (unsigned char c : s) {
    if ((c & 0xC0) != 0x80) n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

bool inChain(const std::vector<std::shared_ptr<DisplayObject>>& chain, const DisplayObject* o) {
  return std::any_of(chain.begin(), chain.end(), [o](const auto& c) { return c.get() == o; });
}

}  // namespace

// Walks the root's children here instead of handing root to pickObject, so skip can be left out
// and the root is not itself returned. A null result means either nothing was hit or a bare shape
// covers the point; such a shape also hides objects beneath it.
DisplayObject* InputRouter::pick(const DisplayObjectContainer& root, Point stagePos, const DisplayObject* skip) {
  const auto children = root.children();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (it->get() == skip) continue;
    const Picked r = pickObject(**it, root.concatenatedMatrix(), stagePos);
    if (r.target) return r.target;
    if (r.content) return nullptr;  // a bare shape on the root: the root itself takes it
  }
  return nullptr;
}

void InputRouter::queueTouch(Phase phase, int id, Point stagePos, bool madeUp) {
  queue_.push_back({Raw::Kind::Touch, phase, id, stagePos, madeUp});
}
void InputRouter::queueHover(Point stagePos) { queue_.push_back({Raw::Kind::Hover, Phase::Move, -1, stagePos}); }
// Phase, id and position are fillers for leave, text and backspace; deliver does not read them for
// these kinds.
void InputRouter::queueLeave() { queue_.push_back({Raw::Kind::Leave, Phase::Move, -1, pointer_}); }
void InputRouter::queueText(std::string text) { queue_.push_back({Raw::Kind::Text, Phase::Move, -1, pointer_, false, std::move(text)}); }
void InputRouter::queueBackspace() { queue_.push_back({Raw::Kind::Backspace, Phase::Move, -1, pointer_}); }

// A field that is gone or off the stage counts as no focus. focus_ itself is left alone, so a
// field put back on the stage has the focus again unless it was changed meanwhile.
TextField* InputRouter::focus() const {
  auto held = focus_.lock();
  auto* field = dynamic_cast<TextField*>(held.get());
  return field && field->stage() ? field : nullptr;
}

void InputRouter::setFocus(TextField* field) {
  if (field) {
    focus_ = field->self();
  } else {
    focus_.reset();
  }
}

void InputRouter::type(const Raw& r) {
  TextField* field = focus();
  if (!field) return;
  std::string text = field->text();
  if (r.kind == Raw::Kind::Backspace) {
    if (text.empty()) return;
    // Steps back over continuation bytes to the lead byte: for a last character of two bytes, cut
    // moves one byte back and both are erased.
    std::size_t cut = text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // one whole character
    text.erase(cut);
  } else {
    for (std::size_t i = 0; i < r.text.size();) {
      std::size_t next = i + 1;
      while (next < r.text.size() && (static_cast<unsigned char>(r.text[next]) & 0xC0) == 0x80) ++next;
      const std::string character = r.text.substr(i, next - i);
      i = next;
      if (character == "\r" || character == "\n") continue;  // one line: Enter types nothing
      // The limit is tested per whole character, so none is split. With maxChars 5 and 4 units
      // present, a four-byte character would make 6, and typing stops there, dropping the rest. A
      // maxChars of 0 or less sets no limit.
      if (field->maxChars() > 0 && utf16Length(text + character) > static_cast<std::size_t>(field->maxChars())) break;
      text += character;
    }
  }
  // Input that altered nothing, such as a lone Enter or a full field, sends no change event.
  // Otherwise the text is set first, so handlers read the new one.
  if (text == field->text()) return;
  field->setText(text);
  Event change{std::string(events::CHANGE)};
  field->dispatchEvent(change);
}

// Forgets input in progress without sending any out or release events. Later moves and releases of
// fingers that were down are ignored until they press again. The pointer position and the focus
// stay.
void InputRouter::clear() {
  queue_.clear();
  touches_.clear();
  madeUp_.clear();
  primaryId_ = -1;
  over_.reset();
  pressTarget_.reset();
}

// Swapping first means that handlers append to the fresh queue_ and cannot disturb the batch being
// walked.
void InputRouter::deliverQueued() {
  std::deque<Raw> batch;
  batch.swap(queue_);
  for (const auto& r : batch) deliver(r, false);
}

void InputRouter::deliverQueuedSuspended() {
  std::deque<Raw> batch;
  batch.swap(queue_);
  for (const auto& r : batch) deliver(r, true);
}

std::shared_ptr<DisplayObject> InputRouter::targetAt(Point p) {
  if (DisplayObject* t = pick(stage_, p)) {
    if (auto s = t->self()) return s;
  }
  return stage_.self();
}

// Both chains are taken before the first dispatch, so handlers that change the tree do not alter
// who is told. Going from A to B inside the same parent P sends mouseOut and rollOut to A, then
// mouseOver and rollOver to B; P is in both chains and hears no roll event.
void InputRouter::updateOver(const std::shared_ptr<DisplayObject>& target) {
  auto old = over_.lock();
  if (old == target) return;
  const auto oldChain = chainOf(old);
  const auto newChain = chainOf(target);
  const bool down = primaryId_ >= 0;
  if (old) {
    PointerEvent out(std::string(events::MOUSE_OUT), old, pointer_, down);
    out.setRelatedObject(target);
    old->dispatchEvent(out);
    for (const auto& o : oldChain) {
      if (inChain(newChain, o.get())) continue;
      PointerEvent e(std::string(events::ROLL_OUT), o, pointer_, down);
      e.setRelatedObject(target);
      o->dispatchEvent(e);
    }
  }
  // Set between the out and the over events; a null target, used when the pointer leaves, empties
  // it.
  over_ = target;
  if (target) {
    PointerEvent over(std::string(events::MOUSE_OVER), target, pointer_, down);
    over.setRelatedObject(old);
    target->dispatchEvent(over);
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it) {
      if (inChain(oldChain, it->get())) continue;
      PointerEvent e(std::string(events::ROLL_OVER), *it, pointer_, down);
      e.setRelatedObject(old);
      (*it)->dispatchEvent(e);
    }
  }
}

// Handles one record from start to end. The target is chosen once, before any event goes out, so
// all events of this input go to the same object even if a handler moves it.
void InputRouter::deliver(const Raw& r, bool suspended) {
  if (r.kind == Raw::Kind::Text || r.kind == Raw::Kind::Backspace) {
    if (!suspended) type(r);  // the focused field is the game's
    return;
  }
  if (r.kind == Raw::Kind::Leave) {
    if (suspended) return;
    updateOver(nullptr);
    Event leave{std::string(events::MOUSE_LEAVE)};
    stage_.dispatchEvent(leave);
    return;
  }
  // Suspended, only an overlay outside the document root takes input, and nothing reaches the
  // stage's own listeners.
  std::shared_ptr<DisplayObject> target;
  if (!suspended) {
    target = targetAt(r.pos);
  } else if (DisplayObject* t = pick(stage_, r.pos, stage_.documentRoot())) {
    target = t->self();
  }
  // Suspended input can find no target, and is dropped here. The bar on the stage must be set
  // before dispatching, or the event could reach the stage's listeners.
  const auto send = [&](Event&& e) {
    if (!target) return;
    if (suspended) e.keepOutOf(&stage_);
    target->dispatchEvent(e);
  };

  if (r.kind == Raw::Kind::Hover) {
    if (primaryId_ >= 0) return;  // a hover while a finger is down means nothing
    // Stored before the events go out, so handlers that ask for the pointer get the new position.
    pointer_ = r.pos;
    if (!suspended) updateOver(target);
    send(PointerEvent(std::string(events::MOUSE_MOVE), target, r.pos, false));
    return;
  }

  const bool known = touches_.count(r.id) != 0;
  if (r.phase != Phase::Down && !known) return;  // a move or release of a finger we never saw go down
  if (r.phase == Phase::Down && known) return;   // a second press of the same finger
  // The primary touch: the first real finger down while no other real one is.
  if (r.phase == Phase::Down && !r.madeUp && primaryId_ < 0 && touches_.size() == madeUp_.size()) primaryId_ = r.id;
  // Each made-up id is in touches_ too, so equal sizes in the test above mean that no real finger
  // is down. If finger 1 lifts while 2 stays, a new finger 3 finds sizes 1 and 0 and does not
  // become primary. The new id must therefore enter both sets after that test.
  if (r.phase == Phase::Down && r.madeUp) madeUp_.insert(r.id);
  const bool primary = r.id == primaryId_;
  touches_[r.id] = r.pos;

  // Other fingers move neither the pointer nor the over state.
  if (primary) {
    pointer_ = r.pos;
    if (!suspended) updateOver(target);
  }
  if (stage_.touchPointInput()) {
    const std::string_view type = r.phase == Phase::Down ? events::TOUCH_BEGIN
                                  : r.phase == Phase::Move ? events::TOUCH_MOVE
                                                           : events::TOUCH_END;
    send(TouchEvent(std::string(type), target, r.pos, r.id, primary));
  }
  // Erased after touchEnd, so its handlers still find the finger in touches(), while mouseUp and
  // click handlers no longer do.
  if (r.phase == Phase::Up) {
    touches_.erase(r.id);
    madeUp_.erase(r.id);
  }
  if (!primary) return;

  switch (r.phase) {
    case Phase::Down:
      pressTarget_ = target;
      // The focus moves before mouseDown, so a handler sees the new focus and may change it. While
      // suspended, a press leaves it as it was.
      if (!suspended) {
        auto* field = dynamic_cast<TextField*>(target.get());
        setFocus(field && field->isInput() ? field : nullptr);
      }
      send(PointerEvent(std::string(events::MOUSE_DOWN), target, r.pos, true));
      break;
    case Phase::Move:
      send(PointerEvent(std::string(events::MOUSE_MOVE), target, r.pos, true));
      break;
    case Phase::Up: {
      // The press state is cleared before mouseUp, so pointerDown() is already false in its
      // handlers. The press target is locked first, which keeps it alive for the click test.
      primaryId_ = -1;
      auto pressed = pressTarget_.lock();
      pressTarget_.reset();
      send(PointerEvent(std::string(events::MOUSE_UP), target, r.pos, false));
      // The null test matters: a press and a release that both found nothing would otherwise
      // compare equal.
      if (pressed && pressed == target) send(PointerEvent(std::string(events::CLICK), target, r.pos, false));
      break;
    }
  }
}

}  // namespace rt
