/*
 * Wraps a path with the file-system operations the game needs, asking the system anew each time
 * instead of caching. Files are reached from one of the three base folders through resolvePath().
 * Questions of existence answer false on failure, while the other disk operations raise a
 * FileError with the system's error number.
 */
#include "runtime/platform/File.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

#include "runtime/platform/Directories.h"
#include "runtime/platform/FileError.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void fail(FileErrorKind kind, const std::string& what, const fs::path& p, int err) {
  throw FileError(kind, what + " " + p.string() + ": " + std::strerror(err), err);
}

}  // namespace

File File::installDirectory() { return File(Directories::install()); }
File File::appStorageDirectory() { return File(Directories::appStorage()); }
File File::userDirectory() { return File(Directories::user()); }

File File::resolvePath(std::string_view relative) const {
  fs::path rel(relative);
  if (rel.is_absolute()) throw std::invalid_argument("file name must be relative: " + std::string(relative));
  // The check goes by whole path parts: "a/../b" is refused although it would stay inside, while
  // "a..b" is an ordinary name and passes.
  for (const auto& part : rel) {
    if (part == "..") throw std::invalid_argument("file name must not climb out: " + std::string(relative));
  }
  return File(path_ / rel);
}

bool File::exists() const {
  struct stat st {};
  // stat follows symbolic links, so a link whose target is gone counts as missing, as does a path
  // that may not be searched.
  return ::stat(path_.c_str(), &st) == 0;
}

bool File::isDirectory() const {
  struct stat st {};
  return ::stat(path_.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::uint64_t File::size() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) fail(FileErrorKind::Io, "size of", path_, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

Date File::modificationDate() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) fail(FileErrorKind::Io, "date of", path_, errno);
  // Milliseconds since the epoch: 5 s and 1,500,000 ns give 5000 + 1 = 5001, as the integer
  // division drops the part below a millisecond.
  return Date{static_cast<double>(st.st_mtim.tv_sec) * 1000.0 + static_cast<double>(st.st_mtim.tv_nsec / 1000000)};
}

double File::spaceAvailable() const {
  // The file may not exist yet: ask the nearest folder that does.
  fs::path p = path_;
  struct stat st {};
  while (!p.empty() && ::stat(p.c_str(), &st) != 0) {
    // The parent of the root is the root itself, so without this stop a failing stat there would
    // loop forever.
    if (p == p.root_path()) break;
    p = p.parent_path();
  }
  struct statvfs v {};
  if (::statvfs(p.empty() ? "/" : p.c_str(), &v) != 0) fail(FileErrorKind::Io, "free space of", path_, errno);
  // f_bavail counts the blocks open to ordinary users, leaving out those reserved for root. Both
  // factors become double before the product, which thus cannot overflow an integer.
  return static_cast<double>(v.f_bavail) * static_cast<double>(v.f_frsize);
}

void File::copyTo(const File& target, bool overwrite) const {
  std::error_code ec;
  const auto opt = overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none;
  if (!fs::copy_file(path_, target.path_, opt, ec) || ec) {
    // copy_file can answer false without setting an error; that is reported as an existing target.
    const int err = ec ? ec.value() : EEXIST;
    fail(FileErrorKind::Write, "copy of " + path_.string() + " to", target.path_, err);
  }
}

void File::deleteFile() const {
  if (::unlink(path_.c_str()) != 0) {
    // Saved at once, because rmdir may overwrite errno; the error raised is the one from unlink.
    const int err = errno;
    // unlink refuses a folder with EISDIR on Linux and EPERM under POSIX, so rmdir is tried next.
    // It removes only an empty folder.
    if (err == EISDIR || err == EPERM) {
      if (::rmdir(path_.c_str()) == 0) return;
    }
    fail(FileErrorKind::Write, "delete of", path_, err);
  }
}

void File::createDirectory() const {
  std::error_code ec;
  // Makes missing parents too, and a folder that already exists is no error.
  fs::create_directories(path_, ec);
  if (ec) fail(FileErrorKind::Write, "folder", path_, ec.value());
}

}  // namespace rt
