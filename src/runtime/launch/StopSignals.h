// SIGTERM, SIGINT and SIGHUP (the terminal closed) end a run as a closed window does, so that what
// the game saves on suspension is written. The handler only sets a flag; the runners read it
// between frames and close through the app's lifecycle.
#pragma once

namespace rt {

class StopSignals {
 public:
  // Installs the handlers (once per process; later calls do nothing).
  static void install();
  // A stop signal arrived; which() names it (0 before one).
  static bool requested();
  static int which();
  // Tests: forget a signal that was handled.
  static void clear();
};

}  // namespace rt
