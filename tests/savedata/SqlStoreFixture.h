// Helpers for the SQLite store's tests: fresh app-storage and install folders per test (the
// install folder with an empty master database, as the game ships it), each start a new run of
// the app, and direct access to the database files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/Directories.h"
#include "runtime/platform/SqlConnection.h"
#include "runtime/testing/TempDir.h"
#include "savedata/MySqlLite.h"
#include "savedata/OneSQL.h"

namespace fs = std::filesystem;

class SqlStoreFolder {
 public:
  explicit SqlStoreFolder(bool withMaster = true) {
    fs::create_directories(storage_.path());
    rt::Directories::setAppStorage(storage_.path());
    rt::Directories::setInstall(install_.path());
    rt::Directories::setUser(user_.path());
    if (withMaster) makeEmptyDatabase(master());
    MySqlLite::test_NewRun();
  }
  ~SqlStoreFolder() {
    MySqlLite::test_NewRun();
    rt::Directories::resetToDefaults();
  }
  SqlStoreFolder(const SqlStoreFolder&) = delete;
  SqlStoreFolder& operator=(const SqlStoreFolder&) = delete;

  fs::path user() const { return storage_.path() / "kumipa2DB.db"; }
  fs::path backup() const { return storage_.path() / "kumipa2DB_BACKUP.db"; }
  fs::path master() const { return install_.path() / "kumipa2DB_Master.db"; }

  // A new start of the app.
  std::shared_ptr<MySqlLite> start() {
    MySqlLite::test_NewRun();
    return MySqlLite::getLocal("kumipa2");
  }
  // A new start with this much free space on the storage's volume.
  std::shared_ptr<MySqlLite> startWithSpace(double bytes) {
    MySqlLite::test_NewRun();
    OneSQL::test_freeSpace = bytes;
    return MySqlLite::getLocal("kumipa2");
  }

  static void makeEmptyDatabase(const fs::path& path) {
    rt::SqlConnection c;
    c.open(rt::File(path), rt::SqlConnection::Mode::Create);
    c.exec("PRAGMA user_version = 1");
  }

  // The rows of the store's table as (key, value, type); "<null>" for SQL NULL.
  static std::vector<std::vector<std::string>> rows(const fs::path& db) {
    rt::SqlConnection c;
    c.open(rt::File(db), rt::SqlConnection::Mode::Read);
    rt::SqlStatement s(c);
    s.text = "SELECT key, value, type FROM etc_data_kumipa2 ORDER BY key";
    s.execute();
    std::vector<std::vector<std::string>> out;
    for (const auto& row : s.getResult().data) {
      std::vector<std::string> cells;
      for (const char* col : {"key", "value", "type"}) {
        const rt::Value v = row->get(col);
        cells.push_back(v.isNull() ? "<null>" : v.toText());
      }
      out.push_back(cells);
    }
    return out;
  }

  static void overwrite(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }

  static void setAge(const fs::path& file, int secondsAgo) {
    fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(secondsAgo));
  }

 private:
  rt::testkit::TempDir storage_;
  rt::testkit::TempDir install_;
  rt::testkit::TempDir user_;
};
