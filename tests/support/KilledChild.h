// A piece of a test run in a child process that is killed with SIGKILL: no exiting notice, no
// destructor, nothing flushed at the end, as when the system ends an app. The child only reports
// (through a pipe); the test checks in the parent. Either the child kills itself when its body is
// done (`runThenKill`), or the parent kills it at a moment the test picks (`killAfter`), to land
// the kill anywhere in what the child is doing.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace kptest {

struct KilledChild {
  bool bySigkill = false;  // the child got as far as the kill
  std::string report;      // what it wrote to the pipe
  std::string ending;      // how it ended, for a failure message

  // The report cut into the fixed-size records the child wrote one per write (each write of a
  // small record is atomic on a pipe, so a kill never leaves half of one).
  template <class Record>
  std::vector<Record> records() const {
    std::vector<Record> out(report.size() / sizeof(Record));
    if (!out.empty()) std::memcpy(out.data(), report.data(), out.size() * sizeof(Record));
    return out;
  }
};

namespace detail {

// Forks; the child runs `body` with the write end of a pipe and then kills itself or, if
// `killSelf` is false, exits with 2 (it was meant to be killed before its body ran out). A
// `killer` runs in the parent and ends the child, which is then reaped before the pipe is read
// (the pipe's end comes only with the child's); without one the parent reads until the child
// closes the pipe, then reaps it.
inline KilledChild runChild(const std::function<void(int fd)>& body, bool killSelf,
                            const std::function<void(pid_t)>& killer) {
  KilledChild child;
  int fds[2];
  if (::pipe(fds) != 0) {
    child.ending = "no pipe for the child";
    return child;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    child.ending = "the child could not be forked";
    return child;
  }
  if (pid == 0) {
    ::close(fds[0]);
    body(fds[1]);
    ::close(fds[1]);
    if (killSelf) ::raise(SIGKILL);
    ::_exit(killSelf ? 3 : 2);
  }
  ::close(fds[1]);
  int status = 0;
  if (killer) {
    killer(pid);
    ::waitpid(pid, &status, 0);
  }
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) child.report.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  if (!killer) ::waitpid(pid, &status, 0);
  child.bySigkill = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  if (WIFSIGNALED(status)) {
    child.ending = "the child ended on signal " + std::to_string(WTERMSIG(status));
  } else {
    child.ending = "the child ended by itself, status " + std::to_string(WEXITSTATUS(status));
  }
  return child;
}

}  // namespace detail

// Runs `body` in a child that then kills itself; what the body returns is the report.
inline KilledChild runThenKill(const std::function<std::string()>& body) {
  return detail::runChild(
      [&](int fd) {
        const std::string report = body();
        [[maybe_unused]] const auto written = ::write(fd, report.data(), report.size());
      },
      true, nullptr);
}

// Runs `body` in a child (it writes its report to `fd` as it goes) and kills it with SIGKILL after
// `delay`; the report is everything the child wrote before the kill. A body that returns before
// the kill ends the child with status 2, and `bySigkill` is false.
inline KilledChild killAfter(std::chrono::microseconds delay, const std::function<void(int fd)>& body) {
  return detail::runChild(body, false, [delay](pid_t pid) {
    std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
  });
}

// What a child that saves tells its parent, one record per write: 'S' its start begins, 'L' it
// has loaded (`ok`: what it loaded was acceptable), 'B' a flush begins, 'A' the flush answered
// true, 'F' it answered false.
struct SaveRecord {
  char kind;
  std::int32_t step;
  std::int32_t ok;
};

inline void sendRecord(int fd, char kind, int step, int ok = 1) {
  const SaveRecord r{kind, step, ok};
  [[maybe_unused]] const auto written = ::write(fd, &r, sizeof r);
}

}  // namespace kptest
