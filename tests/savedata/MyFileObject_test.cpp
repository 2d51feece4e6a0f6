// The file store on real files: what a first start writes, which copy a start takes and which it
// rewrites, where each save goes around a suspension, which saves write nothing new, what is
// refused, the one-time imports, and the guards against losing a save (a lost marker, a failing
// copy, a write cut short).
#include "savedata/MyFileObject.h"

#include <gtest/gtest.h>

#include <chrono>

#include "FileStoreFixture.h"
#include "runtime/core/Event.h"
#include "runtime/launch/AppLifecycle.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/ReplaceFile.h"
#include "runtime/testing/Harness.h"

namespace {

using rt::Object;
using rt::Value;

// Starts the store on copies laid out in a temporary folder, saves through it, and judges by the
// files on disk and by what a second start reads back. A save lives in a primary and a secondary
// copy, each with its generation under savelastIterator, beside a marker file. Saves go to the
// primary while the game runs and to the secondary during the deactivate dispatch; a copy that
// fails hands over to the other. Failures come from a directory at a temporary file's path, from
// setForcePending, or from a throwing replace hook; the last two are global and must be reset.
TEST(MyFileObject, FirstStartWritesExactlyTheListedFiles) {
  StoreFolder f;
  auto store = f.start();

  EXPECT_EQ(f.files(), (std::set<std::string>{"kumipa2_prim", "kumipa2_master", "shared-objects/kumipa2_seco.amf"}));
  auto prim = StoreFolder::map(f.prim());
  ASSERT_TRUE(prim);
  // The primary alone carries the two set-up flags; the secondary below has nothing but its count.
  // A new key written at the first start has to be added here, because the whole map is compared.
  EXPECT_TRUE(deepEquals(Value(prim), Value(Object::make({{"savelastIterator", 1},
                                                           {"oldSharedObjectDataConvertedFlg", 1},
                                                           {"used_mfo_version_no_logx", "1.1.0"}}))));
  EXPECT_TRUE(deepEquals(StoreFolder::read(f.seco()), Value(Object::make({{"savelastIterator", 1}}))));
  EXPECT_EQ(StoreFolder::bytes(f.master()), (std::vector<std::uint8_t>{0, 0, 0, 1}));
  EXPECT_TRUE(store->isExist());
  EXPECT_GT(store->size(), 0) << "this run set up the files";

  store->data->set("ini", 1);
  EXPECT_TRUE(store->flush());
  // The set-up wrote both copies at 1. This save raises the primary to 2 and leaves the secondary
  // at 1, within the distance a start tolerates.
  EXPECT_EQ(StoreFolder::generation(f.prim()), 2) << "the start-up's next save continues the count";
  EXPECT_EQ(StoreFolder::generation(f.seco()), 1);

  auto again = f.start();
  EXPECT_EQ(again->data->get("ini").toInt(), 1);
  EXPECT_EQ(again->size(), 0) << "no set-up in this run";
}

// A start takes the copy with the higher generation, the secondary on a tie, and writes it over
// the other one if that is unreadable, missing or more than 5 behind. The from key marks where a
// map came from, so a file holding the other copy's name has been rewritten.
TEST(MyFileObject, StartTakesTheNewerCopyAndRewritesOnlyAFarOlderOrBrokenOne) {
  struct Case {
    const char* intent;
    int prim;  // generation; 0 = missing, -1 = cut short, -2 = not a map
    int seco;  // generation; 0 = missing
    const char* taken;
    bool primRewritten, secoRewritten;
    int status;
  };
  // 20 against 15 is a distance of 5 and both files stay; 21 against 15 is 6 and the secondary is
  // written again from the primary. The status speaks of readability alone: the rows with two
  // readable copies report READ_SUCCESS, rewritten or not.
  const Case cases[] = {
      {"a tie goes to the secondary copy", 7, 7, "seco", false, false, MyFileObject::READ_SUCCESS},
      {"5 behind is close enough", 20, 15, "prim", false, false, MyFileObject::READ_SUCCESS},
      {"6 behind is rewritten", 21, 15, "prim", false, true, MyFileObject::READ_SUCCESS},
      {"the same the other way round", 15, 21, "seco", true, false, MyFileObject::READ_SUCCESS},
      {"a cut-short primary", -1, 9, "seco", true, false, MyFileObject::READ_SECO_ONLY},
      {"a primary that is not a map", -2, 9, "seco", true, false, MyFileObject::READ_SECO_ONLY},
      {"a missing secondary", 9, 0, "prim", false, true, MyFileObject::READ_PRIM_ONLY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    StoreFolder f;
    f.writeCopies(c.prim > 0 ? copyAt(c.prim, "prim") : nullptr, c.seco > 0 ? copyAt(c.seco, "seco") : nullptr);
    if (c.prim == -1) {
      // The cut-short primary was written at 30, far above the secondary's 9, so a start that
      // relied on a count found in the damaged file would pick the wrong copy.
      StoreFolder::write(f.prim(), Value(copyAt(30, "prim")));
      StoreFolder::truncateHalf(f.prim());
    }
    if (c.prim == -2) StoreFolder::write(f.prim(), Value(42));

    auto store = f.start();
    EXPECT_EQ(store->data->get("from").text(), c.taken);
    EXPECT_EQ(store->loadStatus(), c.status);
    EXPECT_EQ(store->generation(), store->data->get("savelastIterator").toInt());
    const std::string primFrom = StoreFolder::map(f.prim()) ? StoreFolder::map(f.prim())->get("from").text() : "";
    const std::string secoFrom = StoreFolder::map(f.seco()) ? StoreFolder::map(f.seco())->get("from").text() : "";
    EXPECT_EQ(primFrom == "seco", c.primRewritten);
    EXPECT_EQ(secoFrom == "prim", c.secoRewritten);
    EXPECT_FALSE(fs::exists(f.errorLog()));
    EXPECT_TRUE(store->flush());
  }
}

// With no readable copy the store hands out first-run data in memory but denies saving, so that
// the damaged files are not replaced by an empty game. The next start therefore finds the files as
// they were and ends in the same failure.
TEST(MyFileObject, BothCopiesUnreadableRefusesEverySaveAndTouchesNeither) {
  StoreFolder f;
  f.writeCopies(copyAt(12, "prim"), nullptr);
  StoreFolder::truncateHalf(f.prim());
  StoreFolder::writeBytes(f.seco(), {0x0A, 0x0B});  // not a map either
  const auto primBytes = StoreFolder::bytes(f.prim());

  auto store = f.start();
  EXPECT_EQ(store->loadStatus(), MyFileObject::READ_FAILURE);
  EXPECT_TRUE(store->denied());
  EXPECT_EQ(MyFileObject::errorFlg(), 1);
  EXPECT_FALSE(store->isExist());
  EXPECT_EQ(store->data->get("savelastIterator").toInt(), 1) << "the game starts from its first-run data";
  EXPECT_EQ(StoreFolder::bytes(f.errorLog()), (std::vector<std::uint8_t>{0, 0, 0, 1}));

  store->data->set("ini", 1);
  EXPECT_FALSE(store->flush());
  EXPECT_EQ(store->data->get("savelastIterator").toInt(), 1) << "a refused save does not count";
  EXPECT_EQ(StoreFolder::bytes(f.prim()), primBytes) << "left for a later start or the reset";

  auto next = f.start();
  EXPECT_EQ(next->loadStatus(), MyFileObject::READ_FAILURE) << "every start meets the same state";
}

// Three ways to a store that refuses to save. A refused flush must leave both the count in the map
// and the store's own count alone, unlike a save made while suspended, which raises the count
// without writing.
TEST(MyFileObject, RefusedSavesLeaveTheGenerationUnchanged) {
  struct Case {
    const char* intent;
    void (*prepare)(StoreFolder&);
    void (*after)(MyFileObject&);
  };
  const Case cases[] = {
      {"closed store", [](StoreFolder&) {}, [](MyFileObject&) { MyFileObject::close("kumipa2"); }},
      {"failed load",
       [](StoreFolder& f) {
         f.writeCopies(nullptr, nullptr);  // the marker alone: both copies missing
       },
       [](MyFileObject&) {}},
      {"storage failure at load",
       [](StoreFolder& f) {
         // The secondary copy's file cannot even be opened.
         fs::create_directories(f.seco());
       },
       [](MyFileObject&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    StoreFolder f;
    c.prepare(f);
    auto store = f.start();
    c.after(*store);
    const Value before = store->data->get("savelastIterator");
    const int generation = store->generation();
    EXPECT_FALSE(store->flush());
    EXPECT_TRUE(store->data->get("savelastIterator").strictEquals(before));
    EXPECT_EQ(store->generation(), generation);
  }
}

// A directory where the secondary's file belongs cannot be opened as a file. That counts as a
// storage failure of the run, not of one store: a store under another name then also starts empty,
// refuses to save and creates no file.
TEST(MyFileObject, StorageFailureAtLoadStartsEmptyAndLaterStoresTouchNothing) {
  StoreFolder f;
  fs::create_directories(f.seco());
  auto store = f.start();
  EXPECT_TRUE(MyFileObject::lessMemory());
  EXPECT_TRUE(store->data->empty() || store->data->get("savelastIterator").toInt() == 1);

  const auto before = f.files();
  auto other = MyFileObject::getLocal("other");
  EXPECT_TRUE(other->data->empty());
  EXPECT_FALSE(other->flush());
  EXPECT_EQ(f.files(), before);
}

// Calls with one name share a store, and so its map, until close() drops it. The closed object can
// still be called but does nothing, and the next getLocal builds a new store that reads the files.
TEST(MyFileObject, GetLocalAnswersOneStorePerNameUntilClosed) {
  StoreFolder f;
  auto a = f.start();
  EXPECT_EQ(MyFileObject::getLocal("kumipa2"), a);
  a->data->set("clear_world", 3);
  ASSERT_TRUE(a->flush());

  MyFileObject::close("kumipa2");
  EXPECT_TRUE(a->closed());
  EXPECT_FALSE(a->flush());
  a->test_PrimaryDelete();
  EXPECT_TRUE(fs::exists(f.prim())) << "a closed store does nothing";

  auto b = MyFileObject::getLocal("kumipa2");
  EXPECT_NE(b, a);
  EXPECT_EQ(b->data->get("clear_world").toInt(), 3) << "a new store loads again";
  EXPECT_THROW(MyFileObject::getLocal("../kumipa2"), std::invalid_argument);
}

// --- where each save goes ---

class SuspensionTest : public ::testing::Test {
 protected:
  // The app comes first because the store belongs to it. The listener's flush happens inside
  // dispatchEvent, so its result is kept in suspensionSave for the test to look at when the
  // dispatch has returned.
  void SetUp() override {
    app = std::make_shared<StoreApp>(harness);
    store = &app->store();
    stage = &harness.stage();
    // The lifecycle's own handler, at the default priority, saves the time of the suspension.
    stage->addEventListener(rt::events::DEACTIVATE, [this](rt::Event&) {
      store->data->set("lastAppData", 1700000000);
      suspensionSave = store->flush();
    });
  }
  void TearDown() override {
    store = nullptr;
    app.reset();
  }

  void deactivate() { stage->dispatchEvent(rt::Event(std::string(rt::events::DEACTIVATE))); }
  void activate() { stage->dispatchEvent(rt::Event(std::string(rt::events::ACTIVATE))); }
  void exiting() { stage->dispatchEvent(rt::Event(std::string(rt::events::EXITING), false, true)); }

  StoreFolder folder;
  rt::Harness harness;
  std::shared_ptr<StoreApp> app;
  MyFileObject* store = nullptr;
  rt::Stage* stage = nullptr;
  bool suspensionSave = false;
};

// The target depends on the moment of the save. activation() reads 0 while running and 2 once the
// deactivate dispatch is over; the listener's flush falls in between and lands in the secondary.
// After activate it reads 0 again and saves return to the primary, leaving the secondary's
// generation alone.
TEST_F(SuspensionTest, SavesDuringTheDeactivateDispatchGoToTheSecondaryCopy) {
  ASSERT_EQ(store->activation(), 0);
  const int primBefore = StoreFolder::generation(folder.prim());

  deactivate();
  EXPECT_TRUE(suspensionSave);
  EXPECT_EQ(StoreFolder::generation(folder.prim()), primBefore) << "the primary copy is not touched";
  EXPECT_EQ(StoreFolder::map(folder.seco())->get("lastAppData").toInt(), 1700000000);
  EXPECT_EQ(store->activation(), 2);

  activate();
  EXPECT_EQ(store->activation(), 0);
  store->data->set("clear_stage", 4);
  const int secoGeneration = StoreFolder::generation(folder.seco());
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(StoreFolder::map(folder.prim())->get("clear_stage").toInt(), 4);
  EXPECT_EQ(StoreFolder::generation(folder.seco()), secoGeneration);
}

// A flush after the dispatch has ended but before activate returns false, yet it raises the count
// and pins the store to the secondary, the copy written last. After activate the change is written
// there and not to the primary, and the next start takes that copy for its higher generation.
TEST_F(SuspensionTest, ASaveWhileSuspendedWritesNothingAndLaterSavesStayWithTheSuspensionCopy) {
  deactivate();
  const auto primBytes = StoreFolder::bytes(folder.prim());
  const auto secoBytes = StoreFolder::bytes(folder.seco());
  const int generation = store->data->get("savelastIterator").toInt();

  store->data->set("clear_star", 2);
  EXPECT_FALSE(store->flush());
  EXPECT_EQ(store->data->get("savelastIterator").toInt(), generation + 1) << "the count still rises";
  EXPECT_EQ(StoreFolder::bytes(folder.prim()), primBytes);
  EXPECT_EQ(StoreFolder::bytes(folder.seco()), secoBytes);
  EXPECT_EQ(store->pinnedTarget(), 2);

  activate();
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(StoreFolder::map(folder.seco())->get("clear_star").toInt(), 2);
  EXPECT_EQ(StoreFolder::bytes(folder.prim()), primBytes) << "pinned for the rest of the run";

  auto next = folder.start();
  EXPECT_EQ(next->data->get("clear_star").toInt(), 2);
}

// The exiting event opens the way to the disk again: without it this flush would be refused like
// the one in the test above. It writes normally, so nothing is pinned and pinnedTarget() stays 0.
TEST_F(SuspensionTest, AfterTheExitingEventSavesStillReachTheSecondaryCopy) {
  deactivate();
  exiting();
  store->data->set("clear_star", 3);
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(StoreFolder::map(folder.seco())->get("clear_star").toInt(), 3);
  EXPECT_EQ(store->pinnedTarget(), 0);
}

TEST_F(SuspensionTest, ClosingWhileAwayWritesWhatASaveInTheBackgroundCouldNot) {
  // A real AppLifecycle sends the events here, not the fixture's helpers. The refused save leaves
  // bgmVol in the map, and close() has to bring it to the disk with no further flush from the
  // test.
  rt::AppLifecycle lifecycle(*stage);
  lifecycle.focusLost();
  store->data->set("bgmVol", 0.25);  // a volume change flushed a second later, while away
  EXPECT_FALSE(store->flush());
  lifecycle.close();

  auto next = folder.start();
  EXPECT_DOUBLE_EQ(next->data->get("bgmVol").toNumber(), 0.25);
}

// --- saves with nothing new ---

// Counts the durable replaces of the store's two copies while it lives.
struct CopyWrites {
  // The replace hook is global and calls back into this object, so the destructor removes it and
  // copying is forbidden: the end of a copy would take the hook away from the original.
  CopyWrites() {
    rt::setReplaceHook([this](const rt::File& file) {
      if (file.name() == "kumipa2_prim") ++prim;
      if (file.name() == "kumipa2_seco.amf") ++seco;
    });
  }
  ~CopyWrites() { rt::setReplaceHook(nullptr); }
  CopyWrites(const CopyWrites&) = delete;
  CopyWrites& operator=(const CopyWrites&) = delete;
  int prim = 0;
  int seco = 0;
};

// flush() answers true when the copy already holds the map, without writing or raising the count,
// and setting a key to the value it has does not alter that. The change from 3 to 4 is written
// once: two writes of the primary in all and one generation more.
TEST(MyFileObject, ASaveWithNothingNewWritesNothingAndTheNextChangeIsWritten) {
  StoreFolder f;
  auto store = f.start();
  CopyWrites writes;
  store->data->set("clear_world", 3);
  ASSERT_TRUE(store->flush());
  ASSERT_EQ(writes.prim, 1);
  const auto primBytes = StoreFolder::bytes(f.prim());
  const int generation = store->generation();

  EXPECT_TRUE(store->flush()) << "the copy holds the save already";
  store->data->set("clear_world", 3);  // set again to the value it has
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(writes.prim, 1);
  EXPECT_EQ(StoreFolder::bytes(f.prim()), primBytes);
  EXPECT_EQ(store->generation(), generation) << "no write, no new generation";

  store->data->set("clear_world", 4);
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(writes.prim, 2);
  EXPECT_EQ(store->generation(), generation + 1);
  EXPECT_EQ(writes.seco, 0) << "a save while running writes the primary copy only";
  auto next = f.start();
  EXPECT_EQ(next->data->get("clear_world").toInt(), 4);
  EXPECT_EQ(next->generation(), generation + 1);
}

// A second listener may save again within the same suspension. The secondary is written a second
// time if the map differs from what the first save put on disk, and changes inside nested maps and
// arrays count as a difference.
TEST(MyFileObject, ASuspensionThatSavesAgainWritesTheSecondaryCopyAgainOnlyForSomethingNew) {
  struct Case {
    const char* intent;
    void (*change)(rt::Object& data);  // what the second save of the suspension brings
    int secoWrites;
  };
  const Case cases[] = {
      {"nothing new (a queue stored as it was)", [](rt::Object&) {}, 1},
      {"a new value", [](rt::Object& d) { d.set("analytics", "a,b"); }, 2},
      // The secondary copy's own map takes nested maps over as they are: a change inside one
      // shows only against what was written, not against that map.
      {"a value changed inside a nested map", [](rt::Object& d) { d.get("settings").object()->set("bgmVol", 0.25); }, 2},
      {"an element of a nested array", [](rt::Object& d) { d.get("chudan_data").get(1).array()->set(3, 7); }, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    StoreFolder folder;
    rt::Harness harness;
    auto app = std::make_shared<StoreApp>(harness);
    MyFileObject& store = app->store();
    store.data->set("settings", Value(Object::make({{"bgmVol", 0.5}})));
    auto chudan = rt::Array::make();
    chudan->set(1, Value(rt::Array::make({0, 0, 0, 0})));
    store.data->set("chudan_data", Value(chudan));
    ASSERT_TRUE(store.flush());

    rt::Stage& stage = harness.stage();
    bool first = false, second = false;
    // The lifecycle's save of the time at priority 0, then a later listener saving again.
    stage.addEventListener(rt::events::DEACTIVATE, [&](rt::Event&) {
      store.data->set("lastAppData", 1700000000);
      first = store.flush();
    });
    // Priority -1 puts this listener after the one at 0, so first and second are set in that order
    // within one dispatch.
    stage.addEventListener(rt::events::DEACTIVATE, [&](rt::Event&) {
      c.change(*store.data);
      second = store.flush();
    }, -1);
    CopyWrites writes;
    rt::AppLifecycle lifecycle(stage);
    lifecycle.close();  // deactivate, then exiting
    EXPECT_TRUE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(writes.seco, c.secoWrites);
    EXPECT_EQ(writes.prim, 0);
    EXPECT_EQ(StoreFolder::generation(folder.seco()), store.generation());

    // store refers into app, so the entries are copied out before app is released.
    Object expected;
    for (const auto& [key, value] : store.data->entries()) expected.set(key, value);
    app.reset();
    auto next = folder.start();
    EXPECT_EQ(next->data->get("lastAppData").toInt(), 1700000000);
    for (const auto& [key, value] : expected.entries()) {
      EXPECT_TRUE(deepEquals(next->data->get(key), value)) << key;
    }
  }
}

// A map equal to the last one written is not enough to skip a write: a start must also be able to
// take that map from the copy. In these three cases the first flush therefore writes the primary
// once, and the second writes nothing.
TEST(MyFileObject, ASaveWithNothingNewStillWritesACopyAStartWouldNotTakeItFrom) {
  struct Case {
    const char* intent;
    // Leaves the store running, its map equal to what the primary copy got last in this run or
    // at the start, in a state where a start would not load that map from the primary copy.
    void (*prepare)(StoreFolder&, rt::Stage&, MyFileObject&);
  };
  const Case cases[] = {
      {"the copy was only read at the start, not written by this run",
       [](StoreFolder&, rt::Stage&, MyFileObject&) {}},
      {"the copy was deleted since it was written",
       [](StoreFolder&, rt::Stage&, MyFileObject& store) {
         store.data->set("soundNg", 1);
         store.flush();
         store.test_PrimaryDelete();
       }},
      {"a suspension wrote something else into the newer secondary copy, since undone",
       [](StoreFolder&, rt::Stage& stage, MyFileObject& store) {
         store.data->set("soundNg", 1);
         store.flush();
         // The primary holds soundNg 1 when the suspension writes 0 into the secondary under a
         // higher generation. Setting it back to 1 makes the map equal to the primary again, but a
         // start would take the newer secondary and its 0, so the next flush has to write.
         stage.addEventListener(rt::events::DEACTIVATE, [&store](rt::Event&) {
           store.data->set("soundNg", 0);
           store.flush();
         });
         stage.dispatchEvent(rt::Event(std::string(rt::events::DEACTIVATE)));
         stage.dispatchEvent(rt::Event(std::string(rt::events::ACTIVATE)));
         store.data->set("soundNg", 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    StoreFolder folder;
    // 20 and 15 are exactly 5 apart, so the start rewrites neither copy and the first case really
    // begins with a copy this run has not written.
    folder.writeCopies(copyAt(20, "prim"), copyAt(15, "seco"));
    rt::Harness harness;
    auto app = std::make_shared<StoreApp>(harness);
    MyFileObject& store = app->store();
    c.prepare(folder, harness.stage(), store);
    const Value soundNg = store.data->get("soundNg");

    CopyWrites writes;
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(writes.prim, 1);
    EXPECT_EQ(StoreFolder::generation(folder.prim()), store.generation());
    EXPECT_TRUE(store.flush());
    EXPECT_EQ(writes.prim, 1) << "once written, the next save with nothing new writes nothing";

    app.reset();
    auto next = folder.start();
    EXPECT_EQ(next->data->get("from").text(), "prim");
    EXPECT_TRUE(next->data->get("soundNg").strictEquals(soundNg));
  }
}

// --- one-time imports ---

TEST(MyFileObject, TheLegacySaveIsImportedOnceAndAgainAfterAReset) {
  StoreFolder f;
  auto legacyMap = Object::make({{"ini", 1},
                                 {"clear_data", rt::Array::make({Value(), rt::Array::make({Value(), 3, 3})})},
                                 {"soundNg", true}});
  StoreFolder::write(f.legacy(), Value(legacyMap));
  const auto legacyBytes = StoreFolder::bytes(f.legacy());

  auto store = f.start();
  EXPECT_EQ(store->loadStatus(), MyFileObject::READ_OLD_RESERVE);
  EXPECT_EQ(store->data->get("clear_data").get(1).get(2).toInt(), 3);
  // This flag keeps the import from running twice: with it in the files, the next start leaves the
  // legacy save alone and ini stays 7.
  EXPECT_EQ(store->data->get("oldSharedObjectDataConvertedFlg").toInt(), 1);
  EXPECT_EQ(StoreFolder::map(f.prim())->get("clear_data").get(1).get(1).toInt(), 3) << "flushed at once";
  EXPECT_EQ(StoreFolder::bytes(f.legacy()), legacyBytes) << "the old save stays as it was";

  store->data->set("ini", 7);
  ASSERT_TRUE(store->flush());
  auto next = f.start();
  EXPECT_EQ(next->data->get("ini").toInt(), 7) << "not imported over newer progress";

  // The reset removes the flag together with the progress, while the legacy file has stayed. The
  // next start therefore imports again, and ini is 1 as in the old save, not 7.
  next->clear();
  auto afterReset = f.start();
  EXPECT_EQ(afterReset->data->get("ini").toInt(), 1) << "fresh files lack the flag: imported again";
}

// Of two readable reserve files the one with the later file time is merged, the first on a tie,
// and both files are deleted once the merge is saved. An unreadable file is deleted too, and its
// date does not count.
TEST(MyFileObject, TheLaterReserveFileIsMergedAndBothAreDeleted) {
  struct Case {
    const char* intent;
    int date1, date2;  // seconds; 0 = no file, -1 = unreadable file
    int merged;        // which file's keys land (0 none)
  };
  const Case cases[] = {
      {"the later one wins", 100, 200, 2},
      {"equal dates: the first", 100, 100, 1},
      {"an unreadable one goes all the same", -1, 100, 2},
      {"only unreadable files: nothing merged", -1, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    StoreFolder f;
    f.start()->flush();
    const int dates[] = {c.date1, c.date2};
    const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int n = 1; n <= 2; ++n) {
      const int d = dates[n - 1];
      if (d == 0) continue;
      if (d < 0) {
        // The continue below skips the setting of the time, so this file keeps the moment of
        // writing, which is later than the other's, and must lose all the same.
        StoreFolder::writeBytes(f.reserve(n), {0x0A, 0x0B, 0x01});
        continue;
      }
      StoreFolder::write(f.reserve(n), Value(Object::make({{"clear_world", n}, {"kagi_su", rt::Array::make({Value(), n})}})));
      fs::last_write_time(f.reserve(n), base + std::chrono::seconds(d));
    }

    auto store = f.start();
    EXPECT_FALSE(fs::exists(f.reserve(1)));
    EXPECT_FALSE(fs::exists(f.reserve(2)));
    if (c.merged) {
      EXPECT_EQ(store->data->get("clear_world").toInt(), c.merged);
      EXPECT_EQ(store->loadStatus(), MyFileObject::READ_OLD_RESERVE);
      EXPECT_EQ(StoreFolder::map(f.prim())->get("clear_world").toInt(), c.merged) << "saved before the files go";
    } else {
      EXPECT_TRUE(store->data->get("clear_world").isUndefined());
    }
  }
}

// The merge lives in memory first, and a reserve file may go only after a flush has put its keys
// on disk. While both copies are blocked it stays, and the first flush that succeeds deletes it.
// If it stayed longer, the next start would merge its 4 over the 9 saved since.
TEST(MyFileObject, ReserveFilesStayUntilAFlushHasWrittenTheirKeys) {
  StoreFolder f;
  f.start()->flush();
  StoreFolder::write(f.reserve(1), Value(Object::make({{"clear_world", 4}})));
  // Neither copy can be written at this start.
  fs::create_directories(f.path() / "kumipa2_prim.tmp" / "held");
  rt::SharedObject::setForcePending(true);

  auto store = f.start();
  EXPECT_EQ(store->data->get("clear_world").toInt(), 4);
  EXPECT_TRUE(fs::exists(f.reserve(1))) << "the merge was not saved: the reserve is all there is";

  rt::SharedObject::setForcePending(false);
  fs::remove_all(f.path() / "kumipa2_prim.tmp");
  EXPECT_TRUE(store->flush());
  EXPECT_FALSE(fs::exists(f.reserve(1))) << "gone once a save holds its keys";
  store->data->set("clear_world", 9);
  EXPECT_TRUE(store->flush());

  auto next = f.start();
  EXPECT_EQ(next->data->get("clear_world").toInt(), 9) << "never merged again over newer progress";

  // A start whose every save fails merges the same reserve again next time.
  StoreFolder g;
  g.start()->flush();
  StoreFolder::write(g.reserve(1), Value(Object::make({{"clear_world", 4}})));
  rt::SharedObject::setForcePending(true);
  // The entry inside keeps the directory from being empty, so a plain remove cannot clear it away
  // when the start tidies up a leftover temporary file.
  fs::create_directories(g.path() / "kumipa2_prim.tmp" / "held");
  g.start();
  rt::SharedObject::setForcePending(false);
  fs::remove_all(g.path() / "kumipa2_prim.tmp");
  EXPECT_EQ(g.start()->data->get("clear_world").toInt(), 4);
}

// Copies without savelastIterator cannot be ranked by generation, so the file times decide. The
// chosen map is written into both new copies and the marker is created: with a primary 2 hours old
// and a secondary 1 hour old, both end up with "seco" under from.
TEST(MyFileObject, OlderFormatCopiesWithoutGenerationsAreCarriedIntoFreshFiles) {
  struct Case {
    const char* intent;
    bool prim, seco;
    int primAge, secoAge;  // hours ago
    const char* expected;
  };
  const Case cases[] = {
      {"an older-format primary copy", true, false, 1, 0, "prim"},
      {"an older-format secondary copy", false, true, 0, 1, "seco"},
      {"both: the later one", true, true, 2, 1, "seco"},
      {"both: the primary when strictly later", true, true, 1, 2, "prim"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    StoreFolder f;
    auto now = fs::file_time_type::clock::now();
    if (c.prim) {
      StoreFolder::write(f.prim(), Value(Object::make({{"from", "prim"}, {"ini", 1}})));
      fs::last_write_time(f.prim(), now - std::chrono::hours(c.primAge));
    }
    if (c.seco) {
      StoreFolder::write(f.seco(), Value(Object::make({{"from", "seco"}, {"ini", 1}})));
      fs::last_write_time(f.seco(), now - std::chrono::hours(c.secoAge));
    }
    auto store = f.start();
    EXPECT_EQ(store->data->get("from").text(), c.expected);
    EXPECT_EQ(store->loadStatus(), MyFileObject::READ_OLD_RESERVE);
    EXPECT_TRUE(fs::exists(f.master()));
    EXPECT_EQ(StoreFolder::map(f.prim())->get("from").text(), c.expected);
    EXPECT_EQ(StoreFolder::map(f.seco())->get("from").text(), c.expected);
  }
}

// --- guards against losing saves ---

TEST(MyFileObject, ALostMasterMarkerNeverWipesGoodData) {
  struct Case {
    const char* intent;
    int prim, seco;  // generations; 0 = missing
    const char* taken;
  };
  const Case cases[] = {
      {"both copies", 12, 10, "prim"},
      {"only the primary", 12, 0, "prim"},
      {"only the secondary", 0, 1, "seco"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    StoreFolder f;
    f.writeCopies(c.prim ? copyAt(c.prim, "prim") : nullptr, c.seco ? copyAt(c.seco, "seco") : nullptr);
    // A missing marker alone must not be read as a missing save. The readable copy with the higher
    // generation is taken, even a lone secondary at 1, and the marker is written anew.
    fs::remove(f.master());

    auto store = f.start();
    EXPECT_EQ(store->data->get("from").text(), c.taken);
    EXPECT_EQ(store->generation(), std::max(c.prim, c.seco));
    EXPECT_EQ(StoreFolder::bytes(f.master()), (std::vector<std::uint8_t>{0, 0, 0, 1})) << "the marker is back";
    EXPECT_TRUE(store->isExist());
  }
}

// A damaged primary may hold newer progress than what replaces it: in the first case it was at 40
// and the secondary is at 10. Its bytes are therefore kept in kumipa2_prim.bad before the rewrite.
// There is one such file, and the latest damage takes the place of an earlier one.
TEST(MyFileObject, AnUnreadablePrimaryIsKeptAsideBeforeAnythingReplacesIt) {
  struct Case {
    const char* intent;
    bool marker;
    int seco;  // generation of the secondary copy; 0 = missing
    const char* taken;  // "seco", or "" for fresh files
  };
  const Case cases[] = {
      {"rewritten from an older secondary", true, 10, "seco"},
      {"replaced by fresh files without the marker", false, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    StoreFolder f;
    f.writeCopies(copyAt(40, "prim"), c.seco ? copyAt(c.seco, "seco") : nullptr);
    if (!c.marker) fs::remove(f.master());
    StoreFolder::truncateHalf(f.prim());
    const auto damaged = StoreFolder::bytes(f.prim());
    StoreFolder::writeBytes(f.path() / "kumipa2_prim.bad", {0x01, 0x02});  // from an earlier start

    auto store = f.start();
    if (*c.taken) EXPECT_EQ(store->data->get("from").text(), c.taken);
    else EXPECT_TRUE(store->data->get("from").isUndefined());
    EXPECT_EQ(StoreFolder::bytes(f.path() / "kumipa2_prim.bad"), damaged) << "the 40's bytes are kept, the older ones go";
    EXPECT_NE(StoreFolder::bytes(f.prim()), damaged);
    EXPECT_TRUE(store->flush());
  }

  // A readable primary that is only far behind is rewritten with nothing kept: it holds no more.
  StoreFolder f;
  // 3 is 27 behind 30, so the primary is rewritten, but it can be read and so nothing of it needs
  // keeping.
  f.writeCopies(copyAt(3, "prim"), copyAt(30, "seco"));
  f.start();
  EXPECT_FALSE(fs::exists(f.path() / "kumipa2_prim.bad"));
}

// A start without the marker takes a readable copy if it finds one, so clear() has to overwrite
// both with first-run data; a single old one left over would bring the progress back. The new
// files begin at generation 1 while the running store keeps 30 as its count.
TEST(MyFileObject, AClearedSaveDoesNotComeBackEvenWithoutItsMarker) {
  StoreFolder f;
  f.writeCopies(copyAt(30, "prim"), copyAt(29, "seco"));
  auto store = f.start();
  store->clear();
  EXPECT_EQ(StoreFolder::generation(f.prim()), 1);
  EXPECT_EQ(StoreFolder::generation(f.seco()), 1);
  EXPECT_EQ(store->generation(), 30) << "the count goes on from where it was";

  fs::remove(f.master());  // lost afterwards, by whatever means
  auto next = f.start();
  EXPECT_TRUE(next->data->get("from").isUndefined());
  EXPECT_TRUE(next->data->get("clear_world").isUndefined());
}

// When neither copy can be overwritten, clear() still has to remove both. Otherwise the copies at
// 30 and 29 would be picked up again as soon as the marker was lost.
TEST(MyFileObject, AClearThatCannotSetUpLeavesNoOldCopyBehind) {
  StoreFolder f;
  f.writeCopies(copyAt(30, "prim"), copyAt(29, "seco"));
  auto store = f.start();
  // Neither copy can be written any more.
  fs::create_directories(f.path() / "kumipa2_prim.tmp");
  rt::SharedObject::setForcePending(true);
  store->clear();
  rt::SharedObject::setForcePending(false);
  fs::remove(f.path() / "kumipa2_prim.tmp");

  EXPECT_FALSE(fs::exists(f.prim()));
  EXPECT_FALSE(fs::exists(f.seco()));
  fs::remove(f.master());
  auto next = f.start();
  EXPECT_TRUE(next->data->get("from").isUndefined()) << "the old progress is gone for good";
}

// With the primary blocked, flush() writes the secondary and still answers true, and the store
// stays with that copy. It answers false when the secondary fails too, but the change remains in
// the map, so the flush after the blocks are lifted carries everything.
TEST(MyFileObject, AFailingCopyHandsTheSaveToTheOtherOne) {
  StoreFolder f;
  auto store = f.start();
  // The primary copy can no longer be replaced.
  fs::create_directories(f.path() / "kumipa2_prim.tmp");

  store->data->set("clear_world", 2);
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(StoreFolder::map(f.seco())->get("clear_world").toInt(), 2);
  EXPECT_EQ(store->pinnedTarget(), 2) << "later saves follow the copy that was written";

  store->data->set("clear_world", 3);
  EXPECT_TRUE(store->flush());
  rt::SharedObject::setForcePending(true);  // now the secondary fails too
  store->data->set("clear_world", 4);
  EXPECT_FALSE(store->flush()) << "false only when both fail";
  rt::SharedObject::setForcePending(false);
  fs::remove(f.path() / "kumipa2_prim.tmp");

  store->data->set("clear_world", 5);
  EXPECT_TRUE(store->flush()) << "the map kept every change";
  auto next = f.start();
  EXPECT_EQ(next->data->get("clear_world").toInt(), 5);
}

// A storage failure ends saving for the run when no copy has taken the save. In the first half the
// secondary takes it, so lessMemory() stays false and no error line appears. In the second half
// both throw, and flush() goes on refusing even after the hook is removed.
TEST(MyFileObject, AStorageFailureTheOtherCopyAbsorbsDoesNotStopSaving) {
  StoreFolder f;
  rt::Harness harness;  // captures the log
  // Removes the global hook on whichever way the test is left, so that a throwing hook cannot
  // reach the tests after it.
  struct Unhook {
    ~Unhook() { rt::setReplaceHook(nullptr); }
  } unhook;
  auto store = f.start();
  // The primary's sync fails after its rename: the data may not be on the disk.
  rt::setReplaceHook([](const rt::File& file) {
    if (file.name() == "kumipa2_prim") throw rt::FileError(rt::FileErrorKind::Close, "sync failed", 5);
  });

  store->data->set("clear_world", 2);
  EXPECT_TRUE(store->flush());
  EXPECT_FALSE(MyFileObject::lessMemory()) << "the save is on disk in the secondary copy";
  store->data->set("clear_world", 3);
  EXPECT_TRUE(store->flush()) << "and later saves go on";
  EXPECT_EQ(StoreFolder::map(f.seco())->get("clear_world").toInt(), 3);
  EXPECT_FALSE(harness.traced("[MyFileObject] <ERROR>"));

  // When neither copy takes a save, saving ends for the run, with a line that says so.
  rt::setReplaceHook([](const rt::File& file) {
    if (file.name() == "kumipa2_prim" || file.name() == "kumipa2_seco.amf")
      throw rt::FileError(rt::FileErrorKind::Close, "sync failed", 5);
  });
  MyFileObject::test_NewRun();
  auto again = MyFileObject::getLocal("kumipa2");
  again->data->set("clear_world", 4);
  EXPECT_FALSE(again->flush());
  rt::setReplaceHook(nullptr);
  EXPECT_TRUE(MyFileObject::lessMemory());
  EXPECT_FALSE(again->flush());
  EXPECT_EQ(harness.traceLog().count("[MyFileObject] <ERROR>"), 1u) << "said once, when saving stopped";
  EXPECT_TRUE(harness.traced("primary copy"));
  EXPECT_FALSE(harness.traced("clear_world")) << "no saved data in the log";
}

// A log line is due for each copy that fails, not for each save. In the first flush the primary
// fails, which makes one line. In the second the pinned secondary fails and then the primary,
// which makes three. The lines name the copy and the reason, and neither a key nor a value of the
// save may appear in them.
TEST(MyFileObject, EveryFailedWriteOfACopyLeavesOneLineNamingItAndNeverTheData) {
  StoreFolder f;
  rt::Harness harness;  // captures the log
  auto store = f.start();
  store->data->set("playerName", "ないしょのなまえ");
  const auto& log = harness.traceLog();
  constexpr std::string_view kLine = "[MyFileObject] <WARNING> write @ ";

  fs::create_directories(f.path() / "kumipa2_prim.tmp" / "held");
  EXPECT_TRUE(store->flush());
  EXPECT_EQ(log.count(kLine), 1u);
  EXPECT_EQ(log.count("write @ primary copy: not written: "), 1u);

  // Now pinned to the secondary copy, which fails too: one line for each copy, and the key-value
  // storage's own layer adds none of its own.
  fs::create_directories(f.path() / "shared-objects" / "kumipa2_seco.amf.tmp" / "held");
  store->data->set("clear_world", 1);  // something new, or the copy that has the save is enough
  EXPECT_FALSE(store->flush());
  EXPECT_EQ(log.count(kLine), 3u);
  EXPECT_EQ(log.count("write @ secondary copy: not written: "), 1u);
  EXPECT_EQ(log.count("write @ primary copy: not written: "), 2u);
  EXPECT_FALSE(harness.traced("[runtime] <ERROR> shared object"));

  rt::SharedObject::setForcePending(true);
  store->data->set("clear_world", 2);
  EXPECT_FALSE(store->flush());
  EXPECT_EQ(log.count("write @ secondary copy: the storage holds the write pending"), 1u);
  rt::SharedObject::setForcePending(false);

  EXPECT_FALSE(harness.traced("ないしょ")) << "no saved data in the log";
  EXPECT_FALSE(harness.traced("playerName"));
  EXPECT_FALSE(MyFileObject::lessMemory()) << "refused writes are no storage failure";
}

// Reading a link to /dev/zero to its end would never finish, so the store gives up at its size
// limit, treats the copy as unreadable and takes the other one. The rewrite must replace the link
// itself and not write through it, so that the path holds an ordinary file afterwards.
TEST(MyFileObject, ASaveFileWithoutEndIsRefusedAtOnceAsAnUnreadableCopy) {
  struct Case {
    const char* intent;
    bool primary;  // which copy is a link to an endless device
    const char* taken;
  };
  const Case cases[] = {
      {"the primary copy", true, "seco"},
      {"the secondary copy", false, "prim"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intent);
    StoreFolder f;
    f.writeCopies(copyAt(10, "prim"), copyAt(9, "seco"));
    const fs::path endless = c.primary ? f.prim() : f.seco();
    fs::remove(endless);
    fs::create_symlink("/dev/zero", endless);
    rt::Harness harness;

    const auto start = std::chrono::steady_clock::now();
    auto store = f.start();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(store->data->get("from").text(), c.taken) << "the other copy's progress";
    EXPECT_EQ(store->dialog(), nullptr);
    EXPECT_EQ(harness.traceLog().count("holds more than 16 MB"), 1u) << "one line for the one cause";
    EXPECT_FALSE(fs::is_symlink(endless)) << "rewritten as a file of the store";
    EXPECT_EQ(StoreFolder::map(endless)->get("from").text(), c.taken);
    EXPECT_TRUE(store->flush());
  }
}

// No listener saves during this dispatch, so the refused flush pins the primary. The later failure
// sends one save to the secondary without moving that pin, whereas a store that had no pin before
// the failure is pinned to the secondary by it.
TEST(MyFileObject, APinnedCopyThatFailsHandsTheSaveToTheOtherOne) {
  StoreFolder f;
  rt::Harness harness;
  auto app = std::make_shared<StoreApp>(harness);
  MyFileObject& store = app->store();
  harness.stage().dispatchEvent(rt::Event(std::string(rt::events::DEACTIVATE)));
  store.data->set("clear_world", 1);
  store.flush();  // write nothing; pinned to the copy last tried, the primary
  EXPECT_EQ(store.pinnedTarget(), 1);

  fs::create_directories(f.path() / "kumipa2_prim.tmp");
  store.data->set("clear_world", 2);
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(StoreFolder::map(f.seco())->get("clear_world").toInt(), 2);
  EXPECT_EQ(store.pinnedTarget(), 1) << "a pin set earlier stays";
  fs::remove(f.path() / "kumipa2_prim.tmp");
  app.reset();
}

// A new copy is built in a temporary file and takes the old one's place when it is complete, so a
// failure in the middle leaves the old bytes. The temporary file of a failed write is gone when
// flush() returns, and one left by a crash goes at the next start.
TEST(MyFileObject, AWriteCutShortLeavesThePreviousPrimaryIntact) {
  StoreFolder f;
  auto store = f.start();
  store->data->set("clear_world", 2);
  ASSERT_TRUE(store->flush());
  const auto good = StoreFolder::bytes(f.prim());

  // A value that cannot be written fails in the middle of the write of either copy.
  auto loop = Object::make();
  loop->set("self", Value(loop));
  store->data->set("broken", Value(loop));
  EXPECT_FALSE(store->flush());
  EXPECT_EQ(StoreFolder::bytes(f.prim()), good);
  EXPECT_FALSE(fs::exists(f.path() / "kumipa2_prim.tmp"));
  loop->remove("self");

  // And what a crash in mid-write leaves beside it is ignored and cleared.
  StoreFolder::writeBytes(f.path() / "kumipa2_prim.tmp", {0x0A});
  auto next = f.start();
  EXPECT_EQ(next->data->get("clear_world").toInt(), 2);
  EXPECT_FALSE(fs::exists(f.path() / "kumipa2_prim.tmp"));
}

// The secondary's map must not share arrays with the running store: the outer array and the one
// inside it are separate objects with equal content. Nested maps are shared, so a later change
// inside one is seen through both.
TEST(MyFileObject, TheSecondaryCopyGetsNewArraysAtEveryDepthAndSharesTheRest) {
  StoreFolder f;
  rt::Harness harness;
  auto app = std::make_shared<StoreApp>(harness);
  MyFileObject& store = app->store();
  auto inner = rt::Array::make({1, 2});
  // Leaves indexes 2 and 3 without an element; the copy must not fill them with nulls.
  inner->set(4, 5);  // with a hole
  auto nested = Object::make({{"a", 1}});
  store.data->set("chudan_data", Value(rt::Array::make({Value(), Value(inner)})));
  store.data->set("settings", Value(nested));
  store.data->set("flag", true);
  store.data->set("none", Value());

  harness.stage().addEventListener(rt::events::DEACTIVATE, [&](rt::Event&) { store.flush(); });
  harness.stage().dispatchEvent(rt::Event(std::string(rt::events::DEACTIVATE)));

  auto seco = rt::SharedObject::getLocal(store.secondaryName());
  const Value copied = seco->data()->get("chudan_data");
  EXPECT_NE(copied.array(), store.data->get("chudan_data").array());
  EXPECT_NE(copied.get(1).array(), inner);
  EXPECT_TRUE(deepEquals(copied.get(1), Value(inner)));
  EXPECT_FALSE(copied.get(1).array()->has(3)) << "holes stay holes";
  EXPECT_EQ(seco->data()->get("settings").object(), nested) << "nested maps are taken over as they are";
  EXPECT_TRUE(seco->data()->get("none").isNull());
  app.reset();
}

// The copying has to recognise an array it has already copied and refer to that copy again. A new
// copy for each reference would double the work at each of the 60 levels and not end in any
// practical time.
TEST(MyFileObject, AFileThatSharesOneArrayManyWaysIsCopiedInLinearTime) {
  // 60 levels of an array holding the level below twice: a few hundred bytes on disk, 2^60 cells
  // if the copy into the other copy's map took every reference apart.
  StoreFolder f;
  auto level = rt::Array::make({1});
  for (int i = 0; i < 60; ++i) level = rt::Array::make({Value(level), Value(level)});
  auto prim = copyAt(9, "prim");
  prim->set("chudan_data", Value(level));
  f.writeCopies(prim, copyAt(8, "seco"));
  ASSERT_LT(fs::file_size(f.prim()), 2000u);

  rt::Harness harness;
  auto app = std::make_shared<StoreApp>(harness);
  MyFileObject& store = app->store();
  EXPECT_EQ(store.data->get("from").text(), "prim");
  harness.stage().addEventListener(rt::events::DEACTIVATE, [&](rt::Event&) { EXPECT_TRUE(store.flush()); });
  harness.stage().dispatchEvent(rt::Event(std::string(rt::events::DEACTIVATE)));

  Value v = rt::SharedObject::getLocal(store.secondaryName())->data()->get("chudan_data");
  for (int i = 0; i < 60; ++i) v = v.get(1);
  EXPECT_EQ(v.get(0).toInt(), 1);
  EXPECT_LT(fs::file_size(f.seco()), 4000u) << "written with its sharing";
  app.reset();
}

}  // namespace
