/*
 * Works out how far the screen goes beyond the design height and plays rock-paper-scissors from
 * counts of what the player chose after each hand. data_reload reads the counts first; then, turn
 * by turn, getJanken raises them and jankenShohai puts them back into the save map. Main may be
 * null: the offsets stay 0 and nothing is loaded or saved, but turns still play.
 */
#include "framework/Pro.h"

#include <cmath>
#include <string>

#include "framework/Main.h"
#include "framework/quillkit/Log.h"
#include "framework/quillkit/Random.h"

namespace {

constexpr const char* kTag = "Pro";

// The saved table when it is a 3 x 3 table of finite numbers.
bool readTable(const rt::Value& saved, std::array<std::array<double, 3>, 3>& out) {
  if (!saved.isArray()) return false;
  for (std::size_t r = 0; r < 3; ++r) {
    const rt::Value row = saved.get(r);
    if (!row.isArray()) return false;
    for (std::size_t c = 0; c < 3; ++c) {
      const rt::Value cell = row.get(c);
      if (!cell.isNumeric() || !std::isfinite(cell.toNumber())) return false;
      out[r][c] = cell.toNumber();
    }
  }
  return true;
}

}  // namespace

Pro::Pro(Main* main) : main_(main) {
  if (main_ == nullptr) return;
  displayDifferHeight = static_cast<double>(main_->displayHeight) - Main::stageHeight;
  const double half = std::trunc(displayDifferHeight / 2);
  dispHoseiY = std::isfinite(half) ? static_cast<std::int32_t>(half) : 0;
  if (dispHoseiY > 150) dispHoseiY = 150;
}

void Pro::data_reload() {
  std::array<std::array<double, 3>, 3> table{};
  if (main_ != nullptr && main_->so) {
    const rt::Value saved = main_->so->data->get(kSaveKey);
    if (!saved.isNullish() && !readTable(saved, table)) {
      Log::logWarning(kTag, "data_reload() @ janken_gakusyu is not a 3 x 3 table of numbers; starting from zero");
      // readTable may have filled some cells before it met a bad one, so the half-read table is
      // cleared.
      table = {};
    }
  }
  twoDMemory = table;
  for (const auto& row : twoDMemory) {
    for (double count : row) {
      if (count > 0) ++counter;
    }
  }
}

double Pro::getJanken(std::int32_t p) {
  if (p < 0 || p > 2) return -1;
  myJanken = p;
  ++counter;
  // Early turns are random. data_reload adds its nonzero cells to counter, so a saved table with
  // five of them brings predictions from the first turn.
  if (counter < 6) {
    janken_ai = Random::range(0, 2);
  } else {
    const auto& row = twoDMemory[static_cast<std::size_t>(previous)];
    // Both tests are strict, so a tie keeps the lower hand. For a row of 2, 5, 5 the prediction is
    // 1, and (1 + 2) % 3 = 0 is the hand that beats it.
    prediction = 0;
    if (row[1] > row[0]) prediction = 1;
    if (row[2] > row[static_cast<std::size_t>(prediction)]) prediction = 2;
    janken_ai = (prediction + 2) % 3;
  }
  // Counted after the answer is chosen, so the current hand cannot sway it.
  twoDMemory[static_cast<std::size_t>(previous)][static_cast<std::size_t>(p)] += 1;
  previous = p;
  return janken_ai;
}

rt::ArrayPtr Pro::jankenShohai(std::int32_t p, std::int32_t c) {
  static const char* const kHands[3] = {"グー", "チョキ", "パー"};
  // By outcome: 0 a draw, 1 the opponent won, 2 the player won.
  static const char* const kWords[3] = {"あいこです", "CPUの勝ちです", "プレイヤーの勝ちです"};
  static const int kCodes[3] = {1, 0, 2};
  auto result = rt::Array::make();
  if (p < 0 || p > 2) {
    result->set(1, "ERROR:エラーが発生しました");
    result->set(2, -1);
  } else if (c >= 0 && c <= 2) {
    // (c - p) mod 3: 0 the same hand, 1 the opponent's hand is the one p beats, 2 the one beating p.
    const int k = ((c - p) % 3 + 3) % 3;
    const int outcome = k == 0 ? 0 : (k == 1 ? 2 : 1);
    result->set(1, std::string(kHands[p]) + " vs " + kHands[c] + " " + kWords[outcome]);
    result->set(2, kCodes[outcome]);
  }
  if (main_ != nullptr && main_->so) {
    auto table = rt::Array::make();
    for (const auto& row : twoDMemory) table->push(rt::Array::make({row[0], row[1], row[2]}));
    main_->so->data->set(kSaveKey, table);
  }
  return result;
}
