// The install ping against the loopback server: which ping a launch sends, what a success
// stores, and that a failure or a missing host changes nothing.
#include <gtest/gtest.h>

#include "framework/Main.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/HttpSettings.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"
#include "BadAnswers.h"
#include "services/MyDB.h"
#include "support/MemoryStore.h"

namespace {

const std::string kPing = "/install/kumipa2_install.php";

struct PingRig {
  // Runs on the real clock, so the waits below take real time. The members already exist here,
  // which is why the server's port can be read.
  PingRig() {
    rt::Runtime::reset(false);
    app.domain = "127.0.0.1:" + std::to_string(server.port());
  }
  // Sends this launch's ping and waits for it to settle (a launch that sends nothing keeps its
  // in-flight mark for the run).
  void launch(bool sends = true) {
    // A new MyDB over the same store plays the next start of the program: the in-flight mark is
    // fresh, the stored keys remain.
    db = std::make_unique<MyDB>();
    db->_install(store);
    if (sends) {
      // The mark returns to 0 on success and on failure alike, so this shows that the ping is
      // over, not that it was recorded.
      ASSERT_TRUE(rt::testkit::pumpUntil([&] { return db->install_chu == 0; }, 10000));
    } else {
      // Waiting for the mark would only run into the limit here, so the loop gets a short while in
      // which an unwanted request could show up.
      rt::testkit::pumpFor(200);
    }
  }
  // Gives the whole request line, protocol included, or an empty string when nothing was sent.
  std::string lastQuery() const {
    const auto r = server.requests();
    return r.empty() ? "" : r.back().requestLine;
  }

  rt::testkit::TestHttpsServer server;
  rt::testkit::TrustTestServer trust{server};
  Main app;  // configuration only
  std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
  std::unique_ptr<MyDB> db;
};

TEST(MyDB, AFirstLaunchSendsTheInstallPingAndASuccessRecordsTheDay) {
  PingRig rig;
  rig.server.script(kPing, {200, "ok"});
  rig.launch();
  const std::string q = rig.lastQuery();
  EXPECT_EQ(q.rfind("GET " + kPing + "?ram=", 0), 0u) << q;
  // The closing space is part of the check: app_id must be the last parameter, so a first ping
  // cannot carry an install date.
  EXPECT_NE(q.find("&os=2&mode=ini&app_id=126 "), std::string::npos) << q;
  EXPECT_EQ(q.find("install_date"), std::string::npos);
  const std::string today = MyDB::dateLabel(rt::wallTime());
  EXPECT_EQ(rig.store->data->get("install").toInt(), 1);
  EXPECT_EQ(rig.store->data->get("install_date_label").toText(), today);
  EXPECT_EQ(rig.store->data->get("active_label").toText(), today);
  // The three keys go out in a single flush.
  EXPECT_EQ(rig.store->flushCount, 1);

  rig.launch(false);  // the same day: nothing
  EXPECT_EQ(rig.server.requestCount(kPing), 1u);
}

TEST(MyDB, ALaunchOnAnotherDaySendsTheActivityPing) {
  PingRig rig;
  rig.server.script(kPing, {200, "ok"});
  rig.store->data->set("install", 1);
  // Both stored days lie in the past and differ, so the checks can tell which one is sent and
  // which one is replaced: the install day travels in the query and stays, the active day becomes
  // today.
  rig.store->data->set("install_date_label", "2025-12-30");
  rig.store->data->set("active_label", "2025-12-31");
  rig.launch();
  EXPECT_NE(rig.lastQuery().find("&mode=act&app_id=126&install_date=2025-12-30 "), std::string::npos)
      << rig.lastQuery();
  EXPECT_EQ(rig.store->data->get("install_date_label").toText(), "2025-12-30");
  EXPECT_EQ(rig.store->data->get("active_label").toText(), MyDB::dateLabel(rt::wallTime()));
}

TEST(MyDB, AFailedPingLeavesTheKeysForTheNextLaunch) {
  PingRig rig;
  rig.server.script(kPing, {200, "", "text/plain", 0, false, true});  // closes without an answer
  rig.launch();
  EXPECT_EQ(rig.server.requestCount(kPing), 1u);
  EXPECT_FALSE(rig.store->data->has("install"));
  // No flush means that the store was left alone altogether, so the next launch starts again as a
  // first one.
  EXPECT_EQ(rig.store->flushCount, 0);
}

TEST(MyDB, AnErrorAnswerIsAFailedPingToo) {
  for (int status : {404, 500, 503}) {
    PingRig rig;
    // These answers arrive complete, so only the status can mark them as failures. Each status
    // gets a new rig and with it an empty store.
    rig.server.script(kPing, {status, "error"});
    rig.launch();
    EXPECT_EQ(rig.server.requestCount(kPing), 1u);
    EXPECT_FALSE(rig.store->data->has("install")) << status;
    EXPECT_EQ(rig.store->flushCount, 0) << status;
  }
}

TEST(MyDB, WithoutAHostNothingIsSent) {
  PingRig rig;
  rig.app.domain.clear();
  // Uses the waiting form on purpose: without a host the mark does not stay set, unlike on a
  // launch that has already pinged that day.
  rig.launch();
  rt::testkit::pumpFor(100);
  EXPECT_EQ(rig.server.requests().size(), 0u);
  EXPECT_FALSE(rig.store->data->has("install"));
}

TEST(MyDB, DateLabelsAreTheLocalDayWithLeadingZeros) {
  rt::CalendarTime t;
  t.year = 2026;
  t.month = 3;
  t.day = 7;
  // Late in the evening the UTC date is already the 8th in zones west of Greenwich, so there a
  // label built from UTC would fail.
  t.hours = 23;
  EXPECT_EQ(MyDB::dateLabel(rt::fromLocalCalendar(t)), "2026-03-07");
}

}  // namespace

namespace {

// The ping over bad answers, on the virtual clock so that its 30 s time-out falls when the test
// says: only a 2xx answer records the install.
TEST(MyDB, OnlyA2xxAnswerRecordsTheInstall) {
  for (const auto& row : badanswers::rows()) {
    SCOPED_TRACE(row.what);
    rt::testkit::TestHttpsServer server;
    rt::testkit::TrustTestServer trust{server};
    rt::Runtime::reset(true);
    // Below the 64 KiB of the oversized row, so that its answer is refused.
    rt::HttpSettings::get().maxAnswerBytes = 16 * 1024;
    Main app;
    app.domain = "127.0.0.1:" + std::to_string(server.port());
    auto store = std::make_shared<MemoryStore>();
    server.script(kPing, row.answer);
    MyDB db;
    db._install(store);
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return server.requestCount(kPing) == 1; }));
    if (row.answer.hold) {
      rt::testkit::settleFor(50);
      // Still in flight: the held request has reached the server, and nothing but the time-out can
      // end it.
      EXPECT_EQ(db.install_chu, 1);
      rt::Runtime::get().loop().advanceBy(MyDB::kTimeoutMs);
      EXPECT_EQ(db.install_chu, 0) << "abandoned at its time-out";
      // Released only after the time-out, so the late 200 reaches a ping that was given up; the
      // checks below show that it records nothing.
      server.release(kPing);
    }
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return db.install_chu == 0; }));
    // Real time in which a late answer or an unwanted repeat could still arrive before the store
    // and the request count are checked.
    rt::testkit::settleFor(100);
    EXPECT_EQ(store->data->get("install").toInt(), row.is2xx ? 1 : 0);
    EXPECT_EQ(store->data->has("active_label"), row.is2xx);
    EXPECT_EQ(store->flushCount, row.is2xx ? 1 : 0);
    EXPECT_EQ(server.requestCount(kPing), 1u) << "nothing is repeated in this run";
    // Puts the process-wide default back for whatever runs next.
    rt::HttpSettings::get().maxAnswerBytes = rt::HttpSettings{}.maxAnswerBytes;
  }
}

}  // namespace
