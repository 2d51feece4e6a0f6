/*
 * Answers cell queries from tab-separated texts that are parsed when first needed. A query is
 * checked against the fixed ranges, makes sure its table is parsed, finds the row through an index
 * cache, and ends in cellOf(). The stage table has one array and one cache; each part table keeps
 * its rows and cache together in a RuleTable for its world. The cached indexes refer to the parsed
 * rows, so rows must not be reordered or removed once a query has run.
 */
#include "savedata/Tables.h"

#include <utility>

#include "framework/quillkit/Log.h"
#include "framework/MyUtil.h"
#include "runtime/display/TextField.h"

namespace {

const std::string kNull = "null";

}  // namespace

Tables::Tables(TextSource texts) : texts_(std::move(texts)) {}

std::vector<Tables::Row> Tables::parse(std::string_view fileName, const std::string& text, int maxRows,
                                       int maxCells) {
  rt::TextField field;  // the field reports its line breaks as CR, whatever the file used
  field.setText(text);
  std::vector<Row> rows = MyUtil::textFieldToArrayArray(field, "\t", 0, 0);
  std::size_t rowsCut = 0;
  // A maxRows of 0 means no row limit, which the part tables use. With a limit of 100, a text of
  // 103 rows gives rowsCut = 3 and keeps rows 0 to 99.
  if (maxRows > 0 && rows.size() > static_cast<std::size_t>(maxRows)) {
    rowsCut = rows.size() - static_cast<std::size_t>(maxRows);
    rows.resize(static_cast<std::size_t>(maxRows));
  }
  std::size_t rowsTrimmed = 0;
  for (Row& row : rows) {
    if (row.size() > static_cast<std::size_t>(maxCells)) {
      row.resize(static_cast<std::size_t>(maxCells));
      ++rowsTrimmed;
    }
  }
  if (rowsCut > 0 || rowsTrimmed > 0) {
    std::string what;
    if (rowsCut > 0) what = std::to_string(rowsCut) + " rows past the first " + std::to_string(maxRows);
    if (rowsCut > 0 && rowsTrimmed > 0) what += " and ";
    if (rowsTrimmed > 0) {
      what += "the cells past the first " + std::to_string(maxCells) + " of " + std::to_string(rowsTrimmed) + " rows";
    }
    Log::logWarning("Tables", std::string(fileName) + ": " + what + " are ignored");
  }
  return rows;
}

std::string Tables::cellOf(const std::vector<Row>& rows, int row, int column) {
  // The sign is tested before the cast, since a negative int would turn into a huge unsigned
  // value.
  if (row < 0 || static_cast<std::size_t>(row) >= rows.size()) return kNull;
  const Row& cells = rows[static_cast<std::size_t>(row)];
  if (column < 0 || static_cast<std::size_t>(column) >= cells.size()) return kNull;
  return cells[static_cast<std::size_t>(column)];
}

std::string Tables::getStageData(int world, int stage, int column) {
  // This check also guards the cache below, whose array has exactly kStageWorlds by kStageStages
  // entries.
  if (world < 0 || world >= kStageWorlds || stage < 0 || stage >= kStageStages || column < 0 ||
      column >= kStageCells) {
    return kNull;
  }
  if (stageFlg == 0) {
    // An empty text (still loading, or failed) yields no rows at all: answer "null" and parse at
    // a later query rather than keeping an empty table for the rest of the run.
    std::vector<Row> rows = parse("stage.txt", texts_("stage.txt"), kStageRows, kStageCells);
    if (rows.empty()) return kNull;
    stageArray = std::move(rows);
    stageFlg = 1;
  }
  // A reference, so the scan writes its result straight into the cache. Zero can stand for "not
  // found" because the scan starts at row 1; a key without a row stays 0 and is scanned for again
  // next time.
  int& index = stageArray_access[static_cast<std::size_t>(world)][static_cast<std::size_t>(stage)];
  if (index == 0) {
    const std::string key = std::to_string(world) + "_" + std::to_string(stage);
    for (std::size_t i = 1; i < stageArray.size(); ++i) {
      if (!stageArray[i].empty() && stageArray[i][0] == key) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  return cellOf(stageArray, index, column);  // row 0, the header, when no row matched
}

std::string Tables::getRuleData(int world, int stage, int part, int column) {
  if (world < 0 || world >= kRuleWorlds || stage < 0 || stage >= kRuleStages || part < 0 || part >= kRuleParts ||
      column < 0 || column >= kRuleCells) {
    return kNull;
  }
  std::unique_ptr<RuleTable>& table = ruleArray[static_cast<std::size_t>(world)];
  if (!table) {
    const std::string fileName = "rinsetu_" + std::to_string(world) + ".txt";
    std::vector<Row> rows = parse(fileName, texts_(fileName), 0, kRuleCells);
    if (rows.empty()) return kNull;
    table = std::make_unique<RuleTable>();
    table->rows = std::move(rows);
    // One flat list of 20 x 100 = 2000 entries, all "not found".
    table->access.assign(static_cast<std::size_t>(kRuleStages * kRuleParts), 0);
  }
  // Stage 2, part 5 uses entry 2 * 100 + 5 = 205. As part stays below 100, no two pairs share an
  // entry.
  int& index = table->access[static_cast<std::size_t>(stage * kRuleParts + part)];
  if (index == 0) {
    const std::string key = std::to_string(world) + "_" + std::to_string(stage) + "_" + std::to_string(part);
    for (std::size_t i = 1; i < table->rows.size(); ++i) {
      if (!table->rows[i].empty() && table->rows[i][0] == key) {
        index = static_cast<int>(i);
        break;
      }
    }
  }
  return cellOf(table->rows, index, column);
}
