/*
 * Keeps a registry of the live logs and copies each recorded event into every one of them.
 * Constructing a log registers it and destroying it removes it, so callers of the static record()
 * need not know whether anybody listens. The query methods filter a log's entries in recorded
 * order and return copies.
 */
#include "runtime/sound/SoundLog.h"

#include <algorithm>
#include <sstream>

#include "runtime/core/Runtime.h"

namespace rt {

namespace {

std::vector<SoundLog*>& logs() {
  static std::vector<SoundLog*> all;
  return all;
}

}  // namespace

SoundLog::SoundLog() { logs().push_back(this); }
SoundLog::~SoundLog() { std::erase(logs(), this); }

const char* SoundLog::kindName(Kind kind) {
  switch (kind) {
    case Kind::Play: return "play";
    case Kind::Volume: return "volume";
    case Kind::Stop: return "stop";
    case Kind::End: return "end";
    case Kind::StopAll: return "stopAll";
  }
  return "?";
}

std::string SoundLog::Entry::text() const {
  std::ostringstream s;
  s << timeMs << ' ' << kindName(kind);
  // A stop-all entry has no symbol and prints just "120 stopAll". Numbers use the stream's default
  // six significant digits, so a position of 123456.7 prints as 123457.
  if (!symbol.empty()) s << ' ' << symbol << " @" << positionMs << ' ' << volume;
  return s.str();
}

std::vector<SoundLog::Entry> SoundLog::of(Kind kind, std::string_view symbol) const {
  std::vector<Entry> out;
  for (const auto& e : entries_) {
    if (e.kind == kind && (symbol.empty() || e.symbol == symbol)) out.push_back(e);
  }
  return out;
}

std::vector<double> SoundLog::volumes(std::string_view symbol) const {
  std::vector<double> out;
  for (const auto& e : entries_) {
    if (e.kind == Kind::Volume && e.symbol == symbol) out.push_back(e.volume);
  }
  return out;
}

void SoundLog::record(Kind kind, std::string_view symbol, double positionMs, double volume) {
  // With no live log the clock is not read and no strings are built.
  if (logs().empty()) return;
  Entry e{getTimer(), kind, std::string(symbol), positionMs, volume};
  for (SoundLog* log : logs()) log->entries_.push_back(e);
}

}  // namespace rt
