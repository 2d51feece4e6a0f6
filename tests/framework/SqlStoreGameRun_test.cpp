// The game started with the SQLite save store: the real start-up on the headless stage writes the
// first-run data into the user database, a scene change backs it up, a suspension saves, and the
// next start loads what was saved.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "SpineFixture.h"
#include "framework/Loading.h"
#include "framework/Main.h"
#include "framework/SceneController.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/SqlConnection.h"
#include "runtime/launch/AppLifecycle.h"
#include "runtime/launch/LaunchOptions.h"
#include "savedata/MySqlLite.h"
#include "savedata/OneSQL.h"
#include "screens/SelectScene.h"

namespace {

namespace fs = std::filesystem;

// The value of one key as the user database (or its backup) holds it; "<none>" without a row.
std::string stored(const fs::path& db, const std::string& key) {
  rt::SqlConnection c;
  c.open(rt::File(db), rt::SqlConnection::Mode::Read);
  rt::SqlStatement s(c);
  s.text = "SELECT value FROM etc_data_kumipa2 WHERE key = ?";
  s.setParameter(0, rt::Value(key));
  try {
    s.execute();
  } catch (const rt::SqlError&) {
    return "<none>";  // not even the table yet
  }
  return s.getResult().data.empty() ? "<none>" : s.getResult().data[0]->get("value").toText();
}

struct SqlGameRun {
  SqlGameRun() : lifecycle(harness.stage()) {
    MySqlLite::test_NewRun();
    rt::LaunchOptions options;
    options.saveStore = "sqlite";
    rt::LaunchOptions::setCurrent(options);
    app = harness.start<Main>();
  }
  ~SqlGameRun() { MySqlLite::test_NewRun(); }

  bool changeTo(const SceneClass* c) {
    SceneController& scenes = *app->sceneController;
    scenes.toScene(c);
    return harness.stepUntil([&] { return scenes.getStartClass() == c && !scenes.loading->isShown(); }, 300);
  }

  rt::Harness harness;
  rt::AppLifecycle lifecycle;
  std::shared_ptr<Main> app;
};

TEST(SqlStoreGameRun, TheGameSavesInTheDatabaseBacksItUpAtASceneChangeAndLoadsItAtTheNextStart) {
  spine::AppFolder folder;
  const fs::path user = folder.dir.path() / "kumipa2DB.db";
  const fs::path backup = folder.dir.path() / "kumipa2DB_BACKUP.db";
  {
    SqlGameRun run;
    ASSERT_NE(dynamic_cast<MySqlLite*>(run.app->so.get()), nullptr);
    EXPECT_EQ(OneSQL::instance()->openErrFlg, 0) << OneSQL::instance()->errorMessage();
    EXPECT_EQ(stored(user, "ini"), "1");
    EXPECT_EQ(stored(user, "kagi_su"), "\n1\n1\n1\n");
    EXPECT_EQ(stored(backup, "ini"), "<none>") << "the first backup is the empty database";

    ASSERT_TRUE(run.changeTo(SceneClass::of<SelectScene>()));
    EXPECT_EQ(stored(backup, "ini"), "1");

    run.app->so->data->set("clear_star", 7);
    run.lifecycle.focusLost();
    EXPECT_EQ(stored(user, "clear_star"), "7") << "saved on suspension";
    EXPECT_NE(stored(user, "lastAppData"), "<none>");
    run.lifecycle.focusGained();
  }
  SqlGameRun again;
  EXPECT_EQ(again.app->so->data->get("clear_star").toText(), "7");
  EXPECT_EQ(again.app->so->data->get("ini").toText(), "1");
  // Every stage's progress array comes back whole, three levels deep.
  const rt::Value chudan = again.app->so->data->get("chudan_data");
  EXPECT_EQ(chudan.get(7).get(1).array()->length(), rt::Value(again.app->so->data->get("back_data")).get(7).get(1).array()->length());
  EXPECT_GT(chudan.get(6).get(5).array()->length(), 1u);
}

}  // namespace
