/*
 * Opens or creates the lock file and takes a non-blocking exclusive flock on it. On success the
 * InstanceLock owns the descriptor, and its destructor closes it, which releases the lock.
 */
#include "runtime/platform/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

InstanceLock::Outcome InstanceLock::take(const std::filesystem::path& folder, const std::string& name,
                                         std::unique_ptr<InstanceLock>& lock, std::string& why) {
  const std::filesystem::path file = folder / name;
  // Opened for reading: an existing lock file is neither created nor changed by a second start.
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) fd = ::open(file.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    why = "cannot open " + file.string() + ": " + std::strerror(errno);
    return Outcome::Unavailable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, because close() may change errno before it is examined.
    const int err = errno;
    ::close(fd);
    // Only EWOULDBLOCK means that another holder exists; other errors say nothing about one and
    // give Unavailable.
    if (err == EWOULDBLOCK) {
      why = "another instance of the game holds " + file.string();
      return Outcome::HeldElsewhere;
    }
    why = "cannot lock " + file.string() + ": " + std::strerror(err);
    return Outcome::Unavailable;
  }
  lock.reset(new InstanceLock(file, fd));
  return Outcome::Taken;
}

InstanceLock::~InstanceLock() { ::close(fd_); }

}  // namespace rt
