/*
 * Builds a fixed outer band with an inner sprite that applyLayout() scales and moves between three
 * layouts. A repeating timer picks layouts at random, and a mouse release steps through them in
 * order. The timer runs from startAutoRefresh() until a stop, a release on the inner sprite,
 * dispose() or destruction.
 */
#include "adverts/MaxStubBannerAdView.h"

#include <algorithm>
#include <string>

#include "adverts/MaxStubText.h"
#include "runtime/core/Random.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/TextField.h"

namespace {

constexpr std::uint32_t kBack = 0xDDDDDD;
constexpr std::uint32_t kInk = 0x888888;
constexpr double kLabelSize = 20;
constexpr double kSmall = 0.7;

}  // namespace

MaxStubBannerAdView::MaxStubBannerAdView(std::string_view adUnitId, double adScale)
    : adWidth_(static_cast<int>(BANNER_WIDTH * adScale)),
      adHeight_(static_cast<int>(BANNER_HEIGHT * adScale)) {
  setName(std::string(NAME));
  const double w = adWidth_;
  const double h = adHeight_;
  graphics()->beginFill(0x000000, 0.5);
  graphics()->drawRect(0, 0, w, h);
  graphics()->endFill();

  inner_ = std::make_shared<rt::Sprite>();
  inner_->graphics()->beginFill(kBack);
  inner_->graphics()->drawRect(0, 0, w, h);
  inner_->graphics()->endFill();
  const std::string size = "(" + std::to_string(adWidth_) + "x" + std::to_string(adHeight_) + ")";
  titleLabel_ = MaxStubText::label("ダミーバナー広告 " + size, kLabelSize, kInk, 0, w);
  titleLabel_->setY(h / 2 - 1 - titleLabel_->height());
  idLabel_ = MaxStubText::label("AdUnitId: " + std::string(adUnitId), kLabelSize, kInk, 0, w);
  idLabel_->setY(h / 2 + 1);
  inner_->addChild(titleLabel_);
  inner_->addChild(idLabel_);
  // The labels take no input of their own, so a release over them counts as one on the inner
  // sprite.
  inner_->setMouseChildren(false);
  inner_->addEventListener(rt::events::MOUSE_UP, [this](rt::Event&) {
    stopAutoRefresh();
    // Steps 0, 1, 2 and back to 0.
    applyLayout((layout_ + 1) % kLayoutCount);
  }, 0, this);
  addChild(inner_);
  applyLayout(1);
}

// The timer's callback holds this, so it must not outlive the banner.
MaxStubBannerAdView::~MaxStubBannerAdView() { stopAutoRefresh(); }

void MaxStubBannerAdView::applyLayout(int index) {
  layout_ = index;
  if (!inner_) return;
  const double w = adWidth_;
  const double h = adHeight_;
  // For a 640x100 banner, layout 0 fills the band; layouts 1 and 2 are 448x70 at x = 96, with y =
  // 0 and y = 30.
  const double s = index == 0 ? 1 : kSmall;
  inner_->setScaleX(s);
  inner_->setScaleY(s);
  inner_->setX(index == 0 ? 0 : (w - kSmall * w) / 2);
  inner_->setY(index == 2 ? h - kSmall * h : 0);
}

void MaxStubBannerAdView::startAutoRefresh() {
  // A second start keeps the running timer, and after dispose() there is nothing left to change.
  if (timer_ != 0 || !inner_) return;
  timer_ = rt::setInterval(kIntervalSec * 1000, [this] {
    // A random value of 0.5 gives 1.5, cut to layout 1; min keeps the index at 2 even for a value
    // of 1. The same layout may come up twice in a row.
    applyLayout(std::min(kLayoutCount - 1, static_cast<int>(rt::random() * kLayoutCount)));
  }, this);
}

void MaxStubBannerAdView::stopAutoRefresh() {
  if (timer_ == 0) return;
  rt::clearTimer(timer_);
  // Zero means that no timer runs, so the next start can set a new one.
  timer_ = 0;
}

std::string MaxStubBannerAdView::titleText() const { return titleLabel_ ? titleLabel_->text() : std::string(); }

std::string MaxStubBannerAdView::adUnitIdText() const { return idLabel_ ? idLabel_->text() : std::string(); }

void MaxStubBannerAdView::dispose() {
  stopAutoRefresh();
  if (inner_) inner_->removeEventListeners(rt::events::MOUSE_UP, this);
  graphics()->clear();
  removeChildren();
  inner_.reset();
  titleLabel_.reset();
  idLabel_.reset();
  // Leaving the parent comes last; no member is used after the parent lets go of the view.
  if (auto* p = parent()) p->removeChild(this);
}
