// Killing the game at any moment must never cost a save that the SQLite store reported as
// written. A child process saves in a loop (now and then backing the database up, as a scene
// change does) and is killed with SIGKILL at a random moment, over and over; each new child first
// loads what the last one left and checks it against the map of the last flush that answered
// true, or of a later one that was under way when the kill came.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "SqlStoreFixture.h"
#include "runtime/core/Runtime.h"

namespace {

constexpr int kRounds = 60;

// What the game saves, as a function of the step: per-world progress three levels deep (kept as
// AMF3), per-world states two levels deep, and plain settings.
rt::ObjectPtr mapFor(int step) {
  auto m = rt::Object::make();
  m->set("step", step);
  m->set("lastText", "手順" + std::to_string(step));
  auto chudan = rt::Array::make();
  auto clear = rt::Array::make();
  for (int w = 1; w <= 7; ++w) {
    auto world = rt::Array::make();
    auto states = rt::Array::make();
    for (int s = 1; s <= 5; ++s) {
      auto cells = rt::Array::make();
      for (int k = 0; k <= 50; ++k) cells->set(k, (step * 31 + w * 7 + s * 3 + k) % 997);
      world->set(s, rt::Value(cells));
      states->set(s, (step + w + s) % 4);
    }
    chudan->set(w, rt::Value(world));
    clear->set(w, rt::Value(states));
  }
  m->set("chudan_data", rt::Value(chudan));
  m->set("clear_data", rt::Value(clear));
  return m;
}

// Compared as the store writes them, so that a number and its text read back are the same.
bool matches(const rt::Object& data, const rt::ObjectPtr& m) {
  for (const auto& [k, v] : m->entries()) {
    const OneSQL::Encoded want = OneSQL::encode(OneSQL::clone(v));
    const OneSQL::Encoded got = OneSQL::encode(OneSQL::clone(data.get(k)));
    if (want.type != got.type || want.value.toText() != got.value.toText()) return false;
  }
  return true;
}

struct Record {
  char kind;  // 'L' loaded, 'B' flush begins, 'A' answered true, 'F' answered false
  std::int32_t step;
  std::int32_t ok;
};

void send(int fd, char kind, int step, int ok = 1) {
  const Record r{kind, step, ok};
  [[maybe_unused]] auto n = ::write(fd, &r, sizeof r);
}

[[noreturn]] void child(int fd, int lastAcked, unsigned seed) {
  MySqlLite::test_NewRun();
  auto store = MySqlLite::getLocal("kumipa2");
  const rt::Value loaded = store->data->get("step");
  const int step = loaded.isUndefined() ? -1 : loaded.toInt();
  const bool ok = store->oneSQL->openErrFlg == 0 && step >= lastAcked && (step < 0 || matches(*store->data, mapFor(step)));
  send(fd, 'L', step, ok);

  std::mt19937 rng(seed);
  int next = std::max(step, lastAcked) + 1;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp) {
    const rt::ObjectPtr m = mapFor(next);
    for (const auto& [k, v] : m->entries()) store->data->set(k, v);
    send(fd, 'B', next);
    send(fd, store->flush() ? 'A' : 'F', next);
    ++next;
    if (rng() % 5 == 0) store->backupEXE();
  }
  ::_exit(2);
}

TEST(SqlStoreCrash, NoKillLosesASaveThatWasReportedWritten) {
  rt::Runtime::reset(false);
  SqlStoreFolder folder;
  unsigned seed = 20241227;
  if (const char* s = std::getenv("KP_CRASH_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  std::mt19937 rng(seed);

  int lastAcked = -1, acked = 0, lost = 0, killedInFlush = 0;
  for (int round = 0; round < kRounds; ++round) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      child(fds[1], lastAcked, seed + static_cast<unsigned>(round) * 7919u);
    }
    ::close(fds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(5000 + rng() % 300000));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended by itself, status " << status;

    Record r{};
    char lastKind = 0;
    while (::read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r)) {
      lastKind = r.kind;
      if (r.kind == 'L') {
        if (!r.ok) ++lost;
        EXPECT_TRUE(r.ok) << "round " << round << ": loaded step " << r.step << ", last written " << lastAcked;
      } else if (r.kind == 'A') {
        ++acked;
        lastAcked = std::max(lastAcked, r.step);
      }
    }
    ::close(fds[0]);
    if (lastKind == 'B') ++killedInFlush;
  }

  auto store = folder.start();
  const int step = store->data->get("step").toInt();
  EXPECT_GE(step, lastAcked);
  EXPECT_TRUE(matches(*store->data, mapFor(step)));
  std::cout << "[ crash ] seed " << seed << ": " << kRounds << " kills, " << killedInFlush << " during a flush; " << acked
            << " flushes answered true; " << lost << " lost saves\n";
  EXPECT_EQ(lost, 0);
}

}  // namespace
