/*
 * Chooses the folder a run saves into, fills it from a recording's snapshot if there is one, and
 * deletes it at the end if it was temporary. prepare comes first; keepSnapshot copies the folder
 * as it stands, so to keep the starting state it must run before the game writes.
 */
#include "runtime/launch/RunStorage.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "runtime/launch/LaunchOptions.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

constexpr auto kCopy = fs::copy_options::recursive | fs::copy_options::copy_symlinks;

}  // namespace

RunStorage::~RunStorage() {
  if (!temporary_) return;
  std::error_code ec;
  // With an error code this does not throw on a file error; what cannot be removed stays behind.
  fs::remove_all(folder_, ec);
}

bool RunStorage::makeTemporary(std::string& error) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "kumipa2-run-XXXXXX").string();
  // mkdtemp replaces the six X in place, so pattern then holds the real name.
  if (ec || ::mkdtemp(pattern.data()) == nullptr) {
    error = "cannot make a temporary storage folder in " + fs::temp_directory_path(ec).string();
    return false;
  }
  folder_ = pattern;
  temporary_ = true;
  return true;
}

bool RunStorage::prepare(const LaunchOptions& options, std::string& error) {
  std::error_code ec;
  if (!options.storageDir.empty()) {
    folder_ = options.storageDir;
  } else if (!options.inputScript.empty() && fs::is_directory(snapshotOf(options.inputScript), ec)) {
    if (!makeTemporary(error)) return false;
    // temporary_ is already set, so after a failed copy the destructor still removes the folder.
    fs::copy(snapshotOf(options.inputScript), folder_, kCopy, ec);
    if (ec) {
      error = "cannot copy the recording's storage " + snapshotOf(options.inputScript) + ": " + ec.message();
      return false;
    }
    return true;
  } else if (options.headless) {
    return makeTemporary(error);
  } else {
    folder_ = LaunchOptions::defaultStorageDir();
  }
  fs::create_directories(folder_, ec);
  if (ec) {
    error = "cannot use the storage folder " + folder_ + ": " + ec.message();
    return false;
  }
  return true;
}

bool RunStorage::keepSnapshot(const std::string& recordFile, std::string& error) const {
  const std::string snapshot = snapshotOf(recordFile);
  std::error_code ec;
  // Clears out old files that would otherwise mix with the new ones; a missing snapshot is no
  // error.
  fs::remove_all(snapshot, ec);
  if (!ec) fs::create_directories(snapshot, ec);
  if (!ec) fs::copy(folder_, snapshot, kCopy, ec);
  if (ec) {
    error = "cannot keep the storage beside the record in " + snapshot + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace rt
