// Frame times beside the yardstick: a frame and one full-screen blit (an OVER paint of a
// 640 x 1120 picture with cairo) are timed in turns in the same loop, so that load from elsewhere
// on the machine falls on both; reported as counters in ms (median and p99 of the frame, median
// of the blit).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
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
    const auto t0 = Clock::now();
    frame();
    const auto t1 = Clock::now();
    rt::CairoBaseline::paint(target_, {{&screen_, 0, 0}});
    const auto t2 = Clock::now();
    frames_.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    blits_.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
  }

  void report(benchmark::State& state) const {
    if (frames_.empty()) return;
    state.counters["frame_ms"] = quantile(frames_, 0.5);
    state.counters["frame_p99_ms"] = quantile(frames_, 0.99);
    state.counters["blit_ms"] = quantile(blits_, 0.5);
  }

 private:
  using Clock = std::chrono::steady_clock;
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
