// The base of everything on the display list: placement (x, y, scale, rotation), look (visible,
// colour transform with alpha, grey filter, mask), pointer switches, bounds and hit tests, and the
// link to its parent. Display objects are shared (the tree, the game's fields and pending pointer
// events may all hold one), so they live in std::shared_ptr; the parent link is a plain back
// pointer that the parent clears when it lets the child go.
//
// Placement is kept as the runtime keeps it: x, y, scaleX, scaleY and rotation in degrees; the
// matrix is built from them. A colour transform carries the opacity in its alphaMultiplier, so
// setColorTransform() replaces alpha too (a tint or a lightness assigned from code makes the object
// opaque again unless the caller restores the alpha).
//
// Properties set from code win over the parent's timeline: once code sets the placement, the
// colour/alpha or the visibility of a child that a timeline placed, that timeline stops animating
// that property group of the child (see MovieClip).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/EventDispatcher.h"
#include "runtime/display/ColorTransform.h"
#include "runtime/display/Matrix.h"
#include "runtime/display/PerspectiveProjection.h"
#include "runtime/display/Point.h"
#include "runtime/display/Rectangle.h"
#include "runtime/display/DisplayVersion.h"

namespace rt {

class DisplayObjectContainer;
class Graphics;
class Stage;

// What the renderer draws for an object (containers draw their graphics, then their children).
enum class DisplayKind : std::uint8_t { Shape, Bitmap, Text, Container };

class DisplayObject : public EventDispatcher, public std::enable_shared_from_this<DisplayObject> {
 public:
  ~DisplayObject() override;

  DisplayKind kind() const { return kind_; }
  // Only interactive objects (containers and text fields) become the target of pointer events; a
  // hit on a shape or a bitmap belongs to its container.
  bool isInteractive() const { return kind_ == DisplayKind::Container || kind_ == DisplayKind::Text; }

  // The instance name ("instance12" until one is given); timeline children carry their art name.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  // The printable class name: the symbol name for library objects, a name a subclass sets, or
  // else the C++ class name without its namespace ("Sprite", "Main").
  std::string className() const;
  void setClassName(std::string name) { className_ = std::move(name); }

  // --- tree ---
  DisplayObjectContainer* parent() const { return parent_; }
  // The stage while the object is on it, else null.
  Stage* stage() const { return stage_; }
  // The topmost ancestor below the stage (the document root when on the stage), or the topmost
  // ancestor of a detached tree.
  DisplayObject* root();
  EventDispatcher* eventParent() const override;
  // The shared owner of this object (null for an object that no shared_ptr owns).
  std::shared_ptr<DisplayObject> self();

  // --- placement ---
  double x() const { return x_; }
  double y() const { return y_; }
  double scaleX() const { return scaleX_; }
  double scaleY() const { return scaleY_; }
  double rotation() const { return rotation_; }  // degrees, -180 to 180
  void setX(double v);
  void setY(double v);
  void setScaleX(double v);
  void setScaleY(double v);
  void setRotation(double degrees);
  // Width and height of the bounds in the parent's coordinates; setting one changes the scale
  // about the object's origin (nothing happens while the unscaled size is 0).
  // (A text field resizes its box instead.)
  virtual double width() const;
  virtual double height() const;
  virtual void setWidth(double w);
  virtual void setHeight(double h);
  // Local to parent coordinates.
  Matrix matrix() const;
  void setMatrix(const Matrix& m);
  // Local to stage coordinates (to the topmost ancestor's parent space when not on the stage).
  Matrix concatenatedMatrix() const;
  Point localToGlobal(const Point& local) const;
  Point globalToLocal(const Point& global) const;
  // Bounds of the object and all its children, hidden ones included, in targetSpace's
  // coordinates (the object's own when null).
  Rectangle getBounds(const DisplayObject* targetSpace = nullptr) const;
  // The pointer's position in this object's coordinates.
  double mouseX() const;
  double mouseY() const;

  // --- look ---
  bool visible() const { return visible_; }
  void setVisible(bool v);
  double alpha() const { return color_.alphaMultiplier; }
  void setAlpha(double a);
  const ColorTransform& colorTransform() const { return color_; }
  // Replaces the whole colour transform, alpha included.
  void setColorTransform(const ColorTransform& ct);
  // Draw the object (and everything inside it) in grey: each pixel's red, green and blue become
  // their mean, as BitmapData::greyCopy does.
  bool greyFilter() const { return grey_; }
  void setGreyFilter(bool on) {
    if (grey_ != on) DisplayVersion::bump();
    grey_ = on;
  }
  // The object whose shape clips this one. The mask itself is not drawn and takes no pointer
  // input, and it keeps masking while it is hidden. Held weakly: a mask that dies unmasks.
  DisplayObject* mask() const;
  void setMask(const std::shared_ptr<DisplayObject>& mask);
  void setMask(DisplayObject* mask);
  // This object is the mask of another object.
  bool isMask() const { return maskUsers_ > 0; }
  const std::optional<PerspectiveProjection>& perspectiveProjection() const { return perspective_; }
  void setPerspectiveProjection(std::optional<PerspectiveProjection> p) {
    DisplayVersion::bump();
    perspective_ = std::move(p);
  }

  // --- pointer input ---
  // Whether the object itself takes pointer input (containers: see also mouseChildren).
  bool mouseEnabled() const { return mouseEnabled_; }
  void setMouseEnabled(bool on) { mouseEnabled_ = on; }
  // Whether a stage point lies on the object: on its bounds, or with shapeFlag on its drawn
  // geometry (fills and strokes of shapes, the boxes of bitmaps and text fields). Visibility plays
  // no part here, as in the bounds.
  bool hitTestPoint(double stageX, double stageY, bool shapeFlag = false) const;
  // Whether the two objects' stage bounds overlap.
  bool hitTestObject(const DisplayObject& other) const;

  // --- for subclasses, the renderer and the hit tests ---
  // Bounds of the object's own content (not its children) in local coordinates.
  virtual Rectangle contentBounds() const { return {}; }
  // Whether the own content (not the children) covers a local point; shape precision or boxes.
  virtual bool contentHit(const Point& local, bool shapeFlag) const { return false; }
  // Whether the object or, for containers, any descendant covers a local point. With visibleOnly
  // hidden objects (and masks) are skipped, as pointer input does.
  virtual bool hitsLocal(const Point& local, bool shapeFlag, bool visibleOnly) const;
  // Whether the object's mask (if any) lets a stage point through.
  bool maskAllows(double stageX, double stageY) const;

 protected:
  explicit DisplayObject(DisplayKind kind);

 private:
  friend class DisplayObjectContainer;
  friend class MovieClip;
  friend class Stage;

  // Called by the containers when the object joins or leaves a tree.
  void setParentLink(DisplayObjectContainer* parent);
  void propagateStage(Stage* stage);
  static void dispatchStageNotice(DisplayObject& top, std::string_view type);

  DisplayKind kind_;
  std::string name_;
  std::string className_;
  DisplayObjectContainer* parent_ = nullptr;
  Stage* stage_ = nullptr;

  double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0;
  bool visible_ = true;
  bool grey_ = false;
  bool mouseEnabled_ = true;
  ColorTransform color_;
  std::weak_ptr<DisplayObject> mask_;
  int maskUsers_ = 0;  // how many objects this one masks
  std::optional<PerspectiveProjection> perspective_;

  // Which property groups code has taken over from the parent's timeline.
  bool codePlacement_ = false;
  bool codeColor_ = false;
  bool codeVisible_ = false;
};

}  // namespace rt
