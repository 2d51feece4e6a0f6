// A file or folder of the local disk, named by an absolute path and usually reached from one of
// the three roots (install, app storage, user). Queries and whole-file operations; reading and
// writing go through FileStream.
//
// Errors raise FileError: a missing file asked for its size or date is an Io error with errno
// ENOENT; a failed copy or delete is a Write error. A relative name that would leave its root
// ("../x", "/etc/x") is refused with std::invalid_argument: names come from the game's code, and
// none of them has a reason to climb out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "runtime/core/Value.h"

namespace rt {

class File {
 public:
  File() = default;
  explicit File(std::filesystem::path absolutePath) : path_(std::move(absolutePath)) {}

  static File installDirectory();
  static File appStorageDirectory();
  static File userDirectory();
  // Shorthands for installDirectory().resolvePath(name), ...
  static File install(std::string_view name) { return installDirectory().resolvePath(name); }
  static File appStorage(std::string_view name) { return appStorageDirectory().resolvePath(name); }
  static File user(std::string_view name) { return userDirectory().resolvePath(name); }

  // A file below this folder ("textfile/stage.txt").
  File resolvePath(std::string_view relative) const;
  File parent() const { return File(path_.parent_path()); }

  const std::filesystem::path& path() const { return path_; }
  std::string nativePath() const { return path_.string(); }
  std::string name() const { return path_.filename().string(); }

  bool exists() const;
  bool isDirectory() const;
  std::uint64_t size() const;
  Date modificationDate() const;
  // Free bytes of the volume that holds this file (or would hold it, when it does not exist yet).
  double spaceAvailable() const;

  // Copies a regular file; an existing target is replaced only with `overwrite`.
  void copyTo(const File& target, bool overwrite = false) const;
  void deleteFile() const;
  void createDirectory() const;

  bool operator==(const File&) const = default;

 private:
  std::filesystem::path path_;
};

}  // namespace rt
