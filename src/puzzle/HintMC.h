// The hint ghost: the grey picture of the hinted part, centred on its place in the assembly (it is
// a child of the assembly clip), blinking one second shown and one hidden until a part is accepted
// into that place or the player undoes.
#pragma once

#include <memory>

#include "runtime/display/Sprite.h"

class HintMC : public rt::Sprite {
 public:
  // Shows part 1's picture as a placeholder and hides itself.
  HintMC(int world, int stage);

  // Opens on place P: shown at alpha 0.8 with the grey picture of P's part (its reuse part when
  // the part table names one), the blink counted from 0.
  void _open(int place);
  // One frame of the blink.
  void _loop();
  // Closes when open on that place: hidden, alpha 1, parked off the assembly.
  void _close(int place);
  int _is_stat() const { return stat; }
  int selectParts() const { return select_parts; }
  void _remove();

  static constexpr double kAlpha = 0.8;
  static constexpr double kParkX = 3000;
  static constexpr double kParkY = 3000;

 private:
  void showPart(int part);

  int stat = 0;
  int world_;
  int stage_;
  int select_parts = 0;
  int fps;
  int cnt = 0;  // the blink counter
  std::shared_ptr<rt::Sprite> holder_;
};
