// One running game per app-storage folder. Two processes on one folder would each load the saves,
// and the one that flushed last would silently undo what the other had reported written; so the
// game takes an exclusive lock on a file of the folder before anything reads it, and a second
// start on the same folder is refused.
//
// The lock is an advisory flock(2) on "<folder>/<name>", held for as long as the object lives (the
// kernel drops it when the process ends, also on a crash). The file itself stays empty and is
// never removed, so taking the lock writes nothing that another process reads.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace rt {

class InstanceLock {
 public:
  enum class Outcome {
    Taken,          // this process holds the folder
    HeldElsewhere,  // another process holds it
    Unavailable,    // the lock file cannot be made or locked (a read-only folder, no lock support)
  };

  // Tries once, without waiting. `lock` is set only when the outcome is Taken; `why` says what
  // stopped it otherwise.
  static Outcome take(const std::filesystem::path& folder, const std::string& name, std::unique_ptr<InstanceLock>& lock,
                      std::string& why);

  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  const std::filesystem::path& file() const { return file_; }

 private:
  InstanceLock(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {}

  std::filesystem::path file_;
  int fd_;
};

}  // namespace rt
