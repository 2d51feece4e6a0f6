// The stage table and the seven part tables, read by (world, stage, column) and
// (world, stage, part, column). Each table is parsed at its first query from the text of its file;
// after that a query costs a few index reads, since every key is looked up by a scan only once.
//
// Every answer is the text of one cell: a key without a row answers the header row's cell in that
// column, a cell that the row lacks answers "null". So does a query outside the table's fixed
// ranges, and a query while the file's text has not arrived yet (the table is then parsed at a
// later query, once the text is there). Callers convert cells to numbers themselves.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Tables {
 public:
  // The text of a table file by name ("stage.txt", "rinsetu_1.txt", ...): "" until it has
  // arrived. The application object hands in its text store here.
  using TextSource = std::function<std::string(std::string_view fileName)>;

  // Limits of the table format.
  static constexpr int kStageRows = 100;  // counting the header
  static constexpr int kStageCells = 15;
  static constexpr int kStageWorlds = 15;
  static constexpr int kStageStages = 10;
  static constexpr int kRuleCells = 35;
  static constexpr int kRuleWorlds = 20;
  static constexpr int kRuleStages = 20;
  static constexpr int kRuleParts = 100;

  explicit Tables(TextSource texts);

  // The cell of the stage table's row "W_S" ("2_3").
  std::string getStageData(int world, int stage, int column);
  // The cell of the row "W_S_P" ("1_2_5") of the part table of world W.
  std::string getRuleData(int world, int stage, int part, int column);

 private:
  using Row = std::vector<std::string>;  // the cells the row has, from cell 0 on
  // A parsed part table with its index cache (stage x part -> row index, 0: not found yet).
  struct RuleTable {
    std::vector<Row> rows;
    std::vector<int> access;
  };

  // Splits a table text into at most maxRows rows of at most maxCells cells; what is cut goes
  // into one warning line.
  static std::vector<Row> parse(std::string_view fileName, const std::string& text, int maxRows, int maxCells);
  static std::string cellOf(const std::vector<Row>& rows, int row, int column);

  TextSource texts_;
  // 1 once the stage table has been parsed.
  int stageFlg = 0;
  std::vector<Row> stageArray;
  // Stage index cache, [world][stage] -> row index; 0 until the key has been found.
  std::array<std::array<int, kStageStages>, kStageWorlds> stageArray_access{};
  // Part tables by world; none until the world's first query with its text there.
  std::array<std::unique_ptr<RuleTable>, kRuleWorlds> ruleArray;
};
