#include "framework/TitleBackPop.h"

#include "framework/Main.h"
#include "runtime/launch/AppLifecycle.h"

TitleBackPop::TitleBackPop(int mode)
    : ConfirmPop("TitleBackPop", "s3", {.message = 8, .buttons = 23, .input = kInputFrame, .closing = 29, .last = kLastFrame}),
      my_flg(mode) {
  if (message) message->gotoAndStop(my_flg);
}

void TitleBackPop::_open() {
  openRun();
  close_flg = 0;
}

void TitleBackPop::_yes_btn() {
  if (!takeYes()) return;
  if (my_flg == 2) {
    close_flg = 1;
    return;
  }
  close_flg = 2;
  // The player asked to quit: save what is still waiting to be saved (a volume change flushes a
  // second after it is made), then end as a closed window does, so that every exiting listener
  // runs.
  if (main && main->so) main->so->flush();
  rt::AppLifecycle::exitApp();
}

void TitleBackPop::_no_btn() {
  if (takeNo()) close_flg = 3;
}
