/*
 * Looks for Xvfb along PATH, forks and executes it, and reads the display number it picks through
 * a pipe. The constructor then sets DISPLAY and SDL_VIDEODRIVER, so a window must be opened after
 * it has run. serverPid repeats pid_ at file level because the alarm handler has no object to ask,
 * so it has to follow pid_ whenever the server starts or is reaped.
 */
#include "support/XvfbDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace kptest {

namespace {

volatile pid_t serverPid = -1;

void onTimeBox(int) {
  // The test ran out of time: stop our X server and end the test program as failed.
  if (serverPid > 0) kill(serverPid, SIGTERM);
  const char msg[] = "window test: time box exceeded, stopped\n";
  // Only calls allowed in a signal handler are used here: kill, write and _exit, with no streams
  // or destructors.
  ssize_t ignored = write(2, msg, sizeof msg - 1);
  (void)ignored;
  _exit(3);
}

std::string findXvfb() {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  while (at <= p.size()) {
    std::size_t end = p.find(':', at);
    if (end == std::string::npos) end = p.size();
    std::filesystem::path candidate = std::filesystem::path(p.substr(at, end - at)) / "Xvfb";
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = end + 1;
  }
  return {};
}

}  // namespace

XvfbDisplay::XvfbDisplay(int timeBoxSeconds) {
  std::string xvfb = findXvfb();
  if (xvfb.empty()) {
    why_ = "Xvfb is not installed (scripts/install-deps installs the xvfb package)";
    return;
  }
  int fds[2];
  if (pipe(fds) != 0) {
    why_ = "cannot make a pipe for Xvfb";
    return;
  }
  pid_t pid = fork();
  if (pid < 0) {
    why_ = "cannot start Xvfb";
    return;
  }
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_WRONLY);
    if (devnull >= 0) {
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    std::string fd = std::to_string(fds[1]);
    execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
          "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // If the parent kept the write end, a server that died early would never show as end of file,
  // and the loop below would wait out its timeout.
  close(fds[1]);
  pid_ = pid;
  serverPid = pid;
  signal(SIGALRM, onTimeBox);
  alarm(static_cast<unsigned>(timeBoxSeconds));

  // Xvfb writes the display number it took once it is ready.
  std::string number;
  pollfd pfd{fds[0], POLLIN, 0};
  // Waits up to ten seconds for each byte; a timeout, end of file or newline ends the loop.
  while (poll(&pfd, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    why_ = "Xvfb did not start";
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    serverPid = -1;
    return;
  }
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
}

XvfbDisplay::~XvfbDisplay() {
  alarm(0);
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    serverPid = -1;
  }
}

}  // namespace kptest
