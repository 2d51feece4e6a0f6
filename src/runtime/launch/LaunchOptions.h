// The command line of the game binary. Parsing only: what the options do is up to the entry and
// the desktop runner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {

struct LaunchOptions {
  bool headless = false;
  std::optional<std::uint64_t> frames;     // --frames N: stop after N frames
  std::string screenshot;                  // --screenshot FILE: the last frame as PNG
  struct Shot {
    std::uint64_t frame;
    std::string file;
  };
  std::vector<Shot> screenshotsAt;         // --screenshot-at N:FILE, repeatable
  std::string inputScript;                 // --input FILE
  std::string recordFile;                  // --record FILE
  std::string storageDir;                  // --storage DIR; empty: the default
  std::string saveStore = "file";          // --save-store file|sqlite: which save store the game opens
  std::uint64_t pictureBudgetMb = 160;     // --picture-budget MB: the decoded pictures' budget
  // Server settings, kept for the services that will read them.
  std::string apiHost;                     // --api-host HOST[:PORT]
  std::string pushHost;                    // --push-host HOST[:PORT]
  std::string webHost;                     // --web-host HOST[:PORT]
  std::string caFile;                      // --ca-file FILE
  bool help = false;

  // Parses argv (argv[0] is skipped). On a mistake answers false with a one-line message.
  static bool parse(int argc, const char* const* argv, LaunchOptions& out, std::string& error);
  static std::string usage(const std::string& program);
  // The options the process was started with (defaults until the entry sets them), where the
  // services read the server settings and the storage folder.
  static const LaunchOptions& current();
  static void setCurrent(const LaunchOptions& options);

  // The default app-storage folder: $XDG_DATA_HOME/kumipa2, else ~/.local/share/kumipa2.
  static std::string defaultStorageDir();
};

}  // namespace rt
