/*
 * Keeps the ordered, shared list of children in step with each child's parent and stage pointers.
 * The add methods pass through acceptable and then insertAt, and the remove methods end in
 * removeChild, which also takes a child from its old parent when it moves. Adding links the child
 * before sending events, while removal sends them before unlinking, so in both cases they can
 * travel up the parent chain. Listeners run in the middle of these steps and may change the tree,
 * so state is checked again after they return.
 */
#include "runtime/display/DisplayObjectContainer.h"

#include <algorithm>

#include "runtime/core/Trace.h"
#include "runtime/display/Graphics.h"
#include "runtime/display/Stage.h"

namespace rt {

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children may outlive the container through other owners, so their plain back pointers are
  // cleared here. No removal events are sent.
  for (auto& c : children_) {
    if (c->parent_ == this) {
      c->parent_ = nullptr;
      c->propagateStage(nullptr);
    }
  }
}

bool DisplayObjectContainer::acceptable(const DisplayObject* child) const {
  if (!child) return false;
  // The walk starts at this container, so it refuses both the container itself and its ancestors.
  // Either would close a loop in the parent links, and every climb through them would run forever.
  for (const DisplayObject* p = this; p; p = p->parent()) {
    if (p == child) {
      trace("[DisplayObjectContainer] <ERROR> addChild @ an object cannot be added inside itself");
      return false;
    }
  }
  // Needed besides the walk above: a detached container does not have the stage among its
  // ancestors.
  if (dynamic_cast<const Stage*>(child)) {
    trace("[DisplayObjectContainer] <ERROR> addChild @ the stage cannot be added");
    return false;
  }
  return true;
}

void DisplayObjectContainer::insertAt(std::shared_ptr<DisplayObject> child, int index) {
  // addChild passes INT32_MAX, which setChildIndex clamps to the last place, so adding a present
  // child again lifts it to the top.
  if (child->parent_ == this) {
    // Already here: only the index changes, with no notices.
    setChildIndex(child.get(), index);
    return;
  }
  if (child->parent_) child->parent_->removeChild(child.get());
  if (child->parent_) return;  // a removal listener put it somewhere else
  // Clamped only now, since removal listeners may have changed the number of children.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, child);
  DisplayVersion::bump();
  // Parent and stage are set before any event, so ADDED can bubble and its listeners see the final
  // position.
  child->parent_ = this;
  Stage* st = stage();
  child->propagateStage(st);
  Event added(std::string(events::ADDED), true);
  child->dispatchEvent(added);
  // An ADDED listener may have taken the child off the stage again; the notice is then skipped.
  if (st && child->stage() == st) DisplayObject::dispatchStageNotice(*child, events::ADDED_TO_STAGE);
}

DisplayObject* DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
  if (!acceptable(child.get())) return nullptr;
  // Read before the move below, which leaves the shared pointer empty.
  DisplayObject* raw = child.get();
  insertAt(std::move(child), INT32_MAX);
  return raw;
}

DisplayObject* DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
  if (!acceptable(child.get())) return nullptr;
  DisplayObject* raw = child.get();
  insertAt(std::move(child), index);
  return raw;
}

DisplayObject* DisplayObjectContainer::addChild(DisplayObject* child) {
  return addChildAt(child, INT32_MAX);
}

DisplayObject* DisplayObjectContainer::addChildAt(DisplayObject* child, int index) {
  if (!child) return nullptr;
  // Joins the existing ownership. Building a new shared_ptr from the raw pointer would make a
  // second, independent owner and delete the object twice.
  auto owned = child->self();
  if (!owned) {
    trace("[DisplayObjectContainer] <ERROR> addChild @ the object is not held by a shared_ptr");
    return nullptr;
  }
  return addChildAt(std::move(owned), index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject* child) {
  if (!child || child->parent_ != this) return nullptr;
  // The list may hold the last reference, and the child is still used after the erase. The caller
  // receives this same owner.
  std::shared_ptr<DisplayObject> keep = child->self();
  Event removed(std::string(events::REMOVED), true);
  child->dispatchEvent(removed);
  if (child->stage()) DisplayObject::dispatchStageNotice(*child, events::REMOVED_FROM_STAGE);
  // The listeners may have moved it already.
  auto it = std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
  // A listener that already removed the child also saw to its links. Clearing them again could
  // undo a new parent it gave the child.
  if (it == children_.end()) return keep;
  children_.erase(it);
  DisplayVersion::bump();
  child->parent_ = nullptr;
  child->propagateStage(nullptr);
  return keep;
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
  DisplayObject* c = getChildAt(index);
  return c ? removeChild(c) : nullptr;
}

void DisplayObjectContainer::removeChildren() {
  while (!children_.empty()) {
    const auto before = children_.size();
    removeChild(children_.back().get());
    // The loop can therefore end with children left in the container.
    if (children_.size() >= before) break;  // a listener keeps adding; do not spin
  }
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<std::size_t>(index)].get();
}

// Unlike getChildAt, this shares ownership, so the child survives its removal while the caller
// holds the result.
std::shared_ptr<DisplayObject> DisplayObjectContainer::childAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

DisplayObject* DisplayObjectContainer::getChildByName(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name() == name) return c.get();
  }
  return nullptr;
}

DisplayObject* DisplayObjectContainer::getChildByClassName(std::string_view className, bool contains) const {
  for (const auto& c : children_) {
    const std::string n = c->className();
    // With contains set, an empty text matches the first child.
    if (contains ? n.find(className) != std::string::npos : n == className) return c.get();
  }
  return nullptr;
}

DisplayObject* DisplayObjectContainer::findByPath(std::string_view path) const {
  const DisplayObjectContainer* at = this;
  DisplayObject* found = nullptr;
  while (true) {
    const auto dot = path.find('.');
    // For "a.b" the first round looks up "a" here, drops two characters, and the second looks up
    // "b" inside it. Without a dot, substr takes the whole rest. A child whose own name contains a
    // dot cannot be reached.
    const std::string_view part = path.substr(0, dot);
    if (!at) return nullptr;
    found = at->getChildByName(part);
    if (!found) return nullptr;
    if (dot == std::string_view::npos) return found;
    path.remove_prefix(dot + 1);
    // A step through something that is not a container leaves at null, and the next round answers
    // null.
    at = found->kind() == DisplayKind::Container ? static_cast<DisplayObjectContainer*>(found) : nullptr;
  }
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
  const int from = getChildIndex(child);
  if (from < 0) return;
  // The index is the child's final place, counted after it is taken out: in A, B, C, moving A to 2
  // leaves B, C, and inserting at 2 gives B, C, A. So the limit is numChildren() - 1, not
  // numChildren() as for a new child.
  index = std::clamp(index, 0, numChildren() - 1);
  if (index == from) return;
  auto keep = children_[static_cast<std::size_t>(from)];
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + index, std::move(keep));
  DisplayVersion::bump();
}

void DisplayObjectContainer::swapChildren(DisplayObject* a, DisplayObject* b) {
  // An object that is not a child gives -1, which swapChildrenAt ignores.
  swapChildrenAt(getChildIndex(a), getChildIndex(b));
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
  if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren()) return;
  std::swap(children_[static_cast<std::size_t>(a)], children_[static_cast<std::size_t>(b)]);
  DisplayVersion::bump();
}

bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
  // Climbing from obj costs only its depth, not a search of the subtree. A null obj answers false.
  for (const DisplayObject* p = obj; p; p = p->parent()) {
    if (p == this) return true;
  }
  return false;
}

void DisplayObjectContainer::forEachChild(const std::function<void(DisplayObject&)>& fn) const {
  // The copy holds a reference to each child, so fn may remove or release them during the walk.
  // Children added meanwhile are not visited.
  const auto snapshot = children_;
  for (const auto& c : snapshot) {
    if (c->parent() == this) fn(*c);
  }
}

Rectangle DisplayObjectContainer::contentBounds() const {
  const Graphics* g = graphics();
  return g ? g->bounds() : Rectangle{};
}

bool DisplayObjectContainer::contentHit(const Point& local, bool shapeFlag) const {
  const Graphics* g = graphics();
  if (!g) return false;
  return shapeFlag ? g->hit(local) : g->bounds().contains(local);
}

bool DisplayObjectContainer::hitsLocal(const Point& local, bool shapeFlag, bool visibleOnly) const {
  // Ends the search for the whole subtree: children of a hidden container are not hit even when
  // they are visible themselves.
  if (visibleOnly && (!visible() || isMask())) return false;
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    const auto& c = *it;
    // The point arrives in this container's space, and each child expects its own, hence the
    // inverse of the child's matrix at every level.
    if (c->hitsLocal(c->matrix().inverted().transformPoint(local), shapeFlag, visibleOnly)) return true;
  }
  return contentHit(local, shapeFlag);
}

}  // namespace rt
