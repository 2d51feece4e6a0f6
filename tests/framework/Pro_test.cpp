// The display offset and the learning rock-paper-scissors opponent, on a bare application object
// with an in-memory save store.
#include "framework/Pro.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/MemoryStore.h"
#include "framework/Main.h"
#include "runtime/core/Random.h"
#include "runtime/core/Trace.h"

namespace {

class ProTest : public ::testing::Test {
 protected:
  ProTest() { app.so = store; }
  // A table of saved counts, rows of three numbers.
  static rt::Value table(std::initializer_list<std::initializer_list<double>> rows) {
    auto t = rt::Array::make();
    for (const auto& row : rows) {
      auto r = rt::Array::make();
      for (double v : row) r->push(v);
      t->push(r);
    }
    return t;
  }

  Main app;
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
};

TEST_F(ProTest, DisplayOffsetIsHalfTheExtraHeightCutAndCapped) {
  struct Case {
    int displayHeight;
    int offset;
  };
  const Case cases[] = {
      {1120, 0},   // the design shape or wider
      {1121, 0},   // half a unit is cut away
      {1123, 1},
      {1270, 75},  // the tallest fitted display
      {1420, 150},
      {1500, 150},  // capped
  };
  for (const auto& c : cases) {
    app.displayHeight = c.displayHeight;
    Pro pro(&app);
    EXPECT_EQ(pro.dispHoseiY, c.offset) << c.displayHeight;
    EXPECT_EQ(pro.displayDifferHeight, c.displayHeight - 1120) << c.displayHeight;
  }
}

TEST_F(ProTest, AHandOutsideTheThreeChangesNothing) {
  Pro pro(&app);
  pro.data_reload();
  for (int hand : {3, -1}) {
    EXPECT_EQ(pro.getJanken(hand), -1) << hand;
    EXPECT_EQ(pro.counter, 0);
    for (const auto& row : pro.twoDMemory) EXPECT_EQ(row, (std::array<double, 3>{0, 0, 0}));
  }
}

TEST_F(ProTest, AFreshOpponentPlaysFiveRandomTurnsThenPredicts) {
  rt::seedRandom(7);
  Pro pro(&app);
  pro.data_reload();
  // The player always shows rock: after five random turns the opponent expects rock and plays paper.
  for (int turn = 1; turn <= 5; ++turn) {
    const double hand = pro.getJanken(0);
    EXPECT_GE(hand, 0);
    EXPECT_LE(hand, 2);
  }
  EXPECT_EQ(pro.twoDMemory[0][0], 5);
  EXPECT_EQ(pro.getJanken(0), 2);
  EXPECT_EQ(pro.prediction, 0);
}

TEST_F(ProTest, LearnedCountsMakeTheFirstTurnPredict) {
  // Five cells above 0: the counter starts at 5, so the first turn is the sixth and predicts.
  store->data->set(Pro::kSaveKey, table({{2, 5, 5}, {1, 0, 0}, {0, 1, 0}}));
  Pro pro(&app);
  pro.data_reload();
  EXPECT_EQ(pro.counter, 5);
  // Row of previous hand 0 holds 2, 5, 5: the tie goes to the lower column, scissors, so the
  // opponent plays rock.
  EXPECT_EQ(pro.getJanken(1), 0);
  EXPECT_EQ(pro.prediction, 1);
  EXPECT_EQ(pro.twoDMemory[0][1], 6);
  EXPECT_EQ(pro.previous, 1);
}

TEST_F(ProTest, AMissingOrMalformedRecordStartsFromZero) {
  struct Case {
    const char* what;
    rt::Value saved;
    bool warns;
  };
  const Case cases[] = {
      {"missing", rt::Value(), false},
      {"a text", rt::Value("3,3,3"), true},
      {"too few rows", table({{1, 1, 1}, {1, 1, 1}}), true},
      {"a short row", table({{1, 1, 1}, {1, 1}, {1, 1, 1}}), true},
      {"a text cell", rt::Value(rt::Array::make({rt::Array::make({1, "x", 1}), rt::Array::make({1, 1, 1}),
                                                 rt::Array::make({1, 1, 1})})),
       true},
      {"not a number", table({{1, 1, 1}, {1, std::nan(""), 1}, {1, 1, 1}}), true},
  };
  for (const auto& c : cases) {
    rt::TraceCapture trace;
    if (c.saved.isUndefined()) store->data->remove(Pro::kSaveKey);
    else store->data->set(Pro::kSaveKey, c.saved);
    Pro pro(&app);
    pro.data_reload();
    EXPECT_EQ(pro.counter, 0) << c.what;
    for (const auto& row : pro.twoDMemory) EXPECT_EQ(row, (std::array<double, 3>{0, 0, 0})) << c.what;
    EXPECT_EQ(trace.contains("[Pro] <WARNING> data_reload()"), c.warns) << c.what;
    EXPECT_GE(pro.getJanken(0), 0) << c.what << ": the opponent still plays";
  }
}

TEST_F(ProTest, TurnsAreJudgedByTheTable) {
  struct Case {
    int p, c;
    const char* text;
    int code;
  };
  const Case cases[] = {
      {0, 0, "グー vs グー あいこです", 1},
      {0, 1, "グー vs チョキ プレイヤーの勝ちです", 2},
      {0, 2, "グー vs パー CPUの勝ちです", 0},
      {1, 0, "チョキ vs グー CPUの勝ちです", 0},
      {1, 1, "チョキ vs チョキ あいこです", 1},
      {1, 2, "チョキ vs パー プレイヤーの勝ちです", 2},
      {2, 0, "パー vs グー プレイヤーの勝ちです", 2},
      {2, 1, "パー vs チョキ CPUの勝ちです", 0},
      {2, 2, "パー vs パー あいこです", 1},
      {5, 0, "ERROR:エラーが発生しました", -1},
      {-1, 7, "ERROR:エラーが発生しました", -1},
  };
  Pro pro(&app);
  pro.data_reload();
  for (const auto& c : cases) {
    const rt::ArrayPtr result = pro.jankenShohai(c.p, c.c);
    EXPECT_FALSE(result->has(0)) << c.p << c.c;
    EXPECT_EQ(result->get(1).text(), c.text) << c.p << c.c;
    EXPECT_EQ(result->get(2).toInt(), c.code) << c.p << c.c;
  }
  EXPECT_EQ(pro.jankenShohai(1, 3)->length(), 0u) << "a good hand against a bad one gives an empty list";
}

TEST_F(ProTest, JudgingWritesTheCountsWithoutFlushing) {
  Pro pro(&app);
  pro.data_reload();
  pro.getJanken(2);  // row 0 (no previous hand yet), column 2
  pro.getJanken(1);  // row 2, column 1
  pro.jankenShohai(1, 0);
  EXPECT_EQ(store->flushCount, 0);
  const rt::Value saved = store->data->get(Pro::kSaveKey);
  ASSERT_TRUE(saved.isArray());
  EXPECT_EQ(saved[0][2].toNumber(), 1);
  EXPECT_EQ(saved[2][1].toNumber(), 1);
  EXPECT_EQ(saved[1][1].toNumber(), 0);

  // What was written reads back in the next run.
  Pro next(&app);
  next.data_reload();
  EXPECT_EQ(next.counter, 2);
  EXPECT_EQ(next.twoDMemory, pro.twoDMemory);
}

}  // namespace
