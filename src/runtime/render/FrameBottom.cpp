/*
 * Records the paints of each frame, compares them with the previous frame's, and keeps a copy of
 * the pixels at the point where the likeness ends. A caller checks with keptPaints() and
 * keptPaintIs() that the new frame opens with the kept paints, calls restore() if so, then
 * begin(), next() before each paint, keep() when told to, and end(), which makes this frame's
 * record the one to compare with. releaseIdle() stands outside that cycle.
 */
#include "runtime/render/FrameBottom.h"

#include <algorithm>
#include <cstring>

#include "runtime/display/DisplayObject.h"

namespace rt {

FrameBottom::Paint FrameBottom::Paint::picture(const BitmapData& pic, const Matrix& world, const ColorMatrix& color,
                                               bool smooth, bool snap) {
  Paint p;
  p.kind = Kind::Picture;
  p.source = &pic;
  p.version = pic.version();
  p.world = world;
  p.color = color;
  p.smooth = smooth;
  p.snap = snap;
  return p;
}

FrameBottom::Paint FrameBottom::Paint::paths(const DisplayObject& obj, const void* drawing, std::uint64_t version,
                                             const Matrix& world, const ColorMatrix& color, double scale) {
  Paint p;
  p.owner = obj.weak_from_this();
  // A drawing's version is its own count: only its owner tells it from a new one at the same place.
  if (p.owner.expired()) return p;
  p.kind = Kind::Paths;
  p.source = drawing;
  p.version = version;
  p.world = world;
  p.color = color;
  p.scale = scale;
  return p;
}

FrameBottom::Paint FrameBottom::Paint::clipTo(const Rectangle& deviceRect) {
  Paint p;
  p.kind = Kind::Clip;
  p.clip = deviceRect;
  return p;
}

FrameBottom::Paint FrameBottom::Paint::endClip() {
  Paint p;
  p.kind = Kind::EndClip;
  return p;
}

bool FrameBottom::Paint::operator==(const Paint& o) const {
  if (kind == Kind::Unkept || kind != o.kind) return false;
  switch (kind) {
    case Kind::Picture:
      return source == o.source && version == o.version && world == o.world && color == o.color &&
             smooth == o.smooth && snap == o.snap;
    case Kind::Paths:
      // Neither owner ordering before the other means that both share one control block. The
      // weak_ptr keeps that block in being, so a new object at the old address cannot pass for the
      // old one.
      return source == o.source && version == o.version && world == o.world && color == o.color &&
             scale == o.scale && !owner.owner_before(o.owner) && !o.owner.owner_before(owner) && !owner.expired();
    case Kind::Clip:
      return clip == o.clip;
    case Kind::EndClip:
      return true;
    case Kind::Unkept:
      break;
  }
  return false;
}

std::size_t FrameBottom::keptPaints(const Key& key) const {
  return key == key_ && !pixels_.empty() ? kept_.size() : 0;
}

void FrameBottom::restore(BitmapData& frame) const {
  const std::size_t n = static_cast<std::size_t>(frame.width()) * static_cast<std::size_t>(frame.height());
  if (n == pixels_.size()) std::memcpy(frame.pixels(), pixels_.data(), n * sizeof(std::uint32_t));
}

void FrameBottom::begin(const Key& key, bool fromKept) {
  frameKey_ = key;
  painted_ = 0;
  recording_ = true;
  now_.clear();
  restored_ = 0;
  alike_ = true;
  alikeNow_ = 0;
  if (fromKept) {
    restored_ = kept_.size();
    // next() returns before recording a restored paint, so these are entered here; otherwise the
    // next frame would compare itself with a record that lacks its start.
    now_.assign(kept_.begin(), kept_.end());
    keptUsed_ = true;
    // Whether the previous frame began with the restored paints too.
    for (std::size_t i = 0; i < restored_ && alike_; ++i) {
      if (!(i < previous_.size() && previous_[i] == now_[i])) {
        alike_ = false;
        alikeNow_ = i;
      }
    }
  }
}

bool FrameBottom::next(const Paint& p, bool& keepNow) {
  keepNow = false;
  const std::size_t i = painted_++;
  if (i < restored_) return false;
  if (!recording_) return true;
  // Take frames A B C1, A B C2, A B C3. The second parts from the first at index 2, so alikeFor_
  // becomes 2; the third parts at 2 as well and asks for a copy. The fourth can start with
  // restored_ = 2, and as 2 > 2 fails, the same bottom is not copied again.
  if (alike_ && !(i < previous_.size() && previous_[i] == p)) {
    alike_ = false;
    alikeNow_ = i;
    // Worth keeping: a bottom beyond what was restored, that two frames in a row began with.
    keepNow = i > restored_ && i == alikeFor_;
  }
  // An Unkept paint equals nothing, so it has ended the likeness as well, and later paints need no
  // comparing.
  if (p.kind == Paint::Kind::Unkept) recording_ = false;
  else now_.push_back(p);
  return true;
}

void FrameBottom::keep(const BitmapData& frame) {
  const std::size_t n = static_cast<std::size_t>(frame.width()) * static_cast<std::size_t>(frame.height());
  pixels_.assign(frame.pixels(), frame.pixels() + n);
  // next() has already recorded the paint about to be drawn; cutting at alikeNow_ leaves it out,
  // as the pixels do not hold it yet.
  kept_.assign(now_.begin(), now_.begin() + static_cast<std::ptrdiff_t>(std::min(alikeNow_, now_.size())));
  key_ = frameKey_;
  keptUsed_ = true;
}

void FrameBottom::end() {
  // No difference was met, so the whole frame counts as alike.
  if (alike_) alikeNow_ = painted_;
  alikeFor_ = alikeNow_;
  previous_.swap(now_);
  now_.clear();
}

void FrameBottom::releaseIdle() {
  if (!keptUsed_) {
    // Swapping with an empty vector gives the memory back, which clear() need not do; with pixels_
    // empty, keptPaints() answers 0.
    std::vector<std::uint32_t>().swap(pixels_);
    kept_.clear();
  }
  keptUsed_ = false;
}

}  // namespace rt
