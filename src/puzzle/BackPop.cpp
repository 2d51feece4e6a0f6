#include "puzzle/BackPop.h"

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "puzzle/StageNo.h"
#include "savedata/Tables.h"

BackPop::BackPop(int world, int stage, int clearStat) : BasePop("BackPop"), clear_stat(clearStat) {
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
  onTap(s6.get(), [this] { _close_btn(); });

  if (!s3) return;
  if (auto* holder = s3->child<rt::DisplayObjectContainer>("hakoue")) {
    holdPicture(*holder, main && main->bitmapDataMaster ? main->bitmapDataMaster->getHirakuAnimBmp(world, stage, 2) : nullptr);
  }
  setText(s3.get(), "no_txt", StageNo::text(world, stage));
  setText(s3.get(), "name_txt", main && main->_tables ? main->_tables->getStageData(world, stage, 1) : "");
  const bool cleared = clear_stat == 3;
  setText(s3.get(), "setumei_txt",
          cleared ? "完成済みなので途中保存されません\rステージ選択に戻りますか？" : "今の状態を保存して\rステージ選択に戻りますか？");
  show(s3->getChildByName("clear_mc"), cleared);
}

void BackPop::_open(const std::string& counterText) {
  playEffect("SE_HIRAKU");
  setText(s3.get(), "parts_txt", "パーツ数 " + counterText);
  stat = 1;
  setVisible(true);
  gotoAndPlay(2);
  if (_haikei) _haikei->gotoAndPlay(2);
  if (auto icon = s3 ? childClip(*s3, "icon_mc") : nullptr) icon->gotoAndPlay(1);
  setX(0);
}

void BackPop::_yes_btn() {
  if (!onInputFrame()) return;
  playEffect("SE_BUTTON");
  stat = 0;
  close_flg = 1;
  stopIcon();
}

void BackPop::_close_btn() {
  if (!onInputFrame()) return;
  playEffect("SE_TOZIRU");
  stat = 0;
  close_flg = 2;
  gotoAndPlay(29);
  if (_haikei) _haikei->gotoAndPlay(29);
  stopIcon();
}

void BackPop::stopIcon() {
  if (auto icon = s3 ? childClip(*s3, "icon_mc") : nullptr) icon->stop();
}

void BackPop::_remove() {
  BasePop::_remove();
  if (s3) {
    if (auto* holder = s3->child<rt::DisplayObjectContainer>("hakoue")) holder->removeChildren();
  }
}
