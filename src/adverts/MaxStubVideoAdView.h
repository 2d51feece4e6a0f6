// The ad simulator's full-screen video, for both kinds: a grey page with the advert's name and ad
// unit, and the buttons with which the person at the desktop ends it. In interstitial mode it
// offers "閉じる", in rewarded mode "最後まで視聴した" and "視聴を中断した"; "×" and "再生失敗した"
// are always there. A button acts on a press, and only the first press after a show does anything.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/display/Sprite.h"

namespace rt {
class TextField;
}

class MaxStubVideoAdView : public rt::Sprite {
 public:
  static constexpr std::string_view NAME = "MaxExtension_VIDEO_AD";
  // (rewarded, failed)
  using CloseCallback = std::function<void(bool rewarded, bool failed)>;

  MaxStubVideoAdView(double width, double height);

  void setTitle(std::string_view name);
  void setAdUnitId(std::string_view id);
  void setUseCloseButton();
  void setUseRewardAndCancelButton();
  void setCloseEventCallback(CloseCallback callback);
  void dispose();

  // The buttons, for tests and the input-script table.
  rt::Sprite* xButton() const { return xButton_.get(); }
  rt::Sprite* closeButton() const { return closeButton_.get(); }
  rt::Sprite* watchedButton() const { return watchedButton_.get(); }
  rt::Sprite* interruptedButton() const { return interruptedButton_.get(); }
  rt::Sprite* failedButton() const { return failedButton_.get(); }
  std::string title() const;
  std::string adUnitIdText() const;

 private:
  std::shared_ptr<rt::Sprite> button(std::string_view label, double x, double y, double w, double h, double fontSize,
                                     bool outlined, bool rewarded, bool failed);
  void press(bool rewarded, bool failed);

  double w_, h_;
  std::shared_ptr<rt::TextField> titleLabel_, idLabel_;
  std::shared_ptr<rt::Sprite> xButton_, closeButton_, watchedButton_, interruptedButton_, failedButton_;
  CloseCallback closeCallback_;
};
