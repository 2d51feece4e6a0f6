/*
 * Checks the stage and part tables that Tables reads from tab-separated texts, and the MyUtil
 * splitter with its start indices. Each Tables test fills a Texts map, gives its source to a
 * Tables object and asks for single cells by world, stage, part and column. A text is fetched by
 * file name and parsed once it is there, after which the answers come from the parsed rows. The
 * fallbacks matter most: a missing key answers from the header row, while a missing text, an
 * absent cell or an index out of range answers "null".
 */
#include "savedata/Tables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/core/Trace.h"
#include "framework/MyUtil.h"
#include "runtime/display/TextField.h"

namespace {

// Texts by file name, as the text store would hand them out; a name without an entry is "".
struct Texts {
  // The transparent comparator std::less<> lets find() take a string_view without building a
  // string first.
  std::map<std::string, std::string, std::less<>> files;
  Tables::TextSource source() {
    // The lambda keeps a pointer to this object, so Texts must outlive the Tables that uses it. It
    // also means that later changes to `files` are seen by the next fetch, which the tests on late
    // and replaced texts rely on.
    return [this](std::string_view name) {
      auto it = files.find(name);
      return it == files.end() ? std::string() : it->second;
    };
  }
};

// A stage table: header, three rows, in the file's own order.
const std::string kStage =
    "ステージ番号\t名前\t説明\t難易度\tパーツ数\n"
    "1_2\tくるま\tx\t2\t8\n"
    "1_1\tいす\tx\t1\t5\n"
    "2_3\tふね\tx\t3\t12\n";

std::string withLineEnds(std::string text, const std::string& end) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += end;
    else out += c;
  }
  return out;
}

TEST(Tables, LineEndsOfEveryKindGiveTheSameRows) {
  // Mixes all three line ends in one text and leaves the last row without any, so that row must
  // count as well.
  const std::string mixed = "ステージ番号\t名前\r\n1_2\tくるま\r1_1\tいす\n2_3\tふね";
  for (const std::string& text : {kStage, withLineEnds(kStage, "\r\n"), withLineEnds(kStage, "\r"), mixed}) {
    Texts texts;
    texts.files["stage.txt"] = text;
    Tables t(texts.source());
    EXPECT_EQ(t.getStageData(1, 2, 1), "くるま");
    EXPECT_EQ(t.getStageData(1, 1, 1), "いす");
    EXPECT_EQ(t.getStageData(2, 3, 1), "ふね");
    // No row has the key 0_0, so this reads the header's second title.
    EXPECT_EQ(t.getStageData(0, 0, 1), "名前");
  }
}

TEST(Tables, TheTextsShapeDecidesWhichRowsExist) {
  struct Case {
    const char* intent;
    std::string text;
    int world, stage, column;
    const char* answer;
  };
  // The cases pair up: an empty line hides 1_2, so column 0 falls back to the header's "名", while
  // a line of blanks leaves 1_2 reachable and answers "b".
  const Case cases[] = {
      {"blank lines and blanks before the header are ignored", "\n\n  \r\n名\t数\n1_1\ta\t5\n\n\n", 1, 1, 2, "5"},
      {"an empty line between rows ends the table", "名\t数\n1_1\ta\n\n1_2\tb\n", 1, 2, 0, "名"},
      {"a line of blanks between rows does not end it", "名\t数\n1_1\ta\n   \n1_2\tb\n", 1, 2, 1, "b"},
      {"two TABs in a row end the row's cells", "名\t数\t色\n1_1\ta\t\t5\n", 1, 1, 1, "a"},
      {"cells after the gap are absent", "名\t数\t色\n1_1\ta\t\t5\n", 1, 1, 3, "null"},
      {"a row starting with a TAB never matches its key", "名\t数\n\t1_1\ta\n", 1, 1, 1, "数"},
      {"of two rows with one key the first answers", "名\t数\n1_1\tfirst\n1_1\tsecond\n", 1, 1, 1, "first"},
      {"blanks inside a cell stay", "名\t数\n1_1\tbig  red car\t5\n", 1, 1, 1, "big  red car"},
      {"blanks at the ends of a row go with the line end", "名\t数\n  1_1\ta\t5   \n", 1, 1, 2, "5"},
      {"a missing key answers the header's title", "名\t数\n1_1\ta\n", 3, 4, 1, "数"},
      {"past the header's end it answers null", "名\t数\n1_1\ta\n", 3, 4, 5, "null"},
      {"a cell the row lacks answers null", "名\t数\t色\n1_1\ta\n", 1, 1, 2, "null"},
      {"a blank trailing cell is dropped with the line end", "名\t数\t色\n1_1\ta\t \n", 1, 1, 2, "null"},
  };
  for (const Case& c : cases) {
    Texts texts;
    texts.files["stage.txt"] = c.text;
    // Every case needs its own Tables, since an object that has parsed a text would go on
    // answering from it.
    Tables t(texts.source());
    EXPECT_EQ(t.getStageData(c.world, c.stage, c.column), c.answer) << c.intent;
  }
}

TEST(Tables, AMissingKeyIsLookedUpAgainAtEveryQuery) {
  Texts texts;
  texts.files["stage.txt"] = kStage;
  Tables t(texts.source());
  EXPECT_EQ(t.getStageData(3, 1, 4), "パーツ数");
  EXPECT_EQ(t.getStageData(3, 1, 4), "パーツ数");
  // Parsed once: a later text changes nothing, found keys stay found.
  texts.files["stage.txt"] = "other\n3_1\tx\n";
  // If the new text were read, 3_1 would be found with two cells and column 4 would answer "null";
  // the header's title shows that the old rows are still in use.
  EXPECT_EQ(t.getStageData(3, 1, 4), "パーツ数");
  EXPECT_EQ(t.getStageData(1, 2, 4), "8");
}

TEST(Tables, AQueryBeforeTheTextHasArrivedAnswersNullAndParsesLater) {
  Texts texts;
  Tables t(texts.source());
  // A text that is not there yet must not be remembered as an empty table, or the queries after
  // its arrival would go on failing.
  EXPECT_EQ(t.getStageData(1, 1, 1), "null");
  EXPECT_EQ(t.getRuleData(1, 1, 1, 2), "null");
  texts.files["stage.txt"] = kStage;
  texts.files["rinsetu_1.txt"] = "番号\tパーツ名\t拒否andor\n1_1_1\tタイヤ\t100\n";
  EXPECT_EQ(t.getStageData(1, 1, 1), "いす");
  EXPECT_EQ(t.getRuleData(1, 1, 1, 2), "100");
  // Once parsed, a table keeps answering after its text is gone.
  texts.files.clear();
  EXPECT_EQ(t.getStageData(2, 3, 1), "ふね");
  EXPECT_EQ(t.getRuleData(1, 1, 1, 1), "タイヤ");
}

TEST(Tables, PartTablesAreReadPerWorld) {
  Texts texts;
  texts.files["rinsetu_2.txt"] = "番号\tパーツ名\t拒否andor\t隣接番号\n2_0_1\t全体\t0\t0\n2_3_1\tほ\t100\t2\n2_3_2\tかじ\t0\t0\n";
  Tables t(texts.source());
  // The world picks the file as well as the first part of the key: world 2 reads rinsetu_2.txt and
  // looks for 2_3_1.
  EXPECT_EQ(t.getRuleData(2, 3, 1, 3), "2");
  EXPECT_EQ(t.getRuleData(2, 3, 2, 1), "かじ");
  EXPECT_EQ(t.getRuleData(2, 3, 9, 2), "拒否andor") << "a missing part answers the header";
  EXPECT_EQ(t.getRuleData(1, 3, 1, 2), "null") << "world 1 has no text";
  // Column 34 is still within the fixed range; the answer is "null" because the row has four
  // cells.
  EXPECT_EQ(t.getRuleData(2, 3, 1, 34), "null");
}

TEST(Tables, QueriesOutsideTheFixedRangesAnswerNull) {
  Texts texts;
  texts.files["stage.txt"] = kStage;
  texts.files["rinsetu_1.txt"] = "番号\tパーツ名\n1_1_1\tタイヤ\n";
  Tables t(texts.source());
  // Each query puts one index just outside its range. Stage 10 in world 1 shows the difference
  // from a missing key, which would answer the header's "名前" instead of "null".
  const struct {
    int w, s, c;
  } stageQueries[] = {{-1, 1, 1}, {15, 1, 1}, {1, -1, 1}, {1, 10, 1}, {1, 1, -1}, {1, 1, 15}};
  for (auto q : stageQueries) EXPECT_EQ(t.getStageData(q.w, q.s, q.c), "null") << q.w << " " << q.s << " " << q.c;
  const struct {
    int w, s, p, c;
  } ruleQueries[] = {{-1, 1, 1, 1}, {20, 1, 1, 1}, {1, 20, 1, 1}, {1, 1, 100, 1}, {1, 1, -1, 1}, {1, 1, 1, 35}};
  for (auto q : ruleQueries) EXPECT_EQ(t.getRuleData(q.w, q.s, q.p, q.c), "null") << q.w << " " << q.p << " " << q.c;
  EXPECT_EQ(t.getRuleData(1, 1, 1, 1), "タイヤ");
}

TEST(Tables, RowsAndCellsPastTheFixedSizesAreIgnoredWithOneWarning) {
  std::string stage = "title";
  for (int c = 1; c < 20; ++c) stage += "\tt" + std::to_string(c);
  stage += "\n";
  // 120 rows after the header, keys 1_0 to 12_9: rows 1..99 fit, 21 of 121 lines are cut.
  for (int w = 1; w <= 12; ++w) {
    // Key w_s lands in row (w - 1) * 10 + s + 1, with the header as row 0: 10_8 is row 99 and 10_9
    // is row 100.
    for (int s = 0; s < 10; ++s) {
      stage += std::to_string(w) + "_" + std::to_string(s);
      for (int c = 1; c < 20; ++c) stage += "\tv" + std::to_string(c);
      stage += "\n";
    }
  }
  std::string rule = "番号";
  for (int c = 1; c < 40; ++c) rule += "\th";
  rule += "\n1_1_1";
  // Each cell holds its own column number, so column 34, the last of 35, must answer "34". The
  // header is just as wide, which is why the warning speaks of 2 rows.
  for (int c = 1; c < 40; ++c) rule += "\t" + std::to_string(c);
  Texts texts;
  texts.files["stage.txt"] = stage;
  texts.files["rinsetu_1.txt"] = rule;
  Tables t(texts.source());
  // Has to exist before the first query, because parsing and its warnings happen there and not
  // when Tables is built.
  rt::TraceCapture trace;
  EXPECT_EQ(t.getStageData(10, 8, 1), "v1") << "row 99 is the last";
  EXPECT_EQ(t.getStageData(10, 9, 1), "t1") << "row 100 is past the limit";
  EXPECT_EQ(t.getStageData(10, 8, 14), "v14");
  EXPECT_EQ(t.getRuleData(1, 1, 1, 34), "34");
  // One warning per text, however many rows or cells were cut.
  EXPECT_EQ(trace.count("<WARNING>"), 2u);
  EXPECT_TRUE(trace.contains("[Tables] <WARNING> stage.txt: 21 rows past the first 100"));
  EXPECT_TRUE(trace.contains("[Tables] <WARNING> rinsetu_1.txt: the cells past the first 35 of 2 rows"));
}

std::vector<std::vector<std::string>> split(std::string_view text, std::string_view kugiri, int pos1, int pos2) {
  rt::TextField field;
  field.setText(text);
  return MyUtil::textFieldToArrayArray(field, kugiri, pos1, pos2);
}

TEST(MyUtil, SplitterPlacesRowsAndCellsFromTheFirstIndices) {
  // Row 1 and cell 2 are the first places filled: row 0 stays without cells, and each filled row
  // gets two empty cells in front, so "a" sits at [1][2].
  const auto rows = split("a,b\nc", ",", 1, 2);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_TRUE(rows[0].empty());
  EXPECT_EQ(rows[1], (std::vector<std::string>{"", "", "a", "b"}));
  EXPECT_EQ(rows[2], (std::vector<std::string>{"", "", "c"}));
  // A text of blanks and line ends gives no rows at all, not one empty row.
  EXPECT_TRUE(split(" \r\n ", "\t", 0, 0).empty());
  EXPECT_EQ(split("aい\tc", "", 0, 0)[0], (std::vector<std::string>{"a", "い", "\t", "c"}));
}

}  // namespace
