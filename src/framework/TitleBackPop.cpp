#include "framework/TitleBackPop.h"

#include <cstdio>
#include <cstdlib>

#include "framework/Main.h"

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

  onTap(s5.get(), [this] { _yes_btn(); });
  onTap(s6.get(), [this] { _no_btn(); });
  if (s3) s3->gotoAndStop(my_flg);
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
