/*
 * Works out each of the three folders on request: the path set by the caller if there is one, else
 * a default from the environment or the executable's place. Defaults are not stored, so a later
 * change of HOME or XDG_DATA_HOME shows in the next answer unless an override hides it.
 */
#include "runtime/platform/Directories.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <system_error>

#include "runtime/core/Trace.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

struct Settings {
  std::optional<fs::path> install;
  std::optional<fs::path> appStorage;
  std::optional<fs::path> user;
};

Settings& settings() {
  static Settings s;
  return s;
}

fs::path executableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  // When the link cannot be read, the working directory stands in for the executable's folder.
  return ec ? fs::current_path() : exe.parent_path();
}

fs::path defaultInstall() {
#ifdef KP_SOURCE_DIR
  std::error_code ec;
  // The error_code overload keeps a source tree that is gone or unreadable from throwing; the
  // executable's folder is used then.
  if (fs::is_directory(fs::path(KP_SOURCE_DIR) / "assets", ec)) return fs::path(KP_SOURCE_DIR);
#endif
  return executableFolder();
}

fs::path home() {
  if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h);
  return fs::current_path();
}

}  // namespace

fs::path Directories::defaultAppStorage() {
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask; otherwise the saves would move with
  // the working directory.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x && fs::path(x).is_absolute()) {
    return fs::path(x) / Directories::kAppFolder;
  }
  return home() / ".local" / "share" / Directories::kAppFolder;
}

fs::path Directories::install() { return settings().install ? *settings().install : defaultInstall(); }

fs::path Directories::appStorage() {
  fs::path dir = settings().appStorage ? *settings().appStorage : defaultAppStorage();
  std::error_code ec;
  // Checked on each call, so a folder deleted while the program runs is made again. A failure is
  // only logged and the path still returned: the caller meets the error when it opens a file
  // there.
  if (!fs::is_directory(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) trace("[runtime] <ERROR> app storage @ cannot create " + dir.string() + ": " + ec.message());
  }
  return dir;
}

fs::path Directories::user() { return settings().user ? *settings().user : home(); }

void Directories::setInstall(fs::path dir) { settings().install = std::move(dir); }
void Directories::setAppStorage(fs::path dir) { settings().appStorage = std::move(dir); }
void Directories::setUser(fs::path dir) { settings().user = std::move(dir); }
void Directories::resetToDefaults() { settings() = Settings{}; }

}  // namespace rt
