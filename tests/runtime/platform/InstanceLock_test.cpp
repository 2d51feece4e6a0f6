// One game per app-storage folder: while one process holds the folder, a second one (here a
// forked process, and the game's own program) is refused, and refusing it touches no file.
#include "runtime/platform/InstanceLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "runtime/testing/TempDir.h"

namespace {

namespace fs = std::filesystem;
using Outcome = rt::InstanceLock::Outcome;

// A second process that takes the folder, tells the parent, and holds it until the parent closes
// the pipe it waits on.
class Holder {
 public:
  // Returns only once the child has answered, so held() is settled from then on. One pipe carries
  // a single byte from the child, 'T' for taken or 'N' for not; the other carries no data, and its
  // closing is the signal to end.
  explicit Holder(const fs::path& folder) {
    int ready[2], release[2];
    // Leaves pid_ at -1 and held_ false, so let() does nothing and the caller's check of held()
    // fails.
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    // The child closes its copy of the release pipe's writing end; with that open, its read below
    // would never see the pipe end.
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      // Held until _exit(), which runs no destructors, so the lock goes with the process and not
      // through a tidy release.
      std::unique_ptr<rt::InstanceLock> lock;
      std::string why;
      const char got = rt::InstanceLock::take(folder, "kumipa2.lock", lock, why) == Outcome::Taken ? 'T' : 'N';
      [[maybe_unused]] auto w = ::write(ready[1], &got, 1);
      char c;
      [[maybe_unused]] auto r = ::read(release[0], &c, 1);  // returns when the parent lets go
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char got = 0;
    // With the parent's writing end closed, a child that died before answering makes this read
    // return 0 instead of blocking.
    held_ = ::read(ready[0], &got, 1) == 1 && got == 'T';
    ::close(ready[0]);
  }
  ~Holder() { let(); }
  bool held() const { return held_; }
  void let() {
    // Makes a second call harmless: the destructor runs after an explicit let(), when pid_ is
    // already -1.
    if (pid_ <= 0) return;
    ::close(release_);
    // Waiting for the child's end matters, because its lock may still be held until then.
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

TEST(InstanceLock, ASecondProcessOnTheSameFolderIsRefusedUntilTheFirstEnds) {
  rt::testkit::TempDir dir;
  Holder first(dir.path());
  ASSERT_TRUE(first.held());

  std::unique_ptr<rt::InstanceLock> lock;
  std::string why;
  EXPECT_EQ(rt::InstanceLock::take(dir.path(), "kumipa2.lock", lock, why), Outcome::HeldElsewhere);
  // A refused attempt leaves the caller without a lock object.
  EXPECT_FALSE(lock);
  EXPECT_NE(why.find("another instance"), std::string::npos) << why;

  rt::testkit::TempDir other;
  EXPECT_EQ(rt::InstanceLock::take(other.path(), "kumipa2.lock", lock, why), Outcome::Taken) << "another folder is free";
  // Frees the other folder and empties the pointer, which the next attempt fills again.
  lock.reset();

  first.let();  // the kernel drops the lock with the process
  EXPECT_EQ(rt::InstanceLock::take(dir.path(), "kumipa2.lock", lock, why), Outcome::Taken) << why;
  EXPECT_EQ(fs::file_size(dir.path() / "kumipa2.lock"), 0u) << "the lock file holds nothing";
}

TEST(InstanceLock, AFolderThatCannotHoldTheLockSaysWhy) {
  rt::testkit::TempDir dir;
  std::unique_ptr<rt::InstanceLock> lock;
  std::string why;
  // The folder is not created on the way, and the outcome differs from that of a folder somebody
  // else holds.
  EXPECT_EQ(rt::InstanceLock::take(dir.path() / "missing", "kumipa2.lock", lock, why), Outcome::Unavailable);
  EXPECT_NE(why.find("missing"), std::string::npos) << why;
}

// Every file below a folder with its bytes and modification time.
std::map<std::string, std::pair<std::string, fs::file_time_type>> snapshot(const fs::path& folder) {
  // Keyed by the path relative to the folder. With the time beside the bytes, even a rewrite of
  // the same content makes two snapshots differ.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[fs::relative(e.path(), folder).string()] = {
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), e.last_write_time()};
  }
  return out;
}

// Runs the real program for three frames and waits for it, keeping only its error output in the
// log. Answers its exit code, or -1 when it did not end normally.
int runGame(const fs::path& storage, const fs::path& log) {
  const std::string cmd = "'" + std::string(KP_GAME_BINARY) + "' --headless --frames 3 --storage '" +
                          storage.string() + "' > /dev/null 2> '" + log.string() + "'";
  const int status = std::system(cmd.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that can't be opened reads as empty text.
std::string text(const fs::path& p) {
  std::ifstream in(p);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(InstanceLock, TheGameRefusesASecondStartOnItsFolderWithOneLineAndTouchesNothing) {
  rt::testkit::TempDir dir;
  const fs::path storage = dir.path() / "storage";
  // A first full run fills the folder, so the comparison below has real save files to watch.
  ASSERT_EQ(runGame(storage, dir.path() / "first.log"), 0) << text(dir.path() / "first.log");
  ASSERT_TRUE(fs::exists(storage / "kumipa2_prim"));
  const auto before = snapshot(storage);

  {
    // Lives to the end of this block, where its destructor ends the child and frees the folder for
    // the third start.
    Holder running(storage);
    ASSERT_TRUE(running.held());
    EXPECT_EQ(runGame(storage, dir.path() / "second.log"), 1);
    const std::string said = text(dir.path() / "second.log");
    EXPECT_NE(said.find("already running on the storage folder " + storage.string()), std::string::npos) << said;
    // Exactly one line break means one line in all, with no other message beside it.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(snapshot(storage), before) << "no save file read-modified, none added";
  }

  EXPECT_EQ(runGame(storage, dir.path() / "third.log"), 0) << "free again once the first has ended";
}

}  // namespace
