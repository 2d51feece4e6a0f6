/*
 * Converts timed input between script text and ScriptedInput values, in both directions. Reading
 * goes from load, which limits and buffers the file, to parse, which strips comments, tries each
 * line as a seed and then as an event, and sorts the events by frame. Writing goes through format
 * and formatSeed, one line at a time in the same grammar. Both directions rely on the order of the
 * first six Kind values, and a new event word needs a branch in parseLine as well as a case in
 * format.
 */
#include "runtime/launch/InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/core/NumberText.h"
#include "runtime/core/Trace.h"

namespace rt {

namespace {

using Kind = ScriptedInput::Kind;
constexpr const char* kMadeUp = "made-up";

// Needs Kind to list down, move and up side by side, the pointer's from 0 and the touch's from 3:
// base 3 with "up" gives 5, which is TouchUp.
bool phaseOf(const std::string& word, int base, Kind& kind) {
  static const char* words[] = {"down", "move", "up"};
  for (int i = 0; i < 3; ++i) {
    if (word == words[i]) {
      kind = static_cast<Kind>(base + i);
      return true;
    }
  }
  return false;
}

// When this answers false, e may be half filled, so the caller has to drop it.
bool parseLine(const std::string& line, ScriptedInput& e) {
  std::istringstream in(line);
  std::string frame, what, phase;
  if (!(in >> frame >> what)) return false;
  char* end = nullptr;
  unsigned long long f = std::strtoull(frame.c_str(), &end, 10);
  // strtoull takes a minus sign and wraps the value round, hence the look at the first character.
  // "12x" stops at the x and is refused.
  if (*end != '\0' || f == 0 || frame[0] == '-') return false;
  e = {};
  e.frame = f;
  if (what == "pointer" || what == "touch") {
    bool touch = what == "touch";
    if (!(in >> phase)) return false;
    if (!touch && phase == "leave") {
      e.kind = Kind::PointerLeave;
      std::string rest;
      return !(in >> rest);
    }
    if (!phaseOf(phase, touch ? 3 : 0, e.kind)) return false;
    if (touch && !(in >> e.id)) return false;
    if (!(in >> e.x >> e.y) || !std::isfinite(e.x) || !std::isfinite(e.y)) return false;
    std::string mark;
    // Only a touch may carry the mark. After a pointer's coordinates the word stays in the stream,
    // and the leftover check at the end refuses the line.
    if (touch && in >> mark) {
      if (mark != kMadeUp) return false;
      e.madeUp = true;
    }
  } else if (what == "focus") {
    if (!(in >> phase)) return false;
    if (phase == "lost") e.kind = Kind::FocusLost;
    else if (phase == "gained") e.kind = Kind::FocusGained;
    else return false;
  } else if (what == "close") {
    e.kind = Kind::Close;
  } else if (what == "key") {
    if (!(in >> phase) || phase != "backspace") return false;
    e.kind = Kind::Backspace;
  } else if (what == "type") {
    // The text in double quotes, with \" and \\ inside.
    in >> std::ws;
    if (in.get() != '"') return false;
    // Reads characters, not words, so that blanks in the text survive. A backslash makes the next
    // character literal, whichever it is; a line that ends before the closing quote is refused.
    for (int c; (c = in.get()) != '"';) {
      if (c == EOF) return false;
      if (c == '\\' && (c = in.get()) == EOF) return false;
      e.text += static_cast<char>(c);
    }
    e.kind = Kind::Type;
  } else if (what == "screenshot") {
    e.kind = Kind::Screenshot;
    // The name is the rest of the line, so it may hold blanks. Trailing ones go, and so does the
    // carriage return of a file with CRLF line ends.
    std::getline(in >> std::ws, e.file);
    while (!e.file.empty() && (e.file.back() == ' ' || e.file.back() == '\t' || e.file.back() == '\r')) {
      e.file.pop_back();
    }
    return !e.file.empty();
  } else {
    return false;
  }
  // A word too many refuses the whole line: "60 close now" closes nothing.
  std::string rest;
  return !(in >> rest);
}

// "seed N": the random seed a recording was made with.
bool parseSeed(const std::string& line, std::uint64_t& seed) {
  std::istringstream in(line);
  std::string word, value, rest;
  if (!(in >> word >> value) || word != "seed" || (in >> rest)) return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but leaves it alone on success, so an older value must be
  // cleared first.
  errno = 0;
  const unsigned long long v = std::strtoull(value.c_str(), &end, 10);
  if (*end != '\0' || value[0] == '-' || errno == ERANGE) return false;
  seed = v;
  return true;
}

// Where a comment starts: the first '#' outside a quoted text.
std::size_t commentStart(const std::string& line) {
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // Steps over the escaped character, so that an escaped quote does not end the text and a #
    // after it still counts as text.
    if (quoted && line[i] == '\\') {
      ++i;
    } else if (line[i] == '"') {
      quoted = !quoted;
    } else if (line[i] == '#' && !quoted) {
      return i;
    }
  }
  return line.size();
}

// The inverse of the reading loop in parseLine: a"b is written as "a\"b".
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

std::string number(double v) {
  // Two decimals are finer than a finger; whole values print without a point.
  return numberToText(std::round(v * 100) / 100);
}

}  // namespace

std::vector<ScriptedInput> InputScript::parse(std::istream& in, std::optional<std::uint64_t>* seed) {
  std::vector<ScriptedInput> out;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // Without a comment the position is the line's length, and erasing from there changes nothing.
    line.erase(commentStart(line));
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    ScriptedInput e;
    // A seed may stand on any line; of several the last one wins. Without a place to put it, it is
    // accepted and dropped.
    if (std::uint64_t s = 0; parseSeed(line, s)) {
      if (seed) *seed = s;
    } else if (parseLine(line, e)) {
      out.push_back(e);
    } else {
      trace("[InputScript] <WARNING> parse @ line " + std::to_string(lineNo) + " skipped: " + line);
    }
  }
  // The sort has to be stable, or a down and an up on the same frame could change places.
  std::stable_sort(out.begin(), out.end(),
                   [](const ScriptedInput& a, const ScriptedInput& b) { return a.frame < b.frame; });
  return out;
}

bool InputScript::load(const std::string& path, std::vector<ScriptedInput>& out, std::optional<std::uint64_t>* seed) {
  std::error_code ec;
  // Asked first because opening a folder for reading can succeed, with only the read failing
  // later.
  if (std::filesystem::is_directory(path, ec)) {
    trace("[InputScript] <ERROR> load @ " + path + " is a folder, not a script");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    trace("[InputScript] <ERROR> load @ cannot read " + path);
    return false;
  }
  // Read at most one byte past the cap, so that an endless source (a device) ends at once.
  std::string text(kMaxBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file shorter than the buffer sets the end and fail bits but not bad, so that is the normal
  // case; gcount then gives the real length.
  if (in.bad()) {
    trace("[InputScript] <ERROR> load @ cannot read " + path);
    return false;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxBytes) {
    trace("[InputScript] <ERROR> load @ " + path + " is larger than " + std::to_string(kMaxBytes >> 20) +
          " MB; not a script");
    return false;
  }
  std::istringstream lines(text);
  // The first write to out: a failed load leaves the caller's events as they were.
  out = parse(lines, seed);
  return true;
}

std::string InputScript::formatSeed(std::uint64_t seed) { return "seed " + std::to_string(seed); }

std::string InputScript::format(const ScriptedInput& e) {
  std::string f = std::to_string(e.frame) + " ";
  static const char* phases[] = {"down", "move", "up"};
  switch (e.kind) {
    case Kind::PointerDown:
    case Kind::PointerMove:
    case Kind::PointerUp:
      return f + "pointer " + phases[static_cast<int>(e.kind)] + " " + number(e.x) + " " + number(e.y);
    case Kind::TouchDown:
    case Kind::TouchMove:
    case Kind::TouchUp:
      return f + "touch " + phases[static_cast<int>(e.kind) - 3] + " " + std::to_string(e.id) + " " +
             number(e.x) + " " + number(e.y) + (e.madeUp ? std::string(" ") + kMadeUp : std::string());
    case Kind::PointerLeave: return f + "pointer leave";
    case Kind::FocusLost: return f + "focus lost";
    case Kind::FocusGained: return f + "focus gained";
    case Kind::Type: return f + "type " + quoted(e.text);
    case Kind::Backspace: return f + "key backspace";
    case Kind::Close: return f + "close";
    case Kind::Screenshot: return f + "screenshot " + e.file;
  }
  // Each named kind has returned above; this is for a value outside the enumeration.
  return f;
}

}  // namespace rt
