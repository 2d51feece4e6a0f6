// The ad simulator's banner: a half-dark band of the banner's size with a grey inner banner that
// changes its layout (full size, or smaller at the top or at the bottom) every 15 s while shown,
// as real banners refresh. A release over the inner banner steps to the next layout and stops the
// automatic changes until the next show.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/TimerQueue.h"
#include "runtime/display/Sprite.h"

namespace rt {
class TextField;
}

class MaxStubBannerAdView : public rt::Sprite {
 public:
  static constexpr std::string_view NAME = "MaxExtension_320x50";
  static constexpr int BANNER_WIDTH = 320;
  static constexpr int BANNER_HEIGHT = 50;
  static constexpr int kLayoutCount = 3;

  MaxStubBannerAdView(std::string_view adUnitId, double adScale);
  ~MaxStubBannerAdView() override;

  int adWidth() const { return adWidth_; }
  int adHeight() const { return adHeight_; }
  int layoutIndex() const { return layout_; }
  bool autoRefreshing() const { return timer_ != 0; }
  rt::Sprite* innerBanner() const { return inner_.get(); }
  std::string titleText() const;
  std::string adUnitIdText() const;

  void startAutoRefresh();
  void stopAutoRefresh();
  void dispose();

  // The change interval, in seconds.
  static constexpr int kIntervalSec = 15;

 private:
  void applyLayout(int index);

  int adWidth_, adHeight_;
  std::shared_ptr<rt::Sprite> inner_;
  std::shared_ptr<rt::TextField> titleLabel_, idLabel_;
  int layout_ = 1;
  rt::TimerId timer_ = 0;
};
