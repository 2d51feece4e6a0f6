// Random texts through the splitter and the table queries: garbage never breaks them, and a table
// written with random line ends and padding answers what it holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "framework/MyUtil.h"
#include "runtime/display/TextField.h"
#include "savedata/Tables.h"

namespace {

std::vector<std::vector<std::string>> split(std::string_view text) {
  rt::TextField field;
  field.setText(text);
  return MyUtil::textFieldToArrayArray(field, "\t", 0, 0);
}

std::string randomText(std::mt19937& rng, std::size_t length) {
  // Mostly the characters the splitter cares about, then any byte at all.
  static const char kMarks[] = {'\t', '\r', '\n', ' ', '_', '1', '2', 'a', '\0'};
  std::uniform_int_distribution<int> pick(0, 15);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s;
  s.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    int k = pick(rng);
    s += k < 9 ? kMarks[k] : static_cast<char>(byte(rng));
  }
  return s;
}

void expectWellFormed(const std::vector<std::vector<std::string>>& rows) {
  for (const auto& row : rows) {
    for (std::size_t j = 0; j < row.size(); ++j) {
      const std::string& cell = row[j];
      ASSERT_FALSE(cell.empty());
      ASSERT_EQ(cell.find_first_of("\t\r\n"), std::string::npos);
      if (j == 0) {
        ASSERT_NE(cell.front(), ' ');
      }
    }
  }
}

TEST(TablesProperty, RandomTextsNeverBreakTheSplitterOrTheQueries) {
  std::mt19937 rng(8);
  std::uniform_int_distribution<int> len(0, 400);
  for (int round = 0; round < 300; ++round) {
    // Now and then a huge line without any break.
    const std::size_t length = round % 50 == 0 ? 200000 : static_cast<std::size_t>(len(rng));
    std::string text = randomText(rng, length);
    if (round % 50 == 0) std::replace_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }, 'x');
    const auto rows = split(text);
    expectWellFormed(rows);

    // Writing the rows back out and splitting again gives the same rows. Each row ends in a TAB,
    // so that a blank at the end of its last cell stays and a row without cells stays a row.
    std::string again;
    for (const auto& row : rows) {
      for (const auto& cell : row) again += cell + "\t";
      if (row.empty()) again += "\t";
      again += "\r";
    }
    ASSERT_EQ(rows, split(again));

    Tables t([&](std::string_view) { return text; });
    std::uniform_int_distribution<int> any(-3, 120);
    for (int q = 0; q < 40; ++q) {
      const std::string a = t.getStageData(any(rng) % 16, any(rng) % 11, any(rng) % 17);
      const std::string b = t.getRuleData(any(rng) % 21, any(rng) % 21, any(rng), any(rng) % 37);
      ASSERT_EQ(a.find_first_of("\t\r\n"), std::string::npos);
      ASSERT_EQ(b.find_first_of("\t\r\n"), std::string::npos);
    }
  }
}

TEST(TablesProperty, ATableWithRandomLineEndsAndPaddingAnswersWhatItHolds) {
  std::mt19937 rng(13);
  const char* kEnds[] = {"\n", "\r", "\r\n"};
  const char* kPads[] = {"", " ", "  "};
  std::uniform_int_distribution<int> three(0, 2);
  std::uniform_int_distribution<int> small(1, 4);
  std::uniform_int_distribution<int> cells(1, 34);
  for (int round = 0; round < 200; ++round) {
    // Rows "1_S_P" for random S and P, some keys twice; cells are words with inner blanks.
    struct Row {
      std::string key;
      std::vector<std::string> cells;
    };
    std::vector<Row> rows;
    const int count = 1 + static_cast<int>(rng() % 60);
    for (int r = 0; r < count; ++r) {
      Row row{"1_" + std::to_string(small(rng)) + "_" + std::to_string(small(rng)), {}};
      row.cells.push_back(row.key);
      const int n = cells(rng);
      for (int c = 1; c < n; ++c) row.cells.push_back("c" + std::to_string(r) + (c % 3 ? " x" : "") + std::to_string(c));
      rows.push_back(row);
    }
    std::string text = kEnds[three(rng)];
    text += "番号\tパーツ名\t拒否andor";
    for (const Row& row : rows) {
      text += kEnds[three(rng)];
      text += kPads[three(rng)];
      for (std::size_t c = 0; c < row.cells.size(); ++c) text += (c ? "\t" : "") + row.cells[c];
      text += kPads[three(rng)];
    }
    text += kEnds[three(rng)];
    text += kEnds[three(rng)];

    Tables t([&](std::string_view name) { return name == "rinsetu_1.txt" ? text : std::string(); });
    for (int s = 1; s <= 4; ++s) {
      for (int p = 1; p <= 4; ++p) {
        const std::string key = "1_" + std::to_string(s) + "_" + std::to_string(p);
        const Row* first = nullptr;
        for (const Row& row : rows) {
          if (row.key == key) {
            first = &row;
            break;
          }
        }
        for (int c = 0; c < 35; ++c) {
          std::string expected;
          if (first) expected = static_cast<std::size_t>(c) < first->cells.size() ? first->cells[c] : "null";
          else expected = c == 0 ? "番号" : c == 1 ? "パーツ名" : c == 2 ? "拒否andor" : "null";
          ASSERT_EQ(t.getRuleData(1, s, p, c), expected) << key << " column " << c << " round " << round;
        }
      }
    }
  }
}

}  // namespace
