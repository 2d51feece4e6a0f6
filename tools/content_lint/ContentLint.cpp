/*
 * Checks the stage and rule tables of the puzzle and gathers the faults as lines of text in
 * problems_. run() walks stage.txt and hands each valid key to checkStage(), which looks at the
 * cells first, then opens the stage with the game's PuzzleRules and tests look-alikes,
 * prerequisite cycles, a game led by hints and games of random moves. The key check comes last,
 * over the listed stages together. A fault in a row does not stop the later steps; only a bad part
 * count or a puzzle that does not open ends a stage early.
 */
#include "ContentLint.h"

#include "KeyEconomy.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "framework/MyUtil.h"
#include "puzzle/PuzzleRules.h"
#include "runtime/core/NumberText.h"
#include "runtime/core/Trace.h"
#include "runtime/display/TextField.h"
#include "savedata/BaseSharedObject.h"
#include "savedata/Tables.h"

namespace {

// The save store of a lint game: an empty map, saves go nowhere.
class LintStore : public BaseSharedObject {
 public:
  bool flush() override { return true; }
};

// Quiet while it lives: the rules' own log lines would only repeat what the lint reports.
class Quiet {
 public:
  // setTraceSink hands back the sink it replaces, and the destructor puts that one back, so the
  // scope of a Quiet decides how long the rules are silent.
  Quiet() : previous_(rt::setTraceSink([](std::string_view) {})) {}
  ~Quiet() { rt::setTraceSink(previous_); }

 private:
  rt::TraceSink previous_;
};

// Takes digits with an optional minus sign. An empty cell and a lone "-" are refused, while "007"
// and "-5" pass, so ranges and leading zeros are left to the callers.
bool isWhole(const std::string& cell) {
  std::size_t i = cell.size() > 1 && cell[0] == '-' ? 1 : 0;
  if (i == cell.size()) return false;
  for (; i < cell.size(); ++i) {
    if (cell[i] < '0' || cell[i] > '9') return false;
  }
  return true;
}

int wholeOf(const std::string& cell) { return rt::toInt32(rt::textToNumber(cell)); }

std::string partKey(const std::string& stageKey, int part) { return stageKey + "_" + std::to_string(part); }

std::string listText(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += (s.empty() ? "" : " ") + std::to_string(x);
  return "[" + s + "]";
}

// Places in a row, far apart, so that a drop on one place is inside no other window.
std::vector<PuzzleRules::Place> lintPlaces(int n) {
  // Slot 0 stays unused, so a place number is its own index; place 3 gets 3000 and 100.
  std::vector<PuzzleRules::Place> places(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) places[static_cast<std::size_t>(i)] = {true, false, 1000.0 * i, 100};
  return places;
}

// The places part T may be dropped on: its home, and its exception places when it has any.
std::vector<int> allowedPlaces(const PuzzleRules& r, int part) {
  std::vector<int> out = {part};
  const auto& exc = r.reigai_no_arr()[static_cast<std::size_t>(part)];
  // A first cell of 0 means no exception places, even if later cells are set. Numbers outside the
  // stage are dropped because faulty tables get this far too, and callers use the results as
  // indexes.
  if (exc[1] > 0) {
    for (int c = 1; c <= 5; ++c) {
      if (exc[c] >= 1 && exc[c] <= r.max_parts() && exc[c] != part) out.push_back(exc[c]);
    }
  }
  return out;
}

// One drop of part T on place X, as the scene plays it: the fit test, and the arrival when the
// part flies into a place. Answers whether the part went in.
bool dropOn(PuzzleRules& r, std::vector<PuzzleRules::Place>& places, int part, int place, bool* stuck) {
  // The part is dropped exactly on the place's own coordinates. shown has to be set once the part
  // is in, because the next upCheck gets the same vector.
  const PuzzleRules::Place& p = places[static_cast<std::size_t>(place)];
  const PuzzleRules::Fit fit = r.upCheck(part, p.x, p.y, 60, 60, places);
  if (fit.place == 0) return false;
  const PuzzleRules::Arrival a = r.arrive(fit.place, fit.out_flg);
  if (a.bounced) return false;
  places[static_cast<std::size_t>(fit.place)].shown = true;
  if (stuck) *stuck = a.stuck;
  return fit.place == place;
}

std::vector<int> placement(const PuzzleRules& r) {
  std::vector<int> parts;
  for (int i = 1; i <= r.back_arr()[0]; ++i) parts.push_back(r.back_arr()[static_cast<std::size_t>(i)]);
  return parts;
}

}  // namespace

ContentLint::ContentLint(TextSource texts, Options options) : texts_(std::move(texts)), options_(options) {}

void ContentLint::report(const std::string& where, const std::string& what) { problems_.push_back(where + ": " + what); }

std::vector<std::string> ContentLint::run() {
  problems_.clear();
  stagesChecked_ = 0;
  Tables tables(texts_);
  rt::TextField field;
  field.setText(texts_("stage.txt"));
  const auto rows = MyUtil::textFieldToArrayArray(field, "\t", 0, 0);
  if (rows.empty()) {
    report("stage.txt", "no table");
    return problems_;
  }
  std::set<std::string> seen;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::string key = rows[i].empty() ? std::string() : rows[i][0];
    const std::string where = "stage.txt row " + std::to_string(i);
    const std::size_t bar = key.find('_');
    const std::string w = key.substr(0, bar);
    const std::string s = bar == std::string::npos ? std::string() : key.substr(bar + 1);
    // isWhole goes first, since w[0] and s[0] need text to look at. Writing the number back as
    // text catches other spellings: "01_2" gives 1, and "1" is not "01". A key without "_" leaves
    // s empty and is refused as well.
    if (!isWhole(w) || !isWhole(s) || w[0] == '-' || s[0] == '-' || std::to_string(wholeOf(w)) != w ||
        std::to_string(wholeOf(s)) != s || wholeOf(w) >= Tables::kStageWorlds || wholeOf(s) >= Tables::kStageStages) {
      report(where, "key \"" + key + "\" is not a stage number W_S");
      continue;
    }
    if (!seen.insert(key).second) {
      report(where, "key " + key + " twice; only the first row is read");
      continue;
    }
    checkStage(tables, wholeOf(w), wholeOf(s));
  }
  // No order of unlocking and clearing may leave the player without the key the next stage needs.
  // Only the stages the table lists take part: a missing row reads as the header's cells.
  auto stages = KeyEconomy::read(tables);
  std::erase_if(stages, [&](const KeyEconomy::Stage& st) { return !seen.count(st.key); });
  for (const auto& line : KeyEconomy::check(stages)) report("keys", line);
  return problems_;
}

void ContentLint::checkStage(Tables& tables, int world, int stage) {
  ++stagesChecked_;
  const std::string key = std::to_string(world) + "_" + std::to_string(stage);
  // Difficulty, part count, unlock and earned key kinds, background.
  for (int column : {3, 4, 5, 6, 11}) {
    const std::string cell = tables.getStageData(world, stage, column);
    if (!isWhole(cell)) report(key, "column " + std::to_string(column) + " is \"" + cell + "\", not a whole number");
  }
  const int parts = wholeOf(tables.getStageData(world, stage, 4));
  // The steps below size their vectors by the part count or open the stage, so a count outside the
  // range ends the check here.
  if (parts < 1 || parts > PuzzleRules::kMaxParts) {
    report(key, "part count " + std::to_string(parts) + " is not 1 to " + std::to_string(PuzzleRules::kMaxParts) +
                    ": the stage does not open");
    return;
  }
  checkRows(tables, world, stage, parts);
  LintStore so;
  std::unique_ptr<PuzzleRules> rules;
  {
    Quiet quiet;
    rules = PuzzleRules::open(tables, so, world, stage);
  }
  // playHints and playRandomly open the same stage again and use the result without asking, so
  // they may only run after this test.
  if (!rules) {
    report(key, "the puzzle does not open");
    return;
  }
  checkLookAlikes(*rules, key);
  checkCycles(*rules, key);
  playHints(tables, world, stage, key);
  playRandomly(tables, world, stage, key);
}

// The columns of a rule row: 0 the key, 2 a code with its ten places in 3 to 12, 13 to 17 the
// exception places, 19 and 25 the codes of the refusal groups with five places after each, 31 the
// priority. Column 18 is only checked for being a whole number here.
void ContentLint::checkRows(Tables& tables, int world, int stage, int parts) {
  const std::string stageKey = std::to_string(world) + "_" + std::to_string(stage);
  std::vector<int> priorities;
  for (int p = 1; p <= parts; ++p) {
    const std::string key = partKey(stageKey, p);
    // A missing row does not read as empty but as the header's cells, so only the key in column 0
    // tells whether the row is there.
    if (tables.getRuleData(world, stage, p, 0) != key) {
      report(key, "no row in rinsetu_" + std::to_string(world) + ".txt");
      continue;
    }
    std::vector<int> cell(32, 0);
    bool whole = true;
    for (int c = 2; c <= 31; ++c) {
      const std::string text = tables.getRuleData(world, stage, p, c);
      if (!isWhole(text)) {
        report(key, "column " + std::to_string(c) + " is \"" + text + "\", not a whole number");
        whole = false;
      }
      cell[static_cast<std::size_t>(c)] = wholeOf(text);
    }
    // The loop has reported each bad cell by now; the checks below would judge numbers that the
    // row does not hold.
    if (!whole) continue;

    // A list of places from its first column: packed, within the stage, never the row's own.
    auto checkPlaces = [&](const std::string& what, int first, int count) {
      std::vector<int> listed;
      bool gap = false;
      bool unpacked = false;
      for (int c = first; c < first + count; ++c) {
        const int place = cell[static_cast<std::size_t>(c)];
        if (place == 0) {
          gap = true;
          continue;
        }
        // With 0 in column 3 and 2 in column 4, the message names column 4. unpacked keeps it to
        // one message per list.
        if (gap && !unpacked) {
          report(key, what + " is not packed from its first cell (column " + std::to_string(c) + ")");
          unpacked = true;
        }
        if (place < 1 || place > parts) {
          report(key, what + " lists place " + std::to_string(place) + ", not 1 to " + std::to_string(parts));
        } else if (place == p) {
          report(key, what + " lists the row's own place");
        }
        listed.push_back(place);
      }
      return listed;
    };
    auto checkGroup = [&](const std::string& what, int codeColumn, int count) {
      const int code = cell[static_cast<std::size_t>(codeColumn)];
      const std::vector<int> listed = checkPlaces(what, codeColumn + 1, count);
      if (code != 0 && code != PuzzleRules::kAll && code != PuzzleRules::kAny && code != PuzzleRules::kTwo) {
        report(key, what + " has code " + std::to_string(code) + ", not 0, 100, 200 or 202");
      } else if (code == 0 && !listed.empty()) {
        report(key, what + " has code 0 but lists " + listText(listed));
      } else if (code != 0 && listed.empty()) {
        report(key, what + " has code " + std::to_string(code) + " but lists no place");
      } else if (code == PuzzleRules::kTwo && listed.size() < 2) {
        report(key, what + " has code 202 but lists fewer than two places");
      }
    };
    checkGroup("prerequisite group", 2, 10);
    checkPlaces("exception places", 13, 5);
    checkGroup("refusal group 1", 19, 5);
    checkGroup("refusal group 2", 25, 5);
    if (cell[25] != 0 && cell[19] == 0) report(key, "refusal group 2 is set without refusal group 1");
    priorities.push_back(cell[31]);
  }
  // Priorities 1..N, each once.
  std::vector<int> count(static_cast<std::size_t>(parts) + 1, 0);
  for (int v : priorities) {
    if (v < 1 || v > parts) {
      report(stageKey, "priority " + std::to_string(v) + " is not 1 to " + std::to_string(parts));
    } else {
      ++count[static_cast<std::size_t>(v)];
    }
  }
  // Rows that were missing or not whole gave no priority, and counting without them would report
  // gaps that are not the fault. With three rows holding 1, 2 and 7, the 7 is reported above as
  // out of range and 3 here as given 0 times.
  if (priorities.size() == static_cast<std::size_t>(parts)) {
    for (int v = 1; v <= parts; ++v) {
      if (count[static_cast<std::size_t>(v)] != 1) {
        report(stageKey, "priority " + std::to_string(v) + " is given " +
                             std::to_string(count[static_cast<std::size_t>(v)]) + " times");
      }
    }
  }
}

// Being look-alikes has to be mutual: each member of p's class must list all the others. If part 3
// lists 4 but 4 lists nothing, the pass for p = 3 takes q = 4, finds no place 3 among its allowed
// places and reports part 4.
void ContentLint::checkLookAlikes(const PuzzleRules& r, const std::string& stageKey) {
  const int n = r.max_parts();
  for (int p = 1; p <= n; ++p) {
    const auto& exc = r.reigai_no_arr()[static_cast<std::size_t>(p)];
    // The look-alike class of p: p and the parts whose homes it may fill.
    std::set<int> cls = {p};
    if (exc[1] > 0) {
      for (int c = 1; c <= 5; ++c) {
        if (exc[c] >= 1 && exc[c] <= n) cls.insert(exc[c]);
      }
    }
    const int daburi = r.daburi_arr()[static_cast<std::size_t>(p)];
    if (daburi != 0 && !cls.count(daburi)) {
      report(partKey(stageKey, p), "shows part " + std::to_string(daburi) + "'s picture, which is not a look-alike");
    }
    if (cls.size() == 1) continue;
    for (int q : cls) {
      if (q == p) continue;
      const std::vector<int> others = allowedPlaces(r, q);
      for (int o : cls) {
        if (o != q && std::find(others.begin(), others.end(), o) == others.end()) {
          report(partKey(stageKey, q), "is a look-alike of part " + std::to_string(p) + " but does not list place " +
                                           std::to_string(o));
        }
      }
      // Comparing only upward reports a pair once instead of from both sides.
      if (q > p && r.pictureOf(q) != r.pictureOf(p)) {
        report(partKey(stageKey, q), "shows picture " + std::to_string(r.pictureOf(q)) + ", its look-alike " +
                                         std::to_string(p) + " shows " + std::to_string(r.pictureOf(p)));
      }
    }
  }
}

// Walks the prerequisites depth first, with path holding the parts from the start of the walk to
// the current one. Reaching a part still on the path closes a cycle; reaching a done part does
// not, since its prerequisites were followed before.
void ContentLint::checkCycles(const PuzzleRules& r, const std::string& stageKey) {
  const int n = r.max_parts();
  // 0 unvisited, 1 on the path, 2 done.
  std::vector<int> state(static_cast<std::size_t>(n) + 1, 0);
  std::vector<int> path;
  std::set<std::set<int>> reported;
  std::function<void(int)> visit = [&](int p) {
    state[static_cast<std::size_t>(p)] = 1;
    path.push_back(p);
    const auto& rule = r.rule_no_arr()[static_cast<std::size_t>(p)];
    for (int c = 1; c <= 10; ++c) {
      const int q = rule[static_cast<std::size_t>(c)];
      // Places outside the stage are left to checkRows to report; here they would index past the
      // vectors.
      if (rule[0] == 0 || q < 1 || q > n) continue;
      if (state[static_cast<std::size_t>(q)] == 1) {
        const auto from = std::find(path.begin(), path.end(), q);
        // The cycle starts where q stands in the path, so parts that merely lead to it are left
        // out. When 1 lists 3, 3 lists 2 and 2 lists 1, the path is 1, 3, 2 and the text closes
        // with 1 again.
        std::vector<int> cycle(from, path.end());
        // Cycles are told apart by their members, so another loop through the same parts is not
        // reported again.
        if (reported.insert(std::set<int>(cycle.begin(), cycle.end())).second) {
          std::string text;
          for (int x : cycle) text += partKey(stageKey, x) + " -> ";
          report(stageKey, "prerequisite cycle " + text + partKey(stageKey, q));
        }
      } else if (state[static_cast<std::size_t>(q)] == 0) {
        visit(q);
      }
    }
    path.pop_back();
    state[static_cast<std::size_t>(p)] = 2;
  };
  for (int p = 1; p <= n; ++p) {
    if (state[static_cast<std::size_t>(p)] == 0) visit(p);
  }
}

void ContentLint::playHints(Tables& tables, int world, int stage, const std::string& stageKey) {
  Quiet quiet;
  LintStore so;
  auto rules = PuzzleRules::open(tables, so, world, stage);
  PuzzleRules& r = *rules;
  auto places = lintPlaces(r.max_parts());
  while (!r.complete()) {
    const int place = r.hintCandidate();
    // Taken before the drop, so a report shows the position in which the hint was given, such as
    // 0/3 [].
    const std::string at = " at " + std::to_string(r.placedCount()) + "/" + std::to_string(r.max_parts()) + " " +
                           listText(placement(r));
    if (place == 0) {
      report(stageKey, "hint play: no hint" + at);
      return;
    }
    // The part for the place: its own, else a free look-alike that may fill it.
    int part = r.hame_no_arr()[static_cast<std::size_t>(place)] == 0 ? place : 0;
    for (int q = 1; part == 0 && q <= r.max_parts(); ++q) {
      const auto allowed = allowedPlaces(r, q);
      if (r.hame_no_arr()[static_cast<std::size_t>(q)] == 0 &&
          std::find(allowed.begin(), allowed.end(), place) != allowed.end()) {
        part = q;
      }
    }
    if (part == 0) {
      report(stageKey, "hint play: the hint offers place " + std::to_string(place) + " but no free part fits it" + at);
      return;
    }
    bool stuck = false;
    if (!dropOn(r, places, part, place, &stuck)) {
      report(partKey(stageKey, part), "hint play: the hint offers place " + std::to_string(place) +
                                          " but the part is not taken there" + at);
      return;
    }
    if (stuck) {
      report(partKey(stageKey, part), "hint play: the stage is stuck after the hint's place " +
                                          std::to_string(place) + " is filled" + at);
      return;
    }
  }
}

// Plays random drops and undos, looking for a position where the player gets no hint although the
// stage is neither complete nor marked stuck.
void ContentLint::playRandomly(Tables& tables, int world, int stage, const std::string& stageKey) {
  Quiet quiet;
  // The generator starts from the seed and the stage number alone, with 12 added for stage 1_2, so
  // the seed in a report repeats the play whichever other rows the table holds. It runs on across
  // the games, so they do not all replay the same moves.
  std::mt19937_64 rng(options_.seed * 1000003u + static_cast<std::uint64_t>(world * 10 + stage));
  for (int game = 0; game < options_.games; ++game) {
    LintStore so;
    auto rules = PuzzleRules::open(tables, so, world, stage);
    PuzzleRules& r = *rules;
    auto places = lintPlaces(r.max_parts());
    // Undos and refused drops could keep a game from ever completing, hence the bound. Six parts
    // allow 36 moves; a game that runs out of them is not reported.
    const int moves = r.max_parts() * 6;
    for (int move = 0; move < moves && !r.complete(); ++move) {
      // About one move in five is an undo, once a part is placed. Clearing shown keeps places in
      // step with the rules.
      if (r.placedCount() > 0 && rng() % 5 == 0) {
        const PuzzleRules::Undo u = r._parts_return_btn(places);
        if (u.part > 0) places[static_cast<std::size_t>(u.place)].shown = false;
      } else {
        std::vector<int> free;
        for (int p = 1; p <= r.max_parts(); ++p) {
          if (r.hame_no_arr()[static_cast<std::size_t>(p)] == 0) free.push_back(p);
        }
        const int part = free[rng() % free.size()];
        std::vector<int> targets;
        for (int x : allowedPlaces(r, part)) {
          if (!r.occupied(x)) targets.push_back(x);
        }
        // A free part can find its home and exception places all taken; the move is then spent
        // without a drop.
        if (targets.empty()) continue;
        dropOn(r, places, part, targets[rng() % targets.size()], nullptr);
      }
      // Checked after undos and refused drops too. The first such position ends the stage's random
      // play, so it gives one line at most.
      if (!r.complete() && r.nukasi_flg() == 0 && r.hintCandidate() == 0) {
        report(stageKey, "random play: neither complete, nor stuck, nor offered a hint at " +
                             std::to_string(r.placedCount()) + "/" + std::to_string(r.max_parts()) + " " +
                             listText(placement(r)) + " (seed " + std::to_string(options_.seed) + ")");
        return;
      }
    }
  }
}
