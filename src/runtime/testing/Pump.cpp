/*
 * Repeats short rounds of the frame loop until a condition or a deadline ends them. The pump and
 * settle functions differ only in the flag they give oneRound, which matters on a virtual clock
 * alone. Deadlines are read from the steady clock, so moving virtual time brings them no nearer.
 */
#include "runtime/testing/Pump.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "runtime/core/Runtime.h"

namespace rt::testkit {

namespace {

void oneRound(bool moveVirtualTime = true) {
  Runtime& rt = Runtime::get();
  std::int64_t wait = 1;
  if (rt.virtualClock() && !moveVirtualTime) {
    rt.loop().pump();
  } else if (rt.virtualClock()) {
    rt.loop().advanceBy(1);
  } else {
    // The loop's wait is capped at 2 ms and the sleep below lasts at least 1, so 50 becomes 2 and
    // 0 becomes 1.
    wait = std::clamp<std::int64_t>(rt.loop().pump(), 0, 2);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(std::max<std::int64_t>(wait, 1)));
}

}  // namespace

bool pumpUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    oneRound();
  }
  return true;
}

void pumpFor(std::int64_t ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) oneRound();
}

bool settleUntil(const std::function<bool()>& done, std::int64_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    oneRound(false);
  }
  return true;
}

void settleFor(std::int64_t ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < deadline) oneRound(false);
}

}  // namespace rt::testkit
