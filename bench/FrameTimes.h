// Frame times beside the yardstick: a frame and one full-screen blit (an OVER paint of a
// 640 x 1120 picture with cairo) are timed in turns in the same loop, so that load from elsewhere
// on the machine falls on both. Times are the thread's CPU time (the frame is drawn on this one
// thread), which a busy machine's waits for a core do not inflate; reported as counters in ms
// (median, p99 and slowest of the frame, median of the blit), and, given the frame's size, the
// frame's median in ns per pixel.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/render/CairoBaseline.h"

namespace bench {

class FrameTimes {
 public:
  FrameTimes() : target_(640, 1120, false, 0), screen_(640, 1120, true, 0x80FFC93C) {}

  // Times one frame (whatever `frame` does), then one blit.
  template <class Fn>
  void time(Fn&& frame) {
    const double t0 = cpuMs();
    frame();
    const double t1 = cpuMs();
    rt::CairoBaseline::paint(target_, {{&screen_, 0, 0}});
    const double t2 = cpuMs();
    frames_.push_back(t1 - t0);
    blits_.push_back(t2 - t1);
  }

  // Counter names start with `prefix` when given (two sets of frames reported by one benchmark).
  void report(benchmark::State& state, int framePixels = 0, const std::string& prefix = "") const {
    if (frames_.empty()) return;
    state.counters[prefix + "frame_ms"] = median();
    if (framePixels > 0) state.counters[prefix + "frame_ns_per_px"] = median() * 1e6 / framePixels;
    state.counters[prefix + "frame_p99_ms"] = p99();
    state.counters[prefix + "frame_max_ms"] = *std::max_element(frames_.begin(), frames_.end());
    state.counters[prefix + "blit_ms"] = blitMedian();
  }
  // The frames' median and p99, the blits' median, in ms (0 before the first frame).
  double median() const { return frames_.empty() ? 0 : quantile(frames_, 0.5); }
  double p99() const { return frames_.empty() ? 0 : quantile(frames_, 0.99); }
  double blitMedian() const { return blits_.empty() ? 0 : quantile(blits_, 0.5); }

 private:
  static double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
  }
  static double quantile(std::vector<double> v, double q) {
    const auto at = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
  }

  rt::BitmapData target_;
  rt::BitmapData screen_;
  std::vector<double> frames_, blits_;
};

}  // namespace bench
