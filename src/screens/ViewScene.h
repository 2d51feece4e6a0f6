// ViewScene: the gallery. Every stage of worlds 1 to 6 is an item of one diorama (zoomMc) that
// pans under one finger and zooms under two; a quick tap on a finished object zooms onto it and
// plays its clip with its sound. It arrives with the fall-in wipe, a move out to the whole island
// and the diorama's opening; the back button closes it again and returns to the stage select.
// Visiting clears the count of new gallery items.
//
// Touches reach the pan and zoom controller from the scene itself: its ground covers the whole
// visible area, so a touch anywhere begins on the scene.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "framework/IFScene.h"
#include "framework/SceneLoop.h"
#include "runtime/core/EventDispatcher.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/PointerEvent.h"
#include "screens/MyMultiDraggable.h"

class FadePop;
class HirakuHako;

class ViewScene : public rt::MovieClip, public IFScene {
 public:
  ViewScene();
  ~ViewScene() override;

  void _start() override;
  void play_loop(rt::Event& e) override;
  void _remove() override;
  void _delete() override;
  void _taiki() override;
  void _fukki() override;
  void _chudan() override {}
  void _active() override {}
  // The clips of the finished objects, which a tap plays.
  std::vector<std::string> artShownLater() const override;

  // Reached by tests.
  rt::MovieClip* zoom() const { return zoomMc_; }
  rt::MovieClip* anim() const { return _anim_; }
  HirakuHako* item(int no) const;
  MultiDraggable* controller() const { return multiDraggable.get(); }
  bool assisting() const { return moveAssistFlg == 1; }
  bool leaving() const { return ido_flg == 2; }

  static constexpr int kWorlds = 6;
  static constexpr int kStages = 5;

 private:
  void _touch_mc(const rt::PointerEvent& e);
  void _back(const rt::PointerEvent& e);
  void setMoveAssist();
  void setMoveAssist_in();
  // A move of `frames` frames that takes the screen point `from` by `off` and the scale to toScale.
  void startAssist(rt::Point from, rt::Point off, double toScale, int frames, int inFlg);

  rt::MovieClip* zoomMc_ = nullptr;
  rt::MovieClip* _anim_ = nullptr;
  rt::DisplayObject* back_btn_ = nullptr;

  // The stage states of worlds 1-6 as they were when the scene was made.
  std::array<std::array<std::int32_t, kStages + 1>, kWorlds + 1> clear_data{};
  std::map<int, HirakuHako*> anim_mc;                  // by item number (world - 1) x 5 + stage
  std::map<int, std::pair<int, int>> no_modosi;        // modosi: back from the number to world, stage
  std::unique_ptr<MyMultiDraggable> multiDraggable;
  std::shared_ptr<FadePop> fade_pop;
  SceneLoop loop_{*this, *this};

  std::int32_t ido_flg = 0;  // ido: moving away; 2 once the back button is accepted
  std::int32_t move_stop = 0;
  std::int32_t is_click = 0;
  std::int64_t touch_time = 0;

  // The move assist: a scripted move of the diorama over loop_num frames.
  std::int32_t moveAssistFlg = 0;  // 0 none, 1 running, 2 ended in this frame
  std::int32_t loop_num = 0;
  std::int32_t loop_cnt = 0;
  double moveX = 0, moveY = 0, moveScale = 0;
  std::int32_t in_flg = 0;  // 1 for the opening and closing moves
  std::int32_t _touch_world_no = 0;
  std::int32_t _touch_stage_no = 0;
  rt::Point assistFrom_;   // where the assist's point was on the screen when it started
  rt::Point assistPoint_;  // that point in the diorama
};
