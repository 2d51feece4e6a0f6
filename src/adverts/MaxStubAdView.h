// The ad simulator's rectangle advert: a half-dark box of the rectangle's size times the advert
// scale with its name and ad unit, sized and centred where the controller places it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "runtime/display/Sprite.h"

namespace rt {
class TextField;
}

class MaxStubAdView : public rt::Sprite {
 public:
  static constexpr int NOMINAL_WIDTH = 300;
  static constexpr int NOMINAL_HEIGHT = 250;

  MaxStubAdView(std::string_view adUnitId, double adScale);

  int adWidth() const { return adWidth_; }
  int adHeight() const { return adHeight_; }
  std::string titleText() const;
  std::string adUnitIdText() const;
  // Shown at widthFraction of the stage's width, keeping its shape, centred on (x, y).
  void place(double stageWidth, double widthFraction, double x, double y);
  void dispose();

 private:
  int adWidth_, adHeight_;
  std::shared_ptr<rt::TextField> titleLabel_, idLabel_;
};
