#include "runtime/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/core/Trace.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/DisplayObject.h"
#include "runtime/display/DisplayObjectContainer.h"
#include "runtime/display/Graphics.h"
#include "runtime/display/PictureCache.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/ColorMatrix.h"
#include "runtime/render/FrameBottom.h"
#include "runtime/render/PictureSurface.h"
#include "runtime/render/PictureDecoder.h"
#include "runtime/render/ShapePainter.h"
#include "runtime/render/TextPainter.h"

namespace rt {

namespace {

// Vector pictures larger than this are painted straight from their paths every frame instead.
constexpr std::int64_t kMaxCachedPixels = std::int64_t{2048} * 2048;
// Cache entries of objects not drawn for this many frames are dropped.
constexpr std::uint64_t kCacheIdleFrames = 240;

cairo_matrix_t toCairo(const Matrix& m) {
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.a, m.b, m.c, m.d, m.tx, m.ty);
  return c;
}

// Whether a transform turns (or shears) what it draws.
bool turns(const Matrix& m) {
  constexpr double eps = 1e-9;
  return std::fabs(m.b) > eps || std::fabs(m.c) > eps;
}

bool translationOnly(const Matrix& m) {
  constexpr double eps = 1e-9;
  return std::fabs(m.a - 1) < eps && std::fabs(m.d - 1) < eps && std::fabs(m.b) < eps && std::fabs(m.c) < eps;
}

// The scale a vector drawing is rasterised at for a transform: 1 near 1 (so the common case is an
// exact, unresampled copy), else the shown scale rounded up to an eighth of an octave.
double rasterScaleFor(const Matrix& m) {
  double s = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
  if (!(s > 0) || !std::isfinite(s)) return 0;
  if (s > 0.98 && s < 1.02) return 1;
  s = std::pow(2.0, std::ceil(std::log2(s) * 8) / 8);
  return std::clamp(s, 1.0 / 16, 16.0);
}

// The rectangle (local units) that a mask covers when it is one opaque rectangle fill and nothing
// else; such a mask clips, with no groups. Empty otherwise.
Rectangle rectangleMask(const DisplayObject& mask) {
  const Graphics* g = nullptr;
  if (mask.kind() == DisplayKind::Shape) {
    g = &static_cast<const Shape&>(mask).graphics();
  } else if (mask.kind() == DisplayKind::Container) {
    const auto& c = static_cast<const DisplayObjectContainer&>(mask);
    if (c.numChildren() == 0) g = c.graphics();
  }
  if (g == nullptr || g->empty()) return {};
  const auto& items = g->items();
  if (items.size() != 1 || items[0].kind != Graphics::Item::Kind::Fill || items[0].fill.bitmap ||
      items[0].fill.alpha < 1) {
    return {};
  }
  std::vector<Point> corners;
  for (const auto& seg : items[0].path.segments) {
    if (seg.op == Graphics::Segment::Op::Quad) return {};
    if (seg.op == Graphics::Segment::Op::Move && !corners.empty()) return {};
    if (seg.op != Graphics::Segment::Op::Close) corners.push_back(seg.to);
  }
  if (corners.size() == 5 && corners.back() == corners.front()) corners.pop_back();
  if (corners.size() != 4) return {};
  for (std::size_t i = 0; i < 4; ++i) {
    const Point& a = corners[i];
    const Point& b = corners[(i + 1) % 4];
    if ((a.x == b.x) == (a.y == b.y)) return {};  // each side runs along exactly one axis
  }
  const double x1 = std::min(corners[0].x, corners[2].x), x2 = std::max(corners[0].x, corners[2].x);
  const double y1 = std::min(corners[0].y, corners[2].y), y2 = std::max(corners[0].y, corners[2].y);
  return {x1, y1, x2 - x1, y2 - y1};
}

// What draws a mask's shape when that shape is one upright opaque rectangle fill and nothing else:
// the mask itself, or its one shown child (a clip that holds its area as a shape), with `world`
// moved on to that child's. Null otherwise.
const DisplayObject* rectangleDrawer(const DisplayObject& mask, Matrix& world) {
  if (!rectangleMask(mask).isEmpty()) return &mask;
  if (mask.kind() != DisplayKind::Container) return nullptr;
  const auto& c = static_cast<const DisplayObjectContainer&>(mask);
  if (c.numChildren() != 1 || (c.graphics() != nullptr && !c.graphics()->empty())) return nullptr;
  const auto& child = c.children().front();
  // A hidden child, or one that masks something else, gives the mask no shape at all.
  if (!child || !child->visible() || child->isMask() || rectangleMask(*child).isEmpty()) return nullptr;
  world = child->matrix().concat(world);
  return child.get();
}

// One drawn object's pictures.
struct Entry {
  std::weak_ptr<DisplayObject> owner;
  std::uint64_t lastFrame = 0;
  // The upright, even scale it was shown at on its last stage frame, and on its last draw into a
  // picture (0: none such). Kept apart, so that a capture between two frames (the wipe's snapshot
  // at 1x) does not make the window's steady scale look as if it moved.
  double lastFrameScale = 0;
  double lastDrawScale = 0;
  // The vector drawing or text as a picture: what it was made from, and where its pixel (0, 0)
  // lies in local units times the raster scale; whether stage frames show it.
  std::shared_ptr<BitmapData> raster;
  std::uint64_t rasterVersion = 0;
  double rasterScale = 0;
  bool rasterForFrame = false;
  double originX = 0, originY = 0;
  // The picture coloured through a colour map.
  std::shared_ptr<BitmapData> colored;
  const BitmapData* coloredFrom = nullptr;
  std::uint64_t coloredFromVersion = 0;
  ColorMatrix coloredBy;
};

// The scale to rasterise a drawing or a vector picture at: rasterScaleFor's step, except that an
// upright, even scale the object was shown at on its last draw too (a steady scale: the window's,
// a pop-up's that stands still) is taken exactly, so the picture is made once and then copied
// rather than resampled every frame. Scales that move from frame to frame keep the steps.
// `lastScale` is the entry's memory for the kind of draw (stage frames, or draws into pictures);
// a look that is not drawn (`remember` false) leaves it as it stands.
double steadyRasterScale(double* lastScale, const Matrix& m, bool remember = true) {
  const double step = rasterScaleFor(m);
  const bool even = !turns(m) && m.a > 0 && std::fabs(m.a - m.d) < 1e-9;
  if (lastScale == nullptr) return step;
  const double last = *lastScale;
  if (remember) *lastScale = even ? m.a : 0;
  if (step == 1 || step <= 0 || !even) return step;
  return last == m.a ? m.a : step;
}

struct Walk {
  cairo_t* cr;
  Matrix spaceToDevice;  // the tree's stage space to device pixels, for masks anywhere
  const BitmapData* target;
  Rectangle view;  // device pixels that can be drawn: the target within the draw's clip
  double renderScale = 1;  // device pixels per stage unit of a stage's frame; 1 for other draws
  bool stageFrame = false;  // a stage's frame, not a draw into a picture
  bool forceSmooth = false;
  bool maskMode = false;  // drawing a mask: coverage only, colours ignored
  bool roughClip = false;  // the clip runs across pixels somewhere
  // A stage frame that keeps its bottom: every paint is told to it first.
  FrameBottom* bottom = nullptr;
  BitmapData* frame = nullptr;
  cairo_surface_t* frameSurface = nullptr;
  // The look before a frame: the paints are only compared with the kept ones, none is made, and
  // the walk stops at the first that differs or once all the kept ones are seen.
  bool checking = false;
  bool done = false;
  std::size_t checked = 0;
  std::size_t toCheck = 0;

  // Whether something of local bounds `local` under `world` lands in the view (with a pixel's
  // margin for anti-aliasing): what lies wholly outside is neither rasterised nor coloured.
  bool shows(const Rectangle& local, const Matrix& world) const {
    Rectangle r = world.transformBounds(local);
    r = {r.x - 2, r.y - 2, r.width + 4, r.height + 4};
    return r.intersects(view);
  }
};

bool wholePixels(const Rectangle& r) {
  return r.x == std::floor(r.x) && r.y == std::floor(r.y) && r.width == std::floor(r.width) &&
         r.height == std::floor(r.height);
}

// The device pixels of a target, within a clip in the same pixels when there is one.
Rectangle viewOf(const BitmapData& target, const Rectangle* clip) {
  const Rectangle all{0, 0, static_cast<double>(target.width()), static_cast<double>(target.height())};
  return clip != nullptr ? all.intersection(*clip) : all;
}

}  // namespace

struct Renderer::Impl {
  explicit Impl(Shortcuts shortcuts)
      : keepsBottom(shortcuts.keepBottom), fillsThroughMasks(shortcuts.fillThroughMasks) {}
  std::unordered_map<const DisplayObject*, Entry> cache;
  bool keepsBottom;
  bool fillsThroughMasks;
  FrameBottom bottom;
  std::uint64_t frame = 0;
  std::uint64_t lastPrune = 0;
  double lastRenderScale = 1;  // of the last stage frame
  std::size_t rastersMade = 0;

  Entry* entryFor(const DisplayObject& obj);
  void prune();
  bool painting(Walk& w, const FrameBottom::Paint& p);

  void node(Walk& w, const DisplayObject& obj, const Matrix& parentWorld, const ColorMatrix& parentColor,
            bool isRoot = false);
  void content(Walk& w, const DisplayObject& obj, const Matrix& world, const ColorMatrix& color);
  void masked(Walk& w, const DisplayObject& obj, const DisplayObject& mask, const Matrix& world,
              const ColorMatrix& color);
  void vector(Walk& w, const DisplayObject& obj, const Graphics* g, const TextField* t, const Matrix& world,
              const ColorMatrix& color);
  void picture(Walk& w, Entry* e, const BitmapData& pic, const Matrix& world, const ColorMatrix& color,
               bool smooth, bool snap);
  const BitmapData* enlargedFor(const BitmapData& pic, double scale);
  static bool enlarges(const BitmapData& pic, double renderScale) {
    return pic.vectorSource() != nullptr && renderScale > 1.02;
  }
};

const BitmapData* Renderer::Impl::enlargedFor(const BitmapData& pic, double scale) {
  // Kept in the picture cache, within its budget, by the picture's version (never the same for two
  // pictures, and moved by every change) and the scale.
  const BitmapData* big = PictureCache::get().derived(pic.version(), scale, [&]() -> std::shared_ptr<BitmapData> {
    auto made = PictureDecoder::decodeEnlarged(*pic.vectorSource(), scale);
    // Undecodable now: the picture's own pixels serve, as they did before (an empty picture is kept
    // so the file is not read again every frame).
    if (!made) return std::make_shared<BitmapData>(0, 0);
    return std::shared_ptr<BitmapData>(std::move(made));
  });
  return big != nullptr && big->width() > 0 ? big : nullptr;
}

Entry* Renderer::Impl::entryFor(const DisplayObject& obj) {
  // Only objects that a shared_ptr owns are cached: their weak link tells a dead object from a
  // new one at the same address.
  auto self = const_cast<DisplayObject&>(obj).weak_from_this().lock();
  if (!self) return nullptr;
  Entry& e = cache[&obj];
  if (e.owner.lock() != self) {
    e = Entry{};
    e.owner = self;
  }
  e.lastFrame = frame;
  return &e;
}

void Renderer::Impl::prune() {
  // The kept bottom of the frame goes once a second's frames went without it.
  if (frame - lastPrune >= 60) {
    lastPrune = frame;
    bottom.releaseIdle();
  }
  // Every frame: the pictures of objects that went (a scene left) go at once, not a second later
  // beside the next scene's. What stays counts in the picture budget.
  std::size_t bytes = 0;
  for (auto it = cache.begin(); it != cache.end();) {
    if (it->second.owner.expired() || frame - it->second.lastFrame > kCacheIdleFrames) {
      it = cache.erase(it);
      continue;
    }
    for (const auto* pic : {it->second.raster.get(), it->second.colored.get()}) {
      if (pic != nullptr) bytes += static_cast<std::size_t>(pic->width()) * static_cast<std::size_t>(pic->height()) * 4;
    }
    ++it;
  }
  PictureCache::get().countRasters(bytes);
}

// Whether to make the paint: always, but in a frame that keeps its bottom where the restored
// pixels already hold it, and never in the look before such a frame.
bool Renderer::Impl::painting(Walk& w, const FrameBottom::Paint& p) {
  if (w.bottom == nullptr) return true;
  if (w.checking) {
    if (!w.bottom->keptPaintIs(w.checked, p) || ++w.checked == w.toCheck) w.done = true;
    return false;
  }
  bool keepNow = false;
  const bool paint = w.bottom->next(p, keepNow);
  if (keepNow) {
    cairo_surface_flush(w.frameSurface);
    w.bottom->keep(*w.frame);
  }
  return paint;
}

void Renderer::Impl::node(Walk& w, const DisplayObject& obj, const Matrix& parentWorld,
                          const ColorMatrix& parentColor, bool isRoot) {
  if (w.done) return;
  if (!isRoot && (!obj.visible() || obj.isMask())) return;
  const Matrix world = isRoot ? parentWorld : obj.matrix().concat(parentWorld);
  // Most objects change no colour: they pass their parent's map on untouched.
  const ColorMatrix* color = &parentColor;
  ColorMatrix own;
  if (!w.maskMode && (obj.greyFilter() || (!isRoot && !obj.colorTransform().isIdentity()))) {
    // Content first goes grey, then through the object's transform, then its ancestors'. A drawn
    // source keeps its grey filter (a filter, not a transform) but not its colour transform.
    ColorMatrix mine = isRoot ? ColorMatrix() : ColorMatrix::fromTransform(obj.colorTransform());
    if (obj.greyFilter()) mine = mine.after(ColorMatrix::grey());
    own = parentColor.after(mine);
    if (own.isAlphaOnly() && !(own.alphaScale() > 0)) return;  // fully transparent
    color = &own;
  }
  const DisplayObject* mask = (isRoot || w.maskMode) ? nullptr : obj.mask();
  if (mask != nullptr) masked(w, obj, *mask, world, *color);
  else content(w, obj, world, *color);
}

void Renderer::Impl::content(Walk& w, const DisplayObject& obj, const Matrix& world, const ColorMatrix& color) {
  switch (obj.kind()) {
    case DisplayKind::Bitmap: {
      const auto& b = static_cast<const Bitmap&>(obj);
      if (const auto& pic = b.bitmapData();
          pic && w.shows({0, 0, static_cast<double>(pic->width()), static_cast<double>(pic->height())}, world)) {
        // The cache is only needed to keep a coloured copy.
        Entry* e = (w.maskMode || color.isAlphaOnly()) ? nullptr : entryFor(obj);
        const bool smooth = b.smoothing() || w.forceSmooth;
        if (painting(w, FrameBottom::Paint::picture(*pic, world, color, smooth, b.pixelSnapping()))) {
          picture(w, e, *pic, world, color, smooth, b.pixelSnapping());
        }
      }
      break;
    }
    case DisplayKind::Shape:
      vector(w, obj, &static_cast<const Shape&>(obj).graphics(), nullptr, world, color);
      break;
    case DisplayKind::Text:
      vector(w, obj, nullptr, &static_cast<const TextField&>(obj), world, color);
      break;
    case DisplayKind::Container: {
      const auto& c = static_cast<const DisplayObjectContainer&>(obj);
      if (const Graphics* g = c.graphics(); g != nullptr && !g->empty()) vector(w, obj, g, nullptr, world, color);
      // Children are walked from the list as it stands: nothing changes the tree while we draw.
      for (const auto& child : c.children()) {
        if (child) node(w, *child, world, color);
      }
      break;
    }
  }
}

void Renderer::Impl::masked(Walk& w, const DisplayObject& obj, const DisplayObject& mask, const Matrix& world,
                            const ColorMatrix& color) {
  Matrix maskWorld = mask.concatenatedMatrix().concat(w.spaceToDevice);
  Rectangle box = maskWorld.transformBounds(mask.getBounds(&mask));
  if (box.isEmpty()) return;  // an empty mask shows nothing
  cairo_t* cr = w.cr;
  Matrix drawnWorld = maskWorld;
  if (const DisplayObject* drawer = rectangleDrawer(mask, drawnWorld); drawer != nullptr && !turns(drawnWorld)) {
    const Rectangle r = rectangleMask(*drawer);
    // An upright rectangle masks as a clip: the content is drawn straight, with no groups.
    Rectangle shown = drawnWorld.transformBounds(r);
    if (translationOnly(drawnWorld)) {
      // Where the mask's own picture would have been laid: at a whole pixel (see vector()).
      const double ox = std::floor(r.x) - 1 + drawnWorld.tx, oy = std::floor(r.y) - 1 + drawnWorld.ty;
      shown.x += std::round(ox) - ox;
      shown.y += std::round(oy) - oy;
    }
    painting(w, FrameBottom::Paint::clipTo(shown));
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, shown.x, shown.y, shown.width, shown.height);
    cairo_clip(cr);
    const bool wasRough = w.roughClip;
    w.roughClip = wasRough || !wholePixels(shown);
    content(w, obj, world, color);
    w.roughClip = wasRough;
    cairo_restore(cr);
    painting(w, FrameBottom::Paint::endClip());
    return;
  }
  // Drawn through groups: a paint the bottom of a frame cannot hold.
  if (!painting(w, FrameBottom::Paint{})) return;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  // Groups are only as large as the mask's box (within the clip), so masks stay cheap.
  cairo_rectangle(cr, std::floor(box.x) - 1, std::floor(box.y) - 1, std::ceil(box.width) + 3,
                  std::ceil(box.height) + 3);
  cairo_clip(cr);
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  if (x2 <= x1 || y2 <= y1) {
    cairo_restore(cr);
    return;
  }
  cairo_push_group(cr);
  content(w, obj, world, color);
  cairo_pattern_t* drawn = cairo_pop_group(cr);

  cairo_push_group_with_content(cr, CAIRO_CONTENT_ALPHA);
  bool wasMask = w.maskMode;
  w.maskMode = true;
  // The mask's own visibility plays no part: a hidden mask keeps masking.
  node(w, mask, maskWorld, ColorMatrix(), true);
  w.maskMode = wasMask;
  cairo_pattern_t* coverage = cairo_pop_group(cr);

  cairo_identity_matrix(cr);
  cairo_set_source(cr, drawn);
  cairo_mask(cr, coverage);
  cairo_pattern_destroy(coverage);
  cairo_pattern_destroy(drawn);
  cairo_restore(cr);
}

void Renderer::Impl::vector(Walk& w, const DisplayObject& obj, const Graphics* g, const TextField* t,
                            const Matrix& world, const ColorMatrix& color) {
  if (rasterScaleFor(world) <= 0) return;
  Rectangle local = g ? g->bounds() : Rectangle{0, 0, t->boxWidth(), t->boxHeight()};
  if (local.isEmpty() || (t && t->text().empty()) || !w.shows(local, world)) return;
  std::uint64_t version = g ? g->version() : t->version();
  // A turned drawing is painted from its paths at its transform: turning its raster costs more
  // (cairo's bilinear path over every covered pixel) and softens its edges. Texts keep their raster.
  const bool fromPaths = g != nullptr && turns(world);
  Entry* e = fromPaths ? nullptr : entryFor(obj);
  const double rs = steadyRasterScale(e == nullptr ? nullptr : w.stageFrame ? &e->lastFrameScale : &e->lastDrawScale,
                                      world, !w.checking);

  // Where the picture's pixels lie: whole pixels around the bounds, with a pixel to spare for
  // anti-aliasing.
  double ox = std::floor(local.x * rs) - (g ? 1 : 0);
  double oy = std::floor(local.y * rs) - (g ? 1 : 0);
  double pw = std::ceil(local.right() * rs) + (g ? 1 : 0) - ox;
  double ph = std::ceil(local.bottom() * rs) + (g ? 1 : 0) - oy;

  if (e == nullptr || pw * ph > static_cast<double>(kMaxCachedPixels)) {
    // Not kept (turned, too large, or no owner to key it by): painted from its paths each time.
    if (!painting(w, FrameBottom::Paint::paths(obj, g ? static_cast<const void*>(g) : t, version, world, color, rs))) {
      return;
    }
    cairo_t* cr = w.cr;
    auto paintPaths = [&](cairo_t* c) {
      if (g) ShapePainter::paint(c, *g, rs, fillsThroughMasks && !w.roughClip);
      else TextPainter::paint(c, *t, rs);
    };
    if (w.maskMode || color.isAlphaOnly()) {
      cairo_save(cr);
      cairo_matrix_t m = toCairo(world);
      cairo_set_matrix(cr, &m);
      if (!w.maskMode && color.alphaScale() < 1) {
        // The group covers only the drawing's box, not the whole target.
        const Rectangle shown = world.transformBounds(local);
        cairo_identity_matrix(cr);
        cairo_rectangle(cr, std::floor(shown.x) - 1, std::floor(shown.y) - 1, std::ceil(shown.width) + 3,
                        std::ceil(shown.height) + 3);
        cairo_clip(cr);
        cairo_set_matrix(cr, &m);
        cairo_push_group(cr);
        paintPaths(cr);
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        cairo_paint_with_alpha(cr, color.alphaScale());
      } else {
        paintPaths(cr);
      }
      cairo_restore(cr);
      return;
    }
    // Coloured: drawn into a scratch picture of the visible part, coloured, then laid down.
    Rectangle shown = world.transformBounds(local);
    double x1, y1, x2, y2;
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_restore(cr);
    Rectangle part = shown.intersection(Rectangle{x1, y1, x2 - x1, y2 - y1});
    if (part.isEmpty()) return;
    const double px = std::floor(part.x), py = std::floor(part.y);
    BitmapData scratch(static_cast<int>(std::ceil(part.right()) - px), static_cast<int>(std::ceil(part.bottom()) - py),
                       true, 0);
    if (cairo_surface_t* s = PictureSurface::target(scratch)) {
      cairo_t* c = cairo_create(s);
      cairo_matrix_t m = toCairo(world.concat(Matrix::translation(-px, -py)));
      cairo_set_matrix(c, &m);
      paintPaths(c);
      cairo_destroy(c);
      PictureSurface::finishDrawing(scratch);
      color.apply(scratch, scratch);  // in place: one scratch picture, of the visible part only
      picture(w, nullptr, scratch, Matrix::translation(px, py), ColorMatrix(), false, false);
    }
    return;
  }

  auto rasterise = [&] {
    ++rastersMade;
    auto pic = std::make_shared<BitmapData>(static_cast<int>(pw), static_cast<int>(ph), true, 0);
    if (cairo_surface_t* s = PictureSurface::target(*pic)) {
      cairo_t* cr = cairo_create(s);
      cairo_translate(cr, -ox, -oy);
      cairo_scale(cr, rs, rs);
      if (g) ShapePainter::paint(cr, *g, rs, fillsThroughMasks);
      else TextPainter::paint(cr, *t, rs);
      cairo_destroy(cr);
      PictureSurface::finishDrawing(*pic);
    }
    return pic;
  };
  // Picture pixels to local units, then on through the object's transform.
  auto placed = [&](double originX, double originY) {
    return Matrix{1 / rs, 0, 0, 1 / rs, originX / rs, originY / rs}.concat(world);
  };
  const bool current = e->raster && e->rasterVersion == version;
  if (current && e->rasterScale != rs && e->rasterForFrame && !w.stageFrame) {
    // A draw into a picture at another scale than the frames show the drawing at (the wipe's
    // snapshot at 1x of a window above design size): a picture for this paint only, the same
    // pixels as a kept one, so that the next frame still finds its own. It goes once laid down.
    const auto once = rasterise();
    picture(w, nullptr, *once, placed(ox, oy), color, true, true);
    return;
  }
  if (!current || e->rasterScale != rs) {
    if (w.checking) {
      painting(w, FrameBottom::Paint{});  // to be drawn afresh: not the kept paint
      return;
    }
    e->raster.reset();  // the old picture goes first: the two never stand side by side
    PictureCache::get().rasterMade(static_cast<std::size_t>(pw * ph) * 4);
    e->raster = rasterise();
    e->rasterVersion = version;
    e->rasterScale = rs;
    e->rasterForFrame = false;
    e->originX = ox;
    e->originY = oy;
  }
  if (w.stageFrame) e->rasterForFrame = true;
  const Matrix shown = placed(e->originX, e->originY);
  if (painting(w, FrameBottom::Paint::picture(*e->raster, shown, color, true, true))) {
    picture(w, e, *e->raster, shown, color, true, true);
  }
}

void Renderer::Impl::picture(Walk& w, Entry* e, const BitmapData& shownPic, const Matrix& shownWorld,
                             const ColorMatrix& color, bool smooth, bool snap) {
  // In a frame above design size a vector picture is drawn from its document at the frame's
  // scale: sharp, and where it is shown at its own size a plain copy. (Its own transform then
  // scales that picture as it would the picture itself: a zoom does not decode it again.)
  const BitmapData* picPtr = &shownPic;
  Matrix world = shownWorld;
  if (!w.maskMode && enlarges(shownPic, w.renderScale)) {
    if (const BitmapData* big = enlargedFor(shownPic, w.renderScale)) {
      picPtr = big;
      world = Matrix{1 / w.renderScale, 0, 0, 1 / w.renderScale, 0, 0}.concat(shownWorld);
    }
  }
  const BitmapData& pic = *picPtr;
  const BitmapData* src = &pic;
  double alpha = 1;
  if (!w.maskMode) {
    if (color.isAlphaOnly()) {
      alpha = std::min(1.0, color.alphaScale());
      if (!(alpha > 0)) return;
    } else if (e != nullptr) {
      if (!e->colored || e->coloredFrom != &pic || e->coloredFromVersion != pic.version() ||
          !(e->coloredBy == color)) {
        e->colored.reset();
        PictureCache::get().rasterMade(static_cast<std::size_t>(pic.width()) * static_cast<std::size_t>(pic.height()) * 4);
        auto out = std::make_shared<BitmapData>(pic.width(), pic.height(), true, 0);
        color.apply(pic, *out);
        e->colored = std::move(out);
        e->coloredFrom = &pic;
        e->coloredFromVersion = pic.version();
        e->coloredBy = color;
      }
      src = e->colored.get();
    } else {
      // An object no shared_ptr owns cannot be cached; colour it for this paint only.
      thread_local std::shared_ptr<BitmapData> scratch;
      scratch = std::make_shared<BitmapData>(pic.width(), pic.height(), true, 0);
      color.apply(pic, *scratch);
      src = scratch.get();
    }
  }
  // A picture drawn into itself (a bitmap inside the drawn tree shows the target) is read from a
  // copy, as the runtime reads the pixels as they were before the draw.
  std::unique_ptr<BitmapData> selfCopy;
  if (src == w.target) {
    selfCopy = src->clone();
    src = selfCopy.get();
  }
  cairo_surface_t* s = PictureSurface::of(*src);
  if (s == nullptr) return;
  cairo_t* cr = w.cr;
  // The picture's own extent bounds every paint (its pattern does not repeat), so a paint
  // touches only the pixels the picture covers.
  if (translationOnly(world)) {
    double x = world.tx, y = world.ty;
    if (snap) {
      x = std::round(x);
      y = std::round(y);
    }
    cairo_identity_matrix(cr);
    cairo_set_source_surface(cr, s, x, y);
    if (x != std::floor(x) || y != std::floor(y)) {
      cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
    }
    // A whole-pixel place is a plain copy whatever the filter: cairo turns it into pixman's
    // composite without resampling.
    if (alpha >= 1) cairo_paint(cr);
    else cairo_paint_with_alpha(cr, alpha);
    return;
  }
  cairo_matrix_t m = toCairo(world);
  cairo_set_matrix(cr, &m);
  cairo_set_source_surface(cr, s, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), smooth ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  if (alpha >= 1) cairo_paint(cr);
  else cairo_paint_with_alpha(cr, alpha);
  cairo_identity_matrix(cr);
}

Renderer::Renderer(Shortcuts shortcuts) : impl_(std::make_unique<Impl>(shortcuts)) {}
Renderer::~Renderer() = default;

Renderer& Renderer::get() {
  static Renderer* renderer = [] {
    auto* r = new Renderer();
    TextPainter::installMeasurer();
    PictureDecoder::install();
    return r;
  }();
  return *renderer;
}

int Renderer::frameWidth(const Stage& stage, double scale) {
  return std::max(1, static_cast<int>(std::ceil(stage.visibleArea().width * scale - 1e-6)));
}

int Renderer::frameHeight(const Stage& stage, double scale) {
  return std::max(1, static_cast<int>(std::ceil(stage.visibleArea().height * scale - 1e-6)));
}

void Renderer::renderStage(const Stage& stage, BitmapData& frame, double scale) {
  cairo_surface_t* s = PictureSurface::target(frame);
  if (s == nullptr) return;
  ++impl_->frame;
  // Before drawing, so that what a scene left is gone before the next one's pictures are made.
  impl_->prune();
  cairo_t* cr = cairo_create(s);
  const std::uint32_t bg = stage.color();
  impl_->lastRenderScale = scale;
  const Rectangle vis = stage.visibleArea();
  const Matrix base{scale, 0, 0, scale, -vis.x * scale, -vis.y * scale};
  Walk w{cr, base, &frame, viewOf(frame, nullptr), scale, true};
  const ColorMatrix identity;
  auto walk = [&](Walk& walker) {
    for (const auto& child : stage.children()) {
      if (walker.done) break;
      if (child) impl_->node(walker, *child, base, identity);
    }
  };

  const FrameBottom::Key key{frame.width(), frame.height(), scale, vis, bg};
  bool fromKept = false;
  if (impl_->keepsBottom) {
    FrameBottom& bottom = impl_->bottom;
    if (const std::size_t kept = bottom.keptPaints(key); kept > 0) {
      Walk look = w;
      look.bottom = &bottom;
      look.checking = true;
      look.toCheck = kept;
      walk(look);
      fromKept = look.checked == kept;
    }
    if (fromKept) {
      cairo_surface_flush(s);
      bottom.restore(frame);
      cairo_surface_mark_dirty(s);
    }
    bottom.begin(key, fromKept);
    w.bottom = &bottom;
    w.frame = &frame;
    w.frameSurface = s;
  }
  if (!fromKept) {
    cairo_set_source_rgb(cr, ((bg >> 16) & 0xFF) / 255.0, ((bg >> 8) & 0xFF) / 255.0, (bg & 0xFF) / 255.0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  }
  walk(w);
  if (w.bottom != nullptr) w.bottom->end();
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    trace(std::string("[Renderer] <ERROR> renderStage @ ") + cairo_status_to_string(cairo_status(cr)));
  }
  cairo_destroy(cr);
  PictureSurface::finishDrawing(frame);
  PictureCache::get().endFrame();
}

void Renderer::draw(BitmapData& target, const DisplayObject& source, const Matrix& matrix,
                    const ColorTransform* colorTransform, const Rectangle* clip, bool smoothing) {
  cairo_surface_t* s = PictureSurface::target(target);
  if (s == nullptr) return;
  cairo_t* cr = cairo_create(s);
  if (clip != nullptr) {
    cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
    cairo_clip(cr);
  }
  Walk w{cr, source.concatenatedMatrix().inverted().concat(matrix), &target, viewOf(target, clip), 1, false, smoothing};
  w.roughClip = clip != nullptr && !wholePixels(*clip);
  ColorMatrix color = colorTransform ? ColorMatrix::fromTransform(*colorTransform) : ColorMatrix();
  impl_->node(w, source, matrix, color, true);
  cairo_destroy(cr);
  PictureSurface::finishDrawing(target);
}

void Renderer::draw(BitmapData& target, const BitmapData& source, const Matrix& matrix,
                    const ColorTransform* colorTransform, const Rectangle* clip, bool smoothing) {
  cairo_surface_t* s = PictureSurface::target(target);
  if (s == nullptr || source.width() == 0 || source.height() == 0) return;
  cairo_t* cr = cairo_create(s);
  if (clip != nullptr) {
    cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
    cairo_clip(cr);
  }
  Walk w{cr, Matrix{}, &target, viewOf(target, clip), 1, false, smoothing};
  ColorMatrix color = colorTransform ? ColorMatrix::fromTransform(*colorTransform) : ColorMatrix();
  // No cache entry: a picture drawn into a picture is a one-off.
  impl_->picture(w, nullptr, source, matrix, color, smoothing, false);
  cairo_destroy(cr);
  PictureSurface::finishDrawing(target);
}

void Renderer::prepare(const BitmapData& picture) {
  if (Impl::enlarges(picture, impl_->lastRenderScale)) impl_->enlargedFor(picture, impl_->lastRenderScale);
}

std::size_t Renderer::cachedObjects() const { return impl_->cache.size(); }

std::size_t Renderer::restoredPaints() const { return impl_->bottom.restored(); }

std::size_t Renderer::rastersMade() const { return impl_->rastersMade; }

}  // namespace rt
