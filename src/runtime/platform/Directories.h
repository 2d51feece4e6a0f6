// The three folders the game reads and writes, as on the phone: the install directory (read-only:
// "assets/", "textfile/"), the app-storage directory (saves and object files) and the user
// directory. Each can be set, so that tests and the `--storage DIR` option point them elsewhere.
//
// Defaults:
//  - install: the source tree the build came from (KP_SOURCE_DIR) when it holds "assets/", else
//    the folder of the executable;
//  - app storage: $XDG_DATA_HOME/kumipa2, else ~/.local/share/kumipa2 (created when first used);
//  - user: $HOME.
#pragma once

#include <filesystem>

namespace rt {

class Directories {
 public:
  static std::filesystem::path install();
  // The app-storage folder, created (with its parents) when missing.
  static std::filesystem::path appStorage();
  // Where app storage is when nothing overrides it: $XDG_DATA_HOME/kumipa2, else
  // ~/.local/share/kumipa2 (not created).
  static std::filesystem::path defaultAppStorage();
  static std::filesystem::path user();

  static void setInstall(std::filesystem::path dir);
  static void setAppStorage(std::filesystem::path dir);
  static void setUser(std::filesystem::path dir);
  // Back to the defaults above.
  static void resetToDefaults();

  // The folder name under the XDG data home: `appPrefix` of the game.
  static constexpr const char* kAppFolder = "kumipa2";
};

}  // namespace rt
