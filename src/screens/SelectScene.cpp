/*
 * Runs the stage-select screen as a set of flags and counters that play_loop steps once per frame.
 * The constructor copies the save values into working members, _start sets up the boxes and opens
 * with a wipe, and _chudan writes the copies back. Button handlers and pop-ups leave their result
 * in a flag (close_flg, move_stat, ido_flg) that a later frame picks up, and _return_check turns
 * taps away while a wipe, a stamp, an unlock or a panel change is running. The scene changes when
 * the drop-away wipe has ended, with NEXT_WORLD and NEXT_STAGE naming the stage to play.
 */
#include "screens/SelectScene.h"

#include <string>

#include "adverts/AdManager.h"
#include "framework/BasePop.h"
#include "framework/BitmapDataMaster.h"
#include "framework/FadePop.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/MyUtil.h"
#include "framework/Pro.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/SoundMaster.h"
#include "framework/Sutility.h"
#include "framework/Tutility.h"
#include "framework/quillkit/Log.h"
#include "puzzle/GameScene.h"
#include "runtime/core/Value.h"
#include "runtime/display/ArtLibrary.h"
#include "screens/HakoMC.h"
#include "screens/HakoMC31.h"
#include "screens/KaihoPop.h"
#include "screens/ReviewPop.h"
#include "screens/SelectArt.h"
#include "screens/SelectStar.h"
#include "screens/StagePop.h"
#include "screens/TKaihoPop.h"
#include "screens/ViewScene.h"

namespace {

constexpr std::string_view kTag = "SelectScene";
// Resting place of the panel on show; a panel change sets the next panel down here.
constexpr double kPanelX = 320;
constexpr double kPanelY = 526;
constexpr double kParkedX = 3000;
constexpr int kSoundOn = 12;  // the switch rests here while sound is on
constexpr int kSoundOff = 1;

// A whole number of the save map; a value that is not a number reads as the fallback, with a line.
int savedInt(const rt::Value& v, int fallback, const std::string& what) {
  if (v.isNumeric()) return v.toInt();
  Log::logWarning(std::string(kTag), "保存データの " + what + " が読めません。" + std::to_string(fallback) + " とします。");
  return fallback;
}

// An array of the save map at a key or index, made afresh when it is missing or not an array.
template <class Key>
rt::Value arrayAt(const rt::Value& parent, Key key) {
  rt::Value a = parent.get(key);
  if (!a.isArray()) {
    // The fresh array goes into the parent first; _chudan then writes through the returned handle
    // and does not store it again.
    a = rt::Value(rt::Array::make());
    parent.set(key, a);
  }
  return a;
}

// The screen's art; without it the screen is an empty clip, with a line saying so.
std::shared_ptr<const rt::ArtSymbol> sceneArt() {
  // This runs in the constructor's base initialiser, so the classes are bound before the clip is
  // built. Unbound boxes would fail the casts in box and finalBox.
  selectart::bindClasses();
  auto art = rt::ArtLibrary::get().find("SelectScene");
  if (!art) Log::logError(std::string(kTag), "ライブラリに SelectScene がありません。");
  return art;
}

}  // namespace

// Finds the placed clips by name, then loads the save. Panels, boxes, worlds, stages and key kinds
// all count from 1, and a clip the art lacks is kept as a null pointer.
SelectScene::SelectScene() : rt::MovieClip(sceneArt()) {
  main = Main::getInstance();
  headerMC = selectart::clipOf(this, "headerMC");
  soundBtn = selectart::clipOf(headerMC, "soundBtn");
  osusumeBtn = selectart::clipOf(headerMC, "osusumeBtn");
  view_btn = selectart::clipOf(this, "view_btn");
  view_new = selectart::clipOf(this, "view_new");
  moveBtn_1 = selectart::clipOf(this, "moveBtn_1");
  moveBtn_2 = selectart::clipOf(this, "moveBtn_2");
  index_mc = selectart::clipOf(this, "index_mc");
  itiran_no = selectart::clipOf(this, "itiran_no");
  for (int p = 1; p <= MAX_PANNEL; ++p) itiran_mc[p] = selectart::clipOf(this, "itiran_" + std::to_string(p));
  for (int w = 1; w <= MAX_STAGE; ++w) {
    for (int s = 1; s <= ONE_LINE; ++s) {
      const int n = selectart::stageNumber(w, s);
      button_mc[n] = itiran_mc[panelOf(w)] ? itiran_mc[panelOf(w)]->getChildByName("btn_" + std::to_string(w) + "_" +
                                                                                  std::to_string(s))
                                           : nullptr;
    }
  }
  button_mc[kFinal] = itiran_mc[3] ? itiran_mc[3]->getChildByName("btn_31") : nullptr;

  // The working copies.
  for (auto& world : clear_data) world.fill(100);
  if (main && main->so && main->so->data) {
    const rt::ObjectPtr& d = main->so->data;
    const rt::Value states = d->get("clear_data");
    for (int w = 1; w <= 7; ++w) {
      for (int s = 1; s <= (w == 7 ? 1 : ONE_LINE); ++s) {
        clear_data[w][s] = savedInt(states[w][s], 100, "clear_data " + std::to_string(w) + "_" + std::to_string(s));
      }
    }
    const rt::Value keys = d->get("kagi_su");
    for (int k = 1; k <= 3; ++k) kagi_su[k] = savedInt(keys[k], 0, "kagi_su " + std::to_string(k));
    clear_world = savedInt(d->get("clear_world"), 0, "clear_world");
    clear_stage = savedInt(d->get("clear_stage"), 0, "clear_stage");
    soundFlg = savedInt(d->get("soundNg"), 0, "soundNg") == 1 ? 1 : 0;
    // State 3 is a cleared stage. The final box 7_1 is left out of the count, which the texts
    // below set against 30.
    for (int w = 1; w <= MAX_STAGE; ++w) {
      for (int s = 1; s <= ONE_LINE; ++s) clear_su += clear_data[w][s] == 3 ? 1 : 0;
    }
    // The rating prompt is due from the third cleared stage on while reviewFlg is 0; an answer in
    // ReviewPop sets it to 1.
    review_flg = savedInt(d->get("reviewFlg"), 0, "reviewFlg") == 0 && clear_su >= 3 ? 1 : 0;
  }

  BasePop::setText(view_btn, "kansei_do", MyUtil::Han2Zen(std::to_string(clear_su)) + "/３０");
  if (auto* fin = finalBox()) {
    BasePop::setText(fin, "kansei_do", MyUtil::Han2Zen(std::to_string(30 - clear_su)) + "コ");
  }
  for (int k = 1; k <= 3; ++k) setKeyText(k);
  if (soundBtn) {
    // The run towards off ends on frame 1 and rests there.
    soundBtn->addFrameScript(soundBtn->totalFrames(), [this] { soundBtn->gotoAndStop(kSoundOff); });
    soundBtn->gotoAndStop(soundFlg == 0 ? kSoundOn : kSoundOff);
  }
}

SelectScene::~SelectScene() = default;

// --- lifecycle -----------------------------------------------------------------------------------

void SelectScene::_start() {
  // 1-2. The frame handler; the top-anchored header and gallery button move up on tall screens.
  loop_.on();
  const int hosei = main && main->pro ? main->pro->dispHoseiY : 0;
  // The offset is taken from the current y, so a second _start on the same object would move them
  // up again.
  for (rt::MovieClip* top : {headerMC, view_btn}) {
    if (top) top->setY(top->y() - hosei);
  }

  // 3. Buttons.
  MyClickManager* taps = main ? main->myClickManager.get() : nullptr;
  // The handlers reach the scene through this, so each first asks the owner reference whether the
  // scene still lives.
  const rt::OwnerRef life(this);
  auto guarded = [life](auto fn) {
    return [life, fn](rt::PointerEvent& e) {
      if (life.alive()) fn(e);
    };
  };
  if (taps) {
    // The tag counts on even when a button is missing, so 1 stays the previous panel and 2 the
    // next one; _move_btn reads it back with getKey.
    int tag = 1;
    for (rt::MovieClip* btn : {moveBtn_1, moveBtn_2}) {
      if (btn) {
        btn->setMouseChildren(false);
        taps->addEventListener(btn, guarded([this](rt::PointerEvent& e) { _move_btn(e); }));
        taps->setKey(btn, tag);
      }
      ++tag;
    }
    if (soundBtn) {
      soundBtn->setMouseChildren(false);
      taps->addEventListener(soundBtn, guarded([this](rt::PointerEvent&) { _sound_btn(); }));
    }
    if (view_btn) {
      view_btn->setMouseChildren(false);
      taps->addEventListener(view_btn, guarded([this](rt::PointerEvent&) { _view_btn(); }));
    }
    if (osusumeBtn) {
      osusumeBtn->setMouseChildren(false);
      taps->addEventListener(osusumeBtn, guarded([this](rt::PointerEvent&) { _osusume_btn(); }));
    }
  }

  // 4. The boxes, with their stages and states; the panels hidden.
  for (int p = 1; p <= MAX_PANNEL; ++p) selectart::setShown(itiran_mc[p], false);
  // Read before step 7 can change the saved value, so the final box is set up with the value as it
  // was on entry.
  const int storedFinal =
      main && main->so ? savedInt(main->so->data->get("last_kumipa_flg"), 0, "last_kumipa_flg") : 0;
  for (int n = 1; n <= kFinal; ++n) {
    // The inverse of stageNumber: 13 gives 12 / 5 + 1 = 3 and 12 % 5 + 1 = 3, stage 3_3, and 10
    // gives 2_5. The result is kept in no_modosi for _select_btn.
    const int w = n == kFinal ? 7 : (n - 1) / ONE_LINE + 1;
    const int s = n == kFinal ? 1 : (n - 1) % ONE_LINE + 1;
    no_modosi[n] = {w, s};
    auto* holder = button_mc[n] ? dynamic_cast<rt::DisplayObjectContainer*>(button_mc[n])->getChildByName("hako_mc")
                                : nullptr;
    if (taps && holder) {
      taps->addEventListener(holder, guarded([this](rt::PointerEvent& e) { _select_btn(e); }));
      taps->setKey(holder, n);
    }
    if (n == kFinal) {
      if (auto* fin = finalBox()) fin->_init(w, s, state(w, s), storedFinal);
    } else if (auto* b = box(n)) {
      b->_init(w, s, state(w, s));
    }
  }

  // 5. The first panel.
  int first = 0;
  if (clear_world > 0 && clear_stage > 0) {
    // Coming back from a clear opens the panel of that stage, with its stamp held on frame 2 until
    // arrival plays it. Otherwise the last chosen stage decides, and without one it is panel 1.
    first = panelOf(clear_world);
    if (auto* stamp = stampOf(selectart::stageNumber(clear_world, clear_stage))) stamp->gotoAndStop(2);
  } else if (main && main->NEXT_WORLD > 0 && main->NEXT_STAGE > 0) {
    first = panelOf(main->NEXT_WORLD);
  }
  if (first > 0) {
    // Panel 1 is parked even when it is the one to show; the chosen panel is set down afterwards,
    // so this order matters.
    if (itiran_mc[1]) {
      itiran_mc[1]->setVisible(false);
      itiran_mc[1]->setX(kParkedX);
      itiran_mc[1]->setY(kPanelY);
    }
    target_pannel = first;
    if (auto* p = itiran_mc[first]) {
      p->setVisible(true);
      p->setX(kPanelX);
      p->setY(kPanelY);
    }
    if (first == 3) selectart::setShown(itiran_no, false);
  } else {
    target_pannel = 1;
    selectart::setShown(itiran_mc[1], true);
  }
  zizen_henko();
  showIndex();

  // 6. The gallery badge.
  const int viewNew = main && main->so ? savedInt(main->so->data->get("view_new"), 0, "view_new") : 0;
  selectart::setShown(view_new, viewNew > 0);
  if (view_new) view_new->gotoAndStop(1);

  // 7. The final box's trigger: once, on the first visit with all 30 stages cleared.
  if (storedFinal == 0 && clear_su >= 30 && main && main->so) {
    // Saved and flushed before the sequence plays, so leaving midway does not start it again on
    // the next visit.
    main->so->data->set("last_kumipa_flg", 1);
    main->so->flush();
    // Starts the phase count of finalBoxPhase. When a stage has just been cleared, arrival
    // replaces the 1 by that stage's number.
    last_kumipa_flg = 1;
  }

  // 8. The fall-in over the screen as it stands; the controls come when it has ended.
  if (!fade_pop) fade_pop = FadePop::arrive(*this);
  all_visible(1);

  // 9-10.
  if (itiran_no) Tutility::toEnabled(*itiran_no, false);
  if (index_mc) Tutility::toEnabled(*index_mc, false);
  if (main && main->soundMaster) main->soundMaster->playFadeBGM("select_bgm", 1000);
  if (main && main->adManager) main->adManager->showFooter();
  if (main) Sutility::getLoginBounus(*main);
}

void SelectScene::_remove() { loop_.leave(); }

void SelectScene::_delete() {
  // box, finalBox and star look their objects up through button_mc and itiran_no, so boxes and
  // stars are removed before those pointers are cleared.
  for (int n = 1; n < kFinal; ++n) {
    if (auto* b = box(n)) b->_remove();
  }
  if (auto* fin = finalBox()) fin->_remove();
  for (int p = 1; p <= ONE_PANNEL; ++p) {
    for (int j = 1; j <= 3; ++j) {
      if (auto* s = star(p, j)) s->_remove();
    }
  }
  removeUnlockClips();
  if (stage_pop) stage_pop->_remove();
  if (kaiho_pop) kaiho_pop->_remove();
  if (tkaiho_pop) tkaiho_pop->_remove();
  if (review_pop) review_pop->_remove();
  if (fade_pop) fade_pop->_remove();
  stage_pop.reset();
  kaiho_pop.reset();
  tkaiho_pop.reset();
  review_pop.reset();
  fade_pop.reset();
  // Plain pointers to objects in the display tree; they are cleared before removeChildren empties
  // it.
  button_mc.fill(nullptr);
  itiran_mc.fill(nullptr);
  headerMC = soundBtn = osusumeBtn = view_btn = view_new = moveBtn_1 = moveBtn_2 = index_mc = itiran_no = nullptr;
  removeChildren();
}

void SelectScene::_taiki() { loop_.hold(); }

void SelectScene::_fukki() { loop_.on(); }

// Writes the working copies back and flushes. By the time a button can lead here arrival has
// zeroed clear_world and clear_stage, so the same clear is not announced again on the next visit.
void SelectScene::_chudan() {
  if (!main || !main->so || !main->so->data) return;
  const rt::Value d(main->so->data);
  d.set("clear_world", clear_world);
  d.set("clear_stage", clear_stage);
  const rt::Value keys = arrayAt(d, std::string_view("kagi_su"));
  for (int k = 1; k <= 3; ++k) keys.set(static_cast<std::size_t>(k), kagi_su[k]);
  const rt::Value states = arrayAt(d, std::string_view("clear_data"));
  for (int w = 1; w <= 7; ++w) {
    const rt::Value world = arrayAt(states, static_cast<std::size_t>(w));
    for (int s = 1; s <= (w == 7 ? 1 : ONE_LINE); ++s) world.set(static_cast<std::size_t>(s), clear_data[w][s]);
  }
  main->so->flush();
}

// --- the frame step ------------------------------------------------------------------------------

void SelectScene::play_loop(rt::Event&) {
  // 1. The wipe: its step, the scene change after a drop-away, the arrival after a fall-in.
  if (fade_pop && fade_pop->_is_stat() == 1) {
    fade_pop->_loop();
    // Mode 1 is the drop-away, mode 0 the fall-in. ido_flg picks the destination: 1 the game,
    // otherwise the gallery. While a wipe runs, the rest of the frame step is skipped.
    if (ido_flg > 0 && fade_pop->_is_stat() == 0 && fade_pop->_is_mode() == 1) {
      fade_pop->_end();
      if (main && main->sceneController) {
        if (ido_flg == 1) {
          main->sceneController->toScene(SceneClass::of<GameScene>());
        } else {
          main->sceneController->toScene(SceneClass::of<ViewScene>());
        }
      }
    }
    if (fade_pop && fade_pop->_is_stat() == 0 && fade_pop->_is_mode() == 0) arrival();
    return;
  }
  // 2-3. The clear stamp's end releases the input, or brings the rating prompt.
  rt::MovieClip* stamp = sukosi_delay > 0 ? stampOf(sukosi_delay) : nullptr;
  const bool stampDone = stamp && stamp->currentFrame() == stamp->totalFrames();
  // With a rating prompt due, the next line opens it instead; review_open clears review_flg, so
  // this line releases the input one frame later. During the final box sequence sukosi_delay stays
  // set until that has finished.
  if (review_flg == 0 && last_kumipa_flg == 0 && sukosi_delay > 0 && stampDone) sukosi_delay = 0;
  if (review_flg == 1 && sukosi_delay != 0 && stampDone) review_open();
  // 4. The final box.
  if (const int phase = last_kumipa_flg; phase > 0) {
    // The phase is read before the call, so the step from 100 to 200 still ends this frame. Phases
    // 200 and 300 fall through, because phase 200 needs move_acttion below to carry out the panel
    // change.
    finalBoxPhase();
    if (phase <= 100) return;
  }
  // 5. The unlock animation.
  if (kaiho_anim_stat > 0) {
    // Pop-up results and panel changes wait while the unlock animation plays.
    unlockAnimation();
    return;
  }
  // 6-8. Results of the pop-ups.
  if (kaiho_pop && kaiho_pop->close_flg > 0 && unlock()) return;
  // A refused unlock returns false and the step goes on; close_flg has been reset by then, so the
  // result is taken once.
  if (tkaiho_pop && tkaiho_pop->close_flg > 0 && finalUnlock()) return;
  if (stage_pop && stage_pop->close_flg > 0) startStage();
  // 9. The panel change.
  if (move_stat > 0) move_acttion();
}

// Called when the fall-in has ended. Plays the stamp of a stage just cleared and keeps its number
// in sukosi_delay, which blocks input until play_loop sees the stamp on its last frame.
void SelectScene::arrival() {
  if (clear_world > 0 && clear_stage > 0) {
    const int n = selectart::stageNumber(clear_world, clear_stage);
    if (auto* stamp = stampOf(n)) stamp->gotoAndPlay(2);
    Main::playSE("SE_0_0");
    clear_world = 0;
    clear_stage = 0;
    sukosi_delay = n;
    // Stage numbers lie in 1 to 31, within the range that finalBoxPhase reads as a stamp to wait
    // for.
    if (last_kumipa_flg > 0) last_kumipa_flg = n;
  }
  // The badge plays when the start showed it: the save value read once, a garbled one hidden.
  if (view_new && view_new->visible()) view_new->gotoAndPlay(1);
  all_visible(0);
  // With no stamp to wait for, the prompt opens at once; otherwise play_loop opens it when the
  // stamp ends.
  if (review_flg == 1 && sukosi_delay == 0) review_open();
}

// True means a tap must be ignored. Each button handler asks this first, so a tap cannot start a
// second sequence over a running one or act beneath an advert on show.
bool SelectScene::_return_check() const {
  if (ido_flg > 0 || last_kumipa_flg > 0 || sukosi_delay > 0 || kaiho_anim_stat > 0 || move_stat > 0) return true;
  if (fade_pop && fade_pop->_is_stat() > 0) return true;
  if (main && main->adManager) {
    const AdManager& ads = *main->adManager;
    if (ads._is_disp_interAdMC() || ads._is_disp_jishaWall() || ads._is_disp_jishaZengamen()) return true;
  }
  return false;
}

// --- buttons -------------------------------------------------------------------------------------

void SelectScene::_move_btn(const rt::PointerEvent& e) {
  if (_return_check() || !main || !main->myClickManager) return;
  const int tag = main->myClickManager->getKey(e);
  if (tag != 1 && tag != 2) return;
  Main::playSE("SE_SWICH");
  // Wraps at both ends: back from panel 1 leads to MAX_PANNEL, and on from MAX_PANNEL to panel 1.
  const int next = tag == 1 ? (target_pannel == 1 ? MAX_PANNEL : target_pannel - 1)
                            : (target_pannel == MAX_PANNEL ? 1 : target_pannel + 1);
  startPanelChange(next, tag, true);
}

void SelectScene::_sound_btn() {
  if (_return_check() || !soundBtn) return;
  // On other frames the switch is still running from one rest frame to the other, and the tap is
  // dropped.
  if (soundBtn->currentFrame() != kSoundOff && soundBtn->currentFrame() != kSoundOn) return;
  Main::playSE("SE_SWICH");
  SoundMaster* sound = main ? main->soundMaster.get() : nullptr;
  // soundFlg is 1 while sound is off. Switching on plays the clip from frame 1; switching off
  // plays it from frame 13 to its end, where the script set in the constructor returns it to frame
  // 1.
  if (soundFlg == 1) {
    soundFlg = 0;
    if (sound) {
      sound->volOnBGM();
      sound->volOnSE();
    }
    soundBtn->gotoAndPlay(1);
  } else {
    soundFlg = 1;
    if (sound) {
      sound->volOffBGM();
      sound->volOffSE();
    }
    soundBtn->gotoAndPlay(kSoundOn + 1);
  }
  if (main) main->soundNg(soundFlg);
}

void SelectScene::_view_btn() {
  if (_return_check()) return;
  Main::playSE("SE_BUTTON");
  if (main) {
    // With no stage named, a later _start that has no clear to show opens on panel 1, unless other
    // code has set a stage by then.
    main->NEXT_WORLD = 0;
    main->NEXT_STAGE = 0;
  }
  _chudan();
  ido_flg = 2;
  dropAway();
}

void SelectScene::_osusume_btn() {
  if (_return_check()) return;
  Main::playSE("SE_BUTTON");
  if (main && main->adManager) main->adManager->_start_jishaWall();
}

void SelectScene::_select_btn(const rt::PointerEvent& e) {
  if (_return_check() || !main || !main->myClickManager) return;
  const int n = main->myClickManager->getKey(e);
  if (n < 1 || n > kFinal) return;
  const int w = no_modosi[n][0], s = no_modosi[n][1];
  // Locked boxes lead to an unlock pop-up, the final one to its own kind; other states open the
  // stage pop-up. The pop-ups are made on first use and kept, and play_loop picks up their answer
  // through close_flg.
  if (state(w, s) == 100 && n == kFinal) {
    if (!tkaiho_pop) tkaiho_pop = std::make_shared<TKaihoPop>();
    tkaiho_pop->setName("tkaiho_pop");
    addChild(tkaiho_pop);
    tkaiho_pop->_open();
  } else if (state(w, s) == 100) {
    if (!kaiho_pop) kaiho_pop = std::make_shared<KaihoPop>();
    kaiho_pop->setName("kaiho_pop");
    addChild(kaiho_pop);
    // Column 5 holds the kind of key the box takes. Kinds other than 1 to 3 have no counter, so
    // the pop-up is told 0 keys.
    const int kind = selectart::stageColumn(*main, w, s, 5);
    kaiho_pop->_open(w, s, kind, kind >= 1 && kind <= 3 ? kagi_su[kind] : 0);
  } else {
    // Kept for startStage, which runs frames later, after the pop-up has set its close_flg.
    target_world = w;
    target_stage = s;
    if (!stage_pop) stage_pop = std::make_shared<StagePop>();
    stage_pop->setName("stage_pop");
    addChild(stage_pop);
    stage_pop->_open(w, s, state(w, s));
  }
}

// --- unlocking -----------------------------------------------------------------------------------

void SelectScene::addUnlockClip(int index, rt::DisplayObjectContainer& onto, double x, double y, int frame) {
  auto clip = std::dynamic_pointer_cast<rt::MovieClip>(
      rt::ArtLibrary::get().tryCreate("kaihoAnim_" + std::to_string(index)));
  if (!clip) {
    Log::logError(std::string(kTag), "kaihoAnim_" + std::to_string(index) + " がライブラリにありません。");
    // An empty clip stands in for missing art, so the slot is filled either way.
    clip = std::make_shared<rt::MovieClip>();
  }
  clip->setX(x);
  clip->setY(y);
  clip->gotoAndStop(frame);
  // The clips lie over the panel and would otherwise take taps themselves.
  clip->setMouseEnabled(false);
  clip->setMouseChildren(false);
  onto.addChild(clip);
  if (kaiho_anim_mc[index] && kaiho_anim_mc[index]->parent()) {
    kaiho_anim_mc[index]->parent()->removeChild(kaiho_anim_mc[index].get());
  }
  kaiho_anim_mc[index] = std::move(clip);
}

void SelectScene::removeUnlockClips() {
  for (auto& clip : kaiho_anim_mc) {
    if (clip && clip->parent()) clip->parent()->removeChild(clip.get());
    clip.reset();
  }
}

// Spends one key on the box chosen in the pop-up and starts the animation. The kind, the key count
// and the clips are checked before anything is spent; a false result leaves states and keys as
// they were.
bool SelectScene::unlock() {
  kaiho_pop->close_flg = 0;
  kaiho_world = kaiho_pop->my_world;
  kaiho_stage = kaiho_pop->my_stage;
  if (main) {
    main->NEXT_WORLD = kaiho_world;
    main->NEXT_STAGE = kaiho_stage;
  }
  const int kind = kaiho_pop->siyo_key;
  if (kind < 1 || kind > 3 || kagi_su[kind] < 1) return false;
  const int n = selectart::stageNumber(kaiho_world, kaiho_stage);
  HakoMC* b = box(n);
  rt::MovieClip* onto = itiran_mc[target_pannel];
  if (!b || !onto) return false;
  // State 0 is an open stage, so the box is no longer locked when _chudan saves it.
  clear_data[kaiho_world][kaiho_stage] = 0;
  selectart::setShown(b->getChildByName("kagi_mc"), false);
  --kagi_su[kind];
  setKeyText(kind);
  // Saved before the animation, so an interruption cannot lose the unlock or give the key back.
  _chudan();
  removeUnlockClips();
  // Key clips sit in the slot of their kind, the burst in slot 0, held on frame 2. Positions are
  // relative to the box: one at (100, 200) gets its key at (131, 154) and its burst at (83, 127).
  addUnlockClip(kind, *onto, b->x() + 31, b->y() - 46, 1);
  addUnlockClip(0, *onto, b->x() - 17, b->y() - 73, 2);
  burst_started_ = false;
  kaiho_anim_stat = 1;
  return true;
}

// The final box costs one key of each kind. The three counters are tested together before the
// first is lowered, so a missing kind spends nothing.
bool SelectScene::finalUnlock() {
  tkaiho_pop->close_flg = 0;
  kaiho_world = 7;
  kaiho_stage = 1;
  if (main) {
    main->NEXT_WORLD = 7;
    main->NEXT_STAGE = 1;
  }
  if (kagi_su[1] < 1 || kagi_su[2] < 1 || kagi_su[3] < 1) return false;
  HakoMC31* fin = finalBox();
  rt::MovieClip* onto = itiran_mc[3];
  if (!fin || !onto) return false;
  clear_data[7][1] = 0;
  for (int k = 1; k <= 3; ++k) {
    selectart::setShown(fin->getChildByName("kagi_mc_" + std::to_string(k)), false);
    --kagi_su[k];
    setKeyText(k);
  }
  _chudan();
  removeUnlockClips();
  addUnlockClip(1, *onto, -69, 72, 1);
  addUnlockClip(2, *onto, 0, 72, 1);
  addUnlockClip(3, *onto, 69, 72, 1);
  addUnlockClip(0, *onto, -18, -3, 2);
  burst_started_ = false;
  kaiho_anim_stat = 1;
  return true;
}

// State 1 waits for the pop-up, state 2 runs keys and burst. World 7 marks the final box, which
// has its own pop-up and class.
void SelectScene::unlockAnimation() {
  const bool final = kaiho_world == 7;
  if (kaiho_anim_stat == 1) {
    BasePop* pop = final ? static_cast<BasePop*>(tkaiho_pop.get()) : static_cast<BasePop*>(kaiho_pop.get());
    // The keys wait until the pop-up that asked for the unlock has reached its last frame.
    if (pop && pop->currentFrame() == pop->totalFrames()) {
      kaiho_anim_stat = 2;
      for (int i = 1; i <= 3; ++i) {
        if (kaiho_anim_mc[i]) kaiho_anim_mc[i]->gotoAndPlay(1);
      }
      Main::playSE("SE_KAGI");
    }
    return;
  }
  // The key that reaches its padlock (the first key clip) bursts the box open, once.
  rt::MovieClip* key = kaiho_anim_mc[1] ? kaiho_anim_mc[1].get()
                                         : (kaiho_anim_mc[2] ? kaiho_anim_mc[2].get() : kaiho_anim_mc[3].get());
  rt::MovieClip* burst = kaiho_anim_mc[0].get();
  // The first filled slot serves as the clock. An ordinary unlock fills one key slot; the final
  // box fills all three and slot 1 leads. Frame 45 is tested exactly, and the box is set up as
  // open at that moment, while the burst plays.
  if (!burst_started_ && key && key->currentFrame() == 45) {
    burst_started_ = true;
    if (burst) burst->gotoAndPlay(2);
    if (final) {
      if (auto* fin = finalBox()) fin->_init(7, 1, 0, 1);
    } else if (auto* b = box(selectart::stageNumber(kaiho_world, kaiho_stage))) {
      b->_init(kaiho_world, kaiho_stage, 0);
    }
  }
  // The burst has ended, so the screen drops away to the game. NEXT_WORLD and NEXT_STAGE were set
  // when the unlock began.
  if (burst_started_ && (!burst || burst->currentFrame() == burst->totalFrames())) {
    kaiho_anim_stat = 0;
    dropAway();
    ido_flg = 1;
  }
}

// --- starting a stage ----------------------------------------------------------------------------

void SelectScene::startStage() {
  if (main) {
    main->NEXT_WORLD = target_world;
    main->NEXT_STAGE = target_stage;
  }
  // Replaying a cleared stage starts it empty; it stays cleared, so its next clear is no first.
  if (main && main->so && state(target_world, target_stage) == 3) {
    // Column 4 gives the number of parts. The loop below includes both ends, so 6 parts clear
    // cells 0 to 6.
    const int parts = selectart::stageColumn(*main, target_world, target_stage, 4);
    for (const char* key : {"chudan_data", "back_data"}) {
      const rt::Value cells = main->so->data->get(key)[target_world][target_stage];
      if (!cells.isArray()) {
        Log::logWarning(std::string(kTag), std::string(key) + " にステージ " + std::to_string(target_world) + "_" +
                                               std::to_string(target_stage) + " の欄がありません。");
        continue;
      }
      for (int i = 0; i <= parts; ++i) cells.set(static_cast<std::size_t>(i), 0);
    }
  }
  stage_pop->close_flg = 0;
  // The flush in here also writes out the cells emptied above.
  _chudan();
  if (!fade_pop) return;
  fade_pop->_init(1);
  rt::MovieClip* backdrop = stage_pop->getChildByName("_haikei") ? selectart::clipOf(stage_pop.get(), "_haikei") : nullptr;
  selectart::setShown(backdrop, false);
  // Two pictures go to the wipe, the first without the pop-up's backdrop and the second with it.
  // Both are taken before all_visible hides the controls, which would otherwise be missing from
  // them.
  snapshot(false);
  selectart::setShown(backdrop, true);
  snapshot(true);
  fade_pop->_open(1);
  raiseToTop(fade_pop.get());
  all_visible(1);
  ido_flg = 1;
}

// Starts the wipe that covers the screen. The caller sets ido_flg before or after this call, since
// play_loop reads it when the wipe has ended.
void SelectScene::dropAway() {
  if (!fade_pop) return;
  fade_pop->_init(1);
  snapshot(false);
  fade_pop->_open();
  raiseToTop(fade_pop.get());
  all_visible(1);
}

void SelectScene::snapshot(bool second) {
  if (main && main->bitmapDataMaster) main->bitmapDataMaster->snapshot(*this, second);
}

// --- the rating prompt ---------------------------------------------------------------------------

void SelectScene::review_open() {
  // Cleared whether or not the pop-up opens, so it is asked at most once per visit, and play_loop
  // can then release sukosi_delay.
  review_flg = 0;
  const bool allowed = main && main->adManager && main->adManager->sinsaCheck();
  if (!allowed || review_pop) return;
  review_pop = std::make_shared<ReviewPop>();
  review_pop->setName("review_pop");
  addChild(review_pop);
}

// --- the final box -------------------------------------------------------------------------------

void SelectScene::finalBoxPhase() {
  // The phases run: a stage number while its stamp plays, 100 to start the change to panel 3, 200
  // while move_acttion carries it out, 300 while the final box animates, and 0 when done. Input
  // stays blocked until 0.
  if (last_kumipa_flg >= 1 && last_kumipa_flg <= 60) {
    rt::MovieClip* stamp = stampOf(last_kumipa_flg);
    if (!stamp || stamp->currentFrame() == stamp->totalFrames()) last_kumipa_flg = 100;
  } else if (last_kumipa_flg == 100) {
    // The direction matches the buttons: from panel 1 back round to 3, from panel 2 on to 3.
    startPanelChange(3, target_pannel == 1 ? 1 : 2, false);
    last_kumipa_flg = 200;
  } else if (last_kumipa_flg == 300) {
    HakoMC31* fin = finalBox();
    if (fin) fin->_loop();
    // hako_stat 2 reports the end of the box's animation. A missing box also ends the sequence, so
    // the input is not held for it.
    if (!fin || fin->hako_stat == 2) {
      if (fin) fin->hako_stat = 0;
      last_kumipa_flg = 0;
    }
  }
}

// --- panels --------------------------------------------------------------------------------------

int SelectScene::panelOf(int world) { return world <= 3 ? 1 : (world <= MAX_STAGE ? 2 : 3); }

rt::MovieClip* SelectScene::panel(int n) const { return n >= 1 && n <= MAX_PANNEL ? itiran_mc[n] : nullptr; }

// None for the final box, which has another class, and for a button the art does not place as a
// HakoMC.
HakoMC* SelectScene::box(int n) const { return n >= 1 && n < kFinal ? dynamic_cast<HakoMC*>(button_mc[n]) : nullptr; }

HakoMC31* SelectScene::finalBox() const { return dynamic_cast<HakoMC31*>(button_mc[kFinal]); }

// The position counts within a panel, so panels 1 and 2 share the same star clips.
SelectStar* SelectScene::star(int position, int j) const {
  if (!itiran_no) return nullptr;
  return itiran_no->child<SelectStar>("no_" + std::to_string(position) + "_" + std::to_string(j));
}

// Unlike box, this accepts the final box too, since both kinds are searched as plain containers.
rt::MovieClip* SelectScene::stampOf(int n) const {
  auto* b = n >= 1 && n <= kFinal ? dynamic_cast<rt::DisplayObjectContainer*>(button_mc[n]) : nullptr;
  return selectart::clipOf(b, "clear_mc");
}

int SelectScene::difficulty(int n) const {
  if (!main || n < 1 || n >= kFinal) return 0;
  // no_modosi is filled in _start; while an entry is still 0 the pair is worked out from the
  // number, as 17 gives 4_2. Column 3 holds the difficulty.
  return selectart::stageColumn(*main, no_modosi[n][0] > 0 ? no_modosi[n][0] : (n - 1) / ONE_LINE + 1,
                                no_modosi[n][1] > 0 ? no_modosi[n][1] : (n - 1) % ONE_LINE + 1, 3);
}

void SelectScene::setKeyText(int kind) {
  BasePop::setText(headerMC, "kagi_txt_" + std::to_string(kind), "×" + std::to_string(kagi_su[kind]));
}

void SelectScene::showIndex() {
  BasePop::setText(index_mc, "index_txt", std::to_string(target_pannel) + "/" + std::to_string(MAX_PANNEL));
}

// The argument is inverted: 0 shows the controls and the current panel, other values hide them.
void SelectScene::all_visible(int hide) {
  const bool on = hide == 0;
  for (rt::DisplayObject* c : {static_cast<rt::DisplayObject*>(headerMC), static_cast<rt::DisplayObject*>(view_btn),
                               static_cast<rt::DisplayObject*>(moveBtn_1), static_cast<rt::DisplayObject*>(moveBtn_2),
                               static_cast<rt::DisplayObject*>(index_mc)}) {
    selectart::setShown(c, on);
  }
  if (on) {
    selectart::setShown(panel(target_pannel), true);
  } else {
    // Panel 3 and the star board are not touched here and stay as they stand.
    selectart::setShown(itiran_mc[1], false);
    selectart::setShown(itiran_mc[2], false);
  }
}

// Lights the stars of the opening panel at once, as no boxes drop in there. In a panel change
// move_acttion lights them box by box. Panel 3 has no stars.
void SelectScene::zizen_henko() {
  if (target_pannel == 3) return;
  for (int p = 1; p <= ONE_PANNEL; ++p) {
    const int d = difficulty(ONE_PANNEL * (target_pannel - 1) + p);
    for (int j = 1; j <= d && j <= 3; ++j) {
      if (auto* s = star(p, j)) s->_change_star(2);
    }
  }
}

// Sets up a change that move_acttion then plays. The direction becomes move_stat: 1 slides the old
// panel to the right, 2 to the left.
void SelectScene::startPanelChange(int next, int direction, bool pressButton) {
  sub_pannel = target_pannel;
  target_pannel = next;
  move_stat = direction;
  slide_cnt_ = 0;
  if (auto* leaving = panel(sub_pannel)) slide_from_x_ = leaving->x();
  if (auto* p = panel(next)) {
    // The next panel waits hidden at its resting place until the old one has slid out.
    p->setVisible(false);
    p->setX(kPanelX);
    p->setY(kPanelY);
  }
  showIndex();
  if (next == 3) {
    selectart::setShown(itiran_no, false);
    if (auto* fin = finalBox()) fin->_reset();
  } else {
    selectart::setShown(itiran_no, true);
    for (int p = 1; p <= ONE_PANNEL; ++p) {
      if (auto* b = box(ONE_PANNEL * (next - 1) + p)) b->_reset();
      // Frames until each box starts to drop; move_acttion counts this copy down, so it is
      // refilled for each change.
      move_dalay[p] = HakoMC::MOVE_DALAY[p];
      for (int j = 1; j <= 3; ++j) {
        if (auto* s = star(p, j)) s->_change_star(1);
      }
    }
  }
  // The final box sequence passes false, as no button was tapped.
  if (pressButton) {
    if (rt::MovieClip* btn = direction == 1 ? moveBtn_1 : moveBtn_2) btn->gotoAndPlay(2);
  }
}

// Plays one frame of a panel change: the old panel slides out (1 or 2), then the boxes of the new
// one drop in (3), or the final box does (4). Zero ends the change and lets taps through again.
void SelectScene::move_acttion() {
  if (move_stat == 1 || move_stat == 2) {
    ++slide_cnt_;
    if (auto* leaving = panel(sub_pannel)) {
      // Worked out from the start x and the count: from 320 in direction 1, frame 3 gives x 350
      // and alpha 0.7.
      leaving->setX(slide_from_x_ + (move_stat == 1 ? 10 : -10) * slide_cnt_);
      leaving->setAlpha(1 - 0.1 * slide_cnt_);
    }
    if (slide_cnt_ >= kSlideFrames) {
      if (auto* leaving = panel(sub_pannel)) {
        leaving->setX(kParkedX);
        leaving->setVisible(false);
        // Restored for the panel's next turn, as the slide had faded it.
        leaving->setAlpha(1);
      }
      selectart::setShown(panel(target_pannel), true);
      move_stat = target_pannel == 3 ? 4 : 3;
    }
    return;
  }
  if (move_stat == 3) {
    bool soundThisFrame = false;
    bool allLanded = true;
    for (int p = 1; p <= ONE_PANNEL; ++p) {
      const int n = ONE_PANNEL * (target_pannel - 1) + p;
      HakoMC* b = box(n);
      // A missing box is skipped and does not count as still falling, so it cannot hold up the
      // change.
      if (!b) continue;
      if (b->_is_stat() == 0) {
        --move_dalay[p];
        if (move_dalay[p] <= 0) {
          const int d = difficulty(n);
          for (int j = 1; j <= d && j <= 3; ++j) {
            if (auto* s = star(p, j)) s->_change_star(2);
          }
          b->_start();
          // Boxes that start in the same frame share one sound. se_no runs from 1 to 5 and round
          // again: 5 % 5 + 1 = 1.
          if (!soundThisFrame) {
            soundThisFrame = true;
            Main::playSE("SE_OKU" + std::to_string(se_no));
            se_no = se_no % 5 + 1;
          }
        }
      }
      b->_loop();
      // State 2 is a box that has landed; the change ends in the first frame in which all the
      // boxes found have.
      allLanded = allLanded && b->_is_stat() == 2;
    }
    if (allLanded) move_stat = 0;
    return;
  }
  if (move_stat == 4) {
    HakoMC31* fin = finalBox();
    if (!fin) {
      move_stat = 0;
      return;
    }
    if (fin->_is_stat() == 0) {
      --move_dalay[1];
      if (move_dalay[1] <= 0) {
        fin->_start();
        Main::playSE("SE_OKU1");
      }
    }
    fin->_loop();
    if (fin->_is_stat() == 2) {
      move_stat = 0;
      // Phase 200 means the change was made by the final box sequence rather than a button, so the
      // box goes on to its animation, which finalBoxPhase steps from the next frame.
      if (last_kumipa_flg == 200) {
        last_kumipa_flg = 300;
        Main::playSE("SE_OKU1");
        fin->_anim_start();
      }
    }
  }
}
