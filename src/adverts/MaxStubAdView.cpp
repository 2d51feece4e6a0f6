/*
 * Draws the placeholder once at its full size with two centred labels; place() then only scales
 * and moves the finished sprite. After dispose() the labels are gone and the text getters return
 * empty strings.
 */
#include "adverts/MaxStubAdView.h"

#include "adverts/MaxStubText.h"
#include "runtime/display/TextField.h"

namespace {

constexpr std::uint32_t kInk = 0x888888;
constexpr double kLabelSize = 16;

}  // namespace

MaxStubAdView::MaxStubAdView(std::string_view adUnitId, double adScale)
    : adWidth_(static_cast<int>(NOMINAL_WIDTH * adScale)),
      adHeight_(static_cast<int>(NOMINAL_HEIGHT * adScale)) {
  setName("MaxExtension_" + std::to_string(NOMINAL_WIDTH) + "x" + std::to_string(NOMINAL_HEIGHT));
  const double w = adWidth_;
  const double h = adHeight_;
  graphics()->beginFill(0x000000, 0.5);
  graphics()->drawRect(0, 0, w, h);
  graphics()->endFill();
  const std::string size = "(" + std::to_string(adWidth_) + "x" + std::to_string(adHeight_) + ")";
  titleLabel_ = MaxStubText::label("ダミーレクタン広告 " + size, kLabelSize, kInk, 0, w);
  // The labels sit 2 pixels above and below the middle line.
  titleLabel_->setY(h / 2 - 2 - titleLabel_->height());
  idLabel_ = MaxStubText::label("AdUnitId: " + std::string(adUnitId), kLabelSize, kInk, 0, w);
  idLabel_->setY(h / 2 + 2);
  addChild(titleLabel_);
  addChild(idLabel_);
}

void MaxStubAdView::place(double stageWidth, double widthFraction, double x, double y) {
  // Worked out from the unscaled width, so repeated calls don't add up. With a stage 640 wide, a
  // fraction of 0.5 and a width of 600, the factor is 320/600 and the box appears 320 wide.
  const double factor = stageWidth * widthFraction / adWidth_;
  setScaleX(factor);
  setScaleY(factor);
  const double w = adWidth_ * factor;
  const double h = adHeight_ * factor;
  // The sprite's origin is its top left corner, hence the shift by half the shown size.
  setX(x - w / 2);
  setY(y - h / 2);
}

std::string MaxStubAdView::titleText() const { return titleLabel_ ? titleLabel_->text() : std::string(); }

std::string MaxStubAdView::adUnitIdText() const { return idLabel_ ? idLabel_->text() : std::string(); }

void MaxStubAdView::dispose() {
  graphics()->clear();
  removeChildren();
  titleLabel_.reset();
  idLabel_.reset();
  if (auto* p = parent()) p->removeChild(this);
}
