// The save store through whole runs of the app on the headless stage: the store is opened by the
// application object at start-up, the runtime's activate, deactivate and exiting events come as
// the desktop runtime raises them, and a run ends by being killed, with no exiting event and no
// clean-up, as the phone's system ends a suspended app.
//
// The application object's own start-up sequence comes later; here a small stand-in opens the
// store, writes the first-run data and saves on suspension the way the lifecycle does.
#include <gtest/gtest.h>

#include "FileStoreFixture.h"
#include "runtime/core/Event.h"
#include "runtime/testing/Harness.h"
#include "runtime/launch/AppLifecycle.h"
#include "savedata/MfoAlertDialog.h"
#include "support/KilledChild.h"

namespace {

constexpr int kSuspendedAt = 1700000123;

// One run of the app: start-up, then the lifecycle's suspension save on the runtime's deactivate
// event (the time, and the live scene's progress).
class AppRun {
 public:
  AppRun() : lifecycle(harness.stage()) {
    app = std::make_shared<StoreApp>(harness);
    if (store().data->get("ini").toInt() == 0) {
      writeFirstRunData(*store().data);
      store().flush();
    }
    harness.stage().addEventListener(rt::events::DEACTIVATE, [this](rt::Event&) {
      store().data->set("lastAppData", kSuspendedAt);
      store().data->get("chudan_data").get(1).get(2).set(0, 17);  // the puzzle's _chudan
      suspensionSaved = store().flush();
    });
  }
  ~AppRun() { app.reset(); }

  MyFileObject& store() { return app->store(); }
  void play(int world) {
    store().data->set("clear_world", world);
    store().flush();
  }

  rt::Harness harness;
  rt::AppLifecycle lifecycle;
  std::shared_ptr<StoreApp> app;
  bool suspensionSaved = false;
};

// Runs body in a child process that is then killed; answers whether the child got as far as the
// kill.
bool killedAfter(const std::function<void()>& body) {
  return kptest::runThenKill([&] {
    body();
    return std::string();
  }).bySigkill;
}

TEST(FileStoreEndToEnd, ASuspensionSaveSurvivesAKillAndTheRestartLoadsIt) {
  StoreFolder folder;
  ASSERT_TRUE(killedAfter([] {
    AppRun first;
    first.play(1);
    first.lifecycle.focusLost();  // suspended ... and killed by the system
  }));
  EXPECT_GT(StoreFolder::generation(folder.seco()), StoreFolder::generation(folder.prim()))
      << "the suspension wrote the secondary copy";

  AppRun restart;
  MyFileObject& store = restart.store();
  EXPECT_EQ(store.loadStatus(), MyFileObject::READ_SUCCESS);
  EXPECT_EQ(store.generation(), StoreFolder::generation(folder.seco())) << "the newer copy";
  EXPECT_EQ(store.data->get("lastAppData").toInt(), kSuspendedAt);
  EXPECT_EQ(store.data->get("chudan_data").get(1).get(2).get(0).toInt(), 17);
  EXPECT_EQ(store.data->get("clear_world").toInt(), 1);
  EXPECT_EQ(store.data->get("clear_data").get(7).get(5).toInt(), 100) << "the first-run data is kept";
  EXPECT_EQ(store.dialog(), nullptr);

  restart.play(2);
  EXPECT_EQ(StoreFolder::map(folder.prim())->get("clear_world").toInt(), 2) << "running again: the primary copy";
}

TEST(FileStoreEndToEnd, ATruncatedPrimaryIsRecoveredFromTheSecondary) {
  StoreFolder folder;
  ASSERT_TRUE(killedAfter([] {
    AppRun first;
    first.play(1);
    first.lifecycle.focusLost();
    first.lifecycle.focusGained();
    first.play(2);  // the primary copy is the newer one now
  }));
  const int secoGeneration = StoreFolder::generation(folder.seco());
  StoreFolder::truncateHalf(folder.prim());

  AppRun restart;
  MyFileObject& store = restart.store();
  EXPECT_EQ(store.loadStatus(), MyFileObject::READ_SECO_ONLY);
  EXPECT_EQ(store.primaryError(), MyFileObject::ERROR_TYPE_READ_EOF);
  EXPECT_EQ(store.generation(), secoGeneration);
  EXPECT_EQ(store.data->get("clear_world").toInt(), 1) << "what the secondary copy held";
  EXPECT_EQ(store.data->get("lastAppData").toInt(), kSuspendedAt);
  EXPECT_EQ(StoreFolder::generation(folder.prim()), secoGeneration) << "the primary copy is rewritten";
  EXPECT_EQ(store.dialog(), nullptr) << "the player notices nothing";
}

TEST(FileStoreEndToEnd, BothCopiesDestroyedShowTheDialogOnTopAndRefuseSaves) {
  StoreFolder folder;
  ASSERT_TRUE(killedAfter([] {
    AppRun first;
    first.play(3);
    first.lifecycle.close();  // deactivate, then exiting
  }));
  StoreFolder::truncateHalf(folder.prim());
  StoreFolder::writeBytes(folder.seco(), {0x05, 0x01});
  const auto primBytes = StoreFolder::bytes(folder.prim());

  AppRun restart;
  MyFileObject& store = restart.store();
  ASSERT_NE(store.dialog(), nullptr);
  EXPECT_EQ(store.loadStatus(), MyFileObject::READ_FAILURE);
  EXPECT_EQ(store.data->get("ini").toInt(), 1) << "the game goes on from its first-run data";

  // The start-up then puts its scene and a pop-up on the display root, above the dialog.
  for (const char* name : {"TitleScene", "ConfirmPop"}) {
    auto screen = std::make_shared<rt::Sprite>();
    screen->setClassName(name);
    restart.app->root().addChild(screen);
  }
  restart.harness.step();
  EXPECT_EQ(restart.app->root().getChildAt(restart.app->root().numChildren() - 1), store.dialog());

  restart.play(4);
  restart.lifecycle.focusLost();
  EXPECT_FALSE(restart.suspensionSaved);
  EXPECT_EQ(StoreFolder::bytes(folder.prim()), primBytes) << "no save reached the device";
  EXPECT_FALSE(StoreFolder::map(folder.seco()));
  EXPECT_TRUE(fs::exists(folder.errorLog()));
}

}  // namespace
