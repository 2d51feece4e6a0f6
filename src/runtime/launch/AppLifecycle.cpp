/*
 * Turns focus changes and closing into stage events, with active_ and quit_ filtering out repeated
 * calls; exitApp reaches the newest instance through running, which that instance hands back to
 * its predecessor when destroyed.
 */
#include "runtime/launch/AppLifecycle.h"

#include <string>

#include "runtime/core/Event.h"
#include "runtime/core/Trace.h"
#include "runtime/display/Stage.h"

namespace rt {

namespace {
AppLifecycle* running = nullptr;
}  // namespace

AppLifecycle::AppLifecycle(Stage& stage) : stage_(stage), previous_(running) { running = this; }

AppLifecycle::~AppLifecycle() {
  if (running == this) running = previous_;
}

void AppLifecycle::exitApp() {
  if (!running) {
    trace("[runtime] <WARNING> exitApp @ no running app to end");
    return;
  }
  running->close();
}

void AppLifecycle::focusLost() {
  if (!active_ || quit_) return;
  active_ = false;
  stage_.dispatchEvent(Event(std::string(events::DEACTIVATE)));
}

void AppLifecycle::focusGained() {
  if (active_ || quit_) return;
  active_ = true;
  stage_.dispatchEvent(Event(std::string(events::ACTIVATE)));
}

void AppLifecycle::close() {
  if (quit_) return;
  focusLost();
  // Set before EXITING goes out, so a handler that calls close() again returns at once.
  quit_ = true;
  stage_.dispatchEvent(Event(std::string(events::EXITING), false, true));
}

}  // namespace rt
