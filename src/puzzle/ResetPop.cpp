/*
 * Puts the reset dialog on top of ConfirmPop: a button acts only once takeYes or takeNo accepts
 * the tap, and the answer stays in close_flg for the scene to poll.
 */
#include "puzzle/ResetPop.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"

ResetPop::ResetPop(int world, int stage)
    : ConfirmPop("ResetPop", "", {.message = 0, .buttons = 16, .input = kInputFrame, .closing = 22, .last = kLastFrame}) {
  _dialog = childClip(*this, "_dialog");
  if (auto* holder = _dialog ? _dialog->child<rt::DisplayObjectContainer>("hako_mc") : nullptr) {
    // The unlocked box of the stage select, standing on the holder.
    holdPicture(*holder, main && main->bitmapDataMaster ? main->bitmapDataMaster->getHako(world, stage, 2) : nullptr, 1);
  }
}

void ResetPop::_open() {
  openRun();
  runClips(_dialog.get(), {"icon_mc"}, true);
}

void ResetPop::_yes_btn() {
  if (!takeYes()) return;
  // Set only after takeYes accepts, so a refused tap leaves the earlier result standing.
  close_flg = 1;
  runClips(_dialog.get(), {"icon_mc"}, false);
}

void ResetPop::_close_btn() {
  if (!takeNo()) return;
  close_flg = 0;
  runClips(_dialog.get(), {"icon_mc"}, false);
}

void ResetPop::_remove() {
  // The base teardown runs first; the box picture added by the constructor is then taken out of
  // its holder.
  BasePop::_remove();
  if (auto* holder = _dialog ? _dialog->child<rt::DisplayObjectContainer>("hako_mc") : nullptr) holder->removeChildren();
}
