// Runs the content_lint program on the fixture tables beside this test and on the shipped ones:
// the good sets pass, and a copy with one rule broken fails with a line that names the stage or
// part.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(KP_TEST_DIR) / "content_lint";

struct LintRun {
  // The exit code, or -1 when popen failed or the command did not exit normally.
  int status;
  std::string output;
};

LintRun lint(const fs::path& dir) {
  // 2>&1 merges the error stream into the pipe, so the checks find a line whichever stream it was
  // printed on. The single quotes keep a path with spaces in one piece.
  const std::string cmd = "'" + std::string(KP_BINARY_DIR) + "/content_lint' '" + dir.string() + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, "popen failed"};
  std::string out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  // pclose waits for the program and returns a wait status, not the exit code, so it has to be
  // unpacked before it is compared with 0, 1 or 2.
  const int status = pclose(p);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// One cell of a fixture file set to a new text, found by the row's key.
struct Edit {
  std::string file;
  std::string key;
  // Counted from 0 with the key as cell 0, the same count the lint's messages use: 1.5 put in
  // column 3 is reported as column 3.
  int column;
  std::string value;
};

// Rewrites the whole file with one cell changed in the row whose first cell is the key. The file
// is read to its end and closed first, since opening it for writing empties it.
void apply(const fs::path& dir, const Edit& e) {
  std::ifstream in(dir / e.file, std::ios::binary);
  std::stringstream whole;
  whole << in.rdbuf();
  in.close();
  std::string out;
  std::istringstream lines(whole.str());
  bool found = false;
  for (std::string line; std::getline(lines, line);) {
    // The carriage return comes off so that it does not end up in the last cell, and goes back on
    // when the line is written out.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> cells;
    std::istringstream cs(line);
    for (std::string c; std::getline(cs, c, '\t');) cells.push_back(c);
    if (!cells.empty() && cells[0] == e.key) {
      found = true;
      // at() throws for a column the row does not have, so a wrong edit cannot pass unnoticed.
      cells.at(static_cast<std::size_t>(e.column)) = e.value;
      line.clear();
      for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "\t" : "") + cells[i];
    }
    out += line + "\r\n";
  }
  // A failed assertion leaves only this function, before the file is written, so the case goes on
  // with this table unchanged.
  ASSERT_TRUE(found) << e.key;
  std::ofstream(dir / e.file, std::ios::binary) << out;
}

TEST(ContentLint, TheGoodTablesPass) {
  const LintRun r = lint(kFixture);
  EXPECT_EQ(r.status, 0) << r.output;
  // The stage count is part of the match, so a run that read fewer rows does not pass as good.
  EXPECT_NE(r.output.find("content_lint: 3 stages, no problems"), std::string::npos) << r.output;
}

// The tables the game ships, played through the game's own rules (the generator checks its own
// reading of the rules; this is the game's).
TEST(ContentLint, TheShippedTablesPass) {
  const LintRun r = lint(fs::path(KP_SOURCE_DIR) / "textfile");
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find("content_lint: 31 stages, no problems"), std::string::npos) << r.output;
}

TEST(ContentLint, EachBrokenRuleIsReportedByStageAndPart) {
  struct Case {
    const char* intent;
    std::vector<Edit> edits;
    std::vector<std::string> lines;
  };
  const std::string R = "rinsetu_1.txt";
  // One edit can call for two lines: giving part 1_1_5 priority 1 makes that priority occur twice
  // and leaves 6, its old value, with none.
  const Case cases[] = {
      {"a rule cell that is not whole", {{R, "1_1_2", 3, "1.5"}}, {"1_1_2: column 3 is \"1.5\", not a whole number"}},
      {"a stage cell that is not whole", {{"stage.txt", "1_2", 3, "x"}}, {"1_2: column 3 is \"x\", not a whole number"}},
      {"a group code outside the four", {{R, "1_1_6", 25, "201"}}, {"1_1_6: refusal group 2 has code 201, not 0, 100, 200 or 202"}},
      {"code 0 with places listed", {{R, "1_1_2", 2, "0"}}, {"1_1_2: prerequisite group has code 0 but lists [1]"}},
      {"a code with no place listed",
       {{R, "1_1_1", 2, "100"}},
       {"1_1_1: prerequisite group has code 100 but lists no place",
        "1_1_1: hint play: the hint offers place 1 but the part is not taken there"}},
      {"202 with one place", {{R, "1_2_2", 2, "202"}}, {"1_2_2: prerequisite group has code 202 but lists fewer than two places"}},
      {"places not packed", {{R, "1_1_3", 3, "0"}}, {"1_1_3: prerequisite group is not packed from its first cell (column 4)"}},
      {"a place past N", {{R, "1_2_2", 3, "4"}}, {"1_2_2: prerequisite group lists place 4, not 1 to 3"}},
      {"an exception place past N", {{R, "1_1_3", 13, "9"}}, {"1_1_3: exception places lists place 9, not 1 to 6"}},
      {"the row's own place", {{R, "1_2_2", 3, "2"}}, {"1_2_2: prerequisite group lists the row's own place"}},
      {"refusal group 2 without group 1",
       {{R, "1_1_6", 19, "0"}, {R, "1_1_6", 20, "0"}},
       {"1_1_6: refusal group 2 is set without refusal group 1",
        "1_1: random play: neither complete, nor stuck, nor offered a hint"}},
      {"a look-alike that does not list its partner",
       {{R, "1_1_4", 13, "0"}},
       {"1_1_4: is a look-alike of part 3 but does not list place 3",
        "1_1_4: shows part 3's picture, which is not a look-alike"}},
      {"look-alikes with different pictures", {{R, "1_1_4", 18, "0"}}, {"1_1_4: shows picture 4, its look-alike 3 shows 3"}},
      {"a priority twice", {{R, "1_1_5", 31, "1"}}, {"1_1: priority 1 is given 2 times", "1_1: priority 6 is given 0 times"}},
      {"a priority past N", {{R, "1_2_3", 31, "7"}}, {"1_2: priority 7 is not 1 to 3"}},
      {"a prerequisite cycle",
       {{R, "1_2_1", 2, "100"}, {R, "1_2_1", 3, "3"}},
       {"1_2: prerequisite cycle 1_2_1 -> 1_2_3 -> 1_2_2 -> 1_2_1", "1_2: hint play: no hint at 0/3 []"}},
      {"following the hints gets stuck",
       {{R, "1_1_6", 20, "3"}},
       {"1_1_3: hint play: the stage is stuck after the hint's place 3 is filled"}},
      {"a missing part row", {{R, "1_2_3", 0, "1_2_9"}}, {"1_2_3: no row in rinsetu_1.txt"}},
      {"a stage that cannot open", {{"stage.txt", "1_2", 4, "51"}}, {"1_2: part count 51 is not 1 to 50: the stage does not open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.intent);
    rt::testkit::TempDir tmp;
    // A fresh copy keeps one case's edits out of the next. Edits within a case add up, since each
    // apply() reads what the one before it wrote.
    fs::copy(kFixture, tmp.path(), fs::copy_options::recursive);
    for (const Edit& e : c.edits) apply(tmp.path(), e);
    const LintRun r = lint(tmp.path());
    EXPECT_EQ(r.status, 1) << r.output;
    // Only the expected lines are looked for; further lines from the same fault do not fail the
    // case.
    for (const std::string& line : c.lines) EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
  }
}

TEST(ContentLint, AFolderWithoutTablesIsAProblemAndBadArgumentsAUsageError) {
  rt::testkit::TempDir tmp;
  LintRun r = lint(tmp.path());
  // Status 1 stands for problems in the tables, here an existing folder without stage.txt; a
  // folder that does not exist gives 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("stage.txt: no table"), std::string::npos) << r.output;
  r = lint(tmp.path() / "nowhere");
  EXPECT_EQ(r.status, 2) << r.output;
}

}  // namespace
