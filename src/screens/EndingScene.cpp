/*
 * Drives the ending from its animation clips: the constructor finds the clips and attaches frame
 * scripts, and _start() connects the taps, sets the trophy to rest and starts the music. Taps act
 * only when the animations have reached their last frames, and ido_flg shuts them all off once OK
 * is accepted. _remove() ends the loop and the music, and _delete() drops the clip pointers
 * together with the children.
 */
#include "screens/EndingScene.h"

#include <memory>
#include <string>

#include "adverts/AdManager.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/MyClickManager.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/SoundMaster.h"
#include "framework/Tutility.h"
#include "framework/quillkit/Log.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Rectangle.h"
#include "runtime/render/Renderer.h"
#include "screens/SelectScene.h"
#include "services/MyShare.h"

namespace {

constexpr const char* kTag = "EndingScene";

// A missing clip counts as not finished, so callers need no null check of their own.
bool onLastFrame(const rt::MovieClip* clip) { return clip && clip->currentFrame() == clip->totalFrames(); }

}  // namespace

EndingScene::EndingScene() : rt::MovieClip("EndingScene"), main(Main::getInstance()) {
  _anim = child<rt::MovieClip>("_anim");
  if (!_anim) return;
  okBtn = _anim->getChildByName("okBtn");
  twBtn = _anim->getChildByName("twBtn");
  // Without this clip the constructor stops early and tro_mc stays null; the buttons found above
  // still work.
  base_anime = dynamic_cast<rt::MovieClip*>(_anim->findByPath("ido_anime.base_anime"));
  if (!base_anime) {
    Log::logWarning(kTag, "EndingScene() @ base_anime がありません。");
    return;
  }
  tro_mc = base_anime->child<rt::MovieClip>("trophy");
  // The caption waits on its first frame, hidden, and plays from frame 10 of the base animation.
  base_anime->addFrameScript(1, [this] {
    if (auto* complete = base_anime->child<rt::MovieClip>("complete")) {
      complete->setVisible(false);
      complete->gotoAndStop(1);
    }
  });
  base_anime->addFrameScript(kCaptionFrame, [this] {
    if (auto* complete = base_anime->child<rt::MovieClip>("complete")) {
      complete->setVisible(true);
      complete->gotoAndPlay(1);
    }
  });
  // The clip rests on this frame, which is the one _tro_touch() tests for.
  base_anime->addFrameScript(kBaseLastFrame, [this] { base_anime->stop(); });
}

EndingScene::~EndingScene() = default;

void EndingScene::_start() {
  loop_.on();
  if (main && main->myClickManager && _anim) {
    MyClickManager& taps = *main->myClickManager;
    // Each handler holds a copy of this reference and asks it before using the scene, since a
    // handler may be called after the scene is gone.
    const rt::OwnerRef life(this);
    if (auto* nakami = _anim->findByPath("okBtn._nakami")) {
      taps.addEventListener(nakami, [this, life](rt::PointerEvent&) {
        if (life.alive()) _ok_btn();
      });
    }
    if (auto* nakami = _anim->findByPath("twBtn._nakami")) {
      taps.addEventListener(nakami, [this, life](rt::PointerEvent&) {
        if (life.alive()) _tw_btn();
      });
    }
    if (auto* back = _anim->getChildByName("_siro_haikei")) {
      taps.addEventListener(back, [this, life](rt::PointerEvent&) {
        if (life.alive()) _tro_touch();
      });
    }
    // The trophy and the caption stand over the background: a tap on them is a tap on it.
    if (auto* ido = _anim->child<rt::DisplayObjectContainer>("ido_anime")) Tutility::toEnabled(*ido, false);
  }
  // The last frame is the trophy's resting state; _tro_touch() replays only from there, so this is
  // what lets the first tap work.
  if (tro_mc) tro_mc->gotoAndStop(tro_mc->totalFrames());
  if (main && main->soundMaster) main->soundMaster->playFadeBGM("EndingBGM", 1000);
}

bool EndingScene::ready() const { return ido_flg == 0 && onLastFrame(_anim); }

void EndingScene::_tro_touch() {
  // A tap during a running celebration is ignored rather than restarting it. The last test also
  // covers a null tro_mc.
  if (!base_anime || base_anime->currentFrame() != kBaseLastFrame || ido_flg == 1 || !onLastFrame(tro_mc)) return;
  tro_mc->gotoAndPlay(1);
}

void EndingScene::_ok_btn() {
  if (!ready()) return;
  if (main && main->soundMaster) main->soundMaster->playSE("SE_BUTTON");
  // Set before the scene change is requested, so a second tap on OK, a share or a trophy tap is
  // refused while the change is under way.
  ido_flg = 1;
  if (main && main->sceneController) main->sceneController->toScene(SceneClass::of<SelectScene>());
}

void EndingScene::_tw_btn() {
  if (!ready()) return;
  if (main && main->soundMaster) main->soundMaster->playSE("SE_BUTTON");
  // Two lines parted by a CR: the fixed sentence, then "#" with the app name, or "#" alone without
  // a Main.
  const std::string message = std::string("ラグーンを完成させました") + '\r' + "#" + (main ? main->appName : "");
  // The picture is taken with the buttons hidden and they come back before anything is drawn.
  if (okBtn) okBtn->setVisible(false);
  if (twBtn) twBtn->setVisible(false);
  auto picture = std::make_shared<rt::BitmapData>(kShareWidth, kShareHeight, false, 0xFFFFFFFF);
  // The clip has the size of the bitmap, so whatever lies below y = 950 stays out of the picture.
  const rt::Rectangle clip{0, 0, kShareWidth, kShareHeight};
  rt::Renderer::get().draw(*picture, *this, {}, nullptr, &clip, true);
  if (okBtn) okBtn->setVisible(true);
  if (twBtn) twBtn->setVisible(true);
  MyShare* share = main && main->mainShori ? main->mainShori->share.get() : nullptr;
  // Tested after the buttons are shown again, so leaving here does not keep them hidden.
  if (!share) {
    Log::logWarning(kTag, "_tw_btn() @ 共有サービスがありません。");
    return;
  }
  share->_send_for_image(message, picture);
}

void EndingScene::_remove() {
  loop_.leave();
  if (main && main->soundMaster) main->soundMaster->stopBGM();
}

void EndingScene::_delete() {
  // These point to clips in the tree that is emptied below. Once they are null, ready() answers
  // false and _tro_touch() returns at once.
  _anim = base_anime = tro_mc = nullptr;
  okBtn = twBtn = nullptr;
  removeChildren();
}

void EndingScene::_taiki() { loop_.hold(); }

void EndingScene::_fukki() { loop_.on(); }
