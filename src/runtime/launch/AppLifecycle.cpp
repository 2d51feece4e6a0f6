#include "runtime/launch/AppLifecycle.h"

#include <string>

#include "runtime/core/Event.h"
#include "runtime/display/Stage.h"

namespace rt {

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
  quit_ = true;
  stage_.dispatchEvent(Event(std::string(events::EXITING), false, true));
}

}  // namespace rt
