// Runs of the game on the SQLite store against the loopback server scripted as the migration
// server: each Device is an app-storage folder of its own (a phone), each Run a start of the game
// on it with the real start-up, the migration pop-up driven by taps and typing.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/GameArt.h"
#include "framework/Main.h"
#include "framework/SceneClass.h"
#include "framework/SceneController.h"
#include "framework/Loading.h"
#include "runtime/core/Base64.h"
#include "runtime/display/MovieClip.h"
#include "runtime/display/TextField.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/Clipboard.h"
#include "runtime/platform/Directories.h"
#include "runtime/platform/SqlConnection.h"
#include "runtime/platform/UrlVariables.h"
#include "runtime/testing/Pump.h"
#include "runtime/testing/TempDir.h"
#include "runtime/testing/TestHttpsServer.h"
#include "runtime/launch/AppLifecycle.h"
#include "runtime/launch/LaunchOptions.h"
#include "savedata/DataIkouPop.h"
#include "savedata/MyHTTP.h"
#include "savedata/MySqlLite.h"
#include "savedata/OneSQL.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"
#include "support/InHouseAdvertPages.h"

namespace migration {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> fileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The value of a key in the store's table of a database file; "<none>" without the row.
inline std::string stored(const fs::path& db, const std::string& key) {
  rt::SqlConnection c;
  c.open(rt::File(db), rt::SqlConnection::Mode::Read);
  rt::SqlStatement s(c);
  s.text = "SELECT value FROM etc_data_kumipa2 WHERE key = ?";
  s.setParameter(0, rt::Value(key));
  s.execute();
  return s.getResult().data.empty() ? "<none>" : s.getResult().data[0]->get("value").toText();
}

// A form field of a recorded request body.
inline std::string field(const rt::testkit::RecordedRequest& r, const std::string& name) {
  return rt::UrlVariables::decode(r.body).get(name).value_or("<none>");
}

// The migration server's requests, in order (the install ping goes to the same host).
inline std::vector<rt::testkit::RecordedRequest> ikouRequests(const rt::testkit::TestHttpsServer& server) {
  std::vector<rt::testkit::RecordedRequest> out;
  for (const auto& r : server.requests()) {
    if (r.path.starts_with("/ikou_ver2/")) out.push_back(r);
  }
  return out;
}

struct Device {
  rt::testkit::TempDir dir;
  fs::path user() const { return dir.path() / "kumipa2DB.db"; }
  fs::path backup() const { return dir.path() / "kumipa2DB_BACKUP.db"; }
  fs::path temporary() const { return dir.path() / "kumipa2DB.dbtmp"; }
};

class GameRun {
 public:
  GameRun(const Device& device, const rt::testkit::TestHttpsServer& server) : lifecycle(harness.stage()) {
    static const bool art = GameArt::loadAll() > 0;
    EXPECT_TRUE(art);
    rt::Directories::setAppStorage(device.dir.path());
    forget();
    rt::LaunchOptions options;
    options.saveStore = "sqlite";
    options.apiHost = "127.0.0.1:" + std::to_string(server.port());
    rt::LaunchOptions::setCurrent(options);
    app = harness.start<Main>();
    settle();
  }
  ~GameRun() {
    forget();
    rt::LaunchOptions::setCurrent(rt::LaunchOptions{});
    rt::Directories::resetToDefaults();
  }
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  static void forget() {
    if (auto* pop = DataIkouPop::instance()) pop->dispose();
    MySqlLite::test_NewRun();
  }

  DataIkouPop& pop() { return *DataIkouPop::instance(); }
  rt::DisplayObject* part(std::string_view path) { return DataIkouPop::instance() ? pop().part(path) : nullptr; }
  bool visible(std::string_view path) {
    rt::DisplayObject* p = part(path);
    return p && p->visible();
  }
  std::string text(std::string_view path) {
    auto* t = dynamic_cast<rt::TextField*>(part(path));
    return t ? t->text() : "<none>";
  }
  // The panel in view, by name; "" when none.
  std::string panel() {
    rt::MovieClip* shown = DataIkouPop::instance() ? pop().panelShown() : nullptr;
    return shown ? shown->name() : "";
  }
  bool popOnTop() {
    return DataIkouPop::isShown() && topOnScreen(*app) == pop().popMc();
  }

  void tap(std::string_view path) {
    rt::DisplayObject* target = part(path);
    ASSERT_NE(target, nullptr) << path;
    harness.tap(rt::Harness::centreOf(*target));
    harness.step(2);
  }
  void type(std::string_view fieldPath, const std::string& text) {
    tap(fieldPath);
    harness.typeText(text);
    harness.step();
  }
  // Frames until the condition holds, with real time for the server's answers.
  bool waitFor(const std::function<bool()>& cond) { return rt::testkit::pumpUntil(cond, 20000); }
  void settle() { harness.stepUntil([&] { return !app->sceneController->loading->isShown(); }, 400); }
  bool changeTo(const SceneClass* c) {
    SceneController& scenes = *app->sceneController;
    scenes.toScene(c);
    return harness.stepUntil([&] { return scenes.getStartClass() == c && !scenes.loading->isShown(); }, 400);
  }
  bool flushLands(const std::string& key, const std::string& value, const Device& device) {
    app->so->data->set(key, value);
    return app->so->flush() && stored(device.user(), key) == value;
  }

  rt::Harness harness;
  NoAdvertPages noAdvertPages;  // the title's advert must not hold the pop-up's run
  rt::AppLifecycle lifecycle;
  std::shared_ptr<Main> app;
};

}  // namespace migration
