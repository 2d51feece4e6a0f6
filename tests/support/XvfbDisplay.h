// A private X display for window tests: starts Xvfb on a free display number, points DISPLAY at
// it, and stops it again (also when the test's time box runs out, so CI never keeps a stray X
// server or hangs).
#pragma once

#include <sys/types.h>

#include <string>

namespace kptest {

class XvfbDisplay {
 public:
  // Starts the server; available() tells whether it came up, why() why not.
  explicit XvfbDisplay(int timeBoxSeconds = 90);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  bool available() const { return pid_ > 0; }
  const std::string& why() const { return why_; }

 private:
  pid_t pid_ = -1;
  std::string why_;
};

}  // namespace kptest
