/*
 * Runs a wipe of 80 tiles over a scene. _init sets the mode and readies the cover, _open cuts the
 * current snapshot into tile pictures and starts each tile with its delay, and _loop steps the
 * tiles and counts those at rest to decide when the cover plays and when the run ends. Both the
 * snapshot and _init must come before _open, which slices the one and hands the tiles the mode set
 * by the other.
 */
#include "framework/FadePop.h"

#include <algorithm>
#include <cmath>

#include "framework/BitmapDataMaster.h"
#include "framework/Main.h"
#include "framework/quillkit/Log.h"

// Each row takes four consecutive delays, each shared by two mirrored columns, so the values run
// from 1 to 40: tile 72 (bottom left) gets 1, tile 75 gets 4, tile 67 in the row above 5, tile 64
// 8 and tile 0 40.
std::int32_t FadePop::delayOf(std::int32_t n) {
  const int r = n / kColumns;
  const int c = n % kColumns;
  const int k = kRows - 1 - r;  // 0 for the bottom row
  const int m = std::min(c, kColumns - 1 - c);
  // Even rows from the bottom start at the outer columns, odd ones at the centre.
  return k % 2 == 0 ? 4 * k + 1 + m : 4 * k + 4 - m;
}

std::shared_ptr<FadePop> FadePop::arrive(rt::DisplayObjectContainer& scene) {
  auto wipe = std::make_shared<FadePop>();
  wipe->setX(-120);
  wipe->setY(-100);
  scene.addChild(wipe);
  // Hides the wipe before the snapshot is taken, so that the scene is drawn without it.
  wipe->_init(0);
  Main* main = Main::getInstance();
  if (main && main->bitmapDataMaster) main->bitmapDataMaster->snapshot(scene);
  wipe->_open();
  return wipe;
}

FadePop::FadePop()
    : BasePop("FadePop"), mc_List(kTiles), bmp_point(kTiles), no_list(kTiles) {
  for (int n = 0; n < kTiles; ++n) no_list[static_cast<std::size_t>(n)] = delayOf(n);
}

rt::MovieClip* FadePop::cover() const { return child<rt::MovieClip>("yokoku_pop"); }

rt::MovieClip* FadePop::moziAnim() const {
  rt::MovieClip* c = cover();
  return c ? dynamic_cast<rt::MovieClip*>(c->findByPath("_anim.mozi_anim")) : nullptr;
}

void FadePop::_init(std::int32_t mode) {
  setVisible(false);
  mode_flg = mode;
  rt::MovieClip* c = cover();
  if (mode_flg == 0) {
    if (c) {
      c->gotoAndStop(6);
      c->setVisible(true);
    }
    if (rt::MovieClip* mozi = moziAnim()) {
      mozi->setVisible(true);
      mozi->gotoAndPlay(1);
    }
  } else {
    if (c) {
      c->gotoAndPlay(2);
      c->setVisible(true);
    }
    if (rt::MovieClip* mozi = moziAnim()) {
      mozi->setVisible(false);
      mozi->gotoAndStop(1);
    }
  }
  bmpList_length = 0;
}

void FadePop::getSliceBmpList() {
  BitmapDataMaster* cache = main ? main->bitmapDataMaster.get() : nullptr;
  if (!cache) return;
  bm_w = static_cast<double>(cache->fade_sorce()->width()) / x_bunkatu;
  bm_h = static_cast<double>(cache->fade_sorce()->height()) / y_bunkatu;
  // A cell is 880 / 8 = 110 by 1320 / 10 = 132; the cut takes one pixel more on every side, 112 by
  // 134, so neighbouring tiles overlap.
  bm_rect.width = bm_w + 2;
  bm_rect.height = bm_h + 2;
  for (int r = 0; r < y_bunkatu; ++r) {
    for (int c = 0; c < x_bunkatu; ++c) {
      const int n = r * x_bunkatu + c;
      bm_rect.x = bm_w * c - 1;
      bm_rect.y = bm_h * r - 1;
      cache->setFadeBmp(n, bm_rect, _point);
      // Only x loses the margin, as the wipe stands at x 0 but y -100: tile 9 is cut at (109, 131)
      // and rests at (-11, 131).
      bmp_point[static_cast<std::size_t>(n)] = {bm_rect.x - 120, bm_rect.y};
    }
  }
  bmpList_length = max_perts;
}

void FadePop::_open(std::int32_t overlay) {
  if (mc_List.empty()) {
    Log::logWarning("FadePop", "_open() @ the wipe has been released");
    return;
  }
  stat = 1;
  setVisible(true);
  setX(0);
  getSliceBmpList();
  for (int n = 0; n < max_perts; ++n) {
    auto& tile = mc_List[static_cast<std::size_t>(n)];
    const std::int32_t delay = no_list[static_cast<std::size_t>(n)];
    // Tiles are made once and reused, because each holds the steps its fall-in recorded.
    if (!tile) {
      const rt::Point& at = bmp_point[static_cast<std::size_t>(n)];
      tile = std::make_shared<FadeMc>(n, at.x, at.y, 0, 0, delay, mode_flg);
      addChild(tile);
      ++mc_length;
    } else {
      tile->_update(0, 0, delay, mode_flg, n);
    }
    if (n < x_bunkatu) tile->_ue_slice();
  }
  if (overlay > 0 && main && main->bitmapDataMaster) {
    if (fade_bmp) removeChild(fade_bmp.get());
    fade_bmp = std::make_shared<rt::Bitmap>(main->bitmapDataMaster->fade_sorce2(), true);
    fade_bmp->setX(-120);
    fade_bmp->setY(0);
    addChild(fade_bmp);
    fade_cnt = 0;
  }
  fade_line = static_cast<std::int32_t>(std::trunc(mc_length * 0.8));
  // The tiles and the overlay added above would otherwise lie over the cover.
  if (rt::MovieClip* c = cover()) raiseToTop(c);
}

void FadePop::_loop() {
  if (fade_bmp && fade_cnt < 5) {
    ++fade_cnt;
    fade_bmp->setAlpha(fade_bmp->alpha() - 0.2);
    if (fade_bmp->alpha() <= kFadedOut) {
      fade_bmp->setAlpha(1);
      fade_bmp->setVisible(false);
    }
  }
  int resting = 0;
  for (int n = 0; n < mc_length; ++n) {
    FadeMc& tile = *mc_List[static_cast<std::size_t>(n)];
    tile._loop();
    if (tile._is_stat() == 0) ++resting;
  }
  if (mode_flg == 0) {
    // True in a single frame of the fall-in: each delay belongs to two tiles, so the count rises
    // by 2 a frame and meets 64 exactly. Other delays could jump past it, or stay on it and
    // restart the cover.
    if (resting == fade_line) {
      if (rt::MovieClip* c = cover()) c->gotoAndPlay(8);
    } else if (resting == mc_length) {
      stat = 0;
      setVisible(false);
      setX(3000);
      if (rt::MovieClip* c = cover()) {
        c->gotoAndStop(1);
        c->setVisible(false);
      }
      if (rt::MovieClip* mozi = moziAnim()) mozi->stop();
    }
  } else if (resting == mc_length) {
    stat = 0;
  }
}

void FadePop::_remove() {
  BasePop::_remove();
  for (int n = 0; n < mc_length; ++n) {
    auto& tile = mc_List[static_cast<std::size_t>(n)];
    if (!tile) continue;
    tile->_remove();
    removeChild(tile.get());
  }
  if (fade_bmp) removeChild(fade_bmp.get());
  fade_bmp.reset();
  // An empty mc_List is what _open checks to refuse a further run.
  mc_List.clear();
  bmp_point.clear();
  no_list.clear();
  mc_length = 0;
  bmpList_length = 0;
}
