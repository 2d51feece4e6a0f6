/*
 * Puts new content in place of a file through a temporary sibling, in a fixed order: write, close,
 * rename, sync the folder. Each step runs only when the one before it succeeded, and a failure
 * leaves as an exception.
 */
#include "savedata/ReplaceFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/platform/FileError.h"

namespace {

void removeQuietly(const rt::File& f) { ::unlink(f.nativePath().c_str()); }

// The rename is only durable once the folder's entry list is on the disk too.
int syncFolder(const rt::File& folder) {
  const int fd = ::open(folder.nativePath().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = 0;
  // EINVAL means this kind of descriptor cannot be synced, which counts as success here.
  if (::fsync(fd) != 0 && errno != EINVAL) err = errno;
  ::close(fd);
  return err;
}

}  // namespace

rt::File replacementFileOf(const rt::File& target) { return rt::File(target.path().string() + ".tmp"); }

void replaceFile(rt::FileStream& stream, const rt::File& target, const std::function<void(rt::FileStream&)>& write) {
  const rt::File temp = replacementFileOf(target);
  try {
    stream.open(temp, rt::FileMode::Write);
    write(stream);
    stream.close();  // syncs the data
  } catch (...) {
    // The error from a second close is swallowed so that the caller gets the first one.
    if (stream.isOpen()) {
      try {
        stream.close();
      } catch (const rt::FileError&) {
      }
    }
    removeQuietly(temp);
    throw;
  }
  if (std::rename(temp.nativePath().c_str(), target.nativePath().c_str()) != 0) {
    // Copied first, because unlink may overwrite errno.
    const int err = errno;
    removeQuietly(temp);
    throw rt::FileError(rt::FileErrorKind::Write, "cannot replace " + target.nativePath() + ": " + std::strerror(err), err);
  }
  // The rename has already happened, so the target holds the new content even when this throws.
  if (const int err = syncFolder(target.parent())) {
    throw rt::FileError(rt::FileErrorKind::Close, "cannot sync the folder of " + target.nativePath() + ": " + std::strerror(err),
                        err);
  }
}
