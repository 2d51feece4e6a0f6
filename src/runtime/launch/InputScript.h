// Timed input as plain text: what a player did, frame by frame, so that a run seen in a window
// replays headless exactly. One event a line, the frame whose input phase delivers it first:
//
//   # comment
//   12 pointer down 320 560      the mouse (pointer events and touch point 0), design units
//   13 pointer move 322.5 570
//   14 pointer up 322.5 570
//   15 pointer leave             the pointer left the window
//   20 touch down 1 100 200      a touch point alone, with its id
//   21 touch move 1 110 210
//   22 touch up 1 110 210
//   30 touch down 2 90 190 made-up   a finger the desktop made up (Ctrl+drag, wheel): touch
//                                    events only, never the primary touch
//   35 type "AbCd 12"            text typed on the keyboard, in double quotes (\" and \\ inside)
//   36 key backspace             the backspace key
//   40 focus lost
//   41 focus gained
//   60 close                     the window was closed
//   61 screenshot shots/a.png    the stage as it stands, written as a PNG (the rest of the line)
//   seed 1234567                 the recorded run's random seed (a recording's first line)
//
// Frames are counted from 1 (the first frame the loop runs). Lines are sorted by frame; lines of
// one frame keep their order. While the game is suspended (frame rate 0) no frame runs: the lines
// numbered with the frame that comes next are delivered then, and reach only what is shown above
// the game (a simulated video advert); a screenshot line writes the stage paused or not.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace rt {

struct ScriptedInput {
  enum class Kind {
    PointerDown, PointerMove, PointerUp,
    TouchDown, TouchMove, TouchUp,
    PointerLeave, FocusLost, FocusGained, Close, Type, Backspace, Screenshot
  };
  std::uint64_t frame = 1;
  Kind kind = Kind::PointerDown;
  int id = 0;  // the touch point; 0 for the pointer
  double x = 0;
  double y = 0;
  // A finger made up by the desktop's gestures: it sends touch events only and never becomes the
  // primary touch, so it cannot press or click what lies under it.
  bool madeUp = false;
  std::string text = {};  // what a Type line typed
  std::string file = {};  // of a screenshot
  bool operator==(const ScriptedInput&) const = default;
};

class InputScript {
 public:
  // Parses a whole script. A line that does not parse is skipped with a trace line naming it,
  // so a hand-edited script never stops a run. A seed line sets *seed when seed is given.
  static std::vector<ScriptedInput> parse(std::istream& in, std::optional<std::uint64_t>* seed = nullptr);
  // Reads a script file: false, with a trace line, for what cannot be read, for a folder and for
  // a file larger than kMaxBytes (a script of a long session is a few hundred kilobytes).
  static bool load(const std::string& path, std::vector<ScriptedInput>& out,
                   std::optional<std::uint64_t>* seed = nullptr);
  static constexpr std::size_t kMaxBytes = 16u << 20;
  // One line, without its newline.
  static std::string format(const ScriptedInput& e);
  static std::string formatSeed(std::uint64_t seed);
};

}  // namespace rt
