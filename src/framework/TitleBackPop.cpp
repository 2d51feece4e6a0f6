#include "framework/TitleBackPop.h"

#include <cstdio>
#include <cstdlib>

#include "framework/Main.h"
#include "framework/MyClickManager.h"
#include "framework/SoundMaster.h"

namespace {

void playEffect(const char* name) {
  if (auto* sound = SoundMaster::current()) sound->playSE(name);
}

std::shared_ptr<rt::MovieClip> childClip(const rt::DisplayObjectContainer& parent, const char* name) {
  rt::DisplayObject* child = parent.getChildByName(name);
  return child ? std::dynamic_pointer_cast<rt::MovieClip>(child->self()) : nullptr;
}

}  // namespace

TitleBackPop::TitleBackPop(int mode) : BasePop("TitleBackPop"), my_flg(mode) {
  s3 = childClip(*this, "s3");
  s5 = childClip(*this, "s5");
  s6 = childClip(*this, "s6");
  _haikei = childClip(*this, "_haikei");

  addFrameScript(2, [this] {
    show(s3.get(), false);
    show(s5.get(), false);
    show(s6.get(), false);
  });
  addFrameScript(8, [this] { show(s3.get(), true); });
  addFrameScript(23, [this] {
    show(s5.get(), true);
    show(s6.get(), true);
  });
  addFrameScript(kInputFrame, [this] { stop(); });
  addFrameScript(29, [this] {
    show(s5.get(), false);
    show(s6.get(), false);
  });
  addFrameScript(kLastFrame, [this] {
    stop();
    setVisible(false);
    setX(0);
  });

  if (main != nullptr && main->myClickManager) {
    // The registry may still run a callback whose timer had started when the dialog went away.
    const rt::OwnerRef life(this);
    if (s5) {
      if (auto* btn = s5->child<rt::MovieClip>("_btn")) {
        // The label inside must not take the tap from the button.
        btn->setMouseChildren(false);
        main->myClickManager->addEventListener(btn, [this, life](rt::PointerEvent&) {
          if (life.alive()) _yes_btn();
        });
      }
    }
    if (s6) {
      if (auto* btn = s6->child<rt::MovieClip>("_btn")) {
        btn->setMouseChildren(false);
        main->myClickManager->addEventListener(btn, [this, life](rt::PointerEvent&) {
          if (life.alive()) _no_btn();
        });
      }
    }
  }
  if (s3) s3->gotoAndStop(my_flg);
}

void TitleBackPop::show(rt::MovieClip* clip, bool on) {
  if (clip) clip->setVisible(on);
}

void TitleBackPop::_open() {
  playEffect("SE_HIRAKU");
  stat = 1;
  setVisible(true);
  gotoAndPlay(2);
  if (_haikei) _haikei->gotoAndPlay(2);
  setX(0);
  close_flg = 0;
}

void TitleBackPop::_yes_btn() {
  if (!onInputFrame()) return;
  if (my_flg == 2) {
    playEffect("SE_BUTTON");
    stat = 0;
    close_flg = 1;
    return;
  }
  close_flg = 2;
  playEffect("SE_BUTTON");
  stat = 0;
  // The player asked to quit: save what is still waiting to be saved (a volume change flushes a
  // second after it is made), then end at once; tearing the app down from inside a tap callback
  // would only risk the saves.
  if (main && main->so) main->so->flush();
  std::fflush(nullptr);
  std::_Exit(0);
}

void TitleBackPop::_no_btn() {
  if (!onInputFrame()) return;
  playEffect("SE_TOZIRU");
  stat = 0;
  close_flg = 3;
  gotoAndPlay(29);
  if (_haikei) _haikei->gotoAndPlay(29);
}
