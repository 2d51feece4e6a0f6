/*
 * Drives the SQLite save store through whole runs of the app and checks its state fields, its
 * Japanese error messages and the database files on disk. Each test of the first group builds a
 * SqlStoreFolder with temporary folders, and each start through it begins a new run, so what an
 * earlier run saved has to come back from disk. A value goes into `data`, reaches the user
 * database with flush() and the backup file with backupEXE(). The recovery tests damage a file and
 * shift modification times, since the age of the user database against its backup decides between
 * silent repair and an error pop-up.
 */
#include "savedata/OneSQL.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "SqlStoreFixture.h"
#include "framework/Main.h"
#include "runtime/core/Runtime.h"
#include "runtime/display/PointerEvent.h"
#include "runtime/display/Sprite.h"
#include "runtime/testing/Harness.h"
#include "runtime/platform/DeviceInfo.h"

namespace {

// TearDown puts the desktop profile back because one test switches to Android; it also runs after
// an ASSERT has ended a test early, so the next test is not affected.
class SqlFiles : public ::testing::Test {
 protected:
  void SetUp() override { rt::Runtime::reset(false); }
  void TearDown() override {
    rt::DeviceInfo::setProfile(rt::DeviceInfo::Profile::Desktop);
    rt::Runtime::reset(false);
  }
};

// Writes `value` under "k" in a run of its own and backs it up.
void runThatSaves(SqlStoreFolder& folder, const std::string& value, bool backUp) {
  auto store = folder.start();
  store->data->set("k", value);
  // A failed ASSERT leaves just this helper: the backup is skipped, but the calling test carries
  // on.
  ASSERT_TRUE(store->flush());
  if (backUp) store->backupEXE();
}

TEST_F(SqlFiles, TheFirstRunCreatesTheDatabaseItsTableAndTheFirstBackup) {
  SqlStoreFolder folder;
  auto store = folder.start();
  EXPECT_EQ(store->oneSQL->openErrFlg, 0);
  EXPECT_EQ(store->oneSQL->firstFLg, 1);
  EXPECT_TRUE(store->data->empty());
  EXPECT_TRUE(fs::exists(folder.user()));
  // Nobody called backupEXE() here: the first start makes the backup by itself, which later tests
  // have to allow for.
  EXPECT_TRUE(fs::exists(folder.backup()));
  EXPECT_TRUE(SqlStoreFolder::rows(folder.user()).empty());  // the table is there, with no row
  EXPECT_EQ(store->getUserDB_PATH(), folder.user().string());
  EXPECT_EQ(store->getbackupDB_PATH(), folder.backup().string());
  EXPECT_EQ(store->getMsterDB_PATH(), folder.master().string());
  EXPECT_GT(store->getDBSize(), 0);
}

TEST_F(SqlFiles, TheBackupCopiesOnlyWhenSomethingWasWritten) {
  SqlStoreFolder folder;
  auto store = folder.start();
  store->data->set("k", "one");
  ASSERT_TRUE(store->flush());
  EXPECT_EQ(store->oneSQL->backUpupdFlg, 1);
  store->backupEXE();
  EXPECT_EQ(store->oneSQL->backUpupdFlg, 0);
  EXPECT_EQ(SqlStoreFolder::rows(folder.backup()).size(), 1u);

  // Nothing written since: the backup file is left alone.
  SqlStoreFolder::setAge(folder.backup(), 3600);
  // With the backup dated an hour back, any new copy would show as a changed time; without that,
  // two quick writes could carry the same stamp.
  const auto stamp = fs::last_write_time(folder.backup());
  store->backupEXE();
  EXPECT_EQ(fs::last_write_time(folder.backup()), stamp);

  // With the write connection closed it is opened for the copy and closed again.
  store->data->set("k", "two");
  ASSERT_TRUE(store->flush());
  store->oneSQL->connIns.close();
  store->backupEXE();
  EXPECT_FALSE(store->oneSQL->writeConnectionOpen());
  EXPECT_EQ(SqlStoreFolder::rows(folder.backup())[0][1], "two");
}

TEST_F(SqlFiles, WhatTheLastRunWroteAfterItsBackupMakesTheBackupDue) {
  SqlStoreFolder folder;
  runThatSaves(folder, "backed up", true);
  // Sets the backup clearly behind the second run's write. The third start must then report a
  // backup as due although it has written nothing itself.
  SqlStoreFolder::setAge(folder.backup(), 60);
  runThatSaves(folder, "suspension save", false);
  auto store = folder.start();
  EXPECT_EQ(store->oneSQL->backUpupdFlg, 1);
  store->backupEXE();
  EXPECT_EQ(SqlStoreFolder::rows(folder.backup())[0][1], "suspension save");
}

TEST_F(SqlFiles, TooLittleFreeSpaceStopsTheStartWithTheRemainingBytes) {
  SqlStoreFolder folder;
  // The limit is inclusive: exactly 50,000,000 bytes still starts, one byte less gives the pop-up.
  EXPECT_EQ(folder.startWithSpace(50000000)->oneSQL->openErrFlg, 0);

  auto store = folder.startWithSpace(49999999);
  EXPECT_EQ(store->oneSQL->openErrFlg, OneSQL::ERR_POPUP);
  EXPECT_EQ(store->oneSQL->errorMessage(), "空き容量が不足しています。<br>50MB 以上の空き容量が必要です<br>残容量：49,999,999 byte");
  EXPECT_FALSE(store->oneSQL->writeConnectionOpen());
  EXPECT_FALSE(store->oneSQL->errorButton()->visible());
  // Setting a value is still possible after the failed start, but flush() has to answer false so
  // that the caller does not take it for saved.
  store->data->set("k", 1);
  EXPECT_FALSE(store->flush());
}

TEST_F(SqlFiles, AMissingMasterStopsTheStart) {
  SqlStoreFolder folder(/*withMaster=*/false);
  auto store = folder.start();
  EXPECT_EQ(store->oneSQL->errorMessage(), "マスターデータが存在しません");
  EXPECT_FALSE(store->oneSQL->writeConnectionOpen());
  // A start stopped by the missing master must not leave a new user database behind.
  EXPECT_FALSE(fs::exists(folder.user()));
}

TEST_F(SqlFiles, AFailingMasterAndAFailingUserDatabaseShowTheMasterMessageWithoutRecovery) {
  SqlStoreFolder folder;
  runThatSaves(folder, "v", true);
  // Neither filler begins with the header SQLite expects, so both files fail as databases. The
  // expected text carries code 3 for the master, not the code 1 that a damaged user database gives
  // alone.
  SqlStoreFolder::overwrite(folder.master(), std::string(8192, 'M'));
  SqlStoreFolder::overwrite(folder.user(), std::string(8192, 'U'));
  SqlStoreFolder::setAge(folder.user(), 3600);  // older than its backup: a recovery would run
  auto store = folder.start();
  EXPECT_TRUE(store->oneSQL->errorMessage().starts_with("<br> エラーコード：3\u3000マスターデータの読み込みに失敗しました。"));
  EXPECT_FALSE(store->oneSQL->errorButton()->visible());
  // The backup still holds its row, so the failed start did not overwrite the one good copy.
  EXPECT_EQ(SqlStoreFolder::rows(folder.backup())[0][1], "v");
}

TEST_F(SqlFiles, ADamagedDatabaseOlderThanItsBackupIsRecoveredWithoutAWord) {
  SqlStoreFolder folder;
  runThatSaves(folder, "kept", true);
  SqlStoreFolder::overwrite(folder.user(), std::string(4096, '\x5A'));
  // The backup was written moments ago, so the user database is now an hour older than it. Nothing
  // newer can be lost by restoring, and the store does it without asking.
  SqlStoreFolder::setAge(folder.user(), 3600);
  auto store = folder.start();
  EXPECT_EQ(store->oneSQL->openErrFlg, 0);
  EXPECT_EQ(store->oneSQL->errorMessage(), "");
  EXPECT_EQ(store->oneSQL->autoRekabari, 1);
  EXPECT_EQ(store->data->get("k").toText(), "kept");
  // The recovered database must take new writes too, not just answer reads.
  store->data->set("k", "after");
  EXPECT_TRUE(store->flush());
}

TEST_F(SqlFiles, ADamagedNewerDatabaseOffersTheBackupAndItsButtonRestoresItOnce) {
  SqlStoreFolder folder;
  runThatSaves(folder, "from the backup", true);
  // The reverse of the silent case: the damaged file is now the newer one, so restoring would
  // bring back an older state and the player has to press the button.
  SqlStoreFolder::setAge(folder.backup(), 3600);
  SqlStoreFolder::overwrite(folder.user(), std::string(4096, '\x5A'));
  auto store = folder.start();
  OneSQL& db = *store->oneSQL;
  EXPECT_EQ(db.openErrFlg, OneSQL::ERR_POPUP);
  EXPECT_TRUE(db.errorMessage().starts_with("<br> エラーコード：1\u3000\tセーブデータの読み込みに失敗しました。"));
  const std::regex date("【\\d{4}年\\d{1,2}月\\d{1,2}日 \\d{1,2}時\\d{1,2}分\\d{1,2}秒】");
  EXPECT_TRUE(std::regex_search(db.errorMessage(), date)) << db.errorMessage();
  // The date shown is the backup file's modification time, which tells the player how old the
  // restored save would be.
  EXPECT_EQ(db.errorMessage().find(OneSQL::fileDateToString(rt::File(folder.backup()))) != std::string::npos, true);
  ASSERT_TRUE(db.errorButton()->visible());

  rt::Event click(std::string(rt::events::CLICK));
  db.errorButton()->dispatchEvent(click);
  EXPECT_EQ(db.errorMessage(), "バックアップデータからの復旧に成功しました。<br>アプリを再起動してください。");
  EXPECT_FALSE(db.errorButton()->visible());
  db.backFlg = 1;
  // Calling the method directly goes round the hidden button, so the once-only rule is tested in
  // _backup() itself.
  db._backup();  // a second press does nothing
  EXPECT_EQ(db.errorMessage(), "バックアップデータからの復旧に成功しました。<br>アプリを再起動してください。");

  // The restored file is picked up by a new start, as the message asks.
  auto restarted = folder.start();
  EXPECT_EQ(restarted->oneSQL->openErrFlg, 0);
  EXPECT_EQ(restarted->data->get("k").toText(), "from the backup");
}

TEST_F(SqlFiles, RecoveryWithoutABackupFailsWithItsMessage) {
  SqlStoreFolder folder;
  runThatSaves(folder, "v", false);
  // The first start made a backup even though the helper was told not to, so it has to be deleted
  // here.
  fs::remove(folder.backup());
  SqlStoreFolder::overwrite(folder.user(), std::string(4096, '\x5A'));
  auto store = folder.start();
  EXPECT_NE(store->oneSQL->errorMessage().find("【バックアップデータがありません】"), std::string::npos);
  store->oneSQL->_backup();
  EXPECT_EQ(store->oneSQL->errorMessage(), "バックアップデータから復旧できませんでした。");
}

TEST_F(SqlFiles, TheDateTextHasNoLeadingZeros) {
  SqlStoreFolder folder;
  const fs::path file = folder.user().parent_path() / "dated";
  SqlStoreFolder::overwrite(file, "x");
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so 124 and 0 stand for January 2024 and must
  // print as 2024 and 1.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 3;
  t.tm_sec = 7;
  // A negative value lets mktime work out daylight saving itself; the fields are local time, so
  // the expected text does not depend on the machine's time zone.
  t.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&t));
  fs::last_write_time(file, fs::file_time_type::clock::from_sys(when));
  EXPECT_EQ(OneSQL::fileDateToString(rt::File(file)), "2024年1月5日 9時3分7秒");
}

TEST_F(SqlFiles, OnAndroidTheUserDatabaseCanLieOnTheSdCard) {
  SqlStoreFolder folder;
  rt::DeviceInfo::setProfile(rt::DeviceInfo::Profile::Android);
  rt::testkit::TempDir sd;
  // start() passes just the name, so this test begins its run by hand to hand over the card's
  // folder. The profile has to be Android before that.
  MySqlLite::test_NewRun();
  auto store = MySqlLite::getLocal("kumipa2", nullptr, sd.path().string());
  EXPECT_TRUE(store->oneSQL->SD);
  EXPECT_EQ(store->oneSQL->openErrFlg, 0);
  EXPECT_TRUE(fs::exists(sd.path() / "kumipa2DB.db"));
  EXPECT_FALSE(fs::exists(folder.user()));
}

TEST_F(SqlFiles, MasterTablesAndTheirIndexesAreCopiedOnce) {
  SqlStoreFolder folder;
  {
    // The block ends the master connection's life before the store starts and opens the same file.
    rt::SqlConnection master;
    master.open(rt::File(folder.master()), rt::SqlConnection::Mode::Create);
    master.exec("CREATE TABLE words (id INTEGER, word TEXT); CREATE INDEX words_by_word ON words (word);"
                "CREATE TABLE other (x TEXT)");
  }
  MySqlLite::test_NewRun();
  auto store = MySqlLite::getLocal("kumipa2", rt::Array::make({"words"}));
  EXPECT_EQ(store->oneSQL->openErrFlg, 0);
  // Just "words" was asked for, so its index must come along and "other" must not: two names, with
  // "words" sorting before the longer one.
  store->selectAction("SELECT name FROM sqlite_master WHERE name IN ('words', 'words_by_word', 'other') ORDER BY name");
  ASSERT_EQ(store->getResultLength(), 2);
  EXPECT_EQ(store->fetchRow()->get("name").toText(), "words");
  EXPECT_EQ(store->fetchRow()->get("name").toText(), "words_by_word");
  // The table left out of the copy can still be queried in the master, where it has no rows.
  store->selectActionMaster("SELECT count(*) AS n FROM other");
  EXPECT_EQ(store->fetchRow()->get("n").toInt(), 0);
}

// The pop-up covers the display above everything the game adds later, and takes every tap.
TEST_F(SqlFiles, TheErrorPopupStaysOnTopExceptWhileSuspended) {
  SqlStoreFolder folder;
  rt::Harness harness;
  auto main = std::make_shared<Main>();
  harness.stage().addChild(main);
  // One free byte is the simplest way to an error pop-up, with no file damaged. Main is already on
  // the stage, and the pop-up is expected as its child.
  auto store = folder.startWithSpace(1);
  rt::Sprite* popup = store->oneSQL->errorPopup();
  ASSERT_EQ(popup->parent(), main.get());

  auto cover = std::make_shared<rt::Sprite>();
  // Adding a child puts it last in the list, which is on top; the next step has to move the pop-up
  // above it again.
  main->addChild(cover);
  harness.step();
  EXPECT_EQ(main->getChildAt(main->numChildren() - 1), popup);

  main->chudanFlg = 1;
  main->addChild(cover);
  harness.step();
  EXPECT_EQ(main->getChildAt(main->numChildren() - 1), cover.get());
  main->chudanFlg = 0;
  harness.step();
  EXPECT_EQ(main->getChildAt(main->numChildren() - 1), popup);

  bool reached = false;
  // The cover needs a filled area to be hit at all. It spans 640 by 1120 and the tap lands in its
  // middle, so only the pop-up above can keep the click from it.
  cover->graphics()->beginFill(0xFF0000);
  cover->graphics()->drawRect(0, 0, 640, 1120);
  cover->addEventListener(rt::events::CLICK, [&](rt::Event&) { reached = true; });
  harness.tap({320, 560});
  harness.step(2);
  EXPECT_FALSE(reached);
  if (auto* parent = main->parent()) parent->removeChild(main.get());
}

}  // namespace

namespace {

TEST(ShippedMaster, TheInstallFolderHoldsAnEmptyMasterThatOpensReadOnly) {
  // Goes back to the real install folder, because this test is about the master file that ships
  // and not one made by the fixture.
  rt::Directories::resetToDefaults();
  rt::SqlConnection master;
  master.open(rt::File::install("kumipa2DB_Master.db"), rt::SqlConnection::Mode::Read);
  EXPECT_TRUE(master.schema().empty());
  EXPECT_THROW(master.exec("CREATE TABLE t (x)"), rt::SqlError);
}

}  // namespace
