// SelectScene: the stage select, the hub of the game. It shows the keys held, three panels of stage
// boxes (worlds 1-3, worlds 4-6, the final box of 7_1), buttons to change panel, the gallery
// button, the in-house wall button and the sound switch, and applies every progress rule outside
// the puzzle: unlocking a stage with a key, starting (and replaying) a stage, the reveal of the
// final box after the 30th clear, the rating prompt and the gallery badge.
//
// It leaves only to the puzzle (the stage in NEXT_WORLD / NEXT_STAGE of Main) or to the gallery,
// through the tile wipe, and saves on every leave, right after keys are spent and on suspension.
//
// Art ("SelectScene"): headerMC (kagi_txt_1 to _3, the sound switch soundBtn, osusumeBtn), view_btn
// with kansei_do, the badge view_new, moveBtn_1 and moveBtn_2, index_mc.index_txt, the panels
// itiran_1 to _3 (boxes btn_W_S and btn_31), the star overlay itiran_no (no_P_J), dummy.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "framework/IFScene.h"
#include "framework/SceneLoop.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/PointerEvent.h"

class FadePop;
class HakoMC;
class HakoMC31;
class KaihoPop;
class Main;
class ReviewPop;
class SelectStar;
class StagePop;
class TKaihoPop;

class SelectScene : public rt::MovieClip, public IFScene {
 public:
  SelectScene();
  ~SelectScene() override;

  void _start() override;
  void play_loop(rt::Event& e) override;
  void _remove() override;
  void _delete() override;
  void _taiki() override;
  void _fukki() override;
  // The screen's save: the stage just cleared, the keys and the stage states, flushed.
  void _chudan() override;
  void _active() override {}

  static constexpr int MAX_PANNEL = 3;  // pannel: panel
  static constexpr int MAX_STAGE = 6;   // worlds on panels 1 and 2
  static constexpr int ONE_LINE = 5;    // boxes in a row
  static constexpr int ONE_PANNEL = 15;
  static constexpr int kFinal = 31;     // stage number of 7_1
  static constexpr int kSlideFrames = 10;

  // --- working copies (read when made, written by the save) ---
  // clear data: stage states by world 1-7 and stage 1-5 (100 locked, 0 new, 1 opened, 2 started,
  // 3 cleared).
  std::array<std::array<int, 6>, 8> clear_data{};
  std::array<int, 4> kagi_su{};  // keys held, by kind 1-3
  int clear_world = 0;           // the stage cleared for the first time most recently
  int clear_stage = 0;
  int soundFlg = 0;  // 0 on, 1 off

  // --- fixed when made ---
  int clear_su = 0;    // stages of worlds 1-6 cleared (su: count)
  int review_flg = 0;  // 1: the rating prompt is due on this visit

  // --- the screen's state ---
  int target_pannel = 1;
  int ido_flg = 0;          // ido: move. 1 leaving for the puzzle, 2 for the gallery
  int sukosi_delay = 0;     // sukosi: a little. The box whose clear stamp plays
  int last_kumipa_flg = 0;  // the final box's reveal: 0, 1-60, 100, 200, 300
  int kaiho_anim_stat = 0;  // the unlock animation: 0, 1 waiting for the pop-up, 2 keys flying
  int kaiho_world = 0;
  int kaiho_stage = 0;
  int target_world = 0;
  int target_stage = 0;
  int move_stat = 0;  // the panel change: 0, 1 / 2 slide, 3 drop-in of 15 boxes, 4 of the final box
  int sub_pannel = 0;  // the leaving panel
  std::array<int, 16> move_dalay{};  // countdowns by position 1-15
  int se_no = 1;                     // the next drop-in sound, 1-5

  // Whether input is refused now (the input gate).
  bool _return_check() const;
  // The widgets, for the tests that look at them.
  HakoMC* box(int n) const;
  HakoMC31* finalBox() const;
  StagePop* stagePop() const { return stage_pop.get(); }
  KaihoPop* kaihoPop() const { return kaiho_pop.get(); }
  TKaihoPop* tkaihoPop() const { return tkaiho_pop.get(); }
  ReviewPop* reviewPop() const { return review_pop.get(); }
  FadePop* fadePop() const { return fade_pop.get(); }
  rt::MovieClip* unlockClip(int i) const { return i >= 0 && i < 4 ? kaiho_anim_mc[i].get() : nullptr; }

 private:
  // Taps.
  void _move_btn(const rt::PointerEvent& e);
  void _sound_btn();
  void _view_btn();
  void _osusume_btn();
  void _select_btn(const rt::PointerEvent& e);

  // Frame-step parts.
  void arrival();
  void finalBoxPhase();
  void unlockAnimation();
  bool unlock();
  bool finalUnlock();
  void startStage();
  void review_open();
  void dropAway();

  // Panels.
  void startPanelChange(int panel, int direction, bool pressButton);
  void move_acttion();
  void zizen_henko();
  void all_visible(int hide);
  void showIndex();
  rt::MovieClip* panel(int n) const;
  SelectStar* star(int position, int j) const;
  rt::MovieClip* stampOf(int n) const;
  static int panelOf(int world);
  int state(int world, int stage) const { return clear_data[world][stage]; }
  int difficulty(int n) const;
  void setKeyText(int kind);
  void addUnlockClip(int index, rt::DisplayObjectContainer& onto, double x, double y, int frame);
  // Takes every unlock clip off the screen and lets go of it.
  void removeUnlockClips();
  void snapshot(bool second);

  Main* main = nullptr;  // not owned
  SceneLoop loop_{*this, *this};
  std::array<rt::MovieClip*, 4> itiran_mc{};  // itiran: list (the panels), by number 1-3
  std::array<rt::DisplayObject*, 32> button_mc{};  // the boxes by stage number
  std::array<std::array<int, 2>, 32> no_modosi{};  // modosi: back. World and stage by stage number
  std::array<std::shared_ptr<rt::MovieClip>, 4> kaiho_anim_mc;  // 0 the burst, 1-3 the key clips
  bool burst_started_ = false;
  int slide_cnt_ = 0;
  double slide_from_x_ = 0;
  rt::MovieClip *headerMC = nullptr, *soundBtn = nullptr, *osusumeBtn = nullptr, *view_btn = nullptr,
                *view_new = nullptr, *moveBtn_1 = nullptr, *moveBtn_2 = nullptr, *index_mc = nullptr,
                *itiran_no = nullptr;
  std::shared_ptr<FadePop> fade_pop;
  std::shared_ptr<StagePop> stage_pop;
  std::shared_ptr<KaihoPop> kaiho_pop;
  std::shared_ptr<TKaihoPop> tkaiho_pop;
  std::shared_ptr<ReviewPop> review_pop;
};
