// Killing the game at any moment must never cost a save that the SQLite store reported as
// written. A child process saves in a loop (now and then backing the database up, as a scene
// change does) and is killed with SIGKILL at a random moment, over and over; each new child first
// loads what the last one left and checks it against the map of the last flush that answered
// true, or of a later one that was under way when the kill came.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>

#include "SqlStoreFixture.h"
#include "runtime/core/Runtime.h"
#include "support/KilledChild.h"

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

using kptest::SaveRecord;
using kptest::sendRecord;

// Runs until it is killed (or, after 20 s, gives up and returns).
void child(int fd, int lastAcked, unsigned seed) {
  MySqlLite::test_NewRun();
  auto store = MySqlLite::getLocal("kumipa2");
  const rt::Value loaded = store->data->get("step");
  const int step = loaded.isUndefined() ? -1 : loaded.toInt();
  const bool ok = store->oneSQL->openErrFlg == 0 && step >= lastAcked && (step < 0 || matches(*store->data, mapFor(step)));
  sendRecord(fd, 'L', step, ok);

  std::mt19937 rng(seed);
  int next = std::max(step, lastAcked) + 1;
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp) {
    const rt::ObjectPtr m = mapFor(next);
    for (const auto& [k, v] : m->entries()) store->data->set(k, v);
    sendRecord(fd, 'B', next);
    sendRecord(fd, store->flush() ? 'A' : 'F', next);
    ++next;
    if (rng() % 5 == 0) store->backupEXE();
  }
}

TEST(SqlStoreCrash, NoKillLosesASaveThatWasReportedWritten) {
  rt::Runtime::reset(false);
  SqlStoreFolder folder;
  unsigned seed = 20241227;
  if (const char* s = std::getenv("KP_CRASH_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  std::mt19937 rng(seed);

  int lastAcked = -1, acked = 0, lost = 0, killedInFlush = 0;
  for (int round = 0; round < kRounds; ++round) {
    const auto delay = std::chrono::microseconds(5000 + rng() % 300000);
    const kptest::KilledChild killed = kptest::killAfter(delay, [&](int fd) {
      child(fd, lastAcked, seed + static_cast<unsigned>(round) * 7919u);
    });
    ASSERT_TRUE(killed.bySigkill) << "round " << round << ": " << killed.ending;

    char lastKind = 0;
    for (const SaveRecord& r : killed.records<SaveRecord>()) {
      lastKind = r.kind;
      if (r.kind == 'L') {
        if (!r.ok) ++lost;
        EXPECT_TRUE(r.ok) << "round " << round << ": loaded step " << r.step << ", last written " << lastAcked;
      } else if (r.kind == 'A') {
        ++acked;
        lastAcked = std::max(lastAcked, r.step);
      }
    }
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
