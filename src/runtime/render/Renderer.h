// The one renderer of the game, for the window and for headless runs alike: it draws the display
// list with cairo into pictures (the stage's frame, or any picture, as the runtime's
// BitmapData.draw does). No cairo type shows here, so game code may call it.
//
// How a frame is drawn, and why it is fast enough:
//  - one walk over the tree; each leaf (bitmap, vector drawing, text) is one paint;
//  - colour transforms, alpha and grey filters are folded per leaf into one colour map
//    (ColorMatrix). Alpha alone is a paint alpha; anything else colours the leaf's picture once
//    and keeps the result until the picture, the drawing or the map changes. As in the runtime,
//    a container's alpha reaches each child separately (overlapping children show through);
//  - vector drawings and texts are drawn into pictures at the scale they are shown at and kept
//    until they change (Graphics/TextField versions) or their shown scale moves by a step;
//    a turned (rotated or sheared) vector drawing is painted from its paths at its transform
//    instead, which is sharper and cheaper than turning its picture;
//  - a picture shown untransformed but for a translation is drawn at a whole pixel (the runtime's
//    pixel snapping), which keeps it on pixman's plain copy path: no resampling;
//  - a masked object is drawn into a group limited to its mask's box and masked with the mask's
//    coverage; the mask is drawn even when hidden, and never as content.
//  - a leaf whose box lies wholly outside the drawn area (the target within the draw's clip) is
//    skipped before anything is rasterised or coloured for it;
//  - a stage frame that begins with the same paints as the last frames (a backdrop and what holds
//    still on it) starts from a copy of the pixels those paints made, byte for byte the same;
//  - a large translucent fill (a turning glow's rays) is laid through a coverage mask in one
//    composite, where cairo would composite each run of pixels apart: the same pixels, cheaper.
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/ColorTransform.h"
#include "runtime/display/Matrix.h"
#include "runtime/display/Rectangle.h"

namespace rt {

class DisplayObject;
class Stage;

class Renderer {
 public:
  // The ways of drawing faster that give the very pixels of painting everything plainly (tests and
  // benchmarks compare the two): a stage frame that begins with the same paints as the frames
  // before it starts from a copy of the pixels they made (FrameBottom); a large translucent fill
  // is laid through a coverage mask of its own in one composite instead of one per run of pixels.
  struct Shortcuts {
    bool keepBottom = true;
    bool fillThroughMasks = true;
  };
  explicit Renderer(Shortcuts shortcuts = {true, true});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // The process's renderer (its caches are shared by every frame and draw call). It also installs
  // the art library's picture decoder and the text fields' measurer.
  static Renderer& get();

  // The size of a stage's frame at `scale` pixels per stage unit: its visible area, rounded up.
  static int frameWidth(const Stage& stage, double scale = 1);
  static int frameHeight(const Stage& stage, double scale = 1);
  // Draws what the stage's screen shows into `frame` at `scale` pixels per stage unit, the frame's
  // top-left being the top-left of the visible area: the background colour, then the children.
  void renderStage(const Stage& stage, BitmapData& frame, double scale = 1);

  // The runtime's BitmapData.draw: the source drawn over the target's pixels through `matrix`
  // (the source's own placement, colour transform, visibility and mask are left out, as the
  // runtime does; its children's are kept), then through `colorTransform`, clipped to `clip`
  // (target pixels) when given. smoothing = true smooths every picture inside; false leaves each
  // bitmap's own setting.
  void draw(BitmapData& target, const DisplayObject& source, const Matrix& matrix = {},
            const ColorTransform* colorTransform = nullptr, const Rectangle* clip = nullptr,
            bool smoothing = false);
  void draw(BitmapData& target, const BitmapData& source, const Matrix& matrix = {},
            const ColorTransform* colorTransform = nullptr, const Rectangle* clip = nullptr,
            bool smoothing = false);

  // Makes ahead what showing the picture in a frame at the last frame's scale takes (its
  // enlarged copy, above design size), so that the frame that first shows it need not.
  void prepare(const BitmapData& picture);

  // How many objects the caches hold pictures for (for tests and the benchmark's sanity).
  std::size_t cachedObjects() const;
  // How many paints of the last stage frame the kept bottom held (for tests and the benchmark).
  std::size_t restoredPaints() const;
  // How many pictures of drawings and texts it has made since it was made (for tests and the
  // benchmark: each is a rasterisation).
  std::size_t rastersMade() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rt
