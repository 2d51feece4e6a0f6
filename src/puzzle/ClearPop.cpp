/*
 * Runs the completion pop-up in steps timed by frames. The constructor finds the clips, wires the
 * taps and rests on frame 2; _open fills in texts, counts and the finished object and starts the
 * run. From then on _loop, called once per frame, times the sounds by the current frames of the
 * clips, and on the last frame takes anim_step through the key award to 0, where the buttons
 * appear. Taps count only while stat is 1; close and retry hand their result over in close_flg.
 */
#include "puzzle/ClearPop.h"

#include "adverts/AdManager.h"
#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/MainShori.h"
#include "framework/Sutility.h"
#include "framework/quillkit/Log.h"
#include "puzzle/AnimStar.h"
#include "puzzle/StageNo.h"
#include "runtime/core/Value.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/display/BitmapData.h"
#include "runtime/display/Rectangle.h"
#include "runtime/render/Renderer.h"
#include "savedata/BaseSharedObject.h"
#include "savedata/Tables.h"
#include "services/MyShare.h"

namespace {

constexpr const char* kTag = "ClearPop";

// The key sprites of the art are made as AnimStar; the binding has to be there before the art
// builds the pop-up's children.
std::string_view boundArt() {
  AnimStar::bindArt();
  return "ClearPop";
}

std::shared_ptr<AnimStar> keySprite(const rt::DisplayObjectContainer* parent, std::string_view name) {
  if (parent == nullptr) return nullptr;
  rt::DisplayObject* child = parent->getChildByName(name);
  return child ? std::dynamic_pointer_cast<AnimStar>(child->self()) : nullptr;
}

bool validKind(int kind) { return kind >= 1 && kind <= 3; }

}  // namespace

// boundArt() sits in the base initialiser because that argument is evaluated before BasePop is
// constructed; a call in this body would come too late for the sprites that keySprite casts to
// AnimStar.
ClearPop::ClearPop(int clear, int kagi) : BasePop(boundArt()), clear_flg(clear), key_no(kagi) {
  if (main) main_fps_3 = main->fps_3;
  closeBtn = childClip(*this, "closeBtn");
  retryBtn = childClip(*this, "retryBtn");
  kamera_btn = childClip(*this, "kamera_btn");
  hukidasiMC = childClip(*this, "hukidasiMC");
  get_sho = childClip(*this, "get_sho");
  no_mc = childClip(*this, "no_mc");
  kanseiMC = childClip(*this, "kanseiMC");
  ad_mc = childClip(*this, "ad_mc");
  ad_ura = childClip(*this, "ad_ura");

  addFrameScript(10, [this] { start_ad_rectan(); });
  addFrameScript(kLastFrame, [this] { stop(); });
  onTap(closeBtn ? closeBtn->child<rt::MovieClip>("_anim") : nullptr, [this] { _close_btn(1); });
  onTap(retryBtn ? retryBtn->child<rt::MovieClip>("_anim") : nullptr, [this] { _close_btn(2); });
  onTap(kamera_btn ? kamera_btn->child<rt::MovieClip>("_anim") : nullptr, [this] { _share_btn(); });

  if (!validKind(key_no)) {
    Log::logError(kTag, "ClearPop() @ key kind " + std::to_string(key_no) + " is not 1 to 3: no key is awarded here");
  }
  setUpKeys();

  gotoAndStop(2);
  for (auto* button : {retryBtn.get(), closeBtn.get(), kamera_btn.get()}) {
    if (button == nullptr) continue;
    button->gotoAndStop(2);
    button->setVisible(false);
  }
}

// The icons are looked up first because the flying key takes its end point from the icon clip
// matching key_no. That clip's position is used, not the inner picture's, since the key flies in
// the balloon's coordinates.
void ClearPop::setUpKeys() {
  get_key = keySprite(hukidasiMC.get(), "_key_mc");
  for (int kind = 1; kind <= 3; ++kind) {
    auto icon = hukidasiMC ? childClip(*hukidasiMC, "_key_" + std::to_string(kind)) : nullptr;
    if (!icon) continue;
    icon->gotoAndStop(1);
    iconKeys[kind - 1] = keySprite(icon.get(), "_anim");
    if (auto& key = iconKeys[kind - 1]) {
      key->_change_key(kind);
      key->setVisible(true);
    }
  }
  if (get_key) {
    if (validKind(key_no) && iconKeys[key_no - 1]) {
      rt::DisplayObject* icon = iconKeys[key_no - 1]->parent();
      get_key->_init({icon->x(), icon->y()});
    }
    if (validKind(key_no)) get_key->_change_key(key_no);
  }
  if (get_sho) {
    get_sho->setVisible(false);
    get_sho->gotoAndStop(1);
    auto* inner = get_sho->child<rt::MovieClip>("_anim");
    badgeKey = keySprite(inner, "_anim");
    if (badgeKey && validKind(key_no)) badgeKey->_change_key(key_no);
  }
}

void ClearPop::_open(int world, int stage) {
  stat = 1;
  gotoAndPlay(2);

  auto count = [this](int kind) {
    return main && main->so ? rt::Value(main->so->data)["kagi_su"][kind].toInt() : 0;
  };
  const bool awarding = clear_flg == 1 && validKind(key_no);
  // The stored count is expected to include the new key already. With 5 stored at a first clear,
  // key_su drops to 4, the balloon shows 4, and the landing in _loop brings it back to 5.
  if (validKind(key_no)) key_su = count(key_no);

  Tables* tables = main ? main->_tables.get() : nullptr;
  pramo_name = tables ? tables->getStageData(world, stage, 1) : "";
  se_txt = tables ? tables->getStageData(world, stage, 10) : "0";
  setText(no_mc.get(), "name_txt", pramo_name);
  setText(no_mc.get(), "no_txt", StageNo::text(world, stage));

  for (auto* button : {retryBtn.get(), closeBtn.get(), kamera_btn.get()}) {
    if (button == nullptr) continue;
    button->gotoAndStop(2);
    button->setVisible(false);
  }

  if (awarding) {
    anim_step = 1;
    key_su -= 1;  // the balloon shows the count before the award first
  } else {
    if (get_key) get_key->setVisible(false);
    anim_step = 0;
  }
  for (int kind = 1; kind <= 3; ++kind) showCount(kind, kind == key_no ? key_su : count(kind));

  placeObject(world, stage);

  // This has to be set before the clip reaches frame 10, whose script asks for the advert only
  // when it is true. Without an adManager it is false and ad_dummy shows.
  sinsaCheck = main && main->adManager ? main->adManager->sinsaCheck() : false;
  show(ad_ura ? ad_ura->getChildByName("ad_dummy") : nullptr, !sinsaCheck);
}

void ClearPop::placeObject(int world, int stage) {
  if (!kanseiMC) return;
  const std::string ws = std::to_string(world) + "_" + std::to_string(stage);
  if (auto* holder = kanseiMC->child<rt::DisplayObjectContainer>("_haikei")) {
    holdPicture(*holder, main && main->bitmapDataMaster ? main->bitmapDataMaster->getPramoHaikei(world, stage) : nullptr);
  }
  auto* holder = kanseiMC->child<rt::DisplayObjectContainer>("_anim");
  if (holder == nullptr) return;
  holder->removeChildren();
  // World 1, stage 2 looks up the symbol "clear_1_2". When the library has none, end_mc is null
  // and _loop skips its animation.
  end_mc = std::dynamic_pointer_cast<rt::MovieClip>(rt::ArtLibrary::get().tryCreate("clear_" + ws));
  if (!end_mc) {
    Log::logWarning(kTag, "_open() @ stage " + ws + " has no finished object: the panel shows without it");
    return;
  }
  end_mc->setX(0);
  end_mc->setY(305);
  holder->addChild(end_mc);
  end_mc->gotoAndStop(1);
  for (const char* name : {"_anim1", "_anim2", "_anim3", "_anim4"}) {
    if (auto* part = end_mc->child<rt::MovieClip>(name)) part->gotoAndStop(1);
  }
  show(end_mc->getChildByName("_haikei"), false);
  show(end_mc->getChildByName("_haikei2"), false);
  kanseiMC->gotoAndStop(2);
}

void ClearPop::showCount(int kind, int count) {
  setText(hukidasiMC.get(), "key_su_" + std::to_string(kind), std::to_string(count));
}

void ClearPop::_loop() {
  // This stands above the frame 20 test, so counting starts on the next call: with main_fps_3 at
  // 10, the stage's sound plays ten calls after SE_CLEAR. A sound id of "0" skips both that sound
  // and the badge.
  if (se_flg == 1) {
    if (++se_cnt >= main_fps_3) {
      if (se_txt != "0") {
        playEffect("SE_" + se_txt);
        if (clear_flg == 1 && get_sho) {
          get_sho->setVisible(true);
          get_sho->gotoAndPlay(1);
        }
      }
      se_flg = 0;
    }
  }

  if (currentFrame() == 20) {
    playEffect("SE_CLEAR");
    se_flg = 1;
  } else if (currentFrame() == kLastFrame - 1 && kanseiMC) {
    // Started one frame before the end, since the pop-up rests on kLastFrame and a test for that
    // frame would restart the clip on every call.
    kanseiMC->gotoAndPlay(2);
  }
  if (kanseiMC && kanseiMC->currentFrame() == 20) playEffect("SE_KOTON");
  if (kanseiMC && kanseiMC->currentFrame() == 40 && end_mc) {
    end_mc->gotoAndPlay(1);
    for (const char* name : {"_anim1", "_anim2", "_anim3", "_anim4"}) {
      if (auto* part = end_mc->child<rt::MovieClip>(name)) part->gotoAndPlay(1);
    }
  }
  if (get_sho && get_sho->currentFrame() == 8) playEffect("SE_OKU1");

  if (currentFrame() != kLastFrame) return;
  // An award goes through 1 (pause), 2 (key shown at its start), 3 (flight) and then 0; without an
  // award the run begins at 0.
  switch (anim_step) {
    case 0:
      // btn_anim_cnt goes on counting past the threshold; btn_anim_flg keeps later calls from
      // restarting the buttons.
      if (++btn_anim_cnt >= main_fps && btn_anim_flg == 0) {
        btn_anim_flg = 1;
        for (auto* button : {retryBtn.get(), closeBtn.get(), kamera_btn.get()}) {
          if (button == nullptr) continue;
          button->gotoAndPlay(2);
          button->setVisible(true);
        }
      }
      break;
    case 1:
      if (++anim_cnt == main_fps_2) {
        if (badgeKey) badgeKey->setVisible(false);
        // The key shows here but does not move yet: only step 3 calls its _loop, so it waits in
        // place until step 2 has counted main_fps calls.
        if (get_key) get_key->_start({get_key->x(), get_key->y()});
        anim_step = 2;
        anim_cnt = 0;
      }
      break;
    case 2:
      if (++anim_cnt >= main_fps) {
        anim_step = clear_flg == 1 ? 3 : 0;
        anim_cnt = 0;
      }
      break;
    case 3:
      if (!get_key) {
        anim_step = 0;
        break;
      }
      get_key->_loop();
      // _owari puts the key's stat back to 0, so the check below ends the step in this same call,
      // and the count and SE_COIN happen once.
      if (get_key->_is_stat() == 2) {
        if (auto icon = hukidasiMC ? childClip(*hukidasiMC, "_key_" + std::to_string(key_no)) : nullptr) icon->gotoAndPlay(1);
        get_key->_owari();
        key_su += 1;
        showCount(key_no, key_su);
        playEffect("SE_COIN");
      }
      if (get_key->_is_stat() == 0) anim_step = 0;
      break;
    default:
      break;
  }
}

void ClearPop::_close_btn(int result) {
  rt::MovieClip* button = result == 1 ? closeBtn.get() : retryBtn.get();
  // Taps wait until the key award is over and the button has reached its own last frame. Setting
  // stat to 0 then blocks a second tap, so the first result stands for the owner to read.
  if (stat != 1 || anim_step != 0 || !onLastFrame(button)) return;
  playEffect("SE_BUTTON");
  stat = 0;
  close_flg = result;
  stop_ad_rectan();
}

void ClearPop::_share_btn() {
  if (stat != 1 || currentFrame() != kLastFrame || !onLastFrame(kamera_btn.get())) return;
  playEffect("SE_BUTTON");
  const std::string message = pramo_name + "を完成させました\r#" + (main ? main->appName : std::string());

  auto picture = sharePicture();
  MyShare* share = main && main->mainShori ? main->mainShori->share.get() : nullptr;
  if (share == nullptr) {
    Log::logWarning(kTag, "_share_btn() @ 共有サービスがありません。");
    return;
  }
  share->_send_for_image(message, picture);
}

std::shared_ptr<rt::BitmapData> ClearPop::sharePicture() {
  // The panel itself: the camera and the backdrop that dims the scene stay out of it.
  rt::DisplayObject* dim = getChildByName("dim_mc");
  const bool dimShown = dim && dim->visible();
  // The earlier visibility is remembered and put back, so a button that was hidden before the
  // picture does not appear after it.
  const bool cameraShown = kamera_btn && kamera_btn->visible();
  show(kamera_btn.get(), false);
  show(dim, false);
  auto picture = std::make_shared<rt::BitmapData>(kPictureWidth, kPictureHeight, false, 0xFFFFFFFF);
  const rt::Rectangle clip{0, 0, kPictureWidth, kPictureHeight};
  rt::Renderer::get().draw(*picture, *this, {}, nullptr, &clip, true);
  show(kamera_btn.get(), cameraShown);
  show(dim, dimShown);
  return picture;
}

void ClearPop::start_ad_rectan() {
  if (sinsaCheck && main && main->adManager && ad_mc) main->adManager->showRectan(ad_mc.get());
}

void ClearPop::stop_ad_rectan() {
  if (main && main->adManager) main->adManager->closeRectan();
}

void ClearPop::all_visible() {
  if (end_mc) Sutility::childStop(*end_mc);
  setVisible(false);
}

void ClearPop::_remove() {
  BasePop::_remove();
  for (auto* key : {get_key.get(), badgeKey.get(), iconKeys[0].get(), iconKeys[1].get(), iconKeys[2].get()}) {
    if (key) key->_remove();
  }
  if (kanseiMC) {
    if (auto* holder = kanseiMC->child<rt::DisplayObjectContainer>("_haikei")) holder->removeChildren();
    if (auto* holder = kanseiMC->child<rt::DisplayObjectContainer>("_anim")) holder->removeChildren();
  }
  // Emptying the holder took the object off the display list, but end_mc is a reference of its own
  // and has to be dropped too.
  end_mc.reset();
}
