/*
 * Sends each line to one process-wide sink, or to stderr when that sink is empty. A TraceCapture
 * swaps itself in and puts the former sink back on destruction, so nested captures must end in
 * reverse order.
 */
#include "runtime/core/Trace.h"

#include <cstdio>

namespace rt {

namespace {

TraceSink& currentSink() {
  static TraceSink sink;
  return sink;
}

}  // namespace

void trace(std::string_view line) {
  if (auto& sink = currentSink()) {
    sink(line);
    return;
  }
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fputc('\n', stderr);
}

TraceSink setTraceSink(TraceSink sink) {
  TraceSink old = std::move(currentSink());
  currentSink() = std::move(sink);
  return old;
}

TraceCapture::TraceCapture() {
  previous_ = setTraceSink([this](std::string_view line) { lines_.emplace_back(line); });
}

TraceCapture::~TraceCapture() { setTraceSink(std::move(previous_)); }

bool TraceCapture::contains(std::string_view fragment) const { return count(fragment) > 0; }

std::size_t TraceCapture::count(std::string_view fragment) const {
  // Counts lines, not occurrences: a line holding the fragment twice adds 1.
  std::size_t n = 0;
  for (const auto& l : lines_) {
    if (l.find(fragment) != std::string::npos) ++n;
  }
  return n;
}

}  // namespace rt
