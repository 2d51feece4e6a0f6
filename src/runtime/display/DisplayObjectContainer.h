// A display object with children, drawn in order (index 0 at the bottom). The container shares
// ownership of its children. Adding a child that has another parent moves it. The "added" and
// "removed" events bubble from the child; "addedToStage" and "removedFromStage" reach every
// object of a subtree that joins or leaves the stage. "removed" and "removedFromStage" come while
// the child is still in place; "added" and "addedToStage" once it is.
//
// Walking children while a listener or a frame script adds or removes some is safe: the walks of
// the runtime (notices, hit tests, forEachChild) go over a snapshot.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "runtime/display/DisplayObject.h"

namespace rt {

class DisplayObjectContainer : public DisplayObject {
 public:
  int numChildren() const { return static_cast<int>(children_.size()); }
  const std::vector<std::shared_ptr<DisplayObject>>& children() const { return children_; }

  // Adds at the top (or at index, clamped to 0..numChildren). Adding this container itself or one
  // of its ancestors is refused with a trace line. Answers the child (null when refused).
  DisplayObject* addChild(std::shared_ptr<DisplayObject> child);
  DisplayObject* addChildAt(std::shared_ptr<DisplayObject> child, int index);
  // The same for an object already owned by a shared_ptr somewhere (a child found by name).
  DisplayObject* addChild(DisplayObject* child);
  DisplayObject* addChildAt(DisplayObject* child, int index);
  // Answers the removed child, or null when it was not a child here.
  std::shared_ptr<DisplayObject> removeChild(DisplayObject* child);
  std::shared_ptr<DisplayObject> removeChildAt(int index);
  void removeChildren();

  // Null outside 0..numChildren-1.
  DisplayObject* getChildAt(int index) const;
  std::shared_ptr<DisplayObject> childAt(int index) const;
  // The first child (lowest first) with that instance name, or null.
  DisplayObject* getChildByName(std::string_view name) const;
  // The first child whose class name is, or (contains = true) contains, the text.
  DisplayObject* getChildByClassName(std::string_view className, bool contains = false) const;
  // A named child of a given type, or null when absent or of another type.
  template <class T>
  T* child(std::string_view name) const {
    return dynamic_cast<T*>(getChildByName(name));
  }
  // A descendant by a dotted path of instance names: "menu_mc._obi.otoBtn".
  DisplayObject* findByPath(std::string_view path) const;
  // -1 when not a child.
  int getChildIndex(const DisplayObject* child) const;
  // Moves a child to index (clamped); nothing when not a child.
  void setChildIndex(DisplayObject* child, int index);
  void swapChildren(DisplayObject* a, DisplayObject* b);
  void swapChildrenAt(int a, int b);
  // Moves a child to the top of the stacking order.
  void raiseToTop(DisplayObject* child) { setChildIndex(child, numChildren() - 1); }
  // True for the container itself and every descendant.
  bool contains(const DisplayObject* obj) const;
  // Calls fn on a snapshot of the children (lowest first); children removed meanwhile are skipped.
  void forEachChild(const std::function<void(DisplayObject&)>& fn) const;

  // Whether the children take pointer input; when off, a hit anywhere inside counts as a hit on
  // this container (if it is mouseEnabled).
  bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool on) { mouseChildren_ = on; }

  // The own content of a container is its graphics (Sprite); the plain container has none.
  virtual Graphics* graphics() { return nullptr; }
  virtual const Graphics* graphics() const { return nullptr; }

  Rectangle contentBounds() const override;
  bool contentHit(const Point& local, bool shapeFlag) const override;
  bool hitsLocal(const Point& local, bool shapeFlag, bool visibleOnly) const override;

  ~DisplayObjectContainer() override;

 protected:
  DisplayObjectContainer() : DisplayObject(DisplayKind::Container) {}

 private:
  friend class MovieClip;
  friend class Stage;
  bool acceptable(const DisplayObject* child) const;
  void insertAt(std::shared_ptr<DisplayObject> child, int index);
  std::vector<std::shared_ptr<DisplayObject>> children_;
  bool mouseChildren_ = true;
};

}  // namespace rt
