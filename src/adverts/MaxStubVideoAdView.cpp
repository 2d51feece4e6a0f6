/*
 * Draws a simulated video advert in code and turns a press on one of its buttons into a (rewarded,
 * failed) result. The constructor builds the labels and buttons once; later calls only swap texts
 * and visibility, so changing the mode rebuilds nothing. The buttons all lead to press, which uses
 * up the stored callback, so a callback must be set again for each show. After dispose the button
 * accessors answer null and the text ones an empty string.
 */
#include "adverts/MaxStubVideoAdView.h"

#include <utility>

#include "adverts/MaxStubText.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/TextField.h"

namespace {

constexpr std::uint32_t kBack = 0xDDDDDD;
constexpr std::uint32_t kInk = 0x555555;
constexpr double kLabelSize = 20;
constexpr double kButtonSize = 26;
constexpr double kButtonW = 250;
constexpr double kButtonH = 50;
constexpr double kCorner = 14;  // radius 7

}  // namespace

MaxStubVideoAdView::MaxStubVideoAdView(double width, double height) : w_(width), h_(height) {
  setName(std::string(NAME));
  graphics()->beginFill(kBack);
  graphics()->drawRect(0, 0, w_, h_);
  graphics()->endFill();

  idLabel_ = MaxStubText::label("AdUnitId: xxxxx", kLabelSize, kInk, 0, w_);
  idLabel_->setY(h_ / 2 - 100);
  addChild(idLabel_);
  titleLabel_ = MaxStubText::label("xxxxx (VideoAd)", kLabelSize, kInk, 0, w_);
  // Stacked upwards from the id label: at size 20 a label is 20 * 1.4 + 4 = 32 high, so the title
  // starts 5 + 32 = 37 above it.
  titleLabel_->setY(idLabel_->y() - 5 - titleLabel_->height());
  addChild(titleLabel_);

  // The close button shares this row with the rewarded pair and overlaps both: at width 640 it
  // spans 195-445, the pair 60-310 and 330-580. The two sets must not be visible together.
  const double top = h_ / 2 + 50;
  xButton_ = button("×", w_ - 70, 20, 50, 50, 40, false, false, false);
  closeButton_ = button("閉じる", w_ / 2 - kButtonW / 2, top, kButtonW, kButtonH, kButtonSize, true, false, false);
  watchedButton_ = button("最後まで視聴した", w_ / 2 - 10 - kButtonW, top, kButtonW, kButtonH, kButtonSize, true, true, false);
  interruptedButton_ = button("視聴を中断した", w_ / 2 + 10, top, kButtonW, kButtonH, kButtonSize, true, false, false);
  failedButton_ = button("再生失敗した", w_ / 2 - kButtonW / 2, top + kButtonH + 50, kButtonW, kButtonH, kButtonSize, true,
                         false, true);
  setUseCloseButton();
}

std::shared_ptr<rt::Sprite> MaxStubVideoAdView::button(std::string_view text, double x, double y, double w, double h,
                                                       double fontSize, bool outlined, bool rewarded, bool failed) {
  auto b = std::make_shared<rt::Sprite>();
  b->setX(x);
  b->setY(y);
  if (outlined) b->graphics()->lineStyle(2, kInk);
  b->graphics()->beginFill(kBack);
  b->graphics()->drawRoundRect(0, 0, w, h, kCorner);
  b->graphics()->endFill();
  auto label = MaxStubText::label(text, fontSize, kInk, 0, w);
  // A size 26 label is 40.4 high and starts at 4.8 in a 50 high button; the size 40 "×" is 60 high
  // and starts at -5, then moves to -4.
  label->setY((h - label->height()) / 2);
  if (!outlined) {  // the "×" sits 1 left and 1 down of the middle
    label->setX(-1);
    label->setY(label->y() + 1);
  }
  b->addChild(label);
  b->setMouseChildren(false);
  b->setButtonMode(true);
  b->addEventListener(rt::events::MOUSE_DOWN, [this, rewarded, failed](rt::Event&) { press(rewarded, failed); }, 0,
                      this);
  addChild(b);
  return b;
}

void MaxStubVideoAdView::press(bool rewarded, bool failed) {
  // The member is emptied before the call, so the callback may dispose the view or store a
  // successor without destroying the function that is running.
  if (auto callback = std::exchange(closeCallback_, nullptr)) callback(rewarded, failed);
}

void MaxStubVideoAdView::setTitle(std::string_view name) {
  if (titleLabel_) titleLabel_->setText(std::string(name) + " (VideoAd)");
}

void MaxStubVideoAdView::setAdUnitId(std::string_view id) {
  if (idLabel_) idLabel_->setText("AdUnitId: " + std::string(id));
}

void MaxStubVideoAdView::setUseCloseButton() {
  // One check covers the three buttons, since the constructor makes them and dispose drops them
  // together.
  if (!closeButton_) return;
  closeButton_->setVisible(true);
  watchedButton_->setVisible(false);
  interruptedButton_->setVisible(false);
}

void MaxStubVideoAdView::setUseRewardAndCancelButton() {
  if (!closeButton_) return;
  closeButton_->setVisible(false);
  watchedButton_->setVisible(true);
  interruptedButton_->setVisible(true);
}

void MaxStubVideoAdView::setCloseEventCallback(CloseCallback callback) { closeCallback_ = std::move(callback); }

std::string MaxStubVideoAdView::title() const { return titleLabel_ ? titleLabel_->text() : std::string(); }

std::string MaxStubVideoAdView::adUnitIdText() const { return idLabel_ ? idLabel_->text() : std::string(); }

void MaxStubVideoAdView::dispose() {
  closeCallback_ = nullptr;
  graphics()->clear();
  removeChildren();
  titleLabel_.reset();
  idLabel_.reset();
  xButton_.reset();
  closeButton_.reset();
  watchedButton_.reset();
  interruptedButton_.reset();
  failedButton_.reset();
  // Detaching comes last: the parent may hold the last reference, so no member is touched after
  // it.
  if (auto* p = parent()) p->removeChild(this);
}
