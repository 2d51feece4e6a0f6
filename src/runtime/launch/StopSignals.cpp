#include "runtime/launch/StopSignals.h"

#include <signal.h>

#include <initializer_list>

namespace rt {

namespace {

volatile sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int sig) { stopSignal = sig; }

}  // namespace

void StopSignals::install() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_flags = SA_RESTART;  // a save under way is not cut short by the signal
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
}

bool StopSignals::requested() { return stopSignal != 0; }
int StopSignals::which() { return stopSignal; }
void StopSignals::clear() { stopSignal = 0; }

}  // namespace rt
