// Loads the game's art into the library before the application object is made: every
// "assets/<folder>/library.json" of the install folder, folders in name order. Each subsystem keeps
// its art in a folder of its own; a file that cannot be read is logged by the library and skipped.
#pragma once

#include <filesystem>

class GameArt {
 public:
  // Answers how many library files loaded.
  static int loadAll();
  static int loadAll(const std::filesystem::path& installDir);
};
