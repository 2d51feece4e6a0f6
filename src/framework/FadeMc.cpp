/*
 * Moves one tile frame by frame: _update arms a run, and _loop counts down the delay, then moves
 * the tile until it is within 1 of end_point.y. A fall-in fills move_y and leaves move_cnt on its
 * last step; a drop-away walks move_cnt back down, so it relies on the fall-in before it.
 */
#include "framework/FadeMc.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"

FadeMc::FadeMc(std::int32_t tileNo, double x, double y, double sx, double sy, std::int32_t delay, std::int32_t mode)
    : main(Main::getInstance()) {
  removeChildren();
  setX(x);
  setY(y);
  BitmapDataMaster* cache = main ? main->bitmapDataMaster.get() : nullptr;
  myBmp = std::make_shared<rt::Bitmap>(cache ? cache->getFadeBmp(tileNo) : nullptr, true);
  addChild(myBmp);
  setMouseEnabled(false);
  setMouseChildren(false);
  _update(sx, sy, delay, mode);
}

void FadeMc::_update(double, double, std::int32_t delay, std::int32_t mode, std::int32_t tileNo) {
  if (tileNo > 0 && myBmp && main && main->bitmapDataMaster) {
    myBmp->setBitmapData(main->bitmapDataMaster->getFadeBmp(tileNo));
  }
  stat = 1;
  end_point = {x(), y()};
  mode_flg = mode;
  setX(end_point.x);
  if (mode_flg == 0) {
    setY(end_point.y - kDrop);
    setAlpha(0);
    // The list holds the steps of this fall-in only: a second fall-in on the same tile would
    // otherwise write past its end.
    std::fill(move_y.begin(), move_y.end(), 0.0);
    move_cnt = 0;
  } else {
    setY(end_point.y);
    end_point.y += kDrop;
    setAlpha(1);
  }
  anim_step = 0;
  anim_cnt = delay;
}

void FadeMc::_loop() {
  if (stat == 0) return;
  if (anim_step == 0) {
    // The test follows the decrement: a delay of 1 spends two calls here, and the first move comes
    // on the third.
    if (--anim_cnt < 0) anim_step = 1;
    return;
  }
  if (mode_flg == 0) {
    // Each step covers 0.4 of what is left: 528 of 1320, then 316.8. After 15 steps about 0.62 is
    // left, which ends the run.
    const double step = (end_point.y - y()) * 0.4;
    if (move_cnt + 1 < static_cast<int>(move_y.size())) {
      ++move_cnt;
      move_y[static_cast<std::size_t>(move_cnt)] = step;
    }
    setY(y() + step);
    setAlpha(alpha() + 0.1);
  } else {
    if (move_cnt >= 0 && move_cnt < static_cast<int>(move_y.size())) {
      setY(y() + move_y[static_cast<std::size_t>(move_cnt)]);
    } else {
      // Reached when the recorded steps are used up: it puts the tile inside the finishing margin,
      // so the run ends in this call.
      setY(end_point.y - 1);
    }
    --move_cnt;
  }
  if (y() >= end_point.y - 1) {
    setAlpha(1);
    if (mode_flg == 1) setVisible(false);
    setY(end_point.y);
    anim_cnt = 0;
    anim_step = 0;
    stat = 0;
  }
}

void FadeMc::_remove() {
  if (myBmp) removeChild(myBmp.get());
  myBmp.reset();
  move_y.clear();
  move_y.shrink_to_fit();
}
