/*
 * Drives the puzzle's placement rules without a display: drops, prerequisites, refusals, undo,
 * hints, shakes, completion awards and saved progress. Tables come either from fixture files or
 * from text built in memory for a stage 5_1, and a MemoryStore stands behind the save. A drop goes
 * through upCheck, which picks a place and records an accepted part, then through arrive, which
 * settles the flight or bounces it. The place list belongs to the caller, so the caller must mark
 * a place as shown after arrival before undo will take the part back.
 */
#include "puzzle/PuzzleRules.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/MemoryStore.h"
#include "runtime/core/Trace.h"
#include "runtime/core/Value.h"
#include "savedata/Tables.h"

// The fixture stage 1_1 has six parts (tests/puzzle/fixture/rinsetu_1.txt):
//   place 1  no prerequisite                                  priority 1
//   place 2  needs 1 (code 100)                               priority 2
//   place 3  needs 1 or 2 (200); part 3 may also fill 4; refused while 6 is in    priority 3
//   place 4  needs 1 or 2 (200); part 4 may also fill 3 and shows part 3's picture priority 5
//   place 5  needs two of 2, 3, 4 (202)                       priority 6
//   place 6  needs 2 (100); refused while 5 is in (group 1) or 4 is in (group 2)  priority 4
// Stages 2_3, 2_4 and 7_1 have one part each; 2_4 earns key kind 5, 3_1 claims 51 parts.

namespace {

using Place = PuzzleRules::Place;

// Opens the file in binary so that line endings and multi-byte text reach the table parser
// unchanged. A file that cannot be opened gives an empty string, not an error.
std::string readFixture(const std::string& name) {
  std::ifstream in(std::string(KP_TEST_DIR) + "/fixture/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Tables fixtureTables() {
  return Tables([](std::string_view name) { return readFixture(std::string(name)); });
}

// A part-table row of stage 5_1: its cells from column 2 on (code, prerequisites, exceptions, reuse,
// refusal groups, priority); cells left out are 0.
struct PartRow {
  // The field order matters because rows are written as positional braces: {6, 0, {}, {}, 0, 200,
  // {1, 2}} is part 6 with no prerequisite, refused while place 1 or 2 is occupied.
  int part;
  int code = 0;
  // Up to ten places fit here, columns 3 to 12; a longer list would run into the reigai cells.
  std::vector<int> zentei = {};
  // Other places the part may also fill, up to five, in columns 13 to 17.
  std::vector<int> reigai = {};
  int daburi = 0;
  int code1 = 0;
  // Up to five places, columns 20 to 24, judged by code1. The second group has the same shape in
  // columns 26 to 30 and is judged by code2.
  std::vector<int> kyohi1 = {};
  int code2 = 0;
  std::vector<int> kyohi2 = {};
  // The hint prefers the free place with the lowest value here.
  int yusendo = 0;
};

// Tables of one stage 5_1 with the given rows (N = rows.size()).
Tables inlineStage(const std::vector<PartRow>& rows) {
  // The stage's part count is taken from the number of rows, so the parts must be numbered 1 to
  // rows.size() for the two tables to agree.
  std::string stage = "ステージ番号\t名前\t説明\t難易度\tパーツ数\t解放鍵\tGET鍵\n5_1\tx\tx\t1\t" +
                      std::to_string(rows.size()) + "\t1\t1\n";
  std::string rule = "番号";
  for (int c = 1; c < 32; ++c) rule += "\th";
  for (const PartRow& r : rows) {
    // Thirty cells cover columns 2 to 31, after the row's id and name, so a column's cell index is
    // the column less 2. The first place of refusal group 1, column 20, lands in cells[18].
    std::vector<int> cells(30, 0);
    auto put = [&](int column, const std::vector<int>& v) {
      for (std::size_t i = 0; i < v.size(); ++i) cells[static_cast<std::size_t>(column - 2) + i] = v[i];
    };
    put(2, {r.code});
    put(3, r.zentei);
    put(13, r.reigai);
    put(18, {r.daburi});
    put(19, {r.code1});
    put(20, r.kyohi1);
    put(25, {r.code2});
    put(26, r.kyohi2);
    put(31, {r.yusendo});
    rule += "\n5_1_" + std::to_string(r.part) + "\tname";
    for (int c : cells) rule += "\t" + std::to_string(c);
  }
  // The two texts are captured by copy, because the loader may be called after this function's
  // locals are gone. Other table names read as empty text.
  return Tables([stage, rule](std::string_view name) {
    return name == "stage.txt" ? stage : name == "rinsetu_5.txt" ? rule : std::string();
  });
}

// A store whose stage 5_1 has these parts placed, in this order, each in the given place.
MemoryStore placed(int n, const std::vector<std::pair<int, int>>& partPlace) {
  MemoryStore so;
  // hame is indexed by part and holds its place, while back keeps the count in slot 0 and then the
  // parts in placing order. With n = 5 and {{1, 1}, {2, 2}, {4, 4}}, hame is 0 1 2 0 4 0 and back
  // is 3 1 2 4 0 0. The two must agree, or loading discards the progress.
  auto hame = rt::Array::make();
  auto back = rt::Array::make();
  for (int i = 0; i <= n; ++i) {
    hame->set(static_cast<std::size_t>(i), rt::Value(0));
    back->set(static_cast<std::size_t>(i), rt::Value(0));
  }
  back->set(0, rt::Value(static_cast<int>(partPlace.size())));
  for (std::size_t i = 0; i < partPlace.size(); ++i) {
    hame->set(static_cast<std::size_t>(partPlace[i].first), rt::Value(partPlace[i].second));
    back->set(i + 1, rt::Value(partPlace[i].first));
  }
  // Wraps the slots so that they are found at [5][1], world first and then stage, which is how the
  // save is indexed.
  auto stageOf = [](rt::ArrayPtr slots) {
    auto worlds = rt::Array::make();
    auto stages = rt::Array::make();
    stages->set(1, rt::Value(slots));
    worlds->set(5, rt::Value(stages));
    return rt::Value(worlds);
  };
  so.data->set("chudan_data", stageOf(hame));
  so.data->set("back_data", stageOf(back));
  return so;
}

// Places in a row, 100 units apart, well above the strip.
std::vector<Place> spread(int n) {
  // Index 0 is left as a blank entry so that a place number can be used directly as an index. The
  // 100-unit gap is wider than the 30-unit window, so a drop on one place cannot fall within its
  // neighbour's.
  std::vector<Place> places(static_cast<std::size_t>(n) + 1);
  for (int i = 1; i <= n; ++i) places[static_cast<std::size_t>(i)] = {true, false, 100.0 * i, 200};
  return places;
}

// Runs drops and undos as the scene does: an accepted flight ends at once and shows its place.
struct Play {
  // Held by reference, so the rules object must outlive the Play; the place list is the Play's own
  // copy.
  PuzzleRules& rules;
  std::vector<Place> places;

  // Missed and MissedOverStrip both mean that no place took the part and differ in the fit's
  // osenai flag. UndoNothing is an undo that was handled but had no part to return, while
  // UndoIgnored is one that was not acted on.
  enum Outcome { Accepted, Completed, Bounced, Missed, MissedOverStrip, Undone, UndoNothing, UndoIgnored };
  struct Result {
    Outcome outcome;
    int place;
    bool stuckReported;
  };

  Result drop(int part, double x, double y, double w = 60, double h = 60) {
    // For an accepted part, upCheck has already changed the occupancy and the undo stack when it
    // returns. A refused part still gets a place, with out_flg set, and that flag has to reach
    // arrive for the bounce.
    const PuzzleRules::Fit fit = rules.upCheck(part, x, y, w, h, places);
    if (fit.place == 0) return {fit.osenai ? Missed : MissedOverStrip, 0, false};
    const PuzzleRules::Arrival a = rules.arrive(fit.place, fit.out_flg);
    if (a.bounced) return {Bounced, fit.place, false};
    // Undo takes back a part only once its place is shown, so leaving this out would turn later
    // undos into UndoNothing.
    places[static_cast<std::size_t>(fit.place)].shown = true;
    return {a.completed ? Completed : Accepted, fit.place, a.stuck};
  }
  Result dropAt(int part, int place, double dx = 0) {
    const Place& p = places[static_cast<std::size_t>(place)];
    return drop(part, p.x + dx, p.y);
  }
  Result undo() {
    const PuzzleRules::Undo u = rules._parts_return_btn(places);
    if (!u.acted) return {UndoIgnored, 0, false};
    if (u.part == 0) return {UndoNothing, 0, false};
    // Hides the emptied place again, so that a later part flying there counts as not yet arrived.
    places[static_cast<std::size_t>(u.place)].shown = false;
    return {Undone, u.place, u.stuck};
  }
};

std::vector<int> stackOf(const PuzzleRules& r) {
  const auto& b = r.back_arr();
  // Copies just the b[0] live entries after the count; slots beyond them may hold stale part
  // numbers from earlier undos.
  return std::vector<int>(b.begin() + 1, b.begin() + 1 + b[0]);
}

std::vector<int> shaking(const PuzzleRules& r) {
  std::vector<int> out;
  // Starts at 1 because places are numbered from 1. A positive entry means the shake of that place
  // is still running.
  for (std::size_t p = 1; p < r.yure_arr().size(); ++p) {
    if (r.yure_arr()[p] > 0) out.push_back(static_cast<int>(p));
  }
  return out;
}

// A save map as the first run writes it, with a marker in the slot above stage 1_1's parts.
rt::ObjectPtr firstRunData() {
  auto data = rt::Object::make();
  // Builds seven worlds of five stages, indexed from 1, with the same number in each stage.
  auto stages = [](rt::Value v) {
    auto worlds = rt::Array::make();
    for (int w = 1; w <= 7; ++w) {
      auto ss = rt::Array::make();
      for (int s = 1; s <= 5; ++s) ss->set(static_cast<std::size_t>(s), v);
      worlds->set(static_cast<std::size_t>(w), rt::Value(ss));
    }
    return worlds;
  };
  data->set("clear_data", rt::Value(stages(100)));
  for (const char* key : {"chudan_data", "back_data"}) {
    auto worlds = rt::Array::make();
    for (int w = 1; w <= 7; ++w) {
      auto ss = rt::Array::make();
      for (int s = 1; s <= 5; ++s) {
        // A separate slot array is made per stage; sharing one would make a write to one stage
        // show up in the others. Slot 0 plus fifty more leaves room for 50 parts.
        auto slots = rt::Array::make();
        for (int i = 0; i <= 50; ++i) slots->set(static_cast<std::size_t>(i), rt::Value(0));
        ss->set(static_cast<std::size_t>(s), rt::Value(slots));
      }
      worlds->set(static_cast<std::size_t>(w), rt::Value(ss));
    }
    data->set(key, rt::Value(worlds));
  }
  rt::Value(data)["chudan_data"][1][1].set(7, rt::Value(99));
  // One key of each kind 1 to 3 to start with; index 0 is a filler so that the kind is the index.
  data->set("kagi_su", rt::Value(rt::Array::make({0, 1, 1, 1})));
  for (const char* key : {"clear_world", "clear_stage", "clear_star", "view_new"}) data->set(key, rt::Value(0));
  return data;
}

std::vector<int> slots(const rt::ObjectPtr& data, const char* key, int w, int s, int count) {
  std::vector<int> out;
  // Reads from slot 0, so the result of chudan_data starts with the unused slot and that of
  // back_data with the undo count.
  for (int i = 0; i < count; ++i) out.push_back(rt::Value(data)[key][w][s][i].toInt());
  return out;
}

TEST(PuzzleRules, AScriptedGameOfDropsAndUndos) {
  Tables tables = fixtureTables();
  MemoryStore so;
  so.data = firstRunData();
  // State 0 marks the stage as new; opening it is expected to raise the state to 1.
  rt::Value(so.data)["clear_data"][1].set(1, rt::Value(0));
  auto rules = PuzzleRules::open(tables, so, 1, 1);
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->clear_stat(), 1) << "a new stage is opened";
  EXPECT_EQ(rules->pictureOf(4), 3) << "part 4 looks like part 3";

  Play play{*rules, spread(6)};
  // Places 3 and 4 drawn 20 units apart: a drop between them is inside both windows.
  std::vector<Place> close = play.places;
  // Place 3 stays at x 300 and place 4 moves to 320, so a drop at 310 is 10 units from both.
  close[4].x = close[3].x + 20;

  using O = Play::Outcome;
  // One move together with the whole visible state expected after it, so that a side effect on the
  // stack, sign, hint or shakes shows up at the step that caused it.
  struct Step {
    const char* intent;
    std::function<Play::Result(Play&)> act;
    O outcome;
    int place;               // flown into, or undone from
    std::vector<int> stack;  // the undo stack after the step
    int stuck;               // nukasi_flg after the step
    bool reported;           // the step found the stage stuck ("SE_TUTI")
    int hint;                // the hint choice after the step
    std::vector<int> shaken; // places the step set shaking
  };
  auto undo = [](Play& p) { return p.undo(); };
  // The inner lambda copies part and place, since it runs long after this call has returned.
  auto at = [](int part, int place) { return [=](Play& p) { return p.dropAt(part, place); }; };
  // The rows form one game: each starts from the state the previous one left, so inserting or
  // moving a row changes the expectations below it. The hint column follows the priorities. With
  // 1, 2 and 6 in, place 3 refuses and place 5 has just one of its two prerequisites, so 4 is
  // hinted; once 4 is in, place 5 has 2 and 4 and becomes the hint.
  const Step steps[] = {
      {"undo with nothing placed only says no", undo, O::UndoNothing, 0, {}, 0, false, 1, {}},
      {"place 2 needs place 1", at(2, 2), O::Missed, 0, {}, 0, false, 1, {}},
      {"a miss over the strip is silent", [](Play& p) { return p.drop(2, 200, 600); }, O::MissedOverStrip, 0, {}, 0,
       false, 1, {}},
      {"part 1 goes home", at(1, 1), O::Accepted, 1, {1}, 0, false, 2, {}},
      {"code 100 met", at(2, 2), O::Accepted, 2, {1, 2}, 0, false, 3, {}},
      {"6 before 3 makes place 3 refuse: stuck", at(6, 6), O::Accepted, 6, {1, 2, 6}, 1, true, 4, {}},
      {"between 3 and 4 the lower place decides, and refuses",
       [&](Play& p) {
         // The close positions are swapped in for this drop alone. The drop bounces, so no shown
         // flag is set on the borrowed list, and the second swap restores the list that the later
         // undos depend on.
         std::swap(p.places, close);
         auto r = p.dropAt(4, 3, 10);
         std::swap(p.places, close);
         return r;
       },
       O::Bounced, 3, {1, 2, 6}, 1, false, 4, {6}},
      {"a stuck stage is not tested again after a placement", at(4, 4), O::Accepted, 4, {1, 2, 6, 4}, 1, false, 5, {}},
      {"an undo that leaves it stuck reports it again", undo, O::Undone, 4, {1, 2, 6}, 1, true, 4, {}},
      {"undoing the blocker clears the sign", undo, O::Undone, 6, {1, 2}, 0, false, 3, {}},
      {"part 4 takes its look-alike's place", at(4, 3), O::Accepted, 3, {1, 2, 4}, 0, false, 6, {}},
      {"part 3 dropped on its taken home flies back", at(3, 3), O::Missed, 0, {1, 2, 4}, 0, false, 6, {}},
      {"part 3 fills the free look-alike place; group 2 of 6 now holds", at(3, 4), O::Accepted, 4, {1, 2, 4, 3}, 1,
       true, 5, {}},
      {"refused by group 2 alone, it shakes that group", at(6, 6), O::Bounced, 6, {1, 2, 4, 3}, 1, false, 5, {4}},
      {"no hint while every free place refuses", at(5, 5), O::Accepted, 5, {1, 2, 4, 3, 5}, 1, false, 0, {}},
      {"still stuck by group 2 after the undo", undo, O::Undone, 5, {1, 2, 4, 3}, 1, true, 5, {}},
      {"free again", undo, O::Undone, 4, {1, 2, 4}, 0, false, 6, {}},
      {"6 goes in", at(6, 6), O::Accepted, 6, {1, 2, 4, 6}, 0, false, 4, {}},
      {"3 into 4", at(3, 4), O::Accepted, 4, {1, 2, 4, 6, 3}, 0, false, 5, {}},
      {"the last part completes the stage", at(5, 5), O::Completed, 5, {1, 2, 4, 6, 3, 5}, 0, false, 0, {}},
      {"undo after the last part does nothing at all", undo, O::UndoIgnored, 0, {1, 2, 4, 6, 3, 5}, 0, false, 0, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.intent);
    const Play::Result r = step.act(play);
    EXPECT_EQ(r.outcome, step.outcome);
    EXPECT_EQ(r.place, step.place);
    EXPECT_EQ(stackOf(*rules), step.stack);
    EXPECT_EQ(rules->nukasi_flg(), step.stuck);
    EXPECT_EQ(r.stuckReported, step.reported);
    EXPECT_EQ(rules->hintCandidate(), step.hint);
    EXPECT_EQ(shaking(*rules), step.shaken);
    // Runs the shakes out, so that the next step's shaken list holds only places which that step
    // set going.
    while (!rules->stepShakes().empty()) {
    }
  }
  // Completing the stage does not by itself move the state to 3; completionAwards does that when
  // it saves.
  EXPECT_EQ(rules->clear_stat(), 2);

  const PuzzleRules::Award award = rules->completionAwards(so);
  EXPECT_TRUE(award.firstClear);
  EXPECT_EQ(award.kagi, 2);
  EXPECT_EQ(so.flushCount, 1);
  const rt::Value saved(so.saved);
  // The slots are indexed by part: 3 sits in place 4 and 4 in place 3, hence the 4, 3 in the
  // middle. The undo array below keeps the order of placing instead.
  EXPECT_EQ(slots(so.saved, "chudan_data", 1, 1, 8), (std::vector<int>{0, 1, 2, 4, 3, 5, 6, 99}))
      << "slots above N are left alone";
  EXPECT_EQ(slots(so.saved, "back_data", 1, 1, 8), (std::vector<int>{6, 1, 2, 4, 6, 3, 5, 0}));
  EXPECT_EQ(saved["clear_data"][1][1].toInt(), 3);
  EXPECT_EQ(saved["kagi_su"][2].toInt(), 2);
  EXPECT_EQ(saved["view_new"].toInt(), 1);
  EXPECT_EQ(saved["clear_star"].toInt(), 2);
  EXPECT_EQ(saved["clear_world"].toInt(), 1);
  EXPECT_EQ(saved["clear_stage"].toInt(), 1);
}

TEST(PuzzleRules, TheWindowIsLessThan30UnitsOrTheHeightOfATallThinPicture) {
  Tables tables = inlineStage({{1}});
  // dx and dy are the drop's distance from the centre of the only place, and w and h are the size
  // of the dragged picture.
  struct Case {
    const char* intent;
    double dx, dy, w, h;
    bool hit;
  };
  // The intents give height before width, while the fields run w, h: "150 x 40" is w 40 and h 150.
  // The limits are exclusive, and a tall thin picture widens the vertical reach alone, so 30
  // across still misses for it.
  const Case cases[] = {
      {"29.9 right", 29.9, 0, 60, 60, true},
      {"30 right", 30, 0, 60, 60, false},
      {"29.9 left", -29.9, 0, 60, 60, true},
      {"29.9 down", 0, 29.9, 60, 60, true},
      {"30 up", 0, -30, 60, 60, false},
      {"150 x 40 is tall and thin: just below 150", 0, 149.9, 40, 150, true},
      {"150 x 40 at 150", 0, 150, 40, 150, false},
      {"150 x 40 keeps the 30 units across", 30, 0, 40, 150, false},
      {"150 x 60 is not thin enough", 0, 30, 60, 150, false},
      {"150 x 60 below 30", 0, 29.9, 60, 150, true},
      {"119 x 10 is too short", 0, 31, 10, 119, false},
  };
  for (const Case& c : cases) {
    // A hit occupies the place, so the store and the rules are made anew for each case; otherwise
    // the cases after the first hit would find the place taken.
    MemoryStore so;
    auto rules = PuzzleRules::open(tables, so, 5, 1);
    ASSERT_TRUE(rules);
    const auto places = spread(1);
    const PuzzleRules::Fit fit = rules->upCheck(1, places[1].x + c.dx, places[1].y + c.dy, c.w, c.h, places);
    EXPECT_EQ(fit.place, c.hit ? 1 : 0) << c.intent;
    EXPECT_EQ(rules->placedCount(), c.hit ? 1 : 0) << c.intent;
  }
}

TEST(PuzzleRules, GroupCodesCountTheOccupiedPlaces) {
  // Places 1, 2 and 4 occupied (by their own parts); 3 and 5 free.
  Tables tables = inlineStage({{1}, {2}, {3}, {4}, {5}});
  MemoryStore so = placed(5, {{1, 1}, {2, 2}, {4, 4}});
  auto rules = PuzzleRules::open(tables, so, 5, 1);
  ASSERT_TRUE(rules);
  struct Case {
    int code;
    std::vector<int> places;
    bool holds;
  };
  // 100 wants all listed places occupied, 200 at least one and 202 at least two. Zeros are padding
  // and are skipped, so {0, 0, 4} under 100 asks for place 4 alone. Entries are counted without
  // removing repeats, so {4, 4} satisfies 202. Numbers outside the stage count as unoccupied, and
  // an empty list or another code does not hold.
  const Case cases[] = {
      {100, {1, 2}, true},    {100, {1, 3}, false},   {100, {}, false},        {100, {0, 0, 4}, true},
      {200, {3, 4}, true},    {200, {3, 5}, false},   {200, {}, false},        {202, {1, 3, 5}, false},
      {202, {1, 3, 4}, true}, {202, {4, 4}, true},    {300, {1, 2}, false},    {0, {1}, false},
      {100, {1, 99}, false},  {200, {-1, 60}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(rules->groupHolds(c.code, c.places), c.holds) << c.code << " over " << c.places.size();
  }
}

TEST(PuzzleRules, PrerequisitesAndRefusalsByCode) {
  struct Case {
    const char* intent;
    PartRow target;  // place 6
    std::vector<std::pair<int, int>> placed;
    int place;  // where part 6 flies
    int out_flg;
  };
  // An unmet prerequisite gives place 0, whereas a refusal gives place 6 with out_flg 1, because
  // the part flies there before it bounces. Code 7 shows that an unknown prerequisite code lets
  // the part in, although groupHolds answers false for unknown codes.
  const Case cases[] = {
      {"100 over 4 and 5 with only 4", {6, 100, {4, 5}}, {{4, 4}}, 0, 0},
      {"100 over 4 and 5 with both", {6, 100, {4, 5}}, {{4, 4}, {5, 5}}, 6, 0},
      {"202 over three places with one", {6, 202, {1, 2, 3}}, {{2, 2}}, 0, 0},
      {"202 over three places with two", {6, 202, {1, 2, 3}}, {{2, 2}, {3, 3}}, 6, 0},
      {"200 with any one", {6, 200, {1, 2, 3}}, {{3, 3}}, 6, 0},
      {"a code that lists no place is never met", {6, 200, {}}, {{1, 1}}, 0, 0},
      {"any other code is no group", {6, 7, {1}}, {}, 6, 0},
      {"refusal group 1 holding refuses", {6, 0, {}, {}, 0, 200, {1, 2}}, {{2, 2}}, 6, 1},
      {"refusal group 2 refuses without group 1", {6, 0, {}, {}, 0, 0, {}, 100, {1}}, {{1, 1}}, 6, 1},
      {"a refusal not holding lets it in", {6, 0, {}, {}, 0, 100, {1, 2}}, {{2, 2}}, 6, 0},
      {"a refused place whose prerequisites fail is passed over", {6, 100, {5}, {}, 0, 200, {1}}, {{1, 1}}, 0, 0},
  };
  for (const Case& c : cases) {
    // Places 1 to 5 carry no conditions, so the outcome rests on the target row and the parts
    // already placed.
    Tables tables = inlineStage({{1}, {2}, {3}, {4}, {5}, c.target});
    MemoryStore so = placed(6, c.placed);
    auto rules = PuzzleRules::open(tables, so, 5, 1);
    ASSERT_TRUE(rules) << c.intent;
    auto places = spread(6);
    const PuzzleRules::Fit fit = rules->upCheck(6, places[6].x, places[6].y, 60, 60, places);
    EXPECT_EQ(fit.place, c.place) << c.intent;
    EXPECT_EQ(fit.out_flg, c.out_flg) << c.intent;
    // A refused part must not be recorded, so the place stays empty even though the fit names it.
    EXPECT_EQ(rules->occupant(6), c.place == 6 && c.out_flg == 0 ? 6 : 0) << c.intent;
  }
}

TEST(PuzzleRules, APlaceWithoutAPictureTakesNothing) {
  Tables tables = inlineStage({{1}});
  MemoryStore so;
  auto rules = PuzzleRules::open(tables, so, 5, 1);
  auto places = spread(1);
  // The drop is dead centre and the row has no conditions, which leaves the missing picture as the
  // sole reason for a miss.
  places[1].hasPicture = false;
  EXPECT_EQ(rules->upCheck(1, places[1].x, places[1].y, 60, 60, places).place, 0);
}

TEST(PuzzleRules, TheHintTakesTheLowestPriorityThenTheLowestPlace) {
  // Places 1, 3, 5 and 6 taken; 2, 4 and 7 free with priorities 5, 3 and 3.
  Tables tables = inlineStage({{1, 0, {}, {}, 0, 0, {}, 0, {}, 1},
                               {2, 0, {}, {}, 0, 0, {}, 0, {}, 5},
                               {3, 0, {}, {}, 0, 0, {}, 0, {}, 2},
                               {4, 0, {}, {}, 0, 0, {}, 0, {}, 3},
                               {5, 0, {}, {}, 0, 0, {}, 0, {}, 4},
                               {6, 0, {}, {}, 0, 0, {}, 0, {}, 6},
                               {7, 0, {}, {}, 0, 0, {}, 0, {}, 3}});
  MemoryStore so = placed(7, {{1, 1}, {3, 3}, {5, 5}, {6, 6}});
  auto rules = PuzzleRules::open(tables, so, 5, 1);
  ASSERT_TRUE(rules);
  // Places 1 and 3 have the smallest priorities, 1 and 2, but are taken. Of the free ones, 4 and 7
  // tie at 3 ahead of 2 at 5, and the lower number wins.
  EXPECT_EQ(rules->_next_parts(), 4);
}

TEST(PuzzleRules, AHintWithNoCandidateShowsNothingAndKeepsTheHintTime) {
  // Place 2 needs place 3, which refuses while 1 is in: nothing can go in.
  Tables tables = inlineStage({{1, 0, {}, {}, 0, 0, {}, 0, {}, 1},
                               {2, 100, {3}, {}, 0, 0, {}, 0, {}, 2},
                               {3, 0, {}, {}, 0, 100, {1}, 0, {}, 3}});
  MemoryStore so = placed(3, {{1, 1}});
  // A known earlier time, so that an unwanted overwrite by the failed hint at 5000 can be seen.
  so.data->set("reward_time", rt::Value(1000.0));
  auto rules = PuzzleRules::open(tables, so, 5, 1);
  ASSERT_TRUE(rules);
  rt::TraceCapture trace;
  EXPECT_EQ(rules->grantHint(so, 5000.0), 0);
  EXPECT_EQ(trace.count("[PuzzleRules] <ERROR> "), 1u);
  EXPECT_EQ(so.data->get("reward_time").toNumber(), 1000.0);

  // With nothing placed, place 1 is free and has the lowest priority, so the same tables now give
  // a hint and its time is stored.
  MemoryStore empty;
  auto fresh = PuzzleRules::open(tables, empty, 5, 1);
  EXPECT_EQ(fresh->grantHint(empty, 5000.0), 1);
  EXPECT_EQ(empty.data->get("reward_time").toNumber(), 5000.0);
  EXPECT_EQ(empty.flushCount, 0) << "the hint time goes out with the next flush";
}

TEST(PuzzleRules, UndoWaitsForThePartToArrive) {
  Tables tables = inlineStage({{1}, {2}});
  MemoryStore so;
  auto rules = PuzzleRules::open(tables, so, 5, 1);
  auto places = spread(2);
  // No arrive follows, which leaves the part in flight: already counted as placed, but with its
  // place not shown.
  ASSERT_EQ(rules->upCheck(1, places[1].x, places[1].y, 60, 60, places).place, 1);
  const PuzzleRules::Undo early = rules->_parts_return_btn(places);
  // The press is acted on, unlike an undo after completion, but part 0 says nothing was taken
  // back.
  EXPECT_TRUE(early.acted);
  EXPECT_EQ(early.part, 0) << "the picture of place 1 is not shown yet";
  EXPECT_EQ(rules->placedCount(), 1);
  places[1].shown = true;
  EXPECT_EQ(rules->_parts_return_btn(places).part, 1);
  EXPECT_EQ(rules->placedCount(), 0);
  EXPECT_EQ(rules->hame_no_arr()[1], 0);
}

TEST(PuzzleRules, AShakeRunsNineFramesThroughTheOffsetTable) {
  // Part 2 is refused while place 1 is occupied, so place 1, the blocker, is the one that must
  // shake and not the place that refused.
  Tables tables = inlineStage({{1}, {2, 0, {}, {}, 0, 200, {1}}});
  MemoryStore so = placed(2, {{1, 1}});
  auto rules = PuzzleRules::open(tables, so, 5, 1);
  auto places = spread(2);
  const PuzzleRules::Fit fit = rules->upCheck(2, places[2].x, places[2].y, 60, 60, places);
  ASSERT_EQ(fit.out_flg, 1);
  ASSERT_TRUE(rules->arrive(fit.place, fit.out_flg).bounced);
  std::vector<double> xs;
  std::vector<double> ys;
  // stepShakes advances the shakes by one frame per call, and an empty result means they have
  // ended. Each frame should carry the single place 1.
  for (auto frame = rules->stepShakes(); !frame.empty(); frame = rules->stepShakes()) {
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_EQ(frame[0].place, 1);
    xs.push_back(frame[0].dx);
    ys.push_back(frame[0].dy);
  }
  // The offsets begin and end at 0, so the picture finishes where it rested.
  EXPECT_EQ(xs, (std::vector<double>{0, 1.25, 2.55, 1.25, 0, -1.25, -2.55, -1.25, 0}));
  EXPECT_EQ(ys, (std::vector<double>{0, 1.85, 3.75, 1.85, 0, -1.85, -3.75, -1.85, 0}));
}

TEST(PuzzleRules, FirstClearsAwardOnceAndTheFinalStageGivesNoKey) {
  struct Case {
    const char* intent;
    int world, stage;
    int stateBefore;
    bool firstClear;
    int kagi;
    std::vector<int> keysAfter;  // kagi_su 1..3
    int viewNew, star;
    int clearWorld, clearStage;
    bool warns;
  };
  // A state of 1 or 2 counts as not yet cleared, and 3 as cleared. award.kagi reports the stage's
  // key kind even when no key is added: clearing 2_3 again still answers 3, and 2_4 answers 5 with
  // a warning, while the key counts stay as they were.
  const Case cases[] = {
      {"first clear of 2_3", 2, 3, 2, true, 3, {1, 1, 2}, 1, 3, 2, 3, false},
      {"clearing 2_3 again", 2, 3, 3, false, 3, {1, 1, 1}, 0, 0, 0, 0, false},
      {"7_1 gives no key and nothing new in the gallery", 7, 1, 2, true, 0, {1, 1, 1}, 0, 3, 7, 1, false},
      {"a key kind outside 1..3 gives no key", 2, 4, 1, true, 5, {1, 1, 1}, 1, 1, 2, 4, true},
  };
  Tables tables = fixtureTables();
  for (const Case& c : cases) {
    MemoryStore so;
    so.data = firstRunData();
    rt::Value(so.data)["clear_data"][c.world].set(static_cast<std::size_t>(c.stage), rt::Value(c.stateBefore));
    auto rules = PuzzleRules::open(tables, so, c.world, c.stage);
    ASSERT_TRUE(rules) << c.intent;
    // These stages have one part each, so a single accepted drop completes them.
    auto places = spread(1);
    const auto fit = rules->upCheck(1, places[1].x, places[1].y, 60, 60, places);
    ASSERT_TRUE(rules->arrive(fit.place, fit.out_flg).completed) << c.intent;
    // Capturing starts after the stage is opened and played, so a warning seen here comes from the
    // awards.
    rt::TraceCapture trace;
    const PuzzleRules::Award award = rules->completionAwards(so);
    EXPECT_EQ(award.firstClear, c.firstClear) << c.intent;
    EXPECT_EQ(award.kagi, c.kagi) << c.intent;
    const rt::Value saved(so.saved);
    EXPECT_EQ(saved["clear_data"][c.world][c.stage].toInt(), 3) << c.intent;
    EXPECT_EQ((std::vector<int>{saved["kagi_su"][1].toInt(), saved["kagi_su"][2].toInt(), saved["kagi_su"][3].toInt()}),
              c.keysAfter)
        << c.intent;
    EXPECT_EQ(saved["view_new"].toInt(), c.viewNew) << c.intent;
    EXPECT_EQ(saved["clear_star"].toInt(), c.star) << c.intent;
    EXPECT_EQ(saved["clear_world"].toInt(), c.clearWorld) << c.intent;
    EXPECT_EQ(saved["clear_stage"].toInt(), c.clearStage) << c.intent;
    EXPECT_EQ(trace.contains("<WARNING>"), c.warns) << c.intent;
  }
}

TEST(PuzzleRules, AStageWithMoreThan50PartsIsNotOpened) {
  Tables tables = fixtureTables();
  MemoryStore so;
  rt::TraceCapture trace;
  // A stage that cannot be opened yields no rules object and logs one error, which makes two for
  // the pair.
  EXPECT_FALSE(PuzzleRules::open(tables, so, 3, 1));
  EXPECT_FALSE(PuzzleRules::open(tables, so, 4, 4)) << "no row: the header's part count reads 0";
  EXPECT_EQ(trace.count("[PuzzleRules] <ERROR> "), 2u);
}

TEST(PuzzleRules, SavedProgressIsCheckedOnLoad) {
  struct Case {
    const char* intent;
    std::vector<int> hame;  // slots 0..4
    std::vector<int> back;  // slots 0..4
    bool kept;
  };
  // Loading accepts progress only when the slots and the undo stack describe the same parts in
  // distinct places within 1 to N. For {0, 0, 0, 4, 3} with stack 4, 3, part 3 is in place 4 and
  // part 4 in place 3. Stack entries beyond the count are ignored, so stale ones do no harm.
  const Case cases[] = {
      {"sound progress", {0, 1, 0, 4, 0}, {2, 3, 1, 0, 0}, true},
      {"a look-alike in its other place", {0, 0, 0, 4, 3}, {2, 4, 3, 0, 0}, true},
      {"popped entries above the count are dropped", {0, 1, 0, 0, 0}, {1, 1, 3, 2, 0}, true},
      {"a place past N", {0, 5, 0, 0, 0}, {1, 1, 0, 0, 0}, false},
      {"a negative place", {0, -1, 0, 0, 0}, {1, 1, 0, 0, 0}, false},
      {"one place held twice", {0, 1, 1, 0, 0}, {2, 1, 2, 0, 0}, false},
      {"an undo count past N", {0, 1, 2, 3, 4}, {5, 1, 2, 3, 4}, false},
      {"a negative undo count", {0, 0, 0, 0, 0}, {-1, 0, 0, 0, 0}, false},
      {"an undo entry of 0", {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, false},
      {"an undo entry past N", {0, 1, 0, 0, 0}, {1, 9, 0, 0, 0}, false},
      {"a part twice in the undo stack", {0, 1, 2, 0, 0}, {2, 1, 1, 0, 0}, false},
      {"a placed part missing from the stack", {0, 1, 2, 0, 0}, {1, 1, 0, 0, 0}, false},
      {"a stacked part not placed", {0, 1, 0, 0, 0}, {2, 1, 2, 0, 0}, false},
  };
  // Parts 3 and 4 list each other's place as an extra one, which is what makes their swapped
  // placements acceptable.
  Tables tables = inlineStage({{1}, {2}, {3, 0, {}, {4}}, {4, 0, {}, {3}}});
  for (const Case& c : cases) {
    MemoryStore so;
    so.data = firstRunData();
    for (int i = 0; i <= 4; ++i) {
      rt::Value(so.data)["chudan_data"][5][1].set(static_cast<std::size_t>(i), rt::Value(c.hame[i]));
      rt::Value(so.data)["back_data"][5][1].set(static_cast<std::size_t>(i), rt::Value(c.back[i]));
    }
    rt::TraceCapture trace;
    auto rules = PuzzleRules::open(tables, so, 5, 1);
    // Bad progress does not stop the stage from opening; it starts empty with a single warning.
    ASSERT_TRUE(rules) << c.intent;
    EXPECT_EQ(trace.count("[PuzzleRules] <WARNING> "), c.kept ? 0u : 1u) << c.intent;
    const std::vector<int> hame(rules->hame_no_arr().begin(), rules->hame_no_arr().end());
    if (c.kept) {
      EXPECT_EQ(hame, c.hame) << c.intent;
      EXPECT_EQ(rules->placedCount(), c.back[0]) << c.intent;
    } else {
      EXPECT_EQ(hame, (std::vector<int>{0, 0, 0, 0, 0})) << c.intent;
      EXPECT_EQ(stackOf(*rules), std::vector<int>{}) << c.intent;
    }
  }
}

TEST(PuzzleRules, AStageEnteredWithSavedPlacementsKnowsWhetherItIsStuck) {
  Tables tables = fixtureTables();
  MemoryStore so;
  so.data = firstRunData();
  // 1, 2 and 6 placed, as in the scripted game: place 3 refuses.
  const int hame[] = {0, 1, 2, 0, 0, 0, 6};
  const int back[] = {3, 1, 2, 6, 0, 0, 0};
  for (std::size_t i = 0; i <= 6; ++i) {
    rt::Value(so.data)["chudan_data"][1][1].set(i, rt::Value(hame[i]));
    rt::Value(so.data)["back_data"][1][1].set(i, rt::Value(back[i]));
  }
  rt::Value(so.data)["clear_data"][1].set(1, rt::Value(2));
  auto rules = PuzzleRules::open(tables, so, 1, 1);
  ASSERT_TRUE(rules);
  EXPECT_EQ(rules->placedCount(), 3);
  EXPECT_EQ(rules->clear_stat(), 2);
  // Place 3 has its prerequisite from 1 or 2 but refuses while 6 is in, so the check answers true
  // and leaves the flag at 1.
  EXPECT_TRUE(rules->nukasi_check(0));
  EXPECT_EQ(rules->nukasi_flg(), 1);

  // Reset: the placements go, the state stays.
  rules->clearProgress();
  // clearProgress empties the rules' own state, and the store changes when _chudan writes it.
  // Slots 1 to 6 are zeroed, while the marker above the stage's parts survives.
  rules->_chudan(so);
  EXPECT_EQ(slots(so.saved, "chudan_data", 1, 1, 8), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 99}));
  EXPECT_EQ(slots(so.saved, "back_data", 1, 1, 7), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(rt::Value(so.saved)["clear_data"][1][1].toInt(), 2);
}

TEST(PuzzleRules, TheSaveBuildsMissingArraysRatherThanLosingProgress) {
  Tables tables = inlineStage({{1}, {2}});
  MemoryStore so;  // an empty map: no arrays at all
  auto rules = PuzzleRules::open(tables, so, 5, 1);
  ASSERT_TRUE(rules);
  auto places = spread(2);
  // The accepted drop is recorded by upCheck at once, so the save includes it even though the part
  // has not arrived.
  rules->upCheck(2, places[2].x, places[2].y, 60, 60, places);
  rules->_chudan(so);
  // Part 2 in place 2 gives slot 2 the value 2, and the undo stack reads one entry, part 2. The
  // state is written as 1, the value a newly opened stage gets.
  EXPECT_EQ(slots(so.saved, "chudan_data", 5, 1, 3), (std::vector<int>{0, 0, 2}));
  EXPECT_EQ(slots(so.saved, "back_data", 5, 1, 3), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(rt::Value(so.saved)["clear_data"][5][1].toInt(), 1);
}

}  // namespace
