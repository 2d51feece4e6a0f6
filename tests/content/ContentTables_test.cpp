// The shipped stage and part tables, read with the game's own table reader: 31 stages with the
// figures the game is built around, every part row where the puzzle looks for it, and a key
// economy that lets any order of play reach the final stage.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "content_lint/KeyEconomy.h"
#include "ShippedTables.h"

namespace {

struct StageKey {
  int world, stage;
  std::string key() const { return std::to_string(world) + "_" + std::to_string(stage); }
};

// Six worlds of five stages and one of a single stage, 6 x 5 + 1 = 31, in the order the table's
// rows must have.
std::vector<StageKey> allStages() {
  std::vector<StageKey> out;
  for (int w = 1; w <= 6; ++w)
    for (int s = 1; s <= 5; ++s) out.push_back({w, s});
  out.push_back({7, 1});
  return out;
}

// Characters, not bytes, of a UTF-8 text.
std::size_t characters(const std::string& s) {
  std::size_t n = 0;
  // In UTF-8 every byte after the first of a character has the bits 10xxxxxx, so only the other
  // bytes are counted: 名前 is 6 bytes but 2 characters.
  for (unsigned char c : s) n += (c & 0xC0) != 0x80;
  return n;
}

std::string cell(const StageKey& k, int column) { return shippedTables().getStageData(k.world, k.stage, column); }
// A cell that is missing reads as the text "null", which atoi turns into 0 without complaint.
int number(const StageKey& k, int column) { return std::atoi(cell(k, column).c_str()); }
double real(const StageKey& k, int column) { return std::atof(cell(k, column).c_str()); }

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == '\r') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The last line has no '\r' after it, so it is added here; a text that did end in '\r' would
  // give one more, empty row and fail the count of 32.
  out.push_back(cur);
  return out;
}

TEST(ShippedTables, StageTableHoldsTheThirtyOneStagesInOrder) {
  const auto rows = lines(shippedText("stage.txt"));
  ASSERT_EQ(rows.size(), 32u) << "the header and 31 stages";
  const auto stages = allStages();
  for (std::size_t i = 0; i < stages.size(); ++i) {
    EXPECT_EQ(rows[i + 1].substr(0, rows[i + 1].find('\t')), stages[i].key());
    EXPECT_EQ(cell(stages[i], 0), stages[i].key());
    // The text "null" of a missing cell is four long, so a length of 1 shows both that the twelfth
    // cell is there and that no stray character follows it.
    EXPECT_EQ(cell(stages[i], 11).size(), 1u) << stages[i].key() << ": twelve cells";
    EXPECT_EQ(cell(stages[i], 12), "null") << stages[i].key() << ": no thirteenth cell";
  }
  EXPECT_EQ(shippedTables().getStageData(1, 0, 1), "名前") << "a missing stage answers the header";
}

TEST(ShippedTables, StageFiguresAreTheGamesOwn) {
  std::map<int, int> difficulty, partsOfWorld, unlock, earn, background;
  int ownSound = 0, sharedSound = 0;
  int fewest = 99, most = 0;
  // The minima start high and the maxima low, so that the stages' own figures replace them.
  double scaleMin = 9, scaleMax = -9, yMin = 999, yMax = -999, xMin = 999, xMax = -999;
  const std::set<std::string> own = {"1_3", "1_4", "1_5", "2_1", "2_4", "3_2", "3_4",
                                     "3_5", "4_1", "4_5", "5_1", "5_3", "6_1"};
  for (const auto& k : allStages()) {
    SCOPED_TRACE(k.key());
    const std::string name = cell(k, 1);
    EXPECT_LE(characters(name), 8u);
    EXPECT_GE(characters(name), 1u);
    ++difficulty[number(k, 3)];
    partsOfWorld[k.world] += number(k, 4);
    ++background[number(k, 11)];
    scaleMin = std::min(scaleMin, real(k, 7));
    scaleMax = std::max(scaleMax, real(k, 7));
    yMin = std::min(yMin, real(k, 8));
    yMax = std::max(yMax, real(k, 8));
    xMin = std::min(xMin, real(k, 9));
    xMax = std::max(xMax, real(k, 9));
    // The final stage is checked by itself and then skipped, so the tallies of keys and sounds
    // below add up to 30 (14 + 11 + 5 and 13 + 17), while those of difficulty add up to 31.
    if (k.world == 7) {
      EXPECT_EQ(number(k, 4), 15);
      EXPECT_EQ(cell(k, 5), "0");
      EXPECT_EQ(cell(k, 6), "0");
      EXPECT_EQ(cell(k, 10), "0");
      continue;
    }
    fewest = std::min(fewest, number(k, 4));
    most = std::max(most, number(k, 4));
    ++unlock[number(k, 5)];
    ++earn[number(k, 6)];
    if (own.count(k.key())) {
      EXPECT_EQ(cell(k, 10), k.key());
      ++ownSound;
    } else {
      EXPECT_EQ(cell(k, 10), "0_0");
      ++sharedSound;
    }
  }
  EXPECT_EQ(difficulty, (std::map<int, int>{{1, 17}, {2, 10}, {3, 4}}));
  EXPECT_EQ(partsOfWorld, (std::map<int, int>{{1, 92}, {2, 122}, {3, 104}, {4, 130}, {5, 110}, {6, 77}, {7, 15}}));
  EXPECT_EQ(fewest, 8);
  EXPECT_EQ(most, 46);
  // Columns 5 and 6 have the same tally, so over the thirty stages each key kind is earned as
  // often as it is spent.
  EXPECT_EQ(unlock, (std::map<int, int>{{1, 14}, {2, 11}, {3, 5}}));
  EXPECT_EQ(earn, (std::map<int, int>{{1, 14}, {2, 11}, {3, 5}}));
  EXPECT_EQ(ownSound, 13);
  EXPECT_EQ(sharedSound, 17);
  EXPECT_EQ(background.size(), 3u);
  EXPECT_TRUE(background.count(1) && background.count(2) && background.count(3));
  EXPECT_DOUBLE_EQ(scaleMin, 0.1);
  EXPECT_DOUBLE_EQ(scaleMax, 1);
  EXPECT_DOUBLE_EQ(yMin, -303);
  EXPECT_DOUBLE_EQ(yMax, 22);
  EXPECT_DOUBLE_EQ(xMin, -68);
  EXPECT_DOUBLE_EQ(xMax, 53);
}

TEST(ShippedTables, EveryPartRowIsWhereThePuzzleLooks) {
  Tables& t = shippedTables();
  for (const auto& k : allStages()) {
    SCOPED_TRACE(k.key());
    const int n = number(k, 4);
    std::set<int> priorities;
    for (int p = 1; p <= n; ++p) {
      const std::string key = k.key() + "_" + std::to_string(p);
      // An assert, because the cells read below mean nothing if the row belongs to another part.
      ASSERT_EQ(t.getRuleData(k.world, k.stage, p, 0), key);
      EXPECT_NE(t.getRuleData(k.world, k.stage, p, 31), "null") << key << ": 32 cells";
      EXPECT_EQ(t.getRuleData(k.world, k.stage, p, 32), "null") << key << ": no 33rd cell";
      priorities.insert(std::atoi(t.getRuleData(k.world, k.stage, p, 31).c_str()));
      // a look-alike's picture is one of the places it may also fill
      const std::string reuse = t.getRuleData(k.world, k.stage, p, 18);
      if (reuse != "0") {
        bool listed = false;
        for (int c = 13; c <= 17; ++c) listed |= t.getRuleData(k.world, k.stage, p, c) == reuse;
        EXPECT_TRUE(listed) << key;
      }
    }
    // As many different whole numbers as there are parts, the lowest 1 and the highest n, can only
    // be each of 1 to n once.
    EXPECT_EQ(priorities.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(*priorities.begin(), 1);
    EXPECT_EQ(*priorities.rbegin(), n);
    // A lookup that finds no row answers from the header, whose first cell is this text.
    EXPECT_EQ(t.getRuleData(k.world, k.stage, n + 1, 0), "番号") << "no row past the last part";
  }
}

TEST(ShippedTables, EachWorldHasItsStageZeroRowOfZeros) {
  Tables& t = shippedTables();
  for (int w = 1; w <= 7; ++w) {
    SCOPED_TRACE(w);
    EXPECT_EQ(t.getRuleData(w, 0, 1, 0), std::to_string(w) + "_0_1");
    for (int c = 2; c <= 31; ++c) EXPECT_EQ(t.getRuleData(w, 0, 1, c), "0") << "column " << c;
  }
}

TEST(ShippedTables, AnyOrderOfPlayReachesTheFinalStage) {
  // Comparing with an empty list, rather than asking whether the result is empty, makes a failure
  // print the problems found.
  EXPECT_EQ(KeyEconomy::check(KeyEconomy::read(shippedTables())), std::vector<std::string>{});
}

}  // namespace
