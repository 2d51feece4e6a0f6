// A part as the player carries it: one picture centred on the sprite's origin, held under the
// finger, then flying into a place or back to its slot on the strip. The scene keeps a pool of
// five and takes the first idle one.
#pragma once

#include <memory>

#include "puzzle/Flight.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Sprite.h"

class CatchParts : public rt::Sprite {
 public:
  // Shows the picture of part 1 of stage 1_1 until it carries a part of its own.
  CatchParts();

  // Held: carries `part` of stage world_stage, showing the picture of `reuse` when that is above 0
  // (a look-alike shows one picture for the whole class), else of the part itself.
  void _start(int world, int stage, int part, int reuse);
  // Flight into `place`, from where the sprite is to `end`.
  void _union(rt::Point end, int place);
  // Flight back to the strip, from where the sprite is to `end`.
  void _return(rt::Point end);
  // One step of the running flight (factor 0.5 into a place, 0.6 back); true when it has ended.
  bool flightStep();
  // Idle, hidden and parked off screen.
  void park();
  // Lets go of the picture when the scene is deleted.
  void _remove();

  int _my_no() const { return my_no; }
  // Picture size (0 x 0 without a picture).
  double pictureWidth() const;
  double pictureHeight() const;

  // 0 idle, 1 held, 2 flying back to the strip, 3 flying into a place.
  int stat = 0;
  int my_no = 0;     // the part carried
  int parts_no = 0;  // the part whose picture shows
  int union_no = 0;  // the place of a flight into a place
  int out_flg = 0;   // refusal mark of a flight into a place
  Flight flight;

  static constexpr double kIntoPlace = 0.5;
  static constexpr double kBack = 0.6;
  static constexpr double kParkX = 4000;
  static constexpr double kParkY = 1000;

 private:
  void show(int world, int stage, int part);
  std::shared_ptr<rt::Bitmap> picture_;
};
