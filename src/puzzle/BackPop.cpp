/*
 * Fills the leave dialog's message once, at building, so _open changes only the counter text
 * before the run starts. Each button sets close_flg only after the inherited takeYes or takeNo
 * returns true, and then stops icon_mc.
 */
#include "puzzle/BackPop.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "puzzle/StageNo.h"
#include "savedata/Tables.h"

BackPop::BackPop(int world, int stage, int clearStat)
    : ConfirmPop("BackPop", "s3", {.message = 8, .buttons = 23, .input = kInputFrame, .closing = 29, .last = kLastFrame}),
      clear_stat(clearStat) {
  if (!message) return;
  if (auto* holder = message->child<rt::DisplayObjectContainer>("hakoue")) {
    holdPicture(*holder, main && main->bitmapDataMaster ? main->bitmapDataMaster->getHirakuAnimBmp(world, stage, 2) : nullptr);
  }
  setText(message.get(), "no_txt", StageNo::text(world, stage));
  setText(message.get(), "name_txt", main && main->_tables ? main->_tables->getStageData(world, stage, 1) : "");
  // State 3 selects the text saying that nothing is saved midway and shows clear_mc; other values
  // ask to save.
  const bool cleared = clear_stat == 3;
  setText(message.get(), "setumei_txt",
          cleared ? "完成済みなので途中保存されません\rステージ選択に戻りますか？" : "今の状態を保存して\rステージ選択に戻りますか？");
  show(message->getChildByName("clear_mc"), cleared);
}

void BackPop::_open(const std::string& counterText) {
  setText(message.get(), "parts_txt", "パーツ数 " + counterText);
  openRun();
  runClips(message.get(), {"icon_mc"}, true);
}

void BackPop::_yes_btn() {
  if (!takeYes()) return;
  close_flg = 1;
  runClips(message.get(), {"icon_mc"}, false);
}

void BackPop::_close_btn() {
  if (!takeNo()) return;
  close_flg = 2;
  runClips(message.get(), {"icon_mc"}, false);
}

void BackPop::_remove() {
  BasePop::_remove();
  // message can be null, as the constructor allows, so it is tested before the holder is looked
  // up.
  if (auto* holder = message ? message->child<rt::DisplayObjectContainer>("hakoue") : nullptr) holder->removeChildren();
}
