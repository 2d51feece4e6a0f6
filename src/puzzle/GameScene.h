// GameScene: the scene in which one stage is played. It opens the stage that NEXT_WORLD and
// NEXT_STAGE of Main name, builds the stage's strip and assembly into its art (library symbol
// "GameScene"), restores the saved progress and runs one frame step per frame: the tile wipe, the
// flights of released parts, the pick-up gesture, the shakes, the lift of a held part and the
// strip. The rules (PuzzleRules) decide; the scene shows, plays and flies what they say.
//
// Pointer input: the scene's own handlers only note what happened (mouseFlg); the frame step acts
// on it, in a fixed order, so a press and a release that arrive in one frame are seen in that
// order. The strip scrolls by itself (MyScrollHorizontal); the scene stops it while a press is
// being classified, a part is held or flies, and starts it again when the finger is up.
//
// A stage that cannot be opened (none chosen, refused by the rules, no assembly or strip art)
// builds nothing: one error line, and the first frame step goes back to the stage select.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/IFScene.h"
#include "framework/SceneLoop.h"
#include "puzzle/PuzzleRules.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/Point.h"

class BackPop;
class BasePop;
class CatchParts;
class ClearMC;
class ClearPop;
class DogaGoPop;
class DogaPop;
class FadePop;
class HintMC;
class ResetPop;
class Main;
class MyScrollHorizontal;
class PartsHamari;
class RunnerTori;

namespace rt {
class TextField;
}

class GameScene : public rt::MovieClip, public IFScene {
 public:
  GameScene();
  ~GameScene() override;

  void _start() override;
  void play_loop(rt::Event& e) override;
  void _remove() override;
  void _delete() override;
  void _taiki() override;
  void _fukki() override;
  // The save of the progress (also at every suspension).
  void _chudan() override;
  void _active() override;
  // The finished object's clip and backdrop, the box and the view the pop-ups show.
  std::vector<std::string> artShownLater() const override;

  // The input gate: true while the player's input is ignored.
  bool _return_check() const;

  // Undo, the tap handler of the undo button.
  void _parts_return_btn();
  // The menu band's tab: opens a closed band, closes an open one.
  void _hiraku_btn();
  // The sound switch: on to off and back, while the switch rests.
  void _sound_btn();
  // Reset, back and hint: each opens its pop-up (made on first use and kept).
  void _reset_btn();
  void _back_btn();
  void _doga_btn();
  // The rewarded video's result: a granted hint for "finished", the offer usable again otherwise.
  void _rewardEnd(const std::string& result);
  // A pop-up of the scene is open.
  bool _is_pop() const;

  // --- what tests and tools read ---
  bool opened() const { return rules_ != nullptr; }
  const PuzzleRules* rules() const { return rules_.get(); }
  int world_no() const { return world_no_; }
  int stage_no() const { return stage_no_; }
  int max_parts() const { return max_parts_; }
  // Part P's slot point on the strip now, in scene coordinates.
  rt::Point slotPoint(int part) const;
  // Place P's picture position (the end of a flight into it), in scene coordinates.
  rt::Point placePoint(int place) const;
  bool placeShown(int place) const;
  bool partOnStrip(int part) const;
  // A carried part flies (the input gate is shut until it has landed).
  bool flying() const;
  // The held carried sprite, or null.
  const CatchParts* heldSprite() const;
  const std::vector<std::shared_ptr<CatchParts>>& catchParts() const { return catch_parts; }
  MyScrollHorizontal* strip() const { return myScroll.get(); }
  FadePop* wipe() const { return fade_pop.get(); }
  BackPop* backPop() const { return back_pop.get(); }
  ResetPop* resetPop() const { return reset_pop.get(); }
  DogaPop* dogaPop() const { return doga_pop.get(); }
  DogaGoPop* dogaGoPop() const { return dogago_pop.get(); }
  HintMC* hintMC() const { return hint_mc.get(); }
  ClearPop* clearPop() const { return clear_pop.get(); }
  ClearMC* clearMC() const { return clear_mc.get(); }
  rt::MovieClip* clearTarget() const { return clear_target.get(); }
  // The play clock (wall-clock ms) and the time of the last granted hint.
  double playClock() const { return playTimer; }
  double rewardTime() const { return reward_time; }
  // 1 once the hint cool-down is over.
  int doga_time_flg = 0;
  // Frame steps counted while the completion effect rests on its last frame.
  int clear_cnt = 0;
  // The top edge of the strip's touch band.
  double herfLimit() const { return herf_limit; }
  // The lift height of the held part.
  double liftHeight() const { return catch_h_harf; }

  // 0 playing, 1 the completion runs, 2 the completion pop-up shows.
  int clear_flg = 0;
  // Pending scene change after the leaving wipe: 0 none, 1 stage select, 2 this stage again.
  int ido_flg = 0;
  int _start_end = 0;
  // The sound switch as the scene shows it: 0 on, 1 off.
  int soundFlg = 0;

  // Gesture state.
  int mouseFlg = 0;  // 1 touch-down, 2 move, 4 release since the last frame step
  int down_start = 0;
  int move_type = 0;  // 0 undecided, 1 carrying, 2 scrolling
  std::int64_t move_time = 0;
  rt::Point touch_pos;
  int horyu_no = 0;  // horyu: on hold; the candidate part
  int touch_catch = kNoCatch;
  double catch_move = 0;

  static constexpr int kNoCatch = 100;
  static constexpr double catch_speed = 40;
  static constexpr double _length = 50;
  static constexpr double check_kakudo_under = 45;
  static constexpr double check_kakudo_top = 135;
  static constexpr int kPool = 5;
  // Decisions of the gesture, in ms and units.
  static constexpr std::int64_t kDecideMs = 70;
  static constexpr std::int64_t kLongPressMs = 300;
  static constexpr double kSteepMin = 10;
  static constexpr double kSteepMax = 200;
  static constexpr double kFlatMin = 10;
  static constexpr double kMinLift = 120;
  // Where the stage's assembly clip stands in zoomTarget, and the strip clip in its container.
  static constexpr double kAssemblyX = 320;
  static constexpr double kAssemblyY = 592;
  static constexpr double kStripY = 11;
  // Hint cool-down in seconds.
  static constexpr double NEXT_DOGA = 0;
  // Where the completion effect stands.
  static constexpr double kClearMcX = 320;
  static constexpr double kClearMcY = 430;

 private:
  struct PlaceArt {
    rt::DisplayObject* picture = nullptr;
    std::vector<rt::DisplayObject*> shadows;
    rt::Point rest;
    rt::Point shadowRest;
  };

  bool openStage();
  void setTexts();
  void applyOffsets();
  void registerTaps();
  void scroll_init();
  void restore();
  void snapshot(bool second);

  // The frame step's parts.
  void gotoTargetPos();
  void downCheck();
  void moveCheck();
  void upCheck();
  void stripControl();
  void longPressCheck();
  void stepShakes();
  void stepLift();
  void parts_get(int part);
  void toScrolling();
  void closeBandQuietly();
  void accept(int place, rt::Point end);
  void completion();
  void clearEffectStep();
  void clearPopStep();
  void doga_time_check();
  void refreshPlayClock();
  void leaveWithBackdrop(BasePop& pop);
  void leaveWithoutBackdrop();
  void hideControls();
  void toNextScene();
  void bringToTop(rt::DisplayObject* pop);

  void showPlace(int place, bool on);
  void showOnStrip(int part, bool on);
  void setCounter();
  void showStuck(bool on, bool sound);
  std::vector<PuzzleRules::Place> places() const;
  rt::Point pointer() const;
  bool touchOnStrip(int part, rt::Point p) const;
  int candidateAt(rt::Point p) const;
  CatchParts* held() const;

  // Pointer handlers: they only note the event.
  void _down() { mouseFlg |= 1; }
  void _move() { mouseFlg |= 2; }
  void _up() { mouseFlg |= 4; }

  rt::MovieClip* clip(const char* path) const;

  Main* main;
  std::unique_ptr<PuzzleRules> rules_;
  int world_no_ = 0;
  int stage_no_ = 0;
  int max_parts_ = 0;
  int fps_3 = 0;
  double hosei = 0;
  double hosei_x = 0;
  double herf_limit = 0;
  double catch_h_harf = kMinLift;
  double playTimer = 0;
  double set_play_timer = 0;
  std::int64_t backTimer = 0;
  double reward_time = 0;
  bool leaving_ = false;  // a stage that could not be opened: back to the stage select

  std::shared_ptr<rt::MovieClip> runner_;  // the strip clip
  std::shared_ptr<rt::MovieClip> anser_;   // the assembly clip
  std::unique_ptr<MyScrollHorizontal> myScroll;
  std::shared_ptr<FadePop> fade_pop;
  std::shared_ptr<BackPop> back_pop;
  std::shared_ptr<ResetPop> reset_pop;
  std::shared_ptr<DogaPop> doga_pop;
  std::shared_ptr<DogaGoPop> dogago_pop;
  std::shared_ptr<ClearPop> clear_pop;
  std::shared_ptr<ClearMC> clear_mc;
  std::shared_ptr<rt::MovieClip> clear_target;  // the finished object
  std::shared_ptr<HintMC> hint_mc;
  bool waitingForVideo_ = false;
  std::vector<std::shared_ptr<CatchParts>> catch_parts;
  std::vector<std::shared_ptr<PartsHamari>> effect_hamari;
  std::vector<std::shared_ptr<RunnerTori>> effect_catch;
  std::vector<PlaceArt> places_;
  std::vector<rt::DisplayObject*> stripParts_;
  std::vector<int> move_no_arr;
  int _move_flg = 0;
  int _back_partsFlg = 0;
  SceneLoop loop_{*this, *this};
};
