/*
 * Shows a stage's item as a still picture and swaps it for a clip while that plays. _init builds
 * the picture and places it from the stage table, _start hides it and puts the clip in, and _loop
 * takes the clip out at its last frame and brings the picture back. clip_ doubles as the playing
 * flag, and clipScale_ carries the scale set in _init over to the clip.
 */
#include "screens/HirakuHako.h"

#include <string>

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/SoundMaster.h"
#include "runtime/core/NumberText.h"
#include "runtime/display/ArtLibrary.h"
#include "savedata/Tables.h"

namespace {

constexpr double kBoxScale = 0.25;
// Stage 4_1's finished object is drawn on a taller canvas that already stands it where its clip
// plays.
constexpr rt::Point kHouseOffset{-320, -692};

double cellNumber(const std::string& text) {
  const double v = rt::textToNumber(text);
  // NaN is the one value unequal to itself, so it is caught here before it can spread into a scale
  // or position.
  return v == v ? v : 0;  // a missing cell ("null") reads as 0
}

}  // namespace

HirakuHako::HirakuHako() : rt::MovieClip("HirakuHako") {}

void HirakuHako::bind() {
  rt::ArtLibrary::get().bindClass("HirakuHako", [] { return std::make_shared<HirakuHako>(); });
}

std::string HirakuHako::stageCell(int column) const {
  Main* main = Main::getInstance();
  if (!main || !main->_tables) return "";
  return main->_tables->getStageData(world_, stage_, column);
}

void HirakuHako::_init(std::int32_t world, std::int32_t stage, std::int32_t state) {
  removeChildren();
  clip_.reset();
  bmp_.reset();
  world_ = world;
  stage_ = stage;
  state_ = state;
  const int kind = state == 100 ? 1 : state == 3 ? 3 : 2;
  Main* main = Main::getInstance();
  auto data = main && main->bitmapDataMaster ? main->bitmapDataMaster->getHirakuAnimBmp(world, stage, kind) : nullptr;
  // Without a picture the item stays empty, since the old children are already gone.
  if (!data) return;
  bmp_ = std::make_shared<rt::Bitmap>(data, true);
  const double w = data->width(), h = data->height();
  if (kind == 3) {
    clipScale_ = cellNumber(stageCell(7));
    bmp_->setScaleX(clipScale_);
    bmp_->setScaleY(clipScale_);
    if (world == 4 && stage == 1) {
      bmp_->setX(kHouseOffset.x);
      bmp_->setY(kHouseOffset.y);
    } else {
      // Centres the picture on the origin and stands its bottom edge there: 400 by 300 at scale
      // 0.5 goes to (-100, -150).
      bmp_->setX(-w * clipScale_ / 2);
      bmp_->setY(-h * clipScale_);
    }
  } else {
    bmp_->setScaleX(kBoxScale);
    bmp_->setScaleY(kBoxScale);
    bmp_->setX(cellNumber(stageCell(9)));
    bmp_->setY(cellNumber(stageCell(8)));
  }
  rest_ = {bmp_->x(), bmp_->y()};
  addChild(bmp_);
}

void HirakuHako::_start() {
  if (clip_) return;
  auto made = std::dynamic_pointer_cast<rt::MovieClip>(
      rt::ArtLibrary::get().tryCreate("clear_" + std::to_string(world_) + "_" + std::to_string(stage_)));
  // Nothing has changed yet at this point, so a stage without a clip keeps its picture and its
  // input.
  if (!made) return;
  clip_ = made;
  if (bmp_) bmp_->setVisible(false);
  clip_->setScaleX(clipScale_);
  clip_->setScaleY(clipScale_);
  for (const char* back : {"_haikei", "_haikei2"}) {
    if (auto* b = clip_->getChildByName(back)) b->setVisible(false);
  }
  addChild(clip_);
  // Input stays off while the clip plays; _loop turns it on again.
  setMouseEnabled(false);
  const std::string se = stageCell(10);
  Main* main = Main::getInstance();
  // A cell of "0" means no sound, and "12" would play "SE_12".
  if (se != "0" && main && main->soundMaster) main->soundMaster->playSE("SE_" + se);
}

void HirakuHako::_loop() {
  if (!clip_ || clip_->currentFrame() < clip_->totalFrames()) return;
  if (bmp_) bmp_->setVisible(true);
  removeChild(clip_.get());
  clip_.reset();
  setMouseEnabled(true);
}
