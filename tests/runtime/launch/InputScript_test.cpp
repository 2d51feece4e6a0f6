// The plain-text input script: what a window records must read back as the same input, and a
// hand-edited script with mistakes must still play what it can.
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/core/Trace.h"
#include "runtime/launch/InputScript.h"

using rt::InputScript;
using rt::ScriptedInput;
using Kind = ScriptedInput::Kind;

// What format writes, parse must read back equal in every field. The list is already in frame
// order, so the sorting done by parse does not disturb the comparison.
TEST(InputScript, EveryKindRoundTrips) {
  std::vector<ScriptedInput> events = {
      {1, Kind::PointerDown, 0, 320, 560},   {2, Kind::PointerMove, 0, 322.5, 570.25},
      {3, Kind::PointerUp, 0, -4, 1200},     {4, Kind::TouchDown, 3, 100, 200},
      {4, Kind::TouchMove, 3, 110, 210},     {5, Kind::TouchUp, 3, 110, 210},
      {8, Kind::PointerLeave, 0, 0, 0},       {9, Kind::FocusLost, 0, 0, 0},         {10, Kind::FocusGained, 0, 0, 0},
      {11, Kind::Close, 0, 0, 0},
      {12, Kind::TouchDown, 2, 50, 60, true},  {12, Kind::TouchUp, 2, 50, 60, true},
      // Typed text keeps its blanks, quotes, backslashes and '#' (not a comment inside the quotes).
      {13, Kind::Type, 0, 0, 0, false, "  AbCd \"#\\ 12 "},  {13, Kind::Type, 0, 0, 0, false, "引き継ぎ"},
      {14, Kind::Backspace, 0, 0, 0},
  };
  // The file name is set by name because the positional values stop short of it. Its blank checks
  // that a path is not cut at the first space.
  ScriptedInput shot{15, Kind::Screenshot, 0, 0, 0};
  shot.file = "shots/video paused.png";
  events.push_back(shot);
  std::ostringstream text;
  for (const auto& e : events) text << InputScript::format(e) << "\n";
  std::istringstream in(text.str());
  EXPECT_EQ(InputScript::parse(in), events) << text.str();
}

// The seed is handed back through the optional pointer and makes no event, so only the close line
// is counted. The value is the largest a 64-bit unsigned number holds, so any detour through a
// signed or floating type would spoil it.
TEST(InputScript, ASeedLineGivesTheRecordedSeed) {
  std::optional<std::uint64_t> seed;
  std::istringstream in(InputScript::formatSeed(18446744073709551615ull) + "\n3 close\n");
  EXPECT_EQ(InputScript::parse(in, &seed).size(), 1u);
  EXPECT_EQ(seed, 18446744073709551615ull);
  // A refused seed must leave the optional empty instead of wrapping: -1 could otherwise turn into
  // the largest value, and the second number is one past the range.
  for (const char* bad : {"seed -1\n", "seed 18446744073709551616\n", "seed 12 13\n", "seed\n"}) {
    std::optional<std::uint64_t> none;
    std::istringstream text(bad);
    EXPECT_TRUE(InputScript::parse(text, &none).empty()) << bad;
    EXPECT_FALSE(none) << bad;
  }
}

// Six lines give four events, as the comment line and the blank one count for nothing. Leading
// blanks, a trailing comment and a carriage return must not spoil the line they stand on.
TEST(InputScript, ReadsTheDocumentedLines) {
  std::istringstream in(
      "# a tap\n"
      "12 pointer down 320 560\n"
      "  14 pointer up 320 560   # lifted\n"
      "\n"
      "20 touch down 1 100 200\r\n"
      "21 touch move 2 90 190 made-up\n");
  auto events = InputScript::parse(in);
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[3], (ScriptedInput{21, Kind::TouchMove, 2, 90, 190, true})) << "a made-up finger";
  EXPECT_EQ(events[0], (ScriptedInput{12, Kind::PointerDown, 0, 320, 560}));
  EXPECT_EQ(events[1], (ScriptedInput{14, Kind::PointerUp, 0, 320, 560}));
  EXPECT_EQ(events[2], (ScriptedInput{20, Kind::TouchDown, 1, 100, 200}));
}

// Each broken line is dropped by itself and reading goes on, so the valid close at the end still
// arrives.
TEST(InputScript, SkipsBrokenLinesAndNamesThem) {
  rt::TraceCapture trace;
  std::istringstream in(
      "0 pointer down 1 1\n"          // frames start at 1
      "x pointer down 1 1\n"          // no frame
      "5 pointer press 1 1\n"         // unknown phase
      "5 touch down 1 1\n"            // missing y
      "5 pointer down 1 1 extra\n"    // trailing words
      "5 pointer down nan 1\n"        // not a place
      "5 focus maybe\n"
      "5 touch down 1 1 1 invented\n"  // an unknown mark
      "5 pointer down 1 1 made-up\n"   // the mouse is never made up
      "5 jump\n"
      "5 type unquoted\n"
      "5 type \"never closed\n"
      "5 key enter\n"
      "7 close\n");
  auto events = InputScript::parse(in);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Close);
  EXPECT_EQ(trace.count("skipped"), 13u);
  EXPECT_TRUE(trace.contains("line 3 skipped"));
}

// The sort has to be stable. Both touches are in frame 3 and must stay in written order, finger 2
// before finger 1, while the frame 9 line moves from first to last. Ordering by finger as well
// would change what a script plays.
TEST(InputScript, SortsByFrameKeepingOrderWithinAFrame) {
  std::istringstream in(
      "9 pointer up 1 1\n"
      "3 touch down 2 0 0\n"
      "3 touch down 1 0 0\n");
  auto events = InputScript::parse(in);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].id, 2);
  EXPECT_EQ(events[1].id, 1);
  EXPECT_EQ(events[2].frame, 9u);
}
