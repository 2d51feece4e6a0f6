// The analytics queue: names and tokens, the per-frame step, the stored queue and lists, and
// delivery against the loopback server under a phone's profile (the desktop sends nothing).
#include "services/MyAnalytics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/SpineFixture.h"
#include "framework/quillkit/Device.h"
#include "runtime/core/Runtime.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/HttpSettings.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TestHttpsServer.h"
#include "BadAnswers.h"
#include "PhoneProfile.h"

namespace {

using rt::testkit::ScriptedAnswer;

const std::string kEvents(MyAnalytics::EVENT_PATH);

// The "prefix" of each request the server saw, in order.
std::vector<std::string> prefixes(const rt::testkit::TestHttpsServer& server) {
  // For a line holding "&prefix=RV-Hint&rnd=5 HTTP/1.1" this yields "RV-Hint": 7 is the length of
  // "prefix=", and the value ends at the next ampersand or at the space before the protocol. Lines
  // without a prefix are left out, so the result can be shorter than the request count.
  std::vector<std::string> out;
  for (const std::string& line : server.requestLines(kEvents)) {
    const std::size_t at = line.find("prefix=");
    if (at != std::string::npos) out.push_back(line.substr(at + 7, line.find_first_of("& ", at) - at - 7));
  }
  return out;
}

// A bare application object on the loopback API host, under a profile, with one queue.
struct QueueRig {
  // The profile is the first member, so it is in force before the application object is built. The
  // host is set here because the port is known only once the server runs.
  explicit QueueRig(rt::DeviceInfo::Profile p = rt::DeviceInfo::Profile::Android) : profile(p) {
    rig.main->domain = "127.0.0.1:" + std::to_string(server.port());
  }
  // Kept apart from the constructor because a queue reads its stored lists when it is created: a
  // test that needs earlier data writes it first and calls this afterwards.
  MyAnalytics& make() {
    analytics = std::make_unique<MyAnalytics>();
    return *analytics;
  }
  // One frame, then whatever the network has to say, with the clock standing still.
  void frame() {
    rig.harness.step();
    rt::testkit::settleFor(20);
  }
  // Frames until the queue is empty and nothing is in flight.
  bool drain(int maxFrames = 60) {
    // The check precedes each frame, so an idle queue costs none. False means that maxFrames
    // frames were used up.
    for (int i = 0; i < maxFrames; ++i) {
      if (analytics->waitingTokens().empty() && !analytics->sendingEvent()) return true;
      rig.harness.step();
      // Lets the request started by this frame finish before the next one, since the queue has one
      // event in flight at a time. The result is ignored; the loop's own check decides.
      rt::testkit::settleUntil([&] { return !analytics->sendingEvent(); }, 2000);
    }
    return false;
  }
  // Reads the application's live data; tests that care about what was written out look at
  // primaryOnDisk() instead.
  std::string stored(std::string_view key) const { return rig.main->so->data->get(key).toText(); }
  // Matches part of a line, so a short fragment also counts longer lines that contain it.
  std::size_t lines(const std::string& fragment) const { return rig.harness.traceLog().count(fragment); }

  PhoneProfile profile;
  spine::ControllerRig rig;
  rt::testkit::TestHttpsServer server;
  rt::testkit::TrustTestServer trust{server};
  // Declared last so that it is destroyed first, while the application object and the server still
  // exist.
  std::unique_ptr<MyAnalytics> analytics;
};

TEST(MyAnalytics, NamesAreNormalisedAndCheckedBeforeTheyAreQueued) {
  QueueRig q(rt::DeviceInfo::Profile::Desktop);
  MyAnalytics& a = q.make();
  struct Case {
    std::string name;
    bool queued;
    std::string token;
  };
  const std::vector<Case> cases = {
      {"Stage_Clear_001", true, "Stage-Clear-001"}, {"RV-Hint", true, "RV-Hint"}, {"a b", false, ""},
      {"a&b", false, ""}, {"a@b", false, ""}, {"", false, ""}, {"ステージ", false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The queue and the log grow from case to case, so each case compares with the counts just
    // before it.
    const auto before = a.waitingTokens().size();
    const std::string refused = "[MyAnalytics] <WARNING> sendEvent() @ 使用不可の文字が含まれているためイベントのため送信しません。 Event: ";
    const auto warnings = q.lines(refused);
    a.sendEvent(c.name);
    EXPECT_EQ(a.waitingTokens().size(), before + (c.queued ? 1 : 0));
    // Underscores become hyphens before queueing: Stage_Clear_001 waits as Stage-Clear-001.
    if (c.queued) { EXPECT_EQ(a.waitingTokens().back(), c.token); }
    EXPECT_EQ(q.lines(refused), warnings + (c.queued ? 0u : 1u));
    // The warning shows the name as the caller gave it, not a normalised form.
    if (!c.queued) { EXPECT_EQ(q.rig.harness.traceLog().lines().back(), refused + c.name); }
  }
  a.sendEventUnique("First_Play");
  a.sendEventUnique("no way");
  a.sendStageEvent(7, true);
  a.sendStageEvent(12, false);
  EXPECT_EQ(q.lines("[MyAnalytics] sendEventUnique() @ Event: First-Play"), 1u);
  EXPECT_EQ(q.lines("[MyAnalytics] <WARNING> sendEventUnique() @ 使用不可の文字が含まれているためイベントのため送信しません。 Event: no way"), 1u);
  // The first character tells the kinds apart: none for a plain event, * for a unique one, # for a
  // stage event. Stage 7 cleared becomes #F007C and stage 12 begun #F012B, the number padded to
  // three digits. The refused "no way" leaves no token.
  EXPECT_EQ(a.waitingTokens(), (std::vector<std::string>{"Stage-Clear-001", "RV-Hint", "*First-Play", "#F007C", "#F012B"}));
  EXPECT_EQ(q.stored(MyAnalytics::KEY_WAITING), "Stage-Clear-001,RV-Hint,*First-Play,#F007C,#F012B")
      << "stored as soon as it is queued";
}

TEST(MyAnalytics, TokensAndShortNamesGoBothWays) {
  struct Case {
    std::string token, name, shortName;
    bool unique, stage;
    std::string logName;
  };
  const std::vector<Case> cases = {
      {"RV-Hint", "RV-Hint", "RV-Hint", false, false, "RV-Hint"},
      {"*RV-Hint", "RV-Hint", "RV-Hint", true, false, "RV-Hint(Unique)"},
      {"#F001B", "Stage-First-001-Begin", "F001B", false, true, "Stage-First-001-Begin(Stage)"},
      {"#F007C", "Stage-First-007-Clear", "F007C", false, true, "Stage-First-007-Clear(Stage)"},
      {"#T030C", "Stage-Total-030-Clear", "T030C", false, true, "Stage-Total-030-Clear(Stage)"},
      {"#Stage-First-002-Clear", "Stage-First-002-Clear", "F002C", false, true, "Stage-First-002-Clear(Stage)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    const MyAnalyticsEvent e = MyAnalyticsEvent::fromToken(c.token);
    EXPECT_EQ(e.eventName, c.name);
    EXPECT_EQ(e.shortName, c.shortName);
    EXPECT_EQ(e.isUnique, c.unique);
    EXPECT_EQ(e.isStageEvent, c.stage);
    EXPECT_EQ(e.logName(), c.logName);
    // Compares events rather than tokens, because the long form #Stage-First-002-Clear is accepted
    // on reading but written back as the short #F002C.
    EXPECT_EQ(MyAnalyticsEvent::fromToken(e.token()), e);
  }
  EXPECT_EQ(MyAnalyticsEvent::stage("Stage-First-007-Clear").token(), "#F007C");
}

TEST(MyAnalytics, AStoredQueueLoadsInOrderAndDamagedPiecesAreDropped) {
  QueueRig q(rt::DeviceInfo::Profile::Desktop);
  // Six pieces: three sound tokens, then an empty one, a lone * and a lone #. The last three name
  // no event, and each is dropped with its own warning.
  q.rig.main->so->data->set(MyAnalytics::KEY_WAITING, "RV-Hint,*RV-Hint,#F001B,,*,#");
  // A number where text belongs: the list of delivered unique events counts as empty, so *RV-Hint
  // below is not taken for a duplicate.
  q.rig.main->so->data->set(MyAnalytics::KEY_SENT_UNIQUE, 42);
  MyAnalytics& a = q.make();
  EXPECT_EQ(a.waitingTokens(), (std::vector<std::string>{"RV-Hint", "*RV-Hint", "#F001B"}));
  EXPECT_EQ(q.lines("[MyAnalytics] <WARNING> readList() @ "), 3u);
  EXPECT_EQ(q.lines("[MyAnalytics] <WARNING> textFromDB() @ "), 1u) << "a stored number reads as nothing";

  // The desktop sends nothing: each event counts as delivered when it leaves, one per frame.
  q.frame();
  EXPECT_EQ(a.waitingTokens().size(), 2u);
  EXPECT_EQ(q.lines("[MyAnalytics] iOS または Android 環境ではないので実際には送信しません。"), 1u);
  // Counted before the queue drains, because the later "RV-Hint(Unique)" line contains this text
  // as well.
  EXPECT_EQ(q.lines("[MyAnalytics] イベント送信完了 @ Event: RV-Hint"), 1u);
  ASSERT_TRUE(q.drain());
  EXPECT_EQ(q.lines("[MyAnalytics] イベント送信完了 @ Event: RV-Hint(Unique)"), 1u);
  EXPECT_EQ(q.lines("[MyAnalytics] イベント送信完了 @ Event: Stage-First-001-Begin(Stage)"), 1u);
  EXPECT_TRUE(q.server.requests().empty());
  ASSERT_TRUE(q.rig.folder.primaryOnDisk());
  // Delivered events are kept without their marks, *RV-Hint as RV-Hint and #F001B as F001B. The
  // plain RV-Hint leaves no entry, so plain events can be sent again and again.
  EXPECT_EQ(q.rig.folder.primaryOnDisk()->get(MyAnalytics::KEY_SENT_UNIQUE).toText(), "RV-Hint");
  EXPECT_EQ(q.rig.folder.primaryOnDisk()->get(MyAnalytics::KEY_SENT_STAGE).toText(), "F001B");
  EXPECT_EQ(q.rig.folder.primaryOnDisk()->get(MyAnalytics::KEY_WAITING).toText(), "");
}

TEST(MyAnalytics, EventsDeliveredOnceAreDroppedAtTheHeadAndUseUpTheFrame) {
  QueueRig q;
  q.server.script(kEvents, {.body = "OK"});
  // Stands for a delivery in an earlier run, and has to be stored before the queue is made.
  q.rig.main->so->data->set(MyAnalytics::KEY_SENT_STAGE, "F003C");
  MyAnalytics& a = q.make();
  ASSERT_TRUE(a.production());
  // Queueing does not look for duplicates: both calls wait in the queue, and the second is dropped
  // only when it reaches the head, after the first was delivered. Four events thus make two
  // requests.
  a.sendEventUnique("Tutorial");
  a.sendEventUnique("Tutorial");
  a.sendStageEvent(3, true);  // delivered in an earlier run
  a.sendStageEvent(3, false);
  ASSERT_TRUE(q.drain());
  EXPECT_EQ(prefixes(q.server), (std::vector<std::string>{"Tutorial", "Stage-First-003-Begin"}));
  EXPECT_EQ(q.stored(MyAnalytics::KEY_SENT_UNIQUE), "Tutorial");
  EXPECT_EQ(q.stored(MyAnalytics::KEY_SENT_STAGE), "F003C,F003B");

  // A duplicate at the head takes the frame's turn: the event behind it waits for the next frame.
  a.sendEventUnique("Tutorial");
  a.sendEvent("RV-Hint");
  q.frame();
  // The first frame only discards the duplicate and starts no request; the second frame takes
  // RV-Hint.
  EXPECT_EQ(a.waitingTokens(), std::vector<std::string>{"RV-Hint"});
  EXPECT_FALSE(a.sendingEvent());
  q.frame();
  EXPECT_TRUE(a.waitingTokens().empty());
}

// Every queued event meets exactly one 2xx answer, in order, whatever came before it.
TEST(MyAnalytics, BadAnswersRepeatTheEventThirtySecondsLater) {
  for (const auto& row : badanswers::rows()) {
    SCOPED_TRACE(row.what);
    QueueRig q;
    // The 64 KiB row must exceed the cap, and 16 KiB still leaves ample room for the other bodies,
    // the longest plain one being 400 bytes.
    rt::HttpSettings::get().maxAnswerBytes = 16 * 1024;
    q.server.scriptSequence(kEvents, {row.answer, ScriptedAnswer{.body = "OK"}});
    MyAnalytics& a = q.make();
    a.sendEvent("RV-Hint");
    a.sendEvent("IS-SceneChange");
    q.frame();
    ASSERT_TRUE(rt::testkit::settleUntil([&] { return q.server.requestCount(kEvents) == 1; }));
    if (row.is2xx) {
      ASSERT_TRUE(rt::testkit::settleUntil([&] { return !a.sendingEvent(); }));
    } else {
      // A held answer never fails by itself, so virtual time has to reach the time-out; the other
      // bad rows fail without the clock moving.
      if (row.answer.hold) q.rig.harness.advanceMs(MyAnalytics::kTimeoutSec * 1000);
      // A complete answer with a bad status is refused in the success handler, while a broken,
      // oversized or timed-out one goes through error(). Either way one attempt leaves exactly one
      // line, hence the sum.
      ASSERT_TRUE(rt::testkit::settleUntil([&] { return q.lines("<WARNING> apiSuccessHandler()") + q.lines("<ERROR> error() @") == 1; }));
      ASSERT_TRUE(a.sendingEvent()) << "still in flight, waiting for its repeat";
      q.rig.harness.advanceMs(29000);
      rt::testkit::settleFor(20);
      EXPECT_EQ(q.server.requestCount(kEvents), 1u) << "nothing before the retry delay";
      // 29 s and 1 s make up the 30 s delay; only now may the repeat go out and get its OK.
      q.rig.harness.advanceMs(1000);
      ASSERT_TRUE(rt::testkit::settleUntil([&] { return !a.sendingEvent(); }));
    }
    // Matters for the held row: its late body arrives after the repeat has already delivered the
    // event and must not count as a second delivery.
    q.server.release(kEvents);
    ASSERT_TRUE(q.drain());
    rt::testkit::settleFor(100);
    const std::vector<std::string> expected = row.is2xx
                                                  ? std::vector<std::string>{"RV-Hint", "IS-SceneChange"}
                                                  : std::vector<std::string>{"RV-Hint", "RV-Hint", "IS-SceneChange"};
    EXPECT_EQ(prefixes(q.server), expected);
    EXPECT_EQ(q.lines("[MyAnalytics] イベント送信完了 @ Event: RV-Hint"), 1u);
    EXPECT_EQ(q.lines("[MyAnalytics] イベント送信完了 @ Event: IS-SceneChange"), 1u);
    EXPECT_EQ(q.stored(MyAnalytics::KEY_WAITING), "");
    // The settings are shared by the whole process, so the default goes back before the next row
    // or test.
    rt::HttpSettings::get().maxAnswerBytes = rt::HttpSettings{}.maxAnswerBytes;
  }
}

TEST(MyAnalytics, QueryValuesArePercentEncoded) {
  QueueRig q(rt::DeviceInfo::Profile::Ios);
  q.server.script(kEvents, {.body = "OK"});
  q.rig.main->so->data->set("install", 1);
  // Unencoded, this value would end at the ampersand and add a parameter x of its own. Encoded, &
  // becomes %26 and = becomes %3D, and the date stays one value.
  q.rig.main->so->data->set("install_date_label", "2026-01-01&x=1");
  q.rig.main->so->data->set("event_user_kubun", 0);
  MyAnalytics& a = q.make();
  a.sendEvent("RV-Hint");
  ASSERT_TRUE(q.drain());
  ASSERT_EQ(q.server.requests().size(), 1u);
  const std::string line = q.server.requests()[0].requestLine;
  // Only the start of the line is compared, because the rnd value that follows is random.
  EXPECT_EQ(line.rfind("GET " + kEvents + "?app_id=126&os=1&v_no=&event_user_kubun=0&install_date=2026-01-01%26x%3D1&prefix=RV-Hint&rnd=", 0), 0u)
      << line;
}

TEST(MyAnalytics, ASuspensionAbortsTheRequestAndStoresTheEventInFlightFirst) {
  QueueRig q;
  // Keeps the first request unanswered, so that the suspension finds it in flight.
  q.server.script(kEvents, {.body = "OK", .hold = true});
  MyAnalytics& a = q.make();
  a.sendEvent("RV-Hint");
  a.sendEvent("IS-SceneChange");
  q.frame();
  ASSERT_TRUE(rt::testkit::settleUntil([&] { return q.server.requestCount(kEvents) == 1; }));
  EXPECT_EQ(q.stored(MyAnalytics::KEY_WAITING), "RV-Hint,IS-SceneChange") << "the event in flight stays stored";
  a.onDeactivate();
  // The aborted event returns to the head, ahead of IS-SceneChange, so the order survives the
  // suspension.
  EXPECT_EQ(a.waitingTokens(), (std::vector<std::string>{"RV-Hint", "IS-SceneChange"}));
  EXPECT_EQ(q.rig.folder.primaryOnDisk()->get(MyAnalytics::KEY_WAITING).toText(), "RV-Hint,IS-SceneChange");
  q.server.release(kEvents);
  rt::testkit::settleFor(200);
  // A suspended queue starts nothing even when a frame runs; sending resumes only after
  // onActivate().
  q.frame();
  EXPECT_EQ(q.lines("イベント送信完了"), 0u) << "the abandoned answer delivers nothing, and the queue waits";

  a.onActivate();
  ASSERT_TRUE(q.drain());
  // RV-Hint reaches the server twice because its first answer was abandoned: an event may be sent
  // more than once, but is not lost.
  EXPECT_EQ(prefixes(q.server), (std::vector<std::string>{"RV-Hint", "RV-Hint", "IS-SceneChange"}));
}

TEST(MyAnalytics, WithoutAnApiHostAPhoneKeepsItsEvents) {
  QueueRig q;
  q.rig.main->domain.clear();
  MyAnalytics& a = q.make();
  a.sendEvent("RV-Hint");
  q.frame();
  q.frame();
  EXPECT_EQ(q.lines("[MyAnalytics] <WARNING> sendLoop() @ API サーバーが設定されていないため送信しません。"), 1u);
  // Unlike the desktop, where an unsent event counts as delivered, a phone without a host holds on
  // to it. The two frames share one warning.
  EXPECT_EQ(q.stored(MyAnalytics::KEY_WAITING), "RV-Hint");
  EXPECT_TRUE(q.server.requests().empty());
}

}  // namespace
