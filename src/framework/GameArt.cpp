/*
 * Collects the library files one folder below assets, sorts their paths and loads them in turn,
 * counting the successes.
 */
#include "framework/GameArt.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "framework/quillkit/Log.h"
#include "runtime/display/ArtLibrary.h"
#include "runtime/platform/Directories.h"

namespace fs = std::filesystem;

int GameArt::loadAll() { return loadAll(rt::Directories::install()); }

int GameArt::loadAll(const fs::path& installDir) {
  std::vector<fs::path> files;
  std::error_code ec;
  // A missing assets folder sets ec instead of throwing, so nothing loads and the answer is 0.
  for (fs::directory_iterator it(installDir / "assets", ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path file = it->path() / "library.json";
    std::error_code fileEc;
    if (it->is_directory(fileEc) && fs::is_regular_file(file, fileEc)) files.push_back(file);
  }
  if (ec) Log::logWarning("GameArt", "loadAll() @ assets を読めません: " + ec.message());
  // directory_iterator promises no order of its own.
  std::sort(files.begin(), files.end());
  int loaded = 0;
  for (const auto& f : files) {
    if (rt::ArtLibrary::get().load(f.string())) ++loaded;
  }
  return loaded;
}
