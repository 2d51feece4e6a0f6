// The application's activate, deactivate and exiting notices, raised on the stage from what the
// desktop (or a replayed script) reports: focus lost deactivates, focus gained activates, closing
// deactivates (when active), then raises exiting, then asks the runner to quit. So whatever the
// scenes save on suspension is written before the process ends.
#pragma once

namespace rt {

class Stage;

class AppLifecycle {
 public:
  // The newest lifecycle alive is the running app's (a runner makes one).
  explicit AppLifecycle(Stage& stage);
  ~AppLifecycle();
  AppLifecycle(const AppLifecycle&) = delete;
  AppLifecycle& operator=(const AppLifecycle&) = delete;

  // The runtime's exit, for the game: the running app closes as its window does (deactivate,
  // exiting, then the runner stops after the current step). Without a runner it only logs.
  static void exitApp();

  void focusLost();
  void focusGained();
  void close();

  bool active() const { return active_; }
  bool quitRequested() const { return quit_; }

 private:
  Stage& stage_;
  AppLifecycle* previous_;
  bool active_ = true;  // a started app is active until told otherwise
  bool quit_ = false;
};

}  // namespace rt
