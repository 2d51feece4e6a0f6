/*
 * Replaces a file by writing a temporary sibling, renaming it over the target and syncing the
 * folder. replaceFile drives the sequence: withOpenStream opens, fills and closes the temporary
 * file, and only when that has succeeded does the rename touch the target. A failure up to and
 * including the rename removes the temporary file.
 */
#include "runtime/platform/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/platform/FileError.h"

namespace rt {

namespace {

std::function<void(const File&)>& replaceHook() {
  static std::function<void(const File&)> hook;
  return hook;
}

void removeQuietly(const File& f) { ::unlink(f.nativePath().c_str()); }

// 0, or the errno of a folder that could not be opened or synced.
int syncFolder(const File& folder) {
  const int fd = ::open(folder.nativePath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int err = syncDescriptor(fd);
  ::close(fd);
  return err;
}

void closeQuietly(FileStream& stream) {
  if (!stream.isOpen()) return;
  try {
    stream.close();
  } catch (const FileError&) {
  }
}

}  // namespace

void setReplaceHook(std::function<void(const File&)> hook) { replaceHook() = std::move(hook); }

int syncDescriptor(int fd) {
  if (::fsync(fd) == 0 || errno == EINVAL || errno == EROFS) return 0;
  return errno;
}

File replacementFileOf(const File& target) { return File(target.path().string() + ".tmp"); }

void withOpenStream(FileStream& stream, const File& file, FileMode mode, const std::function<void(FileStream&)>& step) {
  stream.open(file, mode);
  try {
    step(stream);
  } catch (...) {
    closeQuietly(stream);
    throw;
  }
  // Stands outside the try so that an error from this close reaches the caller.
  stream.close();
}

void replaceFile(FileStream& stream, const File& target, const std::function<void(FileStream&)>& write) {
  const File temp = replacementFileOf(target);
  try {
    withOpenStream(stream, temp, FileMode::Write, write);  // the close syncs the data
  } catch (...) {
    closeQuietly(stream);
    removeQuietly(temp);
    throw;
  }
  if (std::rename(temp.nativePath().c_str(), target.nativePath().c_str()) != 0) {
    // Saved first, because the unlink in removeQuietly may overwrite errno.
    const int err = errno;
    removeQuietly(temp);
    throw FileError(FileErrorKind::Write, "cannot replace " + target.nativePath() + ": " + std::strerror(err), err);
  }
  // The rename has already happened here, so an error means that the new content is in place but
  // may not survive a crash. No temporary file is left to remove.
  if (const int err = syncFolder(target.parent())) {
    throw FileError(FileErrorKind::Close, "cannot sync the folder of " + target.nativePath() + ": " + std::strerror(err),
                    err);
  }
  if (replaceHook()) replaceHook()(target);
}

}  // namespace rt
