/*
 * Steps the gallery once a frame from play_loop, which does nothing else while the wipe runs.
 * Otherwise the diorama follows either a scripted move (the assist) or the fingers. A tap only
 * leaves an item number in is_click; play_loop turns it into a zoom unless the touch also panned
 * or zoomed. A finished assist sets moveAssistFlg to 2, which starts the tapped item or the
 * diorama's own timeline. With ido_flg at 2 the same steps lead through the closing and the
 * leaving wipe to the stage select.
 */
#include "screens/ViewScene.h"

#include <cmath>
#include <string>

#include "adverts/AdManager.h"
#include "framework/BitmapDataMaster.h"
#include "framework/FadePop.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/Pro.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/SoundMaster.h"
#include "framework/Tutility.h"
#include "puzzle/PuzzleRules.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/ArtLibrary.h"
#include "screens/HirakuHako.h"
#include "screens/SelectScene.h"

namespace {

constexpr rt::Point kGoal{320, 560};  // where the moves bring their point: the design area's middle
constexpr double kOverviewScale = 0.25;
constexpr int kOpenFrames = 24;
constexpr int kCloseFrames = 16;
constexpr int kZoomFrames = 8;
constexpr int kShortZoomFrames = 4;
constexpr std::int64_t kQuickTapMs = 200;
constexpr int kRestFrame = 30;         // the diorama has opened
constexpr int kCloseFrame = 31;        // its closing starts
constexpr int kOpenSoundFrame = 7;
constexpr int kCloseSoundFrame = 40;

// The art's symbol, once the items' class is bound (they are made with the scene's art).
std::string_view sceneArt() {
  HirakuHako::bind();
  return "ViewScene";
}

Main* app() { return Main::getInstance(); }

}  // namespace

ViewScene::ViewScene() : rt::MovieClip(sceneArt()) {
  zoomMc_ = child<rt::MovieClip>("zoomMc");
  _anim_ = zoomMc_ ? zoomMc_->child<rt::MovieClip>("_anim") : nullptr;
  back_btn_ = getChildByName("back_btn");
  Main* main = app();
  const rt::Value saved = main && main->so ? rt::Value(main->so->data->get("clear_data")) : rt::Value();
  for (int w = 1; w <= kWorlds; ++w) {
    for (int s = 1; s <= kStages; ++s) {
      clear_data[w][s] = saved[w][s].toInt();
      auto* item = _anim_ ? _anim_->child<HirakuHako>("mc_" + std::to_string(w) + "_" + std::to_string(s)) : nullptr;
      // An item absent from the art stays out of both maps, so item() returns null for it; its
      // clear_data is filled all the same.
      if (!item) continue;
      // World 2, stage 3 gives (2 - 1) x 5 + 3 = 8.
      const int no = (w - 1) * kStages + s;
      anim_mc[no] = item;
      no_modosi[no] = {w, s};
      item->_init(w, s, clear_data[w][s]);
      // Touches on an item's parts then count for the item itself, the object the number is
      // registered for.
      item->setMouseChildren(false);
      if (main && main->myClickManager) {
        main->myClickManager->addEventListener(item, [this](const rt::PointerEvent& e) { _touch_mc(e); });
        main->myClickManager->setKey(item, no);
      }
    }
  }
  if (zoomMc_) {
    multiDraggable = std::make_unique<MyMultiDraggable>(zoomMc_->self(), this);
    const double h = main && main->pro ? main->pro->dispHoseiY : 0;
    // The area grows by h on every side: with h = 50 it runs from -150 to 1270 across and from
    // -170 to 810 down.
    multiDraggable->setViewArea(-100 - h, 1220 + h, -120 - h, 760 + h);
    multiDraggable->setScaleLimit(0.25, 2);
    multiDraggable->setScaleLimitOver(0.25, 3);
  }
}

ViewScene::~ViewScene() = default;

HirakuHako* ViewScene::item(int no) const {
  auto it = anim_mc.find(no);
  return it == anim_mc.end() ? nullptr : it->second;
}

// State 3 is also what _touch_mc asks for, so the clips listed are those a tap can reach.
std::vector<std::string> ViewScene::artShownLater() const {
  std::vector<std::string> clips;
  for (int w = 1; w <= kWorlds; ++w) {
    for (int s = 1; s <= kStages; ++s) {
      if (clear_data[w][s] == 3) clips.push_back("clear_" + PuzzleRules::stageName(w, s));
    }
  }
  return clips;
}

void ViewScene::_start() {
  Main* main = app();
  loop_.on();
  const int h = main && main->pro ? main->pro->dispHoseiY : 0;
  // Half the width beyond 640: a display 768 wide gives 64, and the back button moves that far
  // left. The shift is relative to its present place, so a second run of _start would move it
  // again.
  const int hx = main ? static_cast<int>((main->displayWidth - 640) / 2) : 0;
  if (back_btn_) {
    back_btn_->setY(back_btn_->y() - h);
    back_btn_->setX(back_btn_->x() - hx);
  }
  if (main && main->myClickManager) {
    if (back_btn_) main->myClickManager->addEventListener(back_btn_, [this](const rt::PointerEvent& e) { _back(e); });
    // Every press on the scene restarts the clock that setMoveAssist reads to tell a quick tap
    // from a held finger.
    main->myClickManager->addEventListenerDown(this, [this](const rt::PointerEvent&) { touch_time = rt::getTimer(); });
  }
  if (_anim_) _anim_->gotoAndStop(1);
  // This only prepares the opening move. play_loop returns early during the wipe, so the first
  // step comes after it.
  setMoveAssist_in();
  if (main && main->so) main->so->data->set("view_new", 0);
  if (!fade_pop) {
    fade_pop = FadePop::arrive(*this);
    if (zoomMc_) zoomMc_->setVisible(false);
  }
  if (_anim_) {
    // Only the container itself stops taking touches; the items inside it still have to receive
    // their taps.
    _anim_->setMouseEnabled(false);
    for (int i = 1; i <= 4; ++i) {
      if (auto* ie = _anim_->child<rt::DisplayObjectContainer>("ie_" + std::to_string(i))) {
        ie->setMouseEnabled(false);
        Tutility::toEnabled(*ie, false);
      }
    }
  }
  if (main && main->soundMaster) main->soundMaster->playFadeBGM("select_bgm", 1000);
  if (main && main->adManager) main->adManager->showFooter();
}

void ViewScene::play_loop(rt::Event&) {
  Main* main = app();
  if (fade_pop && fade_pop->_is_stat() == 1) {
    fade_pop->_loop();
    // Mode 1 is the leaving wipe, set by _init(1) further down; its end is what hands over to the
    // stage select. Mode 0 is the arrival, whose end reveals the diorama that _start hid.
    if (ido_flg == 2 && fade_pop->_is_stat() == 0 && fade_pop->_is_mode() == 1) {
      fade_pop->_end();
      if (main && main->sceneController) main->sceneController->toScene(SceneClass::of<SelectScene>());
    }
    if (fade_pop && fade_pop->_is_stat() == 0 && fade_pop->_is_mode() == 0 && zoomMc_) zoomMc_->setVisible(true);
    return;
  }
  // _remove destroys the controller, so a step after it ends here.
  if (!_anim_ || !multiDraggable) return;

  const int frame = _anim_->currentFrame();
  if (frame == kOpenSoundFrame || frame == kCloseSoundFrame) {
    if (main && main->soundMaster) main->soundMaster->playSE("SE_KAIHEI");
  } else if (frame == kRestFrame && move_stop == 1 && ido_flg == 0) {
    // Clearing move_stop makes this happen once, however long the timeline rests on frame 30.
    // Until then the fingers have no control.
    move_stop = 0;
    multiDraggable->_start();
  } else if (frame == _anim_->totalFrames() && ido_flg == 2) {
    if (fade_pop) {
      fade_pop->_init(1);
      // The snapshot has to be taken while the diorama is still visible, as it is hidden right
      // after the wipe opens.
      if (main && main->bitmapDataMaster) main->bitmapDataMaster->snapshot(*this);
      fade_pop->_open();
      raiseToTop(fade_pop.get());
    }
    if (zoomMc_) zoomMc_->setVisible(false);
    return;
  }

  if (moveAssistFlg == 1) {
    multiDraggable->moment_clear();
    // The steps are counted from 1 and the end is noticed one frame later: with loop_num = 8 the
    // diorama moves on frames 1 to 8 and the assist ends on the ninth.
    if (++loop_cnt > loop_num) {
      moveAssistFlg = 2;
      moveX = moveY = moveScale = 0;
    } else {
      const double s = zoomMc_->scaleX() + moveScale;
      multiDraggable->setScale(s, s);
      // Scaling about (320, 480) alone would carry the point away by the growth of its distance
      // from there: the point goes its straight way to the goal instead, one step a frame, so a
      // zoom ends on the object it was aimed at.
      const rt::Point at = zoomMc_->matrix().transformPoint(assistPoint_);
      // From (480, 400) with a step of (-20, 20), the point is due at (420, 460) on the third
      // frame. Reckoning from the start and not from the last position keeps errors from adding
      // up.
      const rt::Point due = assistFrom_ + rt::Point{moveX, moveY} * loop_cnt;
      multiDraggable->slide(due.x - at.x, due.y - at.y);
      multiDraggable->fix();
    }
  } else {
    multiDraggable->play_loop();
  }

  if (moveAssistFlg == 2) {
    // The end is used up in the frame it occurs, so the item or the timeline is started once.
    moveAssistFlg = 0;
    if (in_flg == 0 && ido_flg == 0) {
      if (auto* it = item((_touch_world_no - 1) * kStages + _touch_stage_no)) it->_start();
    } else if (in_flg == 1) {
      // The closing move continues into the closing frames from 31, the opening move into the
      // opening from frame 1.
      _anim_->gotoAndPlay(ido_flg == 2 ? kCloseFrame : 1);
    }
  }

  for (auto& [no, it] : anim_mc) it->_loop();
  // A touch that moved or zoomed the diorama is no tap. This test must come before setMoveAssist
  // and before the flags are reset.
  if (multiDraggable->isZoom() || multiDraggable->isMove()) is_click = 0;
  if (is_click != 0) setMoveAssist();
  multiDraggable->flgReset();
}

void ViewScene::_touch_mc(const rt::PointerEvent& e) {
  if (!_anim_ || _anim_->currentFrame() != kRestFrame || ido_flg != 0) return;
  Main* main = app();
  if (!main || !main->myClickManager) return;
  const int no = main->myClickManager->getKey(e);
  auto at = no_modosi.find(no);
  if (at == no_modosi.end()) return;
  if (clear_data[at->second.first][at->second.second] != 3) return;
  // The first item tapped in a frame wins; play_loop clears the number when it handles it.
  if (is_click == 0) is_click = no;
}

// Turns the recorded tap into a zoom towards the item. The number is cleared first, so a tap
// refused below is not tried again on the next frame.
void ViewScene::setMoveAssist() {
  const int no = is_click;
  is_click = 0;
  // The time runs from the press to this frame step, not to the release; exactly 200 ms still
  // passes.
  if (rt::getTimer() - touch_time > kQuickTapMs) return;
  HirakuHako* it = item(no);
  if (!it || it->_is_anim()) return;
  rt::Point p = it->localToGlobal({0, 0});
  // The aim is half the item's height above its origin, with the height measured in the scene's
  // coordinates, so it fits the current zoom.
  p.y -= it->getBounds(this).height / 2;
  // Items 16 and 21 are the first stages of worlds 4 and 5; they are brought to scale 1 and the
  // others to 2.
  const double toScale = (no == 16 || no == 21) ? 1 : 2;
  // An offset of (60, 40) would take steps of 7.5 and 5 over 8 frames. Both are below 10, so 4
  // frames are used, with steps of 15 and 10.
  double frames = kZoomFrames;
  const rt::Point off = kGoal - p;
  // Compared with their signs: any step to the left or upwards counts as small.
  if (off.x / frames < 10 && off.y / frames < 10) frames = kShortZoomFrames;
  _touch_world_no = no_modosi[no].first;
  _touch_stage_no = no_modosi[no].second;
  startAssist(p, off, toScale, static_cast<int>(frames), 0);
}

// Prepares the move to the overview for both the opening and the closing. It takes control from
// the fingers, and play_loop gives it back only while ido_flg is 0. The frame count also depends
// on ido_flg, so _back must set that first.
void ViewScene::setMoveAssist_in() {
  move_stop = 1;
  if (multiDraggable) multiDraggable->_stop();
  auto* centre = zoomMc_ ? zoomMc_->getChildByName("_center") : nullptr;
  // Without a _center child the point is the goal itself: the offset is zero and only the scale
  // changes.
  const rt::Point p = centre ? centre->localToGlobal({0, 0}) : kGoal;
  const rt::Point off = kGoal - p;
  startAssist(p, off, kOverviewScale, ido_flg == 2 ? kCloseFrames : kOpenFrames, 1);
}

// Replaces any assist still running, starting from the scale reached so far. frames is a divisor
// and must not be 0; the callers pass 4, 8, 16 or 24.
void ViewScene::startAssist(rt::Point from, rt::Point off, double toScale, int frames, int inFlg) {
  const double s = zoomMc_ ? zoomMc_->scaleX() : 1;
  assistFrom_ = from;
  // The point is kept in the diorama's own coordinates, so play_loop can find where each new scale
  // has carried it.
  assistPoint_ = zoomMc_ ? zoomMc_->matrix().inverted().transformPoint(from) : from;
  loop_num = frames;
  loop_cnt = 0;
  moveX = off.x / frames;
  moveY = off.y / frames;
  // Going from scale 2 to 0.25 over 16 frames changes the scale by -0.109375 a frame.
  moveScale = (toScale - s) / frames;
  in_flg = inFlg;
  moveAssistFlg = 1;
}

// Also accepted during a tap's zoom: the closing move takes its place, and in_flg 1 keeps the
// tapped item from starting.
void ViewScene::_back(const rt::PointerEvent&) {
  if (!_anim_ || _anim_->currentFrame() != kRestFrame || ido_flg != 0) return;
  ido_flg = 2;
  if (back_btn_) back_btn_->setVisible(false);
  setMoveAssist_in();
}

void ViewScene::_remove() {
  loop_.leave();
  // The controller is made only in the constructor, so the scene cannot pan or zoom again after
  // this.
  if (multiDraggable) multiDraggable->_remove();
  multiDraggable.reset();
}

void ViewScene::_delete() {
  if (fade_pop) fade_pop->_remove();
  fade_pop.reset();
  // The maps and pointers refer to display children they do not own, so they are dropped before
  // the children are removed.
  anim_mc.clear();
  no_modosi.clear();
  zoomMc_ = nullptr;
  _anim_ = nullptr;
  back_btn_ = nullptr;
  removeChildren();
}

void ViewScene::_taiki() { loop_.hold(); }

void ViewScene::_fukki() { loop_.on(); }
