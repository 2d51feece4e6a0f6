// A display object that shows a picture at its origin, one design unit per pixel. Pictures are
// shared: the bitmap cache hands the same picture to every bitmap that shows it.
#pragma once

#include <memory>

#include "runtime/display/BitmapData.h"
#include "runtime/display/DisplayObject.h"

namespace rt {

class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(std::shared_ptr<BitmapData> data = nullptr, bool smoothing = false)
      : DisplayObject(DisplayKind::Bitmap), data_(std::move(data)), smoothing_(smoothing) {}

  const std::shared_ptr<BitmapData>& bitmapData() const { return data_; }
  void setBitmapData(std::shared_ptr<BitmapData> data) {
    if (data_ != data) DisplayVersion::bump();
    data_ = std::move(data);
  }
  bool smoothing() const { return smoothing_; }
  void setSmoothing(bool on) {
    if (smoothing_ != on) DisplayVersion::bump();
    smoothing_ = on;
  }
  // Snap to whole device pixels when drawn untransformed (on by default, as in the runtime).
  bool pixelSnapping() const { return pixelSnapping_; }
  void setPixelSnapping(bool on) {
    if (pixelSnapping_ != on) DisplayVersion::bump();
    pixelSnapping_ = on;
  }

  // The picture's box; a bitmap is hit on its whole box, transparent pixels included.
  Rectangle contentBounds() const override {
    if (!data_) return {};
    return {0, 0, static_cast<double>(data_->width()), static_cast<double>(data_->height())};
  }
  bool contentHit(const Point& local, bool) const override { return contentBounds().contains(local); }

 private:
  std::shared_ptr<BitmapData> data_;
  bool smoothing_;
  bool pixelSnapping_ = true;
};

}  // namespace rt
