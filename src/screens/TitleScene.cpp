/*
 * Plays the title's intro, holds it while a modal advert is up, and leads on to the stage select.
 * _start() registers the taps, makes the wipe and rewinds the clips; from then on play_loop() acts
 * on the frames the clips have reached. The start and friend taps only set things going through
 * ido_flg and lineFlg, and the frame step finishes the work, changing scene once the wipe has come
 * to rest. With ido_flg at 2 the tap handlers do nothing more.
 */
#include "screens/TitleScene.h"

#include <string>

#include "adverts/AdManager.h"
#include "framework/BitmapDataMaster.h"
#include "framework/FadePop.h"
#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/MyUtil.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/SoundMaster.h"
#include "framework/Tutility.h"
#include "framework/quillkit/Log.h"
#include "screens/LinePop.h"
#include "screens/SelectScene.h"

namespace {

constexpr const char* kTag = "TitleScene";

// A null clip gives false, which lets next_btn() use _anim without a null check of its own.
bool onLastFrame(const rt::MovieClip* clip) { return clip && clip->currentFrame() == clip->totalFrames(); }

void show(rt::DisplayObject* obj, bool on) {
  if (obj) obj->setVisible(on);
}

}  // namespace

TitleScene::TitleScene() : rt::MovieClip("TitleScene"), main(Main::getInstance()) {
  _anim = child<rt::MovieClip>("_anim");
  if (_anim) {
    _logo = _anim->child<rt::MovieClip>("_logo");
    anim1 = _anim->child<rt::MovieClip>("anim1");
    anim2 = _anim->child<rt::MovieClip>("anim2");
    priBtn = _anim->getChildByName("priBtn");
    lineBtn = _anim->getChildByName("lineBtn");
  }
}

TitleScene::~TitleScene() = default;

bool TitleScene::modalAdvertShown() const {
  const AdManager* ads = main ? main->adManager.get() : nullptr;
  return ads && (ads->_is_disp_interAdMC() || ads->_is_disp_jishaWall() || ads->_is_disp_jishaZengamen());
}

void TitleScene::snapshot() {
  if (main && main->bitmapDataMaster) main->bitmapDataMaster->snapshot(*this);
}

void TitleScene::_start() {
  loop_.on();
  if (main && main->myClickManager && _anim) {
    MyClickManager& taps = *main->myClickManager;
    // A callback whose timer had started may still come after the scene has gone.
    const rt::OwnerRef life(this);
    if (auto* nakami = _anim->findByPath("_start_btn._nakami")) {
      taps.addEventListener(nakami, [this, life](rt::PointerEvent&) {
        if (life.alive()) next_btn();
      });
    }
    if (priBtn) {
      taps.addEventListener(priBtn, [this, life](rt::PointerEvent&) {
        if (life.alive()) _pri_btn();
      });
    }
    if (lineBtn) {
      taps.addEventListener(lineBtn, [this, life](rt::PointerEvent&) {
        if (life.alive()) _line_btn();
      });
    }
  }
  if (_anim) {
    if (auto* siro = _anim->child<rt::DisplayObjectContainer>("_siro")) Tutility::toEnabled(*siro, false);
  }

  // The fall-in runs once, out of sight: the title shows itself through its own white fade.
  if (!fade_pop) {
    fade_pop = FadePop::arrive(*this);
    fade_pop->setVisible(false);
    fade_pop->setX(3000);
  }

  if (main && main->adManager && main->adManager->zengamenCnt == 0) main->adManager->_start_jishaZengamen();

  if (_anim) _anim->gotoAndPlay(1);
  // _logo has its own timeline, so rewinding _anim alone would not replay it.
  if (_logo) _logo->gotoAndPlay(1);
  // Both buttons stay hidden until play_loop() finds the intro on kButtonsFrame.
  show(priBtn, false);
  show(lineBtn, false);
}

void TitleScene::play_loop(rt::Event&) {
  // 1. A modal advert holds the intro; when it has gone the intro plays on from where it was.
  if (modalAdvertShown()) {
    if (_anim) _anim->stop();
    if (_logo) _logo->stop();
    _stopFlg = 1;
  } else {
    if (_stopFlg == 1) {
      for (rt::MovieClip* clip : {_anim, _logo}) {
        // A clip that had already reached its last frame is left there, so an advert closing late
        // does not set a finished intro going again.
        if (clip && !onLastFrame(clip)) clip->play();
      }
      _stopFlg = 0;
    }
    if (_anim && _anim->currentFrame() == kButtonsFrame) {
      show(priBtn, true);
      show(lineBtn, true);
    }
  }

  // 2. The logo's clicks, on every step that finds the logo on a cue frame.
  SoundMaster* sound = main ? main->soundMaster.get() : nullptr;
  if (_logo && sound) {
    switch (_logo->currentFrame()) {
      case 11: sound->playSE("SE_KATI"); break;
      case 13: sound->playSE("SE_KATI2"); break;
      case 16: sound->playSE("SE_KATI"); break;
      case 19: sound->playSE("SE_KATI2"); break;
      default: break;
    }
  }

  // 3. The music.
  if (_anim && sound && _anim->currentFrame() == kMusicFrame) sound->playFadeBGM("select_bgm", 1000);

  // 4. The friend pop-up holds the rest of the step.
  if (line_pop && line_pop->isStat()) return;

  // 5. The wipe; the stage select once the drop-away has come to rest.
  if (fade_pop && fade_pop->_is_stat() == 1) {
    fade_pop->_loop();
    // ido_flg is 2 only after next_btn(), so the end of the fall-in on arrival does not change the
    // scene.
    if (ido_flg == 2 && fade_pop->_is_stat() == 0 && fade_pop->_is_mode() == 1) {
      fade_pop->_end();
      if (main && main->sceneController) main->sceneController->toScene(SceneClass::of<SelectScene>());
    }
    // A friend request made while the fall-in runs stays in lineFlg and is taken up on a step
    // after the wipe has ended.
    return;
  }

  // 6. The friend pop-up, once asked for.
  if (lineFlg == 1) {
    // Cleared before opening, so one request opens the pop-up once.
    lineFlg = 0;
    if (sound) sound->playSE("SE_BUTTON");
    // The pop-up is made on the first request and kept for later ones, which only raise and open
    // it again.
    if (!line_pop) {
      line_pop = std::make_shared<LinePop>("SE_BUTTON", "SE_BUTTON");
      addChild(line_pop);
    }
    raiseToTop(line_pop.get());
    line_pop->popOpen();
    line_pop->setY(100);
  }
}

void TitleScene::next_btn() {
  // Taps during the intro are dropped: the start button works only once _anim rests on its last
  // frame, and only once per visit.
  if (ido_flg == 2 || !onLastFrame(_anim) || !fade_pop) return;
  if (anim1) anim1->stop();
  if (anim2) anim2->stop();
  fade_pop->_init(1);
  // The picture of the scene must be taken while _anim is still visible; hidden first, the title
  // would be missing from it.
  snapshot();
  fade_pop->_open();
  raiseToTop(fade_pop.get());
  _anim->setVisible(false);
  ido_flg = 2;
  if (main && main->soundMaster) main->soundMaster->playSE("SE_KATI");
}

void TitleScene::_pri_btn() {
  if (ido_flg == 2) return;
  // The page's address is built from web_domain, so with no host set there is nothing to open and
  // only a warning is logged.
  if (!main || main->web_domain.empty()) {
    Log::logWarning(kTag, "_pri_btn() @ Webサイトのホストが設定されていないため開きません。");
    return;
  }
  MyUtil::webOpen("http://" + main->web_domain + "/app_p/privacy.html");
}

void TitleScene::_line_btn() {
  if (ido_flg == 2) return;
  // Only a request is left here; play_loop() opens the pop-up, after its checks for an open pop-up
  // and a running wipe.
  lineFlg = 1;
}

void TitleScene::_remove() { loop_.leave(); }

void TitleScene::_delete() {
  if (fade_pop) fade_pop->_remove();
  fade_pop.reset();
  if (line_pop) line_pop->popRemove();
  line_pop.reset();
  // These point into the display tree that removeChildren() takes apart, so they are nulled with
  // it; the null checks in the other methods then skip them.
  _anim = _logo = anim1 = anim2 = nullptr;
  priBtn = lineBtn = nullptr;
  removeChildren();
}

void TitleScene::_taiki() { loop_.hold(); }

void TitleScene::_fukki() { loop_.on(); }
