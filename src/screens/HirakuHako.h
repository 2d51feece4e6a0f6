// HirakuHako (hiraku hako: the box that opens): one stage's item in the gallery's diorama. It
// shows the stage's locked box, its closed box, or its finished object standing on the item's
// origin; a cleared item plays the finished object's clip, with the stage's sound, when tapped.
// Made by the art library for the diorama's "mc_W_S" children (bind).
#pragma once

#include <cstdint>
#include <memory>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Point.h"

class HirakuHako : public rt::MovieClip {
 public:
  HirakuHako();
  // Makes the library build this class for the symbol "HirakuHako".
  static void bind();

  // Drops whatever the item held and shows the picture for the stage state (100 locked, 0-2
  // unlocked, 3 cleared).
  void _init(std::int32_t world, std::int32_t stage, std::int32_t state);
  // Plays the finished object's clip (cleared items only); nothing while one plays.
  void _start();
  // Per frame: the clip ends once it reaches its last frame.
  void _loop();
  bool _is_anim() const { return static_cast<bool>(clip_); }

  rt::Point restPosition() const { return rest_; }
  rt::Bitmap* picture() const { return bmp_.get(); }

 private:
  std::string stageCell(int column) const;

  std::int32_t world_ = 0;
  std::int32_t stage_ = 0;
  std::int32_t state_ = 100;
  std::shared_ptr<rt::Bitmap> bmp_;
  std::shared_ptr<rt::MovieClip> clip_;
  double clipScale_ = 1;
  rt::Point rest_;
};
