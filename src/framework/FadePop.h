// The tile wipe with which the title, stage-select, puzzle and gallery scenes arrive and leave.
// The scene draws itself into the bitmap cache's snapshot buffer (fade_sorce); the wipe cuts it
// into 8 x 10 tiles (FadeMc) that either fall into place from above (fall-in, on arrival) or drop
// away downwards (drop-away, on departure), each after its own delay, in a zig-zag order that
// starts at the bottom row. The cover clip yokoku_pop plays over the tiles (yokoku: preview).
// Leaving from a dimmed dialog adds the dim overlay: the second snapshot, with the dialog, fading
// out over the tiles in the first five frames.
//
// The owner steps the wipe: it calls _loop() every frame while _is_stat() is 1, and asks for the
// next scene when a drop-away has ended (_is_stat() 0 with _is_mode() 1), then calls _end(). A
// wipe serves one fall-in and then one drop-away, which replays the steps the fall-in recorded.
//
// Geometry: the buffer is the 640 x 1120 design area with 120 units added left and right and
// 100 above and below; during a run the wipe stands at (0, -100) in the scene, so tile n (row r,
// column c) rests at (110c - 121, 132r - 1) in the wipe, over the part of the scene it shows.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "framework/BasePop.h"
#include "framework/FadeMc.h"
#include "runtime/display/Bitmap.h"
#include "runtime/display/Point.h"
#include "runtime/display/Rectangle.h"

class FadePop : public BasePop {
 public:
  FadePop();

  // Hides the wipe and sets the mode: 0 fall-in, 1 drop-away; readies the cover clip for it.
  void _init(std::int32_t mode);
  // Starts a run with the snapshot now in fade_sorce; with overlay above 0 the second snapshot
  // (fade_sorce2) lies over the tiles and fades out.
  void _open(std::int32_t overlay = 0);
  // One frame of the run.
  void _loop();
  // Back to mode 0, once the owner has seen the end of a drop-away.
  void _end() { mode_flg = 0; }
  std::int32_t _is_mode() const { return mode_flg; }
  // The base release, then the tiles and the overlay; the wipe cannot run again.
  void _remove() override;

  // A scene's arrival: a new wipe added to the scene at (-120, -100), the scene's snapshot taken and
  // the fall-in started. The scene steps it from then on and keeps it for its departure.
  static std::shared_ptr<FadePop> arrive(rt::DisplayObjectContainer& scene);

  // The delay of tile n (row by row from the top left): it waits delay + 1 frames, then moves.
  static std::int32_t delayOf(std::int32_t n);

  static constexpr int kColumns = 8;
  static constexpr int kRows = 10;
  static constexpr int kTiles = kColumns * kRows;
  // Below this the overlay counts as faded out: five steps of 0.2 leave about 5.6e-17, not 0.
  static constexpr double kFadedOut = 1e-9;

 private:
  // Cuts the 80 tile pictures out of fade_sorce and notes each tile's rest position.
  void getSliceBmpList();
  rt::MovieClip* cover() const;
  rt::MovieClip* moziAnim() const;

  std::int32_t mode_flg = 0;
  std::int32_t x_bunkatu = kColumns;  // bunkatu: division
  std::int32_t y_bunkatu = kRows;
  std::int32_t max_perts = kTiles;
  std::vector<std::shared_ptr<FadeMc>> mc_List;
  std::vector<rt::Point> bmp_point;
  std::shared_ptr<rt::Bitmap> fade_bmp;
  std::int32_t fade_cnt = 0;
  std::int32_t bmpList_length = 0;
  std::int32_t mc_length = 0;
  std::int32_t fade_line = 0;
  double bm_w = 0;
  double bm_h = 0;
  std::vector<std::int32_t> no_list;
  rt::Point _point;
  rt::Rectangle bm_rect;
};
