// The debug trace: one line per call. It goes to stderr unless a sink is installed; tests install
// a TraceCapture to read what was written.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

void trace(std::string_view line);

using TraceSink = std::function<void(std::string_view line)>;
// Installs a sink (an empty function restores stderr); answers the one it replaced.
TraceSink setTraceSink(TraceSink sink);

// Captures every trace line while it lives (and still forwards nothing to stderr).
class TraceCapture {
 public:
  TraceCapture();
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;

  const std::vector<std::string>& lines() const { return lines_; }
  bool contains(std::string_view fragment) const;
  std::size_t count(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
  TraceSink previous_;
};

}  // namespace rt
