// The sound log: while a SoundLog lives it records what the sounds did (starts, volume changes,
// stops, ends of passes, stop-all), stamped with the runtime's clock. Headless tests read it to
// check what a player would have heard.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class SoundLog {
 public:
  enum class Kind { Play, Volume, Stop, End, StopAll };
  struct Entry {
    std::int64_t timeMs = 0;  // monotonic ms of the runtime
    Kind kind = Kind::Play;
    std::string symbol;       // "" for StopAll
    double positionMs = 0;
    double volume = 0;
    std::string text() const;  // "120 volume SelectBGM @110 0.05"
  };

  SoundLog();
  ~SoundLog();
  SoundLog(const SoundLog&) = delete;
  SoundLog& operator=(const SoundLog&) = delete;

  const std::vector<Entry>& entries() const { return entries_; }
  // Entries of one kind (and one symbol, unless it is empty).
  std::vector<Entry> of(Kind kind, std::string_view symbol = {}) const;
  // The volumes set on one symbol's channels, in order.
  std::vector<double> volumes(std::string_view symbol) const;
  void clear() { entries_.clear(); }

  static void record(Kind kind, std::string_view symbol, double positionMs, double volume);
  static const char* kindName(Kind kind);

 private:
  std::vector<Entry> entries_;
};

}  // namespace rt
