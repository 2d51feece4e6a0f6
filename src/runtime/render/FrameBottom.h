// The bottom of the stage's frames, kept: the frame's pixels as they stood after the paints that
// the last frames began with alike (a backdrop, an assembly that holds still), so that a frame
// that begins with those paints again starts from a copy of the pixels instead of painting them.
//
// Why it gives the very same pixels: a paint is described by everything its pixels depend on (the
// picture and its version, which no other picture ever has; the transform; the colour map; the
// filter; the clip), and a frame's pixels after its first n paints depend on nothing but the
// frame's size, scale, visible area and background colour and those n paints. A frame whose first
// n paints equal the kept ones, on the same key, would paint exactly the kept bytes.
//
// The pixels are kept only where two frames in a row began alike up to the same paint, so that a
// frame whose bottom keeps changing does not pay for a copy it never uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Matrix.h"
#include "runtime/display/Rectangle.h"
#include "runtime/render/ColorMatrix.h"

namespace rt {

class DisplayObject;

class FrameBottom {
 public:
  // One paint of a frame, as far as its pixels go.
  struct Paint {
    enum class Kind : std::uint8_t {
      Unkept,   // one that cannot be told again (a group, an object no one owns): ends the bottom
      Picture,  // a picture laid through `world` (its version names its pixels)
      Paths,    // a drawing or a text painted from its paths at `scale`
      Clip,     // an upright clip to `clip` (device pixels) begins
      EndClip,  // and ends
    };
    Kind kind = Kind::Unkept;
    const void* source = nullptr;  // the picture, or the drawing or text
    std::uint64_t version = 0;     // of the picture; of the drawing or text (its own count)
    std::weak_ptr<const DisplayObject> owner;  // Paths: the object drawn, told apart from a new one
    Matrix world;
    ColorMatrix color;
    Rectangle clip;
    double scale = 0;
    bool smooth = false;
    bool snap = false;

    static Paint picture(const BitmapData& pic, const Matrix& world, const ColorMatrix& color, bool smooth, bool snap);
    static Paint paths(const DisplayObject& obj, const void* drawing, std::uint64_t version, const Matrix& world,
                       const ColorMatrix& color, double scale);
    static Paint clipTo(const Rectangle& deviceRect);
    static Paint endClip();

    // Equal paints give equal pixels; an Unkept paint equals none.
    bool operator==(const Paint& o) const;
  };

  // What a frame's pixels depend on besides its paints.
  struct Key {
    int width = 0;
    int height = 0;
    double scale = 0;
    Rectangle visible;
    std::uint32_t background = 0;
    bool operator==(const Key&) const = default;
  };

  // How many paints the kept pixels hold for a frame of this key (0: none kept for it).
  std::size_t keptPaints(const Key& key) const;
  // Whether the frame's paint number i (below keptPaints) is the kept one.
  bool keptPaintIs(std::size_t i, const Paint& p) const { return i < kept_.size() && kept_[i] == p; }
  // Copies the kept pixels into the frame (its size is the key's).
  void restore(BitmapData& frame) const;

  // A frame begins: from the kept pixels (already restored) when `fromKept`, else from its
  // background.
  void begin(const Key& key, bool fromKept);
  // Before each paint of the frame: whether to paint it (false: the restored pixels hold it).
  // `keepNow` is set when the frame's pixels as they stand should be kept (keep()) before it.
  bool next(const Paint& p, bool& keepNow);
  // Keeps the frame's pixels as they stand, with the paints so far.
  void keep(const BitmapData& frame);
  void end();
  // How many paints of the last frame the restored pixels held.
  std::size_t restored() const { return restored_; }

  // Lets the kept pixels go when they did not serve since the last call.
  void releaseIdle();

 private:
  Key key_;
  std::vector<Paint> kept_;  // the paints that made pixels_
  std::vector<std::uint32_t> pixels_;
  bool keptUsed_ = false;

  // The frame under way and the one before it.
  Key frameKey_;
  std::vector<Paint> now_, previous_;
  std::size_t painted_ = 0;   // paints seen in this frame
  std::size_t restored_ = 0;  // of which the restored pixels hold the first ones
  bool recording_ = false;    // no Unkept paint yet: now_ holds every paint so far
  bool alike_ = false;        // every paint so far is the previous frame's
  std::size_t alikeNow_ = 0;  // how many paints this frame began with as the previous one
  std::size_t alikeFor_ = 0;  // the same for the previous frame and the one before it
};

}  // namespace rt
