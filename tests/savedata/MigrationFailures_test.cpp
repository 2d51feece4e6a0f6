// What a migration does when the server or the network lets it down: every request of the export,
// the cancel and the import failing in each way the network can fail, and downloads that are not
// one of our databases. The panel in view shows its notice, the store goes on saving, and a
// failed import leaves the player's database exactly as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MigrationFixture.h"

namespace {

using namespace migration;
using rt::testkit::ScriptedAnswer;
using rt::testkit::TestHttpsServer;

// The key and number here are the ones start() types or stores, and the good database carries the
// same key. An import succeeds only when they agree, so change them together.
constexpr const char* kGood = "res_stat=ok&savekey=AbCd1234&rand_id=9876";

// AskKey and Upload are the two requests of one export, Download and Check the first two of one
// import; Cancel stands alone.
enum class Step { AskKey, Upload, Cancel, Download, Check };

struct Failure {
  const char* what;
  ScriptedAnswer answer;
};

// Each entry fails for a single reason. The status 500 answer still carries "res_stat=ok", so only
// a client that looks at the status notices it, and the HTML page comes with status 200, so there
// only the body gives it away.
std::vector<Failure> networkFailures() {
  ScriptedAnswer closed;
  closed.closeWithoutAnswer = true;
  return {
      {"the server says ng", {200, "res_stat=ng"}},
      {"an HTML page", ScriptedAnswer::html(200, "Parking")},
      {"status 500", {500, "res_stat=ok"}},
      {"closed without an answer", closed},
  };
}

const char* pathOf(Step step) {
  switch (step) {
    case Step::AskKey: return "/ikou_ver2/get_savekey.php";
    case Step::Upload: return "/ikou_ver2/save_json.php";
    case Step::Cancel: return "/ikou_ver2/save_can.php";
    case Step::Download: return "/ikou_ver2/save_get.php";
    case Step::Check: return "/ikou_ver2/save_check.php";
  }
  // Every Step returns above; a new one without a case would end here with an empty path.
  return "";
}

// A download answer carrying `jsonStr`.
std::string download(const std::string& jsonStr) {
  // The value has to be encoded because Base64 may contain '+', '/' and '=', which mean something
  // else in a list of URL variables.
  return std::string(kGood) + "&" + rt::UrlVariables{{"jsonStr", jsonStr}}.encode();
}

// A database of ours holding one row, built with the SQLite store itself.
std::string databaseWith(const std::string& savekey, const std::string& extraSql = "") {
  // The database is built on a device of its own by pointing the app storage there, and the
  // defaults are restored afterwards. Callers therefore build it before they create the Device and
  // GameRun of their test.
  Device d;
  rt::Directories::setAppStorage(d.dir.path());
  MySqlLite::test_NewRun();
  {
    auto store = MySqlLite::getLocal("kumipa2");
    store->data->set("savekey", savekey);
    // Differs from the "mine" a player's own database gets below, so a row that came with the
    // import can be recognised.
    store->data->set("clear_star", "from elsewhere");
    store->flush();
    // Runs after the flush because the trigger needs the table etc_data_kumipa2 to exist already.
    if (!extraSql.empty()) store->oneSQL->connIns.exec(extraSql);
  }
  // The store has gone out of scope and the run is ended before the file is read as bytes.
  MySqlLite::test_NewRun();
  rt::Directories::resetToDefaults();
  return rt::base64Encode(fileBytes(d.user()));
}

// Starts the operation of `step` on the pop-up of a run (the steps before it answered well).
void start(GameRun& run, Step step) {
  DataIkouPop::show();
  if (step == Step::Cancel) {
    run.app->so->data->set("dataikou", 1);
    run.app->so->data->set("savekey", "AbCd1234");
    run.app->so->data->set("rand_id", "9876");
    // The pop-up was shown before the data said an export was pending, so it is closed and shown
    // again to come up on the panel with the cancel button.
    DataIkouPop::close();
    DataIkouPop::show();
    run.tap("sousin2_in.canBtn");
  } else if (step == Step::AskKey || step == Step::Upload) {
    // The same taps serve both steps: once the key is answered, the upload follows without further
    // input. Download and Check below are chained likewise.
    run.tap("top_in.okuruBtn");
    run.tap("sousin_in.sendBtn");
  } else {
    run.tap("top_in.torikomuBtn");
    run.type("jusin_in.input_mc.savekey_txt", "AbCd1234");
    run.type("jusin_in.input_mc.rand_id_txt", "9876");
    run.tap("jusin_in.jusinBtn");
  }
}

const char* noticeOf(Step step) {
  switch (step) {
    case Step::AskKey:
    case Step::Upload: return "sousin_in.ng_mc";
    case Step::Cancel: return "sousin2_in.ng_mc";
    // Download and Check share the import panel's notice.
    default: return "jusin_in.ng_mc";
  }
}

// Gives every request of the migration a good answer. A test calls this first and then scripts its
// one failing path again, which replaces the good answer.
void scriptAllWell(TestHttpsServer& server, const std::string& jsonStr) {
  server.script("/ikou_ver2/get_savekey.php", {200, kGood});
  server.script("/ikou_ver2/save_json.php", {200, kGood});
  server.script("/ikou_ver2/save_can.php", {200, "res_stat=ok"});
  server.script("/ikou_ver2/save_get.php", {200, download(jsonStr)});
  server.script("/ikou_ver2/save_check.php", {200, "res_stat=ok"});
  server.script("/ikou_ver2/save_comp.php", {200, "res_stat=ok"});
}

// Runs one failing case and checks what the player is left with.
void expectFailure(TestHttpsServer& server, Step step, const std::string& what, const std::function<void(GameRun&)>& provoke = {}) {
  SCOPED_TRACE(what + " at " + pathOf(step));
  Device device;
  GameRun run(device, server);
  // Makes sure there is a database on the device before its bytes are taken for comparison.
  ASSERT_TRUE(run.app->so->flush());
  const auto before = fileBytes(device.user());
  start(run, step);
  if (provoke) provoke(run);
  // A failed ASSERT leaves only this helper; the calling test carries on with its next case.
  ASSERT_TRUE(run.waitFor([&] { return run.visible(noticeOf(step)); }));
  EXPECT_FALSE(run.visible("tushinchu"));
  // The file is compared only for the import steps, where a failure must not have replaced it. The
  // torikomiSaikidou flag staying false goes with the store still saving below; the backup test
  // shows the opposite pair.
  if (step == Step::Download || step == Step::Check) {
    EXPECT_EQ(run.panel(), "jusin_in");
    EXPECT_EQ(fileBytes(device.user()), before) << "the player's database is untouched";
    EXPECT_FALSE(run.app->so->torikomiSaikidou);
  }
  EXPECT_TRUE(run.flushLands("after", "saved", device)) << "the store still saves";
}

TEST(MigrationFailures, EveryRequestFailingInEveryWayShowsItsNoticeAndKeepsTheStoreSaving) {
  TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  const std::string good = databaseWith("AbCd1234");
  // Five steps by four failures make twenty cases on one server, so all answers are scripted
  // afresh for each case.
  for (Step step : {Step::AskKey, Step::Upload, Step::Cancel, Step::Download, Step::Check}) {
    for (const Failure& f : networkFailures()) {
      scriptAllWell(server, good);
      server.script(pathOf(step), f.answer);
      expectFailure(server, step, f.what);
    }
  }
}

TEST(MigrationFailures, AnAnswerLaterThanFiveSecondsIsATimeOutAndIsIgnoredWhenItComes) {
  TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  for (Step step : {Step::Upload, Step::Check}) {
    scriptAllWell(server, databaseWith("AbCd1234"));
    ScriptedAnswer held{200, step == Step::Upload ? kGood : "res_stat=ok"};
    held.hold = true;
    server.script(pathOf(step), held);
    expectFailure(server, step, "held", [&](GameRun& run) {
      // Time moves on only once the server holds the request, so the wait is measured on a request
      // that is really outstanding.
      ASSERT_TRUE(run.waitFor([&] { return server.requestCount(pathOf(step)) >= 1; }));
      run.harness.advanceMs(4900);
      EXPECT_FALSE(run.visible(noticeOf(step))) << "not yet";
      // 4900 + 200 = 5100 ms, just past the five seconds.
      run.harness.advanceMs(200);
    });
    // Released after the notice has been checked, so the held answer cannot have caused it.
    server.release(pathOf(step));
  }
}

TEST(MigrationFailures, AServerWhoseCertificateDoesNotVerifyIsNeverTalkedTo) {
  TestHttpsServer untrusted;  // no TrustTestServer: its certificate is unknown
  // The export answers are all good, so AskKey can fail here only because of the certificate.
  scriptAllWell(untrusted, "");
  expectFailure(untrusted, Step::AskKey, "an untrusted certificate");
  expectFailure(untrusted, Step::Download, "an untrusted certificate");
}

TEST(MigrationFailures, ADownloadThatIsNotOneOfOurDatabasesIsRefusedBeforeAnythingIsReplaced) {
  TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  // The first two fail as data. The last two are real databases with the right key, so only the
  // added trigger or view can be the reason to refuse them.
  const std::vector<std::pair<const char*, std::string>> downloads = {
      {"corrupt Base64", "not*base64!"},
      {"bytes that are not a database", rt::base64Encode(std::vector<std::uint8_t>(5000, 'x'))},
      {"a database with a trigger",
       databaseWith("AbCd1234", "CREATE TRIGGER t AFTER UPDATE ON etc_data_kumipa2 BEGIN DELETE FROM etc_data_kumipa2; END")},
      {"a database with a view", databaseWith("AbCd1234", "CREATE VIEW v AS SELECT * FROM etc_data_kumipa2")},
  };
  for (const auto& [what, jsonStr] : downloads) {
    scriptAllWell(server, jsonStr);
    expectFailure(server, Step::Download, what);
    // No check request was sent, so the refusal came from looking at the download itself. The
    // server is shared by all cases, so the count must stay at 0 throughout.
    EXPECT_EQ(server.requestCount("/ikou_ver2/save_check.php"), 0u) << what;
  }
}

TEST(MigrationFailures, AnImportCarryingAnotherKeyIsUndoneFromTheBackupAndTheRunSavesNoMore) {
  TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  // Both databases are well formed and pass the checks on the download; only the key inside
  // differs from the typed AbCd1234, once with another value and once empty.
  for (const char* savekey : {"Other999", ""}) {
    SCOPED_TRACE(savekey);
    scriptAllWell(server, databaseWith(savekey));
    Device device;
    GameRun run(device, server);
    run.app->so->data->set("clear_star", "mine");
    ASSERT_TRUE(run.app->so->flush());
    start(run, Step::Download);
    ASSERT_TRUE(run.waitFor([&] { return run.visible("jusin_in.ng_mc"); }));
    EXPECT_EQ(stored(device.user(), "clear_star"), "mine") << "the backup is back in place";
    EXPECT_FALSE(fs::exists(device.temporary()));
    // Unlike a refused download, this import had already replaced the database, so the flag is set
    // and the run may not write over the restored file.
    EXPECT_TRUE(run.app->so->torikomiSaikidou);
    EXPECT_FALSE(run.app->so->flush());
  }
}

TEST(MigrationFailures, ASecondRequestWhileOneIsOutstandingIsRefusedAndNeverCallsBack) {
  TestHttpsServer server;
  rt::testkit::TrustTestServer trust(server);
  ScriptedAnswer held{200, "res_stat=ok"};
  held.hold = true;
  server.script("/slow", held);
  Device device;
  GameRun run(device, server);
  MyHTTP client("127.0.0.1:" + std::to_string(server.port()));
  int first = 0, second = 0;
  ASSERT_TRUE(client._request("slow", {}, [&](const rt::ObjectPtr&) { ++first; }));
  EXPECT_FALSE(client._request("slow", {}, [&](const rt::ObjectPtr&) { ++second; }));
  ASSERT_TRUE(run.waitFor([&] { return server.requestCount("/slow") == 1; }));
  server.release("/slow");
  ASSERT_TRUE(run.waitFor([&] { return first == 1; }));
  // Gives a second request, had it been queued after all, time to reach the server or call back
  // before the counts are read.
  rt::testkit::pumpFor(200);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(server.requestCount("/slow"), 1u);
}

}  // namespace
