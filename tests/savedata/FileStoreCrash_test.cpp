// Killing the game at any moment must never cost a save it reported as written. A child process
// plays a run of saves (while running, on suspension, while suspended and after the exiting
// event, some with nothing new since the last) and is killed with SIGKILL at a random moment,
// over and over; each new child first loads what the last one left and checks it: the map of the
// last flush that answered true, or of a later flush that was under way when the kill came. Some
// rounds start from a folder whose older copy is far behind or damaged, or whose marker is lost,
// so that the load itself rewrites files and the kill can fall into those rewrites too.
// KP_CRASH_ROUNDS sets the number of kills (`make soak` runs 1000).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include "FileStoreFixture.h"
#include "runtime/core/Event.h"
#include "runtime/testing/Harness.h"
#include "runtime/launch/AppLifecycle.h"
#include "runtime/platform/ReplaceFile.h"
#include "support/KilledChild.h"

namespace {

constexpr int kDefaultRounds = 200;

// Everything the game saves, as a function of the step: every stage of every world in progress.
rt::ObjectPtr mapFor(int step) {
  auto m = rt::Object::make();
  writeFirstRunData(*m);
  m->set("step", step);
  m->set("clear_world", step % 7);
  m->set("lastText", "手順" + std::to_string(step));
  m->set("settings", rt::Value(rt::Object::make({{"bgmVol", (step % 100) / 100.0}, {"soundNg", step % 2 == 0}})));
  const rt::Value chudan = m->get("chudan_data");
  for (int w = 1; w <= 7; ++w) {
    for (int s = 1; s <= 5; ++s) {
      const rt::ArrayPtr cell = chudan.get(w).get(s).array();
      for (int k = 0; k <= 50; ++k) cell->set(k, (step * 31 + w * 7 + s * 3 + k) % 997);
    }
  }
  return m;
}

void applyMap(rt::Object& data, const rt::ObjectPtr& m) {
  for (const auto& [k, v] : m->entries()) data.set(k, v);
}

bool matches(const rt::Object& data, const rt::ObjectPtr& m) {
  for (const auto& [k, v] : m->entries()) {
    if (!deepEquals(data.get(k), v)) return false;
  }
  return true;
}

using kptest::SaveRecord;
using kptest::sendRecord;

// Runs until it is killed (or, after 20 s, gives up and returns).
void child(int fd, int lastAcked, unsigned seed) {
  rt::Harness harness;
  rt::AppLifecycle lifecycle(harness.stage());
  sendRecord(fd, 'S', -1);
  auto app = std::make_shared<StoreApp>(harness);
  MyFileObject& store = app->store();

  const rt::Value loaded = store.data->get("step");
  const int step = loaded.isUndefined() ? -1 : loaded.toInt();
  const bool ok = step >= lastAcked && (step < 0 || matches(*store.data, mapFor(step))) && store.dialog() == nullptr;
  sendRecord(fd, 'L', step, ok);

  std::mt19937 rng(seed);
  int next = std::max(step, lastAcked) + 1;
  bool saved = false;
  auto save = [&] {
    applyMap(*store.data, mapFor(next));
    sendRecord(fd, 'B', next);
    sendRecord(fd, store.flush() ? 'A' : 'F', next);
    ++next;
    saved = true;
  };
  // A save with nothing new since the last one (which may write nothing at all).
  auto saveAgain = [&] {
    if (!saved) return;
    sendRecord(fd, 'B', next - 1);
    sendRecord(fd, store.flush() ? 'A' : 'F', next - 1);
  };
  harness.stage().addEventListener(rt::events::DEACTIVATE, [&](rt::Event&) { save(); });
  harness.stage().addEventListener(rt::events::DEACTIVATE, [&](rt::Event&) { saveAgain(); }, -1);

  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < giveUp) {
    const int action = static_cast<int>(rng() % 100);
    if (action < 62) {
      save();
    } else if (action < 70) {
      saveAgain();
    } else if (action < 85) {
      lifecycle.focusLost();               // the suspension save
      if (rng() % 2) save();               // a save while suspended writes nothing
      lifecycle.focusGained();
    } else if (action < 88) {
      lifecycle.close();                   // deactivate, exiting; saves go on to the end
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    }
  }
}

// A start that rewrites files (a carry-over, a repair, a merge) killed right after each of its
// durable replaces in turn: the start after the kill still finds everything the folder held.
TEST(FileStoreCrash, AKillAfterAnyWriteOfALoadKeepsWhatTheFolderHeld) {
  struct Case {
    const char* intent;
    void (*prepare)(StoreFolder&);
    const char* from;  // the "from" the next start must read
    int clearWorld;
  };
  const Case cases[] = {
      {"an older-format primary carried over",
       [](StoreFolder& f) { StoreFolder::write(f.prim(), rt::Value(rt::Object::make({{"from", "prim"}, {"clear_world", 7}}))); },
       "prim", 7},
      {"an older-format secondary carried over",
       [](StoreFolder& f) { StoreFolder::write(f.seco(), rt::Value(rt::Object::make({{"from", "seco"}, {"clear_world", 6}}))); },
       "seco", 6},
      {"a damaged primary repaired from the secondary",
       [](StoreFolder& f) {
         f.writeCopies(copyAt(9, "prim"), copyAt(8, "seco"));
         StoreFolder::truncateHalf(f.prim());
       },
       "seco", 80},
      {"a reserve file merged",
       [](StoreFolder& f) {
         f.writeCopies(copyAt(4, "prim"), copyAt(4, "seco"));
         StoreFolder::write(f.reserve(1), rt::Value(rt::Object::make({{"clear_world", 5}})));
       },
       "seco", 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    for (int killAt = 1;; ++killAt) {
      SCOPED_TRACE("killed after replace " + std::to_string(killAt));
      StoreFolder f;
      c.prepare(f);
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        int replaces = 0;
        rt::setReplaceHook([&](const rt::File&) {
          if (++replaces == killAt) ::_exit(9);
        });
        MyFileObject::getLocal("kumipa2");
        ::_exit(0);
      }
      int status = 0;
      ::waitpid(pid, &status, 0);
      ASSERT_TRUE(WIFEXITED(status));
      auto next = f.start();
      EXPECT_EQ(next->data->get("from").text(), c.from);
      EXPECT_EQ(next->data->get("clear_world").toInt(), c.clearWorld);
      EXPECT_TRUE(next->flush());
      if (WEXITSTATUS(status) == 0) break;  // the load ran to its end: every step was cut once
      ASSERT_LT(killAt, 20);
    }
  }
}

// Leaves the folder as a start must repair it, without touching the newest copy (which holds the
// last reported save): the other copy far behind or cut short, or the marker gone.
const char* roughen(StoreFolder& folder, unsigned how) {
  const int gp = StoreFolder::generation(folder.prim());
  const int gs = StoreFolder::generation(folder.seco());
  if (gp < 0 || gs < 0) return "";  // a first start: nothing to roughen yet
  const fs::path older = gp > gs ? folder.seco() : folder.prim();
  switch (how % 3) {
    case 0: {
      auto m = StoreFolder::map(older);
      if (!m || std::max(gp, gs) < 7) return "";
      m->set("savelastIterator", 1);
      StoreFolder::write(older, rt::Value(m));
      return "far behind";
    }
    case 1:
      StoreFolder::truncateHalf(older);
      return "damaged";
    default:
      fs::remove(folder.master());
      return "no marker";
  }
}

TEST(FileStoreCrash, NoKillLosesASaveThatWasReportedWritten) {
  StoreFolder folder;
  unsigned seed = 20240607;
  if (const char* s = std::getenv("KP_CRASH_SEED")) seed = static_cast<unsigned>(std::strtoul(s, nullptr, 10));
  int rounds = kDefaultRounds;
  if (const char* s = std::getenv("KP_CRASH_ROUNDS")) rounds = std::max(1, std::atoi(s));
  std::mt19937 rng(seed);
  int roughened = 0;

  int lastAcked = -1;
  int killedBeforeLoad = 0, killedInLoad = 0, killedInFlush = 0, killedBetween = 0;
  int acked = 0, refused = 0, inFlightKept = 0, loadsChecked = 0, lost = 0;
  for (int round = 0; round < rounds; ++round) {
    if (round % 4 == 3 && *roughen(folder, rng())) ++roughened;
    // From the first instant (the load takes a few ms) to well into a run of saves (a save with
    // its syncs takes some ms); one round in four dies within the load's time.
    const auto delay = rng() % 4 == 0 ? rng() % 8000 : rng() % 155000;
    const kptest::KilledChild killed = kptest::killAfter(std::chrono::microseconds(delay), [&](int fd) {
      child(fd, lastAcked, seed + static_cast<unsigned>(round) * 7919u);
    });
    ASSERT_TRUE(killed.bySigkill) << "round " << round << ": " << killed.ending;

    char lastKind = 0;
    bool sawStart = false, sawLoad = false;
    for (const SaveRecord& r : killed.records<SaveRecord>()) {
      lastKind = r.kind;
      switch (r.kind) {
        case 'S':
          sawStart = true;
          break;
        case 'L':
          sawLoad = true;
          ++loadsChecked;
          if (!r.ok) ++lost;
          EXPECT_TRUE(r.ok) << "round " << round << ": loaded step " << r.step << ", last written " << lastAcked;
          if (r.step > lastAcked) ++inFlightKept;
          break;
        case 'A':
          ++acked;
          lastAcked = std::max(lastAcked, r.step);
          break;
        case 'F':
          ++refused;
          break;
        default:
          break;
      }
    }
    if (!sawStart) ++killedBeforeLoad;
    else if (!sawLoad) ++killedInLoad;
    else if (lastKind == 'B') ++killedInFlush;
    else ++killedBetween;
  }

  // The start after the last kill, in this process.
  MyFileObject::test_NewRun();
  {
    rt::Harness harness;
    auto app = std::make_shared<StoreApp>(harness);
    const int step = app->store().data->get("step").toInt();
    EXPECT_GE(step, lastAcked);
    EXPECT_TRUE(matches(*app->store().data, mapFor(step)));
    EXPECT_EQ(app->store().dialog(), nullptr);
  }

  std::cout << "[ crash ] seed " << seed << ": " << rounds << " kills (" << killedBeforeLoad << " before the load, "
            << killedInLoad << " during the load, " << killedInFlush << " during a flush, " << killedBetween
            << " between flushes); " << roughened << " rounds started from a folder the load had to repair; "
            << acked << " flushes answered true, " << refused << " false; " << loadsChecked << " loads checked, "
            << inFlightKept << " found a later save than the last reported one; " << lost << " lost saves\n";
  RecordProperty("kills", rounds);
  RecordProperty("lost", lost);
  EXPECT_EQ(lost, 0);
}

}  // namespace
