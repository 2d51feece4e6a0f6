// The data migration of the SQLite store: the whole user database moved from one device to
// another through the API server.
//  - Export: ask for a key and a check code, back the database up, check the backup, upload it.
//  - Cancel: withdraw a pending export.
//  - Import: download a database, check that it is one of ours, have the server confirm the file
//    as written, then put it in place of the user database and refuse every save until the app is
//    started again. Whatever fails before the user database is replaced leaves it as it was; a
//    replacement that turns out wrong is undone from the backup taken at the import's start.
#include <string>

#include "framework/Main.h"
#include "framework/quillkit/Log.h"
#include "runtime/core/Base64.h"
#include "runtime/core/Event.h"
#include "runtime/platform/ErrorEvent.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/FileStream.h"
#include "runtime/platform/LocalFileLoader.h"
#include "savedata/MyHTTP.h"
#include "savedata/MySqlLite.h"
#include "savedata/OneSQL.h"
#include "services/SysUtil.h"

namespace {

constexpr std::string_view kTag = "MySqlLite";

bool succeeded(const rt::ObjectPtr& result) {
  return result->get("as_stat").toInt() == 1 && result->get("res_stat").toText() == "ok";
}

std::string appId() { return std::to_string(Main::getInstance() ? Main::getInstance()->appID : 126); }

}  // namespace

MySqlLite::~MySqlLite() = default;

void MySqlLite::ensureClient() {
  if (!myHTTP) myHTTP = std::make_unique<MyHTTP>(Main::getInstance() ? Main::getInstance()->domain : "");
}

void MySqlLite::saveKey(std::string_view key, rt::Value value) {
  data->set(key, std::move(value));
  flush();
}

void MySqlLite::readFile(const rt::File& file, std::function<void(const rt::BytesPtr&)> done, std::function<void()> failed) {
  if (!fileReader) fileReader = std::make_unique<rt::LocalFileLoader>();
  fileReader->removeEventListeners("", this);
  fileReader->addEventListener(rt::events::COMPLETE, [this, done](rt::Event&) {
    const rt::BytesPtr bytes = fileReader->bytes();
    fileReader->removeEventListeners("", this);
    loaderClose();
    done(bytes);
  }, 0, this);
  fileReader->addEventListener(rt::events::IO_ERROR, [this, failed](rt::Event&) {
    fileReader->removeEventListeners("", this);
    loaderClose();
    failed();
  }, 0, this);
  fileReader->loadBytes(file);
}

void MySqlLite::loaderClose() {
  if (fileReader) fileReader->close();
}

void MySqlLite::tmoFileDelete() {
  try {
    if (oneSQL->dbFileTmp.exists()) oneSQL->dbFileTmp.deleteFile();
  } catch (const rt::FileError&) {
  }
}

// --- export ---

void MySqlLite::sendSaveData(SaveDataCallback res_func) {
  res_func1 = std::move(res_func);
  savekey.clear();
  rand_id.clear();
  data->set("savekey", "");
  data->set("rand_id", "");
  flush();
  ensureClient();
  const std::string userId = SysUtil::getUserId();
  rt::UrlVariables fields{{"app_id", appId()}, {"qm_user_id", userId}};
  myHTTP->_request("ikou_ver2/get_savekey.php?", fields, [this](const rt::ObjectPtr& r) { get_savekey_response(r); });
}

void MySqlLite::exportFailed() {
  if (res_func1) res_func1(0, "", "");
}

void MySqlLite::get_savekey_response(const rt::ObjectPtr& result) {
  if (!succeeded(result)) {
    Log::logWarning(kTag, "the server gave no migration key");
    exportFailed();
    return;
  }
  savekey = result->get("savekey").toText();
  rand_id = result->get("rand_id").toText();
  data->set("savekey", savekey);
  data->set("rand_id", rand_id);
  flush();
  sendSaveDataIN();
}

bool MySqlLite::backupHolds(std::string_view key, std::string_view code) {
  try {
    rt::SqlConnection check;
    check.open(oneSQL->dbFileBackup, rt::SqlConnection::Mode::Read);
    rt::SqlStatement select(check);
    select.text = "SELECT key, value FROM " + tableName() + " WHERE key IN ('savekey', 'rand_id')";
    select.execute();
    std::string k, c;
    for (const auto& row : select.getResult().data) {
      (row->get("key").toText() == "savekey" ? k : c) = row->get("value").toText();
    }
    return k == key && c == code;
  } catch (const rt::SqlError& e) {
    Log::logError(kTag, "the backup cannot be read: " + e.details);
    return false;
  }
}

void MySqlLite::sendSaveDataIN() {
  // The upload is the backup file: it must be current, so that the other device finds this key in it.
  backupEXE();
  if (!backupHolds(savekey, rand_id)) {
    Log::logError(kTag, "the backup is not current; nothing is sent");
    exportFailed();
    return;
  }
  readFile(oneSQL->dbFileBackup, [this](const rt::BytesPtr& b) { loader_comp(b); }, [this] {
    Log::logError(kTag, "the backup file cannot be read");
    exportFailed();
  });
}

void MySqlLite::loader_comp(const rt::BytesPtr& bytes) {
  rt::UrlVariables fields{{"jsonStr", rt::base64Encode(bytes->data)}, {"savekey", savekey}, {"rand_id", rand_id}, {"app_id", appId()}};
  myHTTP->_request("ikou_ver2/save_json.php?", fields, [this](const rt::ObjectPtr& r) { save_json_response(r); });
}

void MySqlLite::save_json_response(const rt::ObjectPtr& result) {
  if (!succeeded(result)) {
    exportFailed();
    return;
  }
  if (res_func1) res_func1(1, result->get("savekey").toText(), result->get("rand_id").toText());
}

// --- cancel ---

void MySqlLite::sendSaveCan(std::string_view key, std::string_view code, ResultCallback res_func) {
  res_func1Cancel = std::move(res_func);
  ensureClient();
  rt::UrlVariables fields{{"savekey", std::string(key)}, {"rand_id", std::string(code)}, {"app_id", appId()}};
  myHTTP->_request("ikou_ver2/save_can.php?", fields, [this](const rt::ObjectPtr& r) { save_can_response(r); });
}

void MySqlLite::save_can_response(const rt::ObjectPtr& result) {
  if (res_func1Cancel) res_func1Cancel(succeeded(result) ? 1 : 0);
}

// --- import ---

void MySqlLite::getSaveData(std::string_view key, std::string_view code, ResultCallback res_func) {
  res_func2 = std::move(res_func);
  ensureClient();
  rt::UrlVariables fields{{"savekey", std::string(key)}, {"rand_id", std::string(code)}, {"app_id", appId()}};
  myHTTP->_request("ikou_ver2/save_get.php", fields, [this](const rt::ObjectPtr& r) { get_json_response(r); });
}

void MySqlLite::importFailed(bool restoreBackup) {
  tmoFileDelete();
  if (restoreBackup) {
    try {
      rt::SqlConnection::copyDatabase(oneSQL->dbFileBackup, oneSQL->dbFile);
    } catch (const rt::SqlError& e) {
      Log::logError(kTag, "the backup could not be put back: " + e.details);
    }
  }
  // The store saves again unless the imported database is in place for the next start.
  if (!torikomiSaikidou) oneSQL->_open();
  if (res_func2) res_func2(0);
}

namespace {

// A database from the network is ours only when it holds the store's table with its three
// columns and nothing that would run code of its own.
bool isOurDatabase(const rt::File& file, const std::string& table, std::string& why) {
  try {
    rt::SqlConnection c;
    c.open(file, rt::SqlConnection::Mode::Read, /*untrusted=*/true);
    bool hasTable = false;
    for (const auto& entry : c.schema()) {
      if (entry.type == "trigger" || entry.type == "view") {
        why = "it holds a " + entry.type;
        return false;
      }
      if (entry.type == "table" && entry.name == table) hasTable = true;
    }
    if (!hasTable) {
      why = "it has no table " + table;
      return false;
    }
    rt::SqlStatement columns(c);
    columns.text = "PRAGMA table_info(" + table + ")";
    columns.execute();
    std::string names;
    for (const auto& row : columns.getResult().data) names += row->get("name").toText() + ",";
    if (names != "key,value,type,") {
      why = "its table has the columns " + names;
      return false;
    }
    return true;
  } catch (const rt::SqlError& e) {
    why = e.details;
    return false;
  }
}

}  // namespace

void MySqlLite::get_json_response(const rt::ObjectPtr& result) {
  if (!succeeded(result)) {
    importFailed(false);
    return;
  }
  savekey = result->get("savekey").toText();
  rand_id = result->get("rand_id").toText();

  // The backup taken now is what a failure later puts back: without it nothing goes on.
  backupEXE();
  if (oneSQL->backUpupdFlg != 0 || oneSQL->openErrFlg != 0) {
    Log::logError(kTag, "the backup before the import failed; nothing is imported");
    importFailed(false);
    return;
  }
  const auto bytes = rt::base64Decode(result->get("jsonStr").toText());
  if (!bytes) {
    Log::logError(kTag, "the received database is not Base64");
    importFailed(false);
    return;
  }
  try {
    rt::FileStream out;
    out.open(oneSQL->dbFileTmp, rt::FileMode::Write);
    out.writeBytes(*bytes);
    out.close();
  } catch (const rt::FileError& e) {
    Log::logError(kTag, std::string("the received database cannot be written: ") + e.what());
    importFailed(false);
    return;
  }
  std::string why;
  if (!isOurDatabase(oneSQL->dbFileTmp, tableName(), why)) {
    Log::logError(kTag, "the received database is refused: " + why);
    importFailed(false);
    return;
  }
  readFile(oneSQL->dbFileTmp, [this](const rt::BytesPtr& b) { loader_comp_check(b); }, [this] {
    Log::logError(kTag, "the received database cannot be read back");
    importFailed(false);
  });
}

void MySqlLite::loader_comp_check(const rt::BytesPtr& bytes) {
  oneSQL->_close();
  rt::UrlVariables fields{{"jsonStr", rt::base64Encode(bytes->data)}, {"savekey", savekey}, {"rand_id", rand_id}, {"app_id", appId()}};
  myHTTP->_request("ikou_ver2/save_check.php?", fields, [this](const rt::ObjectPtr& r) { save_check_response(r); });
}

void MySqlLite::save_check_response(const rt::ObjectPtr& result) {
  if (!succeeded(result)) {
    // The temporary file stays; the user database is untouched.
    if (!torikomiSaikidou) oneSQL->_open();
    if (res_func2) res_func2(0);
    return;
  }
  torikomiSaikidou = true;
  try {
    rt::SqlConnection::copyDatabase(oneSQL->dbFileTmp, oneSQL->dbFile);
    if (!oneSQL->dbFile.exists() || oneSQL->dbFile.size() != oneSQL->dbFileTmp.size()) {
      Log::logError(kTag, "the imported database is not the received one");
      importFailed(true);
      return;
    }
    rt::SqlConnection check;
    check.open(oneSQL->dbFile, rt::SqlConnection::Mode::Read);
    rt::SqlStatement select(check);
    select.text = "SELECT value FROM " + tableName() + " WHERE key = 'savekey'";
    select.execute();
    const auto& rows = select.getResult().data;
    if (rows.empty() || rows[0]->get("value").toText() != savekey) {
      Log::logError(kTag, "the imported database carries another migration key");
      check.close();
      importFailed(true);
      return;
    }
  } catch (const std::exception& e) {
    Log::logError(kTag, std::string("the import could not be put in place: ") + e.what());
    importFailed(true);
    return;
  }
  tmoFileDelete();
  rt::UrlVariables fields{{"savekey", savekey}, {"rand_id", rand_id}, {"app_id", appId()}};
  myHTTP->_request("ikou_ver2/save_comp.php?", fields, [this](const rt::ObjectPtr& r) { save_comp_response(r); });
  if (res_func2) res_func2(1);
}
