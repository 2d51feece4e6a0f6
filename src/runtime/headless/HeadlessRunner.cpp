#include "runtime/headless/HeadlessRunner.h"

#include <string>
#include <thread>

#include "runtime/core/Runtime.h"
#include "runtime/core/Trace.h"
#include "runtime/launch/StopSignals.h"
#include "runtime/platform/HttpClient.h"
#include "runtime/render/FrameShot.h"

namespace rt {

HeadlessRunner::HeadlessRunner(Stage& stage, Settings settings)
    : stage_(stage), settings_(std::move(settings)), lifecycle_(stage), feed_(stage, lifecycle_) {
  feed_.setScreenshotSaver([](Stage& s, const std::string& file) { return FrameShot::save(s, file); });
}

int HeadlessRunner::run() {
  FrameLoop& loop = Runtime::get().loop();
  std::uint64_t limit = settings_.frames;
  if (limit == 0) limit = settings_.script.empty() ? 1 : settings_.script.back().frame;
  bool failed = false;
  std::size_t at = 0;
  int idle = 0;
  while (loop.frameCount() < limit && !lifecycle_.quitRequested()) {
    if (StopSignals::requested()) {
      trace("[HeadlessRunner] run @ signal " + std::to_string(StopSignals::which()) + ": closing at frame " +
            std::to_string(loop.frameCount()));
      break;
    }
    const std::uint64_t next = loop.frameCount() + 1;
    // Input for a frame is queued before it runs; focus and closing act at once, as in a window.
    while (at < settings_.script.size() && settings_.script[at].frame <= next && !lifecycle_.quitRequested()) {
      feed_.deliver(settings_.script[at++]);
    }
    if (lifecycle_.quitRequested()) break;
    settleTransfers();
    if (!loop.stepFrame()) {
      // Suspended (frame rate 0): time passes, timers run, no frame comes.
      if (++idle > kMaxIdleSteps) {
        trace("[HeadlessRunner] <WARNING> run @ no frame for a minute of run time; stopping at frame " +
              std::to_string(loop.frameCount()));
        failed = true;
        break;
      }
      continue;
    }
    idle = 0;
    for (const auto& shot : settings_.screenshotsAt) {
      if (shot.frame == loop.frameCount() && !FrameShot::save(stage_, shot.file)) failed = true;
    }
  }
  if (settings_.reportShotsNotReached(loop.frameCount())) failed = true;
  if (!settings_.screenshotAtEnd.empty() && !FrameShot::save(stage_, settings_.screenshotAtEnd)) failed = true;
  // Whatever the app saves when it is put away happens before the process ends.
  lifecycle_.close();
  return failed || feed_.screenshotFailed() ? 1 : 0;
}

void HeadlessRunner::settleTransfers() {
  FrameLoop& loop = Runtime::get().loop();
  HttpClient& http = HttpClient::get();
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    std::map<std::uint64_t, std::chrono::steady_clock::time_point> seen;
    bool waiting = false;
    for (const TransferId id : http.activeTransferIds()) {
      auto it = settleDeadlines_.find(id);
      const auto deadline = it != settleDeadlines_.end() ? it->second : now + kTransferSettle;
      seen[id] = deadline;
      waiting = waiting || now < deadline;
    }
    settleDeadlines_ = std::move(seen);  // finished transfers drop out
    if (!waiting) return;
    loop.pump();  // the clock stands still: answers arrive, no time-out falls due
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace rt
