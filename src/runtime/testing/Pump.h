// Runs the runtime's frame loop until a condition holds, for tests of asynchronous work (network
// answers, file loads, queued native events). On the real clock it pumps and sleeps as the loop
// asks; on a virtual clock it moves time by 1 ms per round, and still sleeps a little so that the
// loopback server's threads get on.
#pragma once

#include <cstdint>
#include <functional>

namespace rt::testkit {

// Answers whether `done` came true within `timeoutMs` of real time (generous: sanitizer builds
// under a parallel test run are slow to shake hands over TLS).
bool pumpUntil(const std::function<bool()>& done, std::int64_t timeoutMs = 20000);
// Pumps for `ms` of real time, whatever happens.
void pumpFor(std::int64_t ms);
// As pumpUntil, but the virtual clock stands still: network answers and queued notices arrive
// while no timer falls due, so a test decides exactly when time-outs may fire.
bool settleUntil(const std::function<bool()>& done, std::int64_t timeoutMs = 20000);
// Pumps for `ms` of real time with the virtual clock standing still.
void settleFor(std::int64_t ms);

}  // namespace rt::testkit
