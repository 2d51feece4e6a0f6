// The save store through whole runs of the game on the headless stage, with the real start-up:
// the application object made the stage's root as the game's binary makes it, the runtime's
// deactivate, activate and exiting notices raised as the window raises them, and a first run that
// ends by being killed in a child process (no exiting notice, no clean-up), as the phone's system
// ends a suspended app. The next run, in the test's own process, is the restart.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SpineFixture.h"
#include "framework/Loading.h"
#include "framework/Main.h"
#include "framework/SceneController.h"
#include "runtime/core/Amf3.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/BitmapData.h"
#include "runtime/testing/Harness.h"
#include "runtime/render/FrameShot.h"
#include "runtime/launch/AppLifecycle.h"
#include "runtime/platform/ReplaceFile.h"
#include "savedata/MfoAlertDialog.h"
#include "savedata/MyFileObject.h"
#include "screens/SelectScene.h"
#include "screens/TitleScene.h"
#include "support/InHouseAdvertPages.h"
#include "support/KilledChild.h"

namespace {

namespace fs = std::filesystem;
using spine::AppFolder;

// The title's sky at the top-left corner of the screen, and the same under the dialog's 50 % black.
constexpr std::uint32_t kSky = 0xCBEBF6;
constexpr std::uint32_t kSkyDimmed = 0x65757B;

// The store's files in the app-storage folder. The secondary copy is the runtime's key-value
// object "kumipa2_seco", whose backing file lives under shared-objects/.
struct StoreFiles {
  explicit StoreFiles(const fs::path& d) : dir(d) {}
  fs::path prim() const { return dir / "kumipa2_prim"; }
  fs::path seco() const { return dir / "shared-objects" / "kumipa2_seco.amf"; }
  fs::path master() const { return dir / "kumipa2_master"; }
  fs::path errorLog() const { return dir / "kumipa2_errorlog"; }

  // The store's files (by relative path) with their bytes; other services' files are left out.
  std::map<std::string, std::vector<std::uint8_t>> snapshot() const {
    std::map<std::string, std::vector<std::uint8_t>> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (e.is_regular_file() && e.path().filename().string().starts_with("kumipa2")) {
        out[fs::relative(e.path(), dir).string()] = bytes(e.path());
      }
    }
    return out;
  }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& [name, b] : snapshot()) out.insert(name);
    return out;
  }

  static std::vector<std::uint8_t> bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The save map a copy holds; null when missing or unreadable.
  static rt::ObjectPtr map(const fs::path& p) {
    const auto b = bytes(p);
    if (b.empty()) return nullptr;
    try {
      return rt::amf3Decode(b).object();
    } catch (const rt::Amf3Error&) {
      return nullptr;
    }
  }
  static int generation(const fs::path& p) {
    const auto m = map(p);
    return m ? m->get("savelastIterator").toInt() : -1;
  }

  fs::path dir;
};

// One run of the game: the harness makes the application object the stage's root, which runs the
// whole start-up (the store opens in its second step, the first scene is asked in its last).
struct GameRun {
  GameRun() : lifecycle(harness.stage()) { app = harness.start<Main>(); }

  MyFileObject& store() { return dynamic_cast<MyFileObject&>(*app->so); }
  rt::Object& data() { return *app->so->data; }
  SceneController& scenes() { return *app->sceneController; }
  Loading* cover() { return scenes().loading.get(); }
  rt::DisplayObject* liveScene() { return dynamic_cast<rt::DisplayObject*>(scenes().getStartScene()); }
  rt::DisplayObject* top() { return topOnScreen(*app); }
  bool dialogOnRoot() {
    for (int i = 0; i < app->numChildren(); ++i) {
      if (dynamic_cast<MfoAlertDialog*>(app->getChildAt(i))) return true;
    }
    return false;
  }
  // Runs a scene change to its end: the scene started and the cover lifted.
  bool changeTo(const SceneClass* c) {
    if (scenes().getStartClass() != c) scenes().toScene(c);
    const bool done = harness.stepUntil(
        [&] { return scenes().getStartClass() == c && liveScene() && !cover()->isShown(); }, 200);
    harness.step();
    return done;
  }
  bool toTitle() { return changeTo(SceneClass::of<TitleScene>()); }
  std::uint32_t cornerPixel() {
    const auto frame = rt::FrameShot::capture(harness.stage());
    return frame ? frame->getPixel(20, 20) : 0;
  }

  rt::Harness harness;
  rt::AppLifecycle lifecycle;
  std::shared_ptr<Main> app;
};

// What the child process saw, one "key value" per line through a pipe.
using Report = std::map<std::string, long long>;

struct Killed {
  bool bySigkill = false;
  Report report;
};

// Runs body in a child process that then kills itself (kptest::runThenKill).
Killed runThenKill(const std::function<void(Report&)>& body) {
  const kptest::KilledChild child = kptest::runThenKill([&] {
    Report report;
    body(report);
    std::ostringstream out;
    for (const auto& [key, value] : report) out << key << ' ' << value << '\n';
    return out.str();
  });
  Killed k;
  k.bySigkill = child.bySigkill;
  std::istringstream in(child.report);
  std::string key;
  long long value = 0;
  while (in >> key >> value) k.report[key] = value;
  return k;
}

// A restart in this process: the stores of any earlier run are forgotten.
std::unique_ptr<GameRun> restart() {
  MyFileObject::test_NewRun();
  return std::make_unique<GameRun>();
}

TEST(SaveStoreGameRun, ASuspensionSaveSurvivesAKillAndTheRestartLoadsTheNewerCopy) {
  AppFolder folder;
  const StoreFiles files(folder.dir.path());
  const Killed first = runThenKill([](Report& r) {
    GameRun run;
    r["title"] = run.toTitle();
    // A key spent on the title, not saved yet when the window loses focus.
    run.data().get("kagi_su").set(1, 0);
    run.lifecycle.focusLost();
    r["wallSeconds"] = static_cast<long long>(std::trunc(rt::wallTime() / 1000));
    r["generation"] = run.store().generation();
    r["activation"] = run.store().activation();
    r["lastWriteNo"] = run.store().lastWriteNo();
  });
  ASSERT_TRUE(first.bySigkill);
  const Report& seen = first.report;
  ASSERT_EQ(seen.at("title"), 1);
  EXPECT_EQ(seen.at("activation"), 2) << "deactivated after the dispatch";
  EXPECT_EQ(seen.at("lastWriteNo"), 2) << "the suspension wrote the secondary copy";

  // The first start wrote the store's files; the primary holds the first-run data and nothing of
  // the suspension, the secondary copy the suspension's saves, at a later generation.
  EXPECT_EQ(files.names(), (std::set<std::string>{"kumipa2_prim", "kumipa2_master", "shared-objects/kumipa2_seco.amf"}));
  const rt::ObjectPtr prim = StoreFiles::map(files.prim());
  const rt::ObjectPtr seco = StoreFiles::map(files.seco());
  ASSERT_TRUE(prim && seco);
  EXPECT_EQ(prim->get("ini").toInt(), 1);
  EXPECT_EQ(prim->get("clear_data")[7][5].toInt(), 100) << "every stage locked";
  EXPECT_EQ(prim->get("kagi_su")[1].toInt(), 1);
  EXPECT_FALSE(prim->has("lastAppData"));
  EXPECT_EQ(seco->get("savelastIterator").toInt(), seen.at("generation"));
  EXPECT_GT(seco->get("savelastIterator").toInt(), prim->get("savelastIterator").toInt());
  EXPECT_EQ(seco->get("lastAppData").toInt(), seen.at("wallSeconds")) << "the moment focus was lost";
  EXPECT_EQ(seco->get("kagi_su")[1].toInt(), 0);
  EXPECT_EQ(seco->get("clear_data")[7][5].toInt(), 100) << "a whole copy, first-run data and all";
  const auto secoBytes = StoreFiles::bytes(files.seco());

  auto run = restart();
  MyFileObject& store = run->store();
  EXPECT_EQ(store.loadStatus(), MyFileObject::READ_SUCCESS);
  EXPECT_EQ(run->data().get("lastAppData").toInt(), seen.at("wallSeconds")) << "the newer copy";
  EXPECT_EQ(run->data().get("kagi_su")[1].toInt(), 0);
  EXPECT_EQ(run->data().get("ini").toInt(), 1) << "no first-run data again";
  EXPECT_EQ(run->data().get("clear_data")[7][5].toInt(), 100);
  EXPECT_EQ(store.dialog(), nullptr);
  ASSERT_TRUE(run->toTitle());
  EXPECT_FALSE(run->dialogOnRoot());

  // Running again, the start-up's saves and the next ones go to the primary copy, counting on
  // from the secondary's generation and carrying its data; the secondary copy is left alone.
  run->data().get("clear_data")[1].set(1, 3);
  EXPECT_TRUE(store.flush());
  const rt::ObjectPtr after = StoreFiles::map(files.prim());
  ASSERT_TRUE(after);
  EXPECT_GT(after->get("savelastIterator").toInt(), seen.at("generation"));
  EXPECT_EQ(after->get("savelastIterator").toInt(), store.generation());
  EXPECT_EQ(after->get("lastAppData").toInt(), seen.at("wallSeconds"));
  EXPECT_EQ(after->get("kagi_su")[1].toInt(), 0);
  EXPECT_EQ(after->get("clear_data")[1][1].toInt(), 3);
  EXPECT_EQ(StoreFiles::bytes(files.seco()), secoBytes);
}

// Closing the window saves from several places (the time of the suspension, the analytics queue,
// the live scene); the secondary copy is written for what is new, once, not once for each.
TEST(SaveStoreGameRun, ClosingTheWindowWritesTheSecondaryCopyOnceAndTheRestartLoadsIt) {
  AppFolder folder;
  int primWrites = 0, secoWrites = 0;
  struct Unhook {
    ~Unhook() { rt::setReplaceHook(nullptr); }
  } unhook;
  {
    // The first run leaves every key that a suspension saves (the analytics queue's among them).
    auto first = restart();
    ASSERT_TRUE(first->toTitle());
    first->lifecycle.close();
  }
  long long wallSeconds = 0;
  {
    auto run = restart();
    ASSERT_TRUE(run->toTitle());
    run->data().get("kagi_su").set(1, 0);  // a key spent, not saved yet
    rt::setReplaceHook([&](const rt::File& f) {
      if (f.name() == "kumipa2_prim") ++primWrites;
      if (f.name() == "kumipa2_seco.amf") ++secoWrites;
    });
    wallSeconds = static_cast<long long>(std::trunc(rt::wallTime() / 1000));
    run->lifecycle.close();
    rt::setReplaceHook(nullptr);
  }
  EXPECT_EQ(secoWrites, 1);
  EXPECT_EQ(primWrites, 0);

  auto run = restart();
  EXPECT_EQ(run->store().loadStatus(), MyFileObject::READ_SUCCESS);
  EXPECT_NEAR(run->data().get("lastAppData").toInt(), wallSeconds, 1);
  EXPECT_EQ(run->data().get("kagi_su")[1].toInt(), 0);
}

TEST(SaveStoreGameRun, ATruncatedPrimaryIsRecoveredFromTheSecondaryWithoutADialog) {
  AppFolder folder;
  const StoreFiles files(folder.dir.path());
  const Killed first = runThenKill([](Report& r) {
    GameRun run;
    r["title"] = run.toTitle();
    run.data().get("clear_data")[1].set(1, 3);  // stage 1-1 cleared
    r["cleared"] = run.store().flush();
    run.lifecycle.focusLost();
    run.lifecycle.focusGained();
    run.data().get("clear_data")[1].set(2, 2);  // and 1-2, saved to the primary copy only
    r["later"] = run.store().flush();
  });
  ASSERT_TRUE(first.bySigkill);
  ASSERT_EQ(first.report.at("title"), 1);
  EXPECT_EQ(first.report.at("cleared"), 1);
  EXPECT_EQ(first.report.at("later"), 1);
  const int secoGeneration = StoreFiles::generation(files.seco());
  ASSERT_GT(StoreFiles::generation(files.prim()), secoGeneration) << "the primary copy was the newer one";
  const long long suspendedAt = StoreFiles::map(files.seco())->get("lastAppData").toInt();
  // A write cut short by something outside the game (the store itself replaces the file whole).
  fs::resize_file(files.prim(), fs::file_size(files.prim()) / 2);

  auto run = restart();
  MyFileObject& store = run->store();
  EXPECT_EQ(store.loadStatus(), MyFileObject::READ_SECO_ONLY);
  EXPECT_EQ(store.primaryError(), MyFileObject::ERROR_TYPE_READ_EOF);
  EXPECT_GE(store.generation(), secoGeneration) << "counting on from the secondary copy";
  EXPECT_EQ(run->data().get("clear_data")[1][1].toInt(), 3) << "the progress of the suspension's save";
  EXPECT_EQ(run->data().get("lastAppData").toInt(), suspendedAt);
  EXPECT_EQ(run->data().get("clear_data")[1][2].toInt(), 100) << "only the cut primary copy held 1-2";
  EXPECT_EQ(run->data().get("ini").toInt(), 1) << "no first-run data over the progress";
  const rt::ObjectPtr rewritten = StoreFiles::map(files.prim());
  ASSERT_TRUE(rewritten) << "the primary copy is rewritten from the secondary";
  EXPECT_EQ(rewritten->get("savelastIterator").toInt(), store.generation());
  EXPECT_EQ(rewritten->get("clear_data")[1][1].toInt(), 3);
  EXPECT_EQ(rewritten->get("lastAppData").toInt(), suspendedAt);
  EXPECT_FALSE(fs::exists(files.errorLog()));

  // The player notices nothing: no dialog, the title as always, saves as always.
  EXPECT_EQ(store.dialog(), nullptr);
  ASSERT_TRUE(run->toTitle());
  EXPECT_FALSE(run->dialogOnRoot());
  EXPECT_EQ(run->top(), run->liveScene());
  EXPECT_EQ(run->cornerPixel(), kSky);
  run->data().get("clear_data")[1].set(2, 1);
  const int generation = store.generation();
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(StoreFiles::generation(files.prim()), generation + 1);
  EXPECT_EQ(StoreFiles::map(files.prim())->get("clear_data")[1][2].toInt(), 1);
}

TEST(SaveStoreGameRun, BothCopiesDestroyedShowTheDialogAboveTheScenesAndRefuseEverySave) {
  struct Damage {
    const char* intent;
    std::function<void(const StoreFiles&)> apply;
  };
  const std::vector<Damage> damages = {
      {"both overwritten with junk",
       [](const StoreFiles& f) {
         for (const auto& p : {f.prim(), f.seco()}) std::ofstream(p, std::ios::binary | std::ios::trunc) << "not a save";
       }},
      {"both cut short",
       [](const StoreFiles& f) {
         for (const auto& p : {f.prim(), f.seco()}) fs::resize_file(p, fs::file_size(p) / 2);
       }},
  };
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.intent);
    AppFolder folder;
    const StoreFiles files(folder.dir.path());
    const Killed first = runThenKill([](Report& r) {
      GameRun run;
      r["title"] = run.toTitle();
      run.data().get("clear_data")[1].set(1, 3);
      r["cleared"] = run.store().flush();
      run.lifecycle.close();  // the window closed: deactivate, then exiting; both copies written
    });
    ASSERT_TRUE(first.bySigkill);
    ASSERT_EQ(first.report.at("title"), 1);
    ASSERT_TRUE(StoreFiles::map(files.prim()) && StoreFiles::map(files.seco()));
    damage.apply(files);

    auto run = restart();
    MyFileObject& store = run->store();
    EXPECT_EQ(store.loadStatus(), MyFileObject::READ_FAILURE);
    ASSERT_NE(store.dialog(), nullptr);
    EXPECT_TRUE(fs::exists(files.errorLog()));
    EXPECT_EQ(run->data().get("ini").toInt(), 1) << "the game goes on from its first-run data";
    EXPECT_EQ(run->data().get("clear_data")[1][1].toInt(), 100);

    // The first scene change: the dialog above the cover while the cover is down...
    const auto* dialog = static_cast<rt::DisplayObject*>(store.dialog());
    ASSERT_TRUE(run->harness.stepUntil([&] { return run->liveScene() != nullptr; }, 100));
    run->harness.step();
    ASSERT_TRUE(run->cover()->isShown());
    EXPECT_EQ(run->top(), dialog);
    EXPECT_LT(run->app->getChildIndex(run->cover()), run->app->getChildIndex(dialog));
    // ... and above the title once the cover has lifted, dimming it.
    ASSERT_TRUE(run->toTitle());
    EXPECT_EQ(run->top(), dialog);
    EXPECT_LT(run->app->getChildIndex(run->liveScene()), run->app->getChildIndex(dialog));
    EXPECT_EQ(run->cornerPixel(), kSkyDimmed);
    // A later change does not bury it either, not even in the frame that swaps the scenes under
    // the cover: every frame is drawn with the dialog on top.
    run->scenes().toScene(SceneClass::of<SelectScene>());
    int framesOnTop = 0, frames = 0;
    while (frames < 200 && !(run->scenes().getStartClass() == SceneClass::of<SelectScene>() && !run->cover()->isShown())) {
      run->harness.step();
      ++frames;
      if (run->top() == dialog) ++framesOnTop;
    }
    EXPECT_EQ(run->scenes().getStartClass(), SceneClass::of<SelectScene>());
    EXPECT_EQ(framesOnTop, frames);

    // Every save of the run is refused, the suspension's and the exit's included, and nothing
    // reaches the disk: the damaged copies stay as they are until the player resets them.
    const int generation = store.generation();
    const auto before = files.snapshot();
    EXPECT_FALSE(store.flush());
    run->data().get("clear_data")[1].set(1, 3);
    EXPECT_FALSE(store.flush());
    run->lifecycle.focusLost();
    run->lifecycle.focusGained();
    EXPECT_FALSE(store.flush());
    run->lifecycle.close();
    EXPECT_FALSE(store.flush());
    EXPECT_EQ(store.generation(), generation) << "a refused save leaves the count";
    EXPECT_EQ(files.snapshot(), before);
    EXPECT_FALSE(StoreFiles::map(files.prim()));
    EXPECT_FALSE(StoreFiles::map(files.seco()));
  }
}

}  // namespace
