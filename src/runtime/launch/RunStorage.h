// The app-storage folder a run keeps its saves in. The folder --storage names; else, for a replay
// whose recording kept its starting folder (SCRIPT.storage beside the script), a temporary copy
// of that; else, headless, a fresh temporary folder; else the player's own. So a headless run
// never writes the player's saves unless told to, and a replay starts where its recording did.
// A temporary folder is removed when the run is over.
#pragma once

#include <string>

namespace rt {

struct LaunchOptions;

class RunStorage {
 public:
  RunStorage() = default;
  RunStorage(const RunStorage&) = delete;
  RunStorage& operator=(const RunStorage&) = delete;
  ~RunStorage();

  // Chooses and makes the folder; false with a one-line message when it cannot be made.
  bool prepare(const LaunchOptions& options, std::string& error);
  const std::string& folder() const { return folder_; }
  bool temporary() const { return temporary_; }

  // Where a recording keeps the folder it started from.
  static std::string snapshotOf(const std::string& script) { return script + ".storage"; }
  // Copies the run's folder, as it is now, to the record's snapshot (replacing an older one).
  bool keepSnapshot(const std::string& recordFile, std::string& error) const;

 private:
  bool makeTemporary(std::string& error);

  std::string folder_;
  bool temporary_ = false;
};

}  // namespace rt
