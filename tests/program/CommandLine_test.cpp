// The game's program started as a player or a tester starts it: where a run keeps its saves, how a
// recording replays, what ends a run, and what a run that cannot do what was asked answers. Every
// run has its own data home and temporary folder, so the player's saves are a folder of the test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runtime/testing/TempDir.h"
#include "runtime/testing/TestHttpsServer.h"
#include "support/SavedMap.h"
#include "support/XvfbDisplay.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kGame = KP_GAME_BINARY;
// The request path under which the test server counts install pings.
const std::string kPing = "/install/kumipa2_install.php";

// A data home (the player's saves are data()/kumipa2) and a temporary folder for the runs.
struct Sandbox {
  // Logs, scripts and pictures go directly in this root, outside data() and tmp(), so they do not
  // disturb the checks on those two.
  rt::testkit::TempDir dir;
  Sandbox() {
    fs::create_directories(data());
    fs::create_directories(tmp());
  }
  fs::path data() const { return dir.path() / "data"; }
  fs::path tmp() const { return dir.path() / "tmp"; }
  // Only named here, not created: the first run that stores there makes it.
  fs::path player() const { return data() / "kumipa2"; }
  fs::path operator/(const std::string& name) const { return dir.path() / name; }
};

// Returns to the test at once with the child's pid. The caller has to pass that to waitFor, which
// collects the exit status.
pid_t spawn(const Sandbox& box, const std::vector<std::string>& args, const fs::path& log) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Set after the fork, so the test's own environment and the runs of other sandboxes are
  // untouched.
  setenv("XDG_DATA_HOME", box.data().c_str(), 1);
  setenv("TMPDIR", box.tmp().c_str(), 1);
  // SDL's dummy driver lets a run go without a sound device.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Both output streams share one descriptor, so the log keeps their lines in the order they were
  // written.
  dup2(fd, 1);
  dup2(fd, 2);
  // execv wants the program name first and a null pointer last. The pointers borrow from kGame and
  // args, which outlive the call.
  std::vector<char*> argv{const_cast<char*>(kGame.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(kGame.c_str(), argv.data());
  // Reached only when execv fails. _exit skips the exit handlers and the buffered output that the
  // fork copied from the test process; 127 is what a shell answers for a command it cannot find.
  _exit(127);
}

// The exit status, 128 + the signal for a killed run, -1 when it had to be stopped.
int waitFor(pid_t pid, std::chrono::seconds limit = std::chrono::seconds(120)) {
  const auto until = Clock::now() + limit;
  int status = 0;
  // With WNOHANG the call answers 0 while the child still runs, which leaves room to check the
  // limit every 20 ms.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > until) {
      kill(pid, SIGKILL);
      // Waits again after the kill so that no zombie process is left behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A run ended by SIGKILL, signal 9, gives 137, which cannot be taken for a plain 0, 1 or 2.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A file that cannot be opened gives an empty string, so a log can be polled before the child has
// created it.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Outcome {
  int status;
  std::string log;
};

Outcome run(const Sandbox& box, const std::vector<std::string>& args) {
  // Counts across all tests of the process, so two runs in one sandbox never share a log.
  static int n = 0;
  const fs::path log = box / ("run" + std::to_string(++n) + ".log");
  // The log is read only after the run has ended, and so is complete.
  const int status = waitFor(spawn(box, args, log));
  return {status, readAll(log)};
}

// Every file under a folder with its bytes.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  std::error_code ec;
  // A missing folder sets ec and gives an empty map instead of throwing. Tests that compare two
  // maps should first make sure that one holds something.
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
    // Keys are relative to the folder, so a copy kept elsewhere compares equal to its source.
    // Empty folders do not show.
    if (it->is_regular_file()) out[fs::relative(it->path(), dir).string()] = readAll(it->path());
  }
  return out;
}

std::vector<std::string> serverArgs(const rt::testkit::TestHttpsServer& server) {
  return {"--api-host", "127.0.0.1:" + std::to_string(server.port()), "--ca-file", server.certificateFile()};
}

std::vector<std::string> join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The random number an install ping carried.
std::string ramOf(const std::string& requestLine) {
  const auto at = requestLine.find("ram=");
  if (at == std::string::npos) return "";
  // Stops at the next parameter or at the blank before the HTTP version: "?ram=123&v=1" gives
  // "123".
  return requestLine.substr(at + 4, requestLine.find_first_of("& ", at) - at - 4);
}

}  // namespace

TEST(CommandLine, AHeadlessRunWithoutStorageLeavesThePlayersSavesAlone) {
  Sandbox box;
  // Names the player's folder outright to fill it, so the run under test has saves it could harm.
  ASSERT_EQ(run(box, {"--headless", "--frames", "5", "--storage", box.player().string()}).status, 0);
  const auto before = contents(box.player());
  // Without this, two empty maps would compare equal and prove nothing.
  ASSERT_FALSE(before.empty());

  const Outcome r = run(box, {"--headless", "--frames", "30", "--screenshot", (box / "shot.png").string()});
  EXPECT_EQ(r.status, 0) << r.log;
  EXPECT_TRUE(fs::exists(box / "shot.png"));
  EXPECT_EQ(contents(box.player()), before) << "the player's folder is not written";
  EXPECT_TRUE(fs::is_empty(box.tmp())) << "the run's own folder is gone with it";
}

TEST(CommandLine, WhatWasAskedForAndNotMadeFailsTheRun) {
  Sandbox box;
  fs::create_directories(box / "folder");
  // Closes the run before frame 10, so the second case ends by its script and needs no --frames.
  std::ofstream(box / "closes.txt") << "3 close\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* line;
  } cases[] = {
      {{"--frames", "5", "--screenshot-at", "9:" + (box / "late.png").string()}, 1, "frame 9 was never reached"},
      {{"--input", (box / "closes.txt").string(), "--screenshot-at", "10:" + (box / "shut.png").string()}, 1,
       "frame 10 was never reached"},
      {{"--frames", "0"}, 2, "--frames wants a whole number of frames from 1"},
      {{"--input", (box / "folder").string()}, 1, "is a folder, not a script"},
  };
  for (const auto& c : cases) {
    const auto start = Clock::now();
    const Outcome r = run(box, join({"--headless"}, c.args));
    EXPECT_EQ(r.status, c.status) << c.args[1] << "\n" << r.log;
    // args[1] is the value of the case's first flag and labels the failure, so each case needs at
    // least two arguments.
    EXPECT_NE(r.log.find(c.line), std::string::npos) << c.args[1] << "\n" << r.log;
    // Far below waitFor's 120 seconds, so a run that hangs and is then stopped fails here too.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(20)) << c.args[1];
  }
  EXPECT_FALSE(fs::exists(box / "late.png"));
}

TEST(CommandLine, AnEndlessScriptIsRefusedAtOnce) {
  Sandbox box;
  const auto start = Clock::now();
  const Outcome r = run(box, {"--headless", "--input", "/dev/zero"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.log.find("is larger than 16 MB"), std::string::npos) << r.log;
  // Reading stops one byte past the cap: a fraction of a second, even on a loaded machine.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

TEST(CommandLine, ASaveThatIsALinkToAnEndlessDeviceIsADamagedCopy) {
  Sandbox box;
  const fs::path saves = box / "saves";
  ASSERT_EQ(run(box, {"--headless", "--frames", "5", "--storage", saves.string()}).status, 0);
  // Read before the damage, to be compared with the count after the second run.
  const int generation = kptest::savedMap(saves)->get("savelastIterator").toInt();
  fs::remove(saves / "kumipa2_prim");
  fs::create_symlink("/dev/zero", saves / "kumipa2_prim");

  const auto start = Clock::now();
  const Outcome r = run(box, {"--headless", "--frames", "5", "--storage", saves.string()});
  EXPECT_EQ(r.status, 0) << r.log;
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  EXPECT_NE(r.log.find("holds more than 16 MB"), std::string::npos) << r.log;
  // The other copy carried the progress, and the primary is a file of the store's again.
  EXPECT_FALSE(fs::is_symlink(saves / "kumipa2_prim"));
  // The next line dereferences the map, so its absence must end the test here.
  ASSERT_TRUE(kptest::savedMap(saves));
  EXPECT_GT(kptest::savedMap(saves)->get("savelastIterator").toInt(), generation);
}

TEST(CommandLine, StopSignalsSaveAsAClosingDoesInBothModes) {
  kptest::XvfbDisplay display(240);
  struct Case {
    int sig;
    bool saves;  // the suspension save (lastAppData) reaches the disk
  } cases[] = {{SIGTERM, true}, {SIGINT, true}, {SIGHUP, true}, {SIGKILL, false}};
  for (const bool window : {false, true}) {
    // Only the window rows depend on a display; the headless ones have already run by then.
    if (window && !display.available()) {
      std::cout << "window rows skipped: " << display.why() << "\n";
      continue;
    }
    for (const auto& c : cases) {
      Sandbox box;
      const fs::path log = box / "run.log";
      // More frames than a run can reach here, so only the signal ends it.
      std::vector<std::string> args{"--frames", "100000000", "--storage", (box / "saves").string()};
      if (!window) args.insert(args.begin(), "--headless");
      const pid_t pid = spawn(box, args, log);
      // Signalled once the title is up and the first-run save is on disk.
      const auto until = Clock::now() + std::chrono::seconds(60);
      // A timeout just leaves the loop; the assertions below then judge the saves and print the
      // log.
      while (readAll(log).find("appStartCallback") == std::string::npos && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ASSERT_TRUE(kptest::savedMap(box / "saves")) << readAll(log);
      // If the key were there already, finding it after the signal would say nothing.
      ASSERT_FALSE(kptest::savedMap(box / "saves")->has("lastAppData")) << "not yet suspended";
      kill(pid, c.sig);
      // The saves are read only after the process is gone, when nothing writes to them any more.
      const int status = waitFor(pid, std::chrono::seconds(60));
      const std::string what = std::string(window ? "window" : "headless") + ", signal " + std::to_string(c.sig);
      const rt::ObjectPtr saved = kptest::savedMap(box / "saves");
      ASSERT_TRUE(saved) << what;
      EXPECT_EQ(saved->has("lastAppData"), c.saves) << what << "\n" << readAll(log);
      if (c.saves) {
        EXPECT_EQ(status, 0) << what;
        // For SIGTERM, signal 15, the log must hold "signal 15: closing".
        EXPECT_NE(readAll(log).find("signal " + std::to_string(c.sig) + ": closing"), std::string::npos) << what;
      }
    }
  }
}

TEST(CommandLine, ARecordingReplaysWithItsSeedOnTheFolderItStartedFrom) {
  kptest::XvfbDisplay display(240);
  if (!display.available()) GTEST_SKIP() << "no window test: " << display.why();
  rt::testkit::TestHttpsServer server;
  server.script(kPing, {.body = "ok"});
  Sandbox box;
  ASSERT_EQ(run(box, {"--headless", "--frames", "5", "--storage", box.player().string()}).status, 0);
  // Taken before any window run; the copy kept with the recording must match it to the byte.
  const auto atStart = contents(box.player());

  // Two recorded window runs on the player's own folder: each its own seed.
  const std::string rec1 = (box / "one.txt").string(), rec2 = (box / "two.txt").string();
  Outcome r = run(box, join({"--frames", "72", "--record", rec1}, serverArgs(server)));
  ASSERT_EQ(r.status, 0) << r.log;
  ASSERT_EQ(server.requestCount(kPing), 1u) << r.log;
  const std::string recordedRam = ramOf(server.requestLines(kPing)[0]);
  // Needed for its seed only. It is not pointed at the test server, so the ping count stays at one
  // for the replays to add to.
  r = run(box, {"--frames", "5", "--record", rec2});
  ASSERT_EQ(r.status, 0) << r.log;
  const std::string seed1 = readAll(rec1).substr(0, readAll(rec1).find('\n'));
  const std::string seed2 = readAll(rec2).substr(0, readAll(rec2).find('\n'));
  EXPECT_EQ(seed1.rfind("seed ", 0), 0u) << seed1;
  EXPECT_NE(seed1, seed2) << "every window launch has a seed of its own";
  EXPECT_EQ(contents(rec1 + ".storage"), atStart) << "the recording kept the folder as it started";
  EXPECT_NE(contents(box.player()), atStart) << "the window runs played on the player's saves";
  // The state the replays must leave untouched, taken after both window runs have changed the
  // folder.
  const auto played = contents(box.player());

  // Replays start from the recording's folder, make its random choices and leave the saves alone.
  const std::string shotA = (box / "a.png").string(), shotB = (box / "b.png").string();
  for (const auto& shot : {shotA, shotB}) {
    // The same 72 frames and the same server as the recording, so the replay gets as far as the
    // ping.
    r = run(box, join({"--headless", "--input", rec1, "--frames", "72", "--screenshot", shot}, serverArgs(server)));
    ASSERT_EQ(r.status, 0) << r.log;
  }
  // One ping from the recording and one from each of the two replays; the indexes 1 and 2 below
  // rely on this count.
  ASSERT_EQ(server.requestCount(kPing), 3u) << "each replay starts before the install, as the recording did";
  EXPECT_EQ(ramOf(server.requestLines(kPing)[1]), recordedRam);
  EXPECT_EQ(ramOf(server.requestLines(kPing)[2]), recordedRam);
  EXPECT_EQ(readAll(shotA), readAll(shotB)) << "a replay ends on the same picture every time";
  EXPECT_EQ(contents(box.player()), played);
  // A replay must not write to the kept folder either, or the next one would start from something
  // else.
  EXPECT_EQ(contents(rec1 + ".storage"), atStart);
  EXPECT_TRUE(fs::is_empty(box.tmp()));
}
