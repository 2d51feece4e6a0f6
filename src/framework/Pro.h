// The display offset of tall screens, and a small rock-paper-scissors opponent that learns which
// hand the player tends to choose after each hand. One instance lives for the whole run as `pro`
// of Main, made once the screen has been fitted.
//
// dispHoseiY (hosei: correction) is half of what the fitted display height has beyond the design
// height, cut to a whole number and capped at 150; the scenes move the controls of the top edge up
// and those of the bottom edge down by it.
//
// Hands: 0 rock, 1 scissors, 2 paper; hand h beats hand (h + 1) mod 3. The learned counts (row: the
// player's previous hand, column: the hand that followed) live in the save key "janken_gakusyu"
// (janken gakusyu: rock-paper-scissors learning); nothing makes that key before the first game, so
// a missing or malformed record reads as all zero counts.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/core/Value.h"

class Main;

class Pro {
 public:
  explicit Pro(Main* main);

  // Loads the learned counts from the save store; each count above 0 also adds one to counter.
  void data_reload();
  // Plays one turn against the player's hand p: the opponent's hand 0-2, or -1 for a p outside
  // 0-2 (nothing changes then).
  double getJanken(std::int32_t p);
  // shohai: win or loss. Index 1: the result text, index 2: 0 the opponent won, 1 a draw, 2 the
  // player won (-1 with an error text for a bad p; an empty list for a good p and a bad c).
  // Writes the learned counts into the save map, unflushed.
  rt::ArrayPtr jankenShohai(std::int32_t p, std::int32_t c);

  double displayDifferHeight = 0;
  std::int32_t dispHoseiY = 0;

  // The learned counts, all 0 until data_reload reads them.
  std::array<std::array<double, 3>, 3> twoDMemory{};
  std::int32_t previous = 0;
  std::int32_t counter = 0;
  std::int32_t prediction = 0;
  std::int32_t janken_ai = 0;
  std::int32_t myJanken = 0;

  static constexpr const char* kSaveKey = "janken_gakusyu";

 private:
  Main* main_;  // not owned
};
