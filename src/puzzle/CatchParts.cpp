/*
 * Shows a carried part and flies it to a place or back to the strip. _union or _return sets stat
 * and begins the flight from the current position; flightStep then picks its factor from stat.
 * Neither flightStep nor the flight's end resets stat: park does that.
 */
#include "puzzle/CatchParts.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"

CatchParts::CatchParts() {
  setMouseEnabled(false);
  setMouseChildren(false);
  show(1, 1, 1);
}

void CatchParts::show(int world, int stage, int part) {
  if (picture_) removeChild(picture_.get());
  picture_.reset();
  Main* main = Main::getInstance();
  auto bmp = main && main->bitmapDataMaster ? main->bitmapDataMaster->getParts(world, stage, part) : nullptr;
  if (!bmp) return;
  picture_ = std::make_shared<rt::Bitmap>(bmp);
  picture_->setSmoothing(true);
  // A 60 x 40 picture goes to (-30, -20), which puts its centre on the origin.
  picture_->setX(-picture_->width() / 2);
  picture_->setY(-picture_->height() / 2);
  addChild(picture_);
}

void CatchParts::_start(int world, int stage, int part, int reuse) {
  stat = 1;
  my_no = part;
  // With part 7 and reuse 3, my_no stays 7 while picture 3 shows.
  parts_no = reuse > 0 ? reuse : part;
  out_flg = 0;
  show(world, stage, parts_no);
  setVisible(true);
}

void CatchParts::_union(rt::Point end, int place) {
  stat = 3;
  union_no = place;
  flight.begin({x(), y()}, end);
}

void CatchParts::_return(rt::Point end) {
  stat = 2;
  flight.begin({x(), y()}, end);
}

bool CatchParts::flightStep() {
  const rt::Point p = flight.step(stat == 3 ? kIntoPlace : kBack);
  setX(p.x);
  setY(p.y);
  return flight.ended();
}

void CatchParts::park() {
  stat = 0;
  setVisible(false);
  setX(kParkX);
  setY(kParkY);
}

double CatchParts::pictureWidth() const { return picture_ ? picture_->width() : 0; }
double CatchParts::pictureHeight() const { return picture_ ? picture_->height() : 0; }

void CatchParts::_remove() {
  if (picture_) removeChild(picture_.get());
  picture_.reset();
  flight = Flight{};
}
