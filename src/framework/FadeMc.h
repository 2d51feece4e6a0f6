// One tile of the tile wipe: a piece of the screen's snapshot that falls into place from above
// (fall-in) or drops away downwards (drop-away), each after its own delay. It shows one of the
// bitmap cache's 80 tile pictures and ignores the pointer.
//
// A fall-in records its vertical steps; the drop-away of the same tile replays them from the last
// to the first, so a departure mirrors the arrival: small steps first, growing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Point.h"

class Main;

class FadeMc : public rt::MovieClip {
 public:
  // tileNo: the tile picture (0-79); (x, y): the rest position; sx and sy are not used.
  FadeMc(std::int32_t tileNo, double x, double y, double sx, double sy, std::int32_t delay, std::int32_t mode);

  // A new run from the tile's current position (its rest position after a completed fall-in).
  // mode 0 fall-in, 1 drop-away; a tile number above 0 points the bitmap at that tile picture
  // again.
  void _update(double sx, double sy, std::int32_t delay, std::int32_t mode, std::int32_t tileNo = -1);
  // ue slice: a tile of the top row. Nothing to do for it.
  void _ue_slice() {}
  // One frame of the tile's run.
  void _loop();
  // Lets go of the bitmap (the picture stays in the cache) and of the step list.
  void _remove();

  // 1 while the tile runs, 0 at rest.
  int _is_stat() const { return stat; }

  static constexpr int kSteps = 30;  // room in the step list; a fall-in takes 15
  static constexpr double kDrop = 1320;

 private:
  Main* main;  // not owned
  int stat = 0;
  std::shared_ptr<rt::Bitmap> myBmp;
  int anim_step = 0;  // 0 waiting out the delay, 1 moving
  int anim_cnt = 0;   // the delay countdown
  rt::Point end_point;
  int mode_flg = 0;
  int move_cnt = 0;  // index of the last recorded step
  std::vector<double> move_y = std::vector<double>(kSteps, 0.0);  // steps at 1 upwards; 0 stays 0
};
