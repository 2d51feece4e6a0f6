/*
 * Holds one display object's placement, look, mask link and stage pointer, and answers questions
 * about its bounds and hits. The setters store plain fields, bump DisplayVersion so that a change
 * can be noticed, and for placement, colour and visibility also raise the flag that takes the
 * property group from the timeline. No matrix is cached: bounds, hit tests and coordinate
 * conversions rebuild it from the fields and chain it through the parent links. When a subtree
 * joins the stage, propagateStage runs before dispatchStageNotice; when it leaves, the notices go
 * out first, while the stage pointer is still set.
 */
#include "runtime/display/DisplayObject.h"

#include <cxxabi.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <typeinfo>
#include <vector>

#include "runtime/core/Trace.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/DisplayVersion.h"
#include "runtime/display/Stage.h"

namespace rt {

namespace {

// The counter is shared by all display objects and raised before use, so the first name is
// "instance1". Renaming an object does not free its number.
std::string nextInstanceName() {
  static unsigned long long n = 0;
  return "instance" + std::to_string(++n);
}

std::string demangledName(const std::type_info& t) {
  int status = 0;
  char* raw = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && raw) ? raw : t.name();
  // The demangler allocates its result with malloc, so it is released here, after the copy into
  // name. On failure raw is null, which free accepts.
  std::free(raw);
  // "rt::Sprite" -> "Sprite"; keep template arguments out of the search.
  const auto lt = name.find('<');
  // Searching backwards from the '<' turns "rt::Foo<rt::Bar>" into "Foo<rt::Bar>" instead of
  // cutting inside the argument. Without a '<', lt is npos and the whole string is searched.
  const auto colon = name.rfind("::", lt);
  if (colon != std::string::npos) name = name.substr(colon + 2);
  return name;
}

// Brings an angle into the range above -180 up to and including 180: 270 becomes -90, -270 becomes
// 90, and -180 becomes 180. fmod keeps the sign of its input, hence a correction on both sides.
double normaliseDegrees(double d) {
  if (!std::isfinite(d)) return 0;
  d = std::fmod(d, 360.0);
  if (d > 180) d -= 360;
  if (d <= -180) d += 360;
  return d;
}

// Bounds of obj and its descendants under m (obj's local coordinates to the target space).
Rectangle boundsUnder(const DisplayObject& obj, const Matrix& m) {
  // Each content box is transformed once, straight into the target space. Boxing a child in its
  // parent first and then transforming that box would inflate the result under rotation.
  Rectangle r = m.transformBounds(obj.contentBounds());
  if (obj.kind() == DisplayKind::Container) {
    for (const auto& c : static_cast<const DisplayObjectContainer&>(obj).children()) {
      r = r.united(boundsUnder(*c, c->matrix().concat(m)));
    }
  }
  return r;
}

}  // namespace

DisplayObject::DisplayObject(DisplayKind kind) : kind_(kind), name_(nextInstanceName()) {
  // Stage::createRoot: the first display object constructed is the root, on the stage already.
  if (Stage::claiming_ && !Stage::claimed_) {
    // Setting claimed_ at once lets objects built later, such as children created in the root's
    // own constructor, start detached. As this base constructor runs before those of the derived
    // classes, they can already use stage().
    Stage::claimed_ = this;
    parent_ = Stage::claiming_;
    stage_ = Stage::claiming_;
  }
}

DisplayObject::~DisplayObject() {
  // The count on the mask must drop with each user that dies, or isMask() would stay true and the
  // mask would remain undrawn.
  if (auto m = mask_.lock()) --m->maskUsers_;
}

std::string DisplayObject::className() const {
  if (!className_.empty()) return className_;
  return demangledName(typeid(*this));
}

DisplayObject* DisplayObject::root() {
  if (static_cast<DisplayObject*>(stage_) == this) return this;  // the stage itself
  DisplayObject* top = this;
  // For a detached tree stage_ is null, so the second test cannot stop the climb and the loop ends
  // at the ancestor without a parent.
  while (top->parent_ && static_cast<DisplayObject*>(top->parent_) != static_cast<DisplayObject*>(top->stage_)) {
    top = top->parent_;
  }
  return top;
}

EventDispatcher* DisplayObject::eventParent() const { return parent_; }

// Locking the weak pointer answers null for an unowned object, also during construction, where
// shared_from_this() would throw.
std::shared_ptr<DisplayObject> DisplayObject::self() { return weak_from_this().lock(); }

// The flag is raised even when the value is unchanged: assigning the current x is enough to take
// placement from the timeline. Only a differing value bumps the version. The other placement
// setters below follow the same pattern.
void DisplayObject::setX(double v) {
  if (x_ != v) DisplayVersion::bump();
  x_ = v;
  codePlacement_ = true;
}
void DisplayObject::setY(double v) {
  if (y_ != v) DisplayVersion::bump();
  y_ = v;
  codePlacement_ = true;
}
void DisplayObject::setScaleX(double v) {
  if (scaleX_ != v) DisplayVersion::bump();
  scaleX_ = v;
  codePlacement_ = true;
}
void DisplayObject::setScaleY(double v) {
  if (scaleY_ != v) DisplayVersion::bump();
  scaleY_ = v;
  codePlacement_ = true;
}
void DisplayObject::setRotation(double degrees) {
  // The comparison uses the normalised angle, so setting 360 on an unrotated object does not count
  // as a change.
  const double r = normaliseDegrees(degrees);
  if (rotation_ != r) DisplayVersion::bump();
  rotation_ = r;
  codePlacement_ = true;
}

double DisplayObject::width() const { return boundsUnder(*this, matrix()).width; }
double DisplayObject::height() const { return boundsUnder(*this, matrix()).height; }

void DisplayObject::setWidth(double w) {
  const double local = getBounds(nullptr).width;
  // Written as a negated test so that a NaN size is refused along with zero; the division below
  // needs a positive size.
  if (!(local > 0) || !std::isfinite(w)) return;
  // Keeps an existing flip: with a local width of 50 and scaleX -1, asking for 100 gives scaleX
  // -2.
  scaleX_ = (scaleX_ < 0 ? -1 : 1) * w / local;
  DisplayVersion::bump();
  codePlacement_ = true;
}

void DisplayObject::setHeight(double h) {
  const double local = getBounds(nullptr).height;
  if (!(local > 0) || !std::isfinite(h)) return;
  scaleY_ = (scaleY_ < 0 ? -1 : 1) * h / local;
  DisplayVersion::bump();
  codePlacement_ = true;
}

Matrix DisplayObject::matrix() const {
  if (rotation_ == 0) return {scaleX_, 0, 0, scaleY_, x_, y_};
  return Matrix::createBox(scaleX_, scaleY_, rotation_ * std::numbers::pi / 180.0, x_, y_);
}

void DisplayObject::setMatrix(const Matrix& m) {
  DisplayVersion::bump();
  x_ = m.tx;
  y_ = m.ty;
  // Splits the matrix into the stored fields, taking the rotation from the x axis (a, b) and
  // putting any reflection into scaleY. A horizontal mirror (a = -1, d = 1) therefore reads back
  // as scaleX 1, scaleY -1, rotation 180, which is the same mapping. The fields have no place for
  // skew.
  scaleX_ = std::hypot(m.a, m.b);
  scaleY_ = std::hypot(m.c, m.d);
  if (m.determinant() < 0) scaleY_ = -scaleY_;
  rotation_ = normaliseDegrees(std::atan2(m.b, m.a) * 180.0 / std::numbers::pi);
  codePlacement_ = true;
}

Matrix DisplayObject::concatenatedMatrix() const {
  Matrix m = matrix();
  // Nearest parent first: the matrix on the left of concat applies first, so the order cannot be
  // swapped.
  for (const DisplayObject* p = parent_; p; p = p->parent_) m = m.concat(p->matrix());
  return m;
}

Point DisplayObject::localToGlobal(const Point& local) const { return concatenatedMatrix().transformPoint(local); }
Point DisplayObject::globalToLocal(const Point& global) const {
  return concatenatedMatrix().inverted().transformPoint(global);
}

Rectangle DisplayObject::getBounds(const DisplayObject* targetSpace) const {
  if (targetSpace == this || targetSpace == nullptr) return boundsUnder(*this, Matrix{});
  // Goes up to the common top space and back down through the target's inverse, so neither object
  // needs to be an ancestor of the other.
  const Matrix m = concatenatedMatrix().concat(targetSpace->concatenatedMatrix().inverted());
  return boundsUnder(*this, m);
}

double DisplayObject::mouseX() const { return globalToLocal(Stage::get().pointer()).x; }
double DisplayObject::mouseY() const { return globalToLocal(Stage::get().pointer()).y; }

void DisplayObject::setVisible(bool v) {
  if (visible_ != v) DisplayVersion::bump();
  visible_ = v;
  codeVisible_ = true;
}

void DisplayObject::setAlpha(double a) {
  // NaN and infinities become 0. Finite values are stored unclamped, so alpha() can answer 1.5.
  const double alpha = std::isfinite(a) ? a : 0;
  if (color_.alphaMultiplier != alpha) DisplayVersion::bump();
  color_.alphaMultiplier = alpha;
  codeColor_ = true;
}

void DisplayObject::setColorTransform(const ColorTransform& ct) {
  if (!(color_ == ct)) DisplayVersion::bump();
  color_ = ct;
  codeColor_ = true;
}

// The temporary owner ends with this statement, so the pointer answered does not keep the mask
// alive.
DisplayObject* DisplayObject::mask() const { return mask_.lock().get(); }

void DisplayObject::setMask(const std::shared_ptr<DisplayObject>& m) {
  if (m.get() == this) {
    trace("[DisplayObject] <WARNING> setMask @ an object cannot mask itself");
    return;
  }
  // Releasing the old mask before counting the new one keeps the total right when the same mask is
  // set again: 1, 0, 1.
  if (auto old = mask_.lock()) --old->maskUsers_;
  DisplayVersion::bump();
  mask_ = m;
  if (m) ++m->maskUsers_;
}

// An object without a shared owner gives null from self(), so passing one clears the mask just as
// nullptr does.
void DisplayObject::setMask(DisplayObject* m) { setMask(m ? m->self() : nullptr); }

bool DisplayObject::hitTestPoint(double stageX, double stageY, bool shapeFlag) const {
  if (!shapeFlag) return boundsUnder(*this, concatenatedMatrix()).contains(stageX, stageY);
  return hitsLocal(globalToLocal({stageX, stageY}), true, false);
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
  return boundsUnder(*this, concatenatedMatrix()).intersects(boundsUnder(other, other.concatenatedMatrix()));
}

bool DisplayObject::hitsLocal(const Point& local, bool shapeFlag, bool visibleOnly) const {
  if (visibleOnly && (!visible_ || isMask())) return false;
  return contentHit(local, shapeFlag);
}

bool DisplayObject::maskAllows(double stageX, double stageY) const {
  auto m = mask_.lock();
  if (!m) return true;
  // visibleOnly must be false: the object tested is a mask, and hitsLocal would otherwise reject
  // every point.
  return m->hitsLocal(m->globalToLocal({stageX, stageY}), true, false);
}

void DisplayObject::setParentLink(DisplayObjectContainer* parent) { parent_ = parent; }

void DisplayObject::propagateStage(Stage* stage) {
  stage_ = stage;
  if (kind_ == DisplayKind::Container) {
    for (const auto& c : static_cast<DisplayObjectContainer*>(this)->children()) c->propagateStage(stage);
  }
}

void DisplayObject::dispatchStageNotice(DisplayObject& top, std::string_view type) {
  // Snapshot the subtree first: listeners may rearrange it.
  std::vector<std::shared_ptr<DisplayObject>> all;
  std::vector<DisplayObject*> stack{&top};
  // Keeps top alive through its own listeners; the other objects are held by the snapshot.
  std::shared_ptr<DisplayObject> keepTop = top.self();
  while (!stack.empty()) {
    DisplayObject* o = stack.back();
    stack.pop_back();
    if (o != &top) all.push_back(o->self());
    if (o->kind_ == DisplayKind::Container) {
      const auto& ch = static_cast<DisplayObjectContainer*>(o)->children();
      // Pushed in reverse so that the lowest child is popped first. With children A (holding a1)
      // and B, the order of notices is top, A, a1, B.
      for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(it->get());
    }
  }
  Event e{std::string(type)};
  top.dispatchEvent(e);
  for (const auto& o : all) {
    if (!o) continue;
    Event ev{std::string(type)};
    o->dispatchEvent(ev);
  }
}

}  // namespace rt
