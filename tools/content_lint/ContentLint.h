// Checks the game's tables before they ship: the stage table and the part tables of every world,
// read through the game's own table reader and played through the puzzle's own rules. Every
// problem is one line naming the stage ("1_2") or the part ("1_2_3").
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class PuzzleRules;
class Tables;

class ContentLint {
 public:
  // The text of a table file by name ("stage.txt", "rinsetu_1.txt"); "" when there is none.
  using TextSource = std::function<std::string(std::string_view fileName)>;

  struct Options {
    int games = 50;            // random games per stage
    std::uint64_t seed = 1;    // of the random games, so a failure repeats
  };

  ContentLint(TextSource texts, Options options);

  // Runs every check; answers the problems found, in table order.
  std::vector<std::string> run();
  // Stages checked by the last run.
  int stagesChecked() const { return stagesChecked_; }

 private:
  void checkStage(Tables& tables, int world, int stage);
  void checkRows(Tables& tables, int world, int stage, int parts);
  void checkLookAlikes(const PuzzleRules& rules, const std::string& stageKey);
  void checkCycles(const PuzzleRules& rules, const std::string& stageKey);
  void playHints(Tables& tables, int world, int stage, const std::string& stageKey);
  void playRandomly(Tables& tables, int world, int stage, const std::string& stageKey);
  void report(const std::string& where, const std::string& what);

  TextSource texts_;
  Options options_;
  std::vector<std::string> problems_;
  int stagesChecked_ = 0;
};
