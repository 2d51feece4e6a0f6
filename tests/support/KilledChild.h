// A piece of a test run in a child process that then kills itself with SIGKILL: no exiting
// notice, no destructor, nothing flushed at the end, as when the system ends an app. The child
// only reports (what its body returns comes back through a pipe); the test checks in the parent.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace kptest {

struct KilledChild {
  bool bySigkill = false;  // the child got as far as the kill
  std::string report;      // what its body returned
};

inline KilledChild runThenKill(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  if (pid == 0) {
    ::close(fds[0]);
    const std::string report = body();
    [[maybe_unused]] const auto written = ::write(fds[1], report.data(), report.size());
    ::close(fds[1]);
    ::raise(SIGKILL);
    ::_exit(3);
  }
  ::close(fds[1]);
  KilledChild child;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) child.report.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  child.bySigkill = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  return child;
}

}  // namespace kptest
