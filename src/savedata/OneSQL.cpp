/*
 * Manages the user database, its backup and the read-only master data for every store of the run.
 * create() picks the file paths, checks free space and the master file, opens three connections
 * and copies wanted table definitions from the master. Statements then run through execute_in(),
 * which keeps one shared result and cursor, while flush() writes a store's changed keys with that
 * store's own statements. Each write marks the backup as due in backUpupdFlg, and backupEXE()
 * clears the mark once the copy succeeds. A failure to open sets openErrFlg, after which most
 * methods return at once and the pop-up offers the recovery.
 */
#include "savedata/OneSQL.h"

#include <cctype>
#include <ctime>

#include "framework/quillkit/Device.h"
#include "framework/quillkit/Log.h"
#include "framework/quillkit/Str.h"
#include "runtime/platform/DeviceInfo.h"
#include "runtime/platform/FileError.h"

std::unique_ptr<OneSQL> OneSQL::instance_;
std::optional<double> OneSQL::test_freeSpace;

namespace {

constexpr std::string_view kTag = "OneSQL";

// Table and column names cannot be bound as parameters, so they are checked before being joined
// into SQL text. "etc_data_x" passes; an empty name, "1a" and "a b" are refused.
bool isIdentifier(std::string_view name) {
  if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    // The cast matters: std::isalnum has undefined behaviour for a negative char, which bytes of
    // non-ASCII text can be.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

// The steps are put together per failure: a master failure shows the first two, a user database
// failure all three, since only the latter can be recovered from the backup.
std::string stepOne() { return "<br> 【手順その１】<br>アプリを再起動してください。<br>"; }
std::string stepTwo() {
  return "<br> 【手順その２】<br>アプリを再起動してもこのエラーが発生する場合は、<br>端末の電源を再起動し、アプリを起動してください。<br>";
}
std::string stepThree() {
  return "<br> 【手順その3】<br>端末を再起動してもこのエラーが発生する場合は、<br>バックアップデータを使用します。<br>";
}

// The text a column value is bound as: numbers in their shortest form, Booleans as words.
rt::Value boundText(const rt::Value& v) {
  if (v.isNullish()) return rt::Value::null();
  if (v.isBoolean()) return rt::Value(v.toBoolean() ? "true" : "false");
  return rt::Value(v.toText());
}

// flush() compares these kinds by their arrToStr() text and all others by scalarsEqual().
bool isComposite(const rt::Value& v) { return v.isArray() || v.isObject() || v.isBytes() || v.isDate(); }

}  // namespace

OneSQL* OneSQL::getInstance(std::string_view appPrefix, rt::ArrayPtr copyTables, std::string_view SD_PATH) {
  if (!instance_) {
    // The instance exists before create() runs and stays even if create() stops early, so callers
    // get a usable pointer and must rely on openErrFlg. The pointer is owned here and ends with
    // test_NewRun().
    instance_ = std::make_unique<OneSQL>(std::string(appPrefix), copyTables, std::string(SD_PATH), PrivateLockClass());
    instance_->create(copyTables, SD_PATH);
  }
  return instance_.get();
}

void OneSQL::test_NewRun() {
  instance_.reset();
  test_freeSpace.reset();
}

// The pop-up is built first because create() may already need it to report an error.
OneSQL::OneSQL(std::string prefix, rt::ArrayPtr, std::string, PrivateLockClass) : appPrefix(std::move(prefix)) {
  buildPopup();
}

// --- creation ---

void OneSQL::create(const rt::ArrayPtr& copyTables, std::string_view sdPath) {
  const std::string userName = appPrefix + "DB.db";
  const std::string backupName = appPrefix + "DB_BACKUP.db";
  SD = !sdPath.empty() && rt::DeviceInfo::manufacturer().find("Android") != std::string::npos;
  if (SD) {
    const std::string dir(sdPath);
    dbFile = rt::File(dir + "/" + userName);
    dbFileTmp = rt::File(dir + "/" + userName + "tmp");
    // With the database on the card, the backup lives in the device's own storage, so it outlasts
    // a removed card.
    dbFileBackup = rt::File::user(backupName);
    // Returning before _open() matters: Create mode would put a new, empty database on the card
    // where the player's data is missing, and the offer to copy the backup would come too late.
    if (!dbFile.exists() && dbFileBackup.exists()) {
      disp_err_pop("SDカードにデータが存在していませんが、本体にバックアップデータが存在します。<br>"
                   "バックアップデータを使用する場合はボタンを押してください<br>バックアップファイルの最終更新日時" +
                       fileDateToString(dbFileBackup),
                   "バックアップデータをSDカードにコピー", [this] { backupToSD(); });
      return;
    }
  } else {
    dbFile = rt::File::appStorage(userName);
    dbFileTmp = rt::File::appStorage(userName + "tmp");
    dbFileBackup = rt::File::appStorage(backupName);
  }
  // Must be read before _open(), since firstRunBackup() creates the backup file and relies on this
  // flag to know that none existed.
  firstFLg = dbFileBackup.exists() ? 0 : 1;
  // What the last run wrote after its last backup (its suspension saves) is not in the backup yet.
  if (!firstFLg && dbFile.exists()) {
    try {
      if (dbFile.modificationDate().ms > dbFileBackup.modificationDate().ms) backUpupdFlg = 1;
    } catch (const rt::FileError&) {
      // If either date cannot be read, the backup counts as due; an extra copy costs less than a
      // missed one.
      backUpupdFlg = 1;
    }
  }

  // Needs dbFile to be set, because the space is measured on the volume that holds it.
  const double space = getSpaceSIze();
  if (space < kMinFreeSpace) {
    disp_err_pop("空き容量が不足しています。<br>50MB 以上の空き容量が必要です<br>残容量：" + freeBytesText() + " byte");
    return;
  }

  dbMster = rt::File::install(appPrefix + "DB_Master.db");
  // On Windows a missing master is tolerated, as _open() opens it there in Create mode.
  if (!dbMster.exists() && !Device::isWindows()) {
    disp_err_pop("マスターデータが存在しません");
    return;
  }

  _open();
  if (openErrFlg) return;
  if (copyTables && copyTables->length() > 0) copyMasterTables(copyTables);
}

// Copies definitions only, never rows: the tables named in copyTables, then their indexes. IF NOT
// EXISTS makes it harmless to repeat on every start, and also means that a table already present
// keeps its old columns when the master's definition changes.
void OneSQL::copyMasterTables(const rt::ArrayPtr& copyTables) {
  auto wanted = [&](const std::string& table) {
    for (const rt::Value& name : copyTables->slots()) {
      if (name.toText() == table) return true;
    }
    return false;
  };
  std::vector<rt::SqlSchemaEntry> entries;
  try {
    entries = connMaster.schema();
  } catch (const rt::SqlError& e) {
    showStatementError(e);
    return;
  }
  for (const auto& entry : entries) {
    if (entry.type != "table" || !wanted(entry.name) || !entry.sql.starts_with("CREATE TABLE ")) continue;
    // "CREATE TABLE " is 13 characters long, so "CREATE TABLE item (id)" becomes "CREATE TABLE IF
    // NOT EXISTS item (id)".
    execute("CREATE TABLE IF NOT EXISTS " + entry.sql.substr(13));
    if (openErrFlg) return;
  }
  // The indexes: a failure here ends this step without a message.
  for (const auto& entry : entries) {
    // "CREATE INDEX " is also 13 characters. An index whose text starts otherwise, such as "CREATE
    // UNIQUE INDEX", is passed over.
    if (entry.type != "index" || !wanted(entry.tableName) || !entry.sql.starts_with("CREATE INDEX ")) continue;
    try {
      connIns.exec("CREATE INDEX IF NOT EXISTS " + entry.sql.substr(13));
    } catch (const rt::SqlError& e) {
      Log::logWarning(kTag, "copying the index " + entry.name + " failed: " + e.details);
      return;
    }
  }
}

// --- connections ---

void OneSQL::_open() {
  if (openErrFlg) return;
  // Runs at most twice: the only way back to the top is a successful automatic restore, which
  // autoRekabari allows once per manager.
  for (;;) {
    int code = ERR_NONE;
    std::string why;
    auto openOne = [&](rt::SqlConnection& c, const rt::File& file, rt::SqlConnection::Mode mode, int failure) {
      // Connections already open are kept, so a second pass or a call after a partial close opens
      // just what is missing.
      if (c.connected()) return;
      try {
        c.open(file, mode);
      } catch (const rt::SqlError& e) {
        code = failure;  // a later failure replaces the code of an earlier one
        why = e.details;
      }
    };
    openOne(connIns, dbFile, rt::SqlConnection::Mode::Create, ERR_WRITE_OPEN);
    // The write connection comes first: its Create mode makes the file that the first backup
    // copies and that the read connection then expects to exist.
    if (connIns.connected()) firstRunBackup();
    openOne(conn, dbFile, rt::SqlConnection::Mode::Read, ERR_READ_OPEN);
    openOne(connMaster, dbMster, Device::isWindows() ? rt::SqlConnection::Mode::Create : rt::SqlConnection::Mode::Read,
            ERR_MASTER_OPEN);
    if (code == ERR_NONE) return;
    Log::logError(kTag, "_open() @ code " + std::to_string(code) + ": " + why);

    // Since the last failure decides, a master that fails as well leaves its own code here and no
    // restore is tried.
    if ((code == ERR_READ_OPEN || code == ERR_WRITE_OPEN) && !autoRekabari) {
      autoRekabari = 1;
      bool older = false;
      try {
        // Restoring is automatic only when the user database has nothing newer than the backup.
        // Modified at 100 with a backup at 100, it is replaced; at 101 it is not, as the later
        // writes would be lost, and the player is asked instead. Unreadable dates also leave the
        // choice to the player.
        older = dbFile.exists() && dbFileBackup.exists() && dbFile.modificationDate().ms <= dbFileBackup.modificationDate().ms;
      } catch (const rt::FileError&) {
      }
      if (older) {
        // The user database is replaced only while nothing is open on it.
        conn.close();
        connIns.close();
        try {
          rt::SqlConnection::copyDatabase(dbFileBackup, dbFile);
          Log::logInfo(kTag, "_open() @ the user database was restored from its backup");
          continue;
        } catch (const rt::SqlError& e) {
          Log::logError(kTag, "_open() @ restoring the backup failed: " + e.details);
        }
      }
    }
    // From here on _open(), _close(), backupEXE(), flush() and the statement methods do nothing.
    openErrFlg = code;
    if (code == ERR_MASTER_OPEN) {
      disp_err_pop("<br> エラーコード：" + std::to_string(code) + "\u3000マスターデータの読み込みに失敗しました。<br>下記の手順を実施して下さい。<br>" +
                   stepOne() + stepTwo());
    } else {
      // Only this branch offers the backup button, because the backup holds the user database and
      // cannot mend the master.
      disp_err_pop(saveDataMessage(code), "バックアップデータを使う", [this] { _backup(); });
    }
    return;
  }
}

void OneSQL::firstRunBackup() {
  // Only the first successful open of the run counts; a later _open(), such as the one after an
  // import, must not overwrite the backup through this path.
  if (firstOpenDone_) return;
  firstOpenDone_ = true;
  if (firstFLg != 1) return;
  try {
    rt::SqlConnection::copyDatabase(dbFile, dbFileBackup);
  } catch (const rt::SqlError& e) {
    Log::logError(kTag, "the first backup failed: " + e.details);
  }
}

void OneSQL::_close() {
  if (openErrFlg) return;
  // Frees the database files, so that an import can replace the user database; _open() brings all
  // three connections back.
  conn.close();
  connIns.close();
  connMaster.close();
}

void OneSQL::backupEXE() {
  // Without a write since the last copy there is nothing to do, so frequent calls are cheap.
  if (openErrFlg || backUpupdFlg == 0) return;
  const bool wasOpen = connIns.connected();
  if (wasOpen) connIns.close();
  try {
    connIns.open(dbFile, rt::SqlConnection::Mode::Create);
  } catch (const rt::SqlError& e) {
    // The user database is intact: tell the player, but offer no recovery from an older backup.
    // The next backup tries to open it again.
    Log::logError(kTag, "backupEXE() @ the write connection does not open again: " + e.details);
    disp_err_pop("SQLエラー<br>-------------------<br><br>" + std::to_string(e.errorID) + "<br>" + e.message + "<br>" + e.details,
                 "閉じる", [this] { hidePopup(); }, false);
    return;
  }
  try {
    rt::SqlConnection::copyDatabase(dbFile, dbFileBackup);
    // Cleared only after the copy has succeeded. The import reads this flag after calling
    // backupEXE() and goes no further if it is still set.
    backUpupdFlg = 0;
  } catch (const rt::SqlError& e) {
    Log::logWarning(kTag, "backupEXE() @ the backup failed and stays due: " + e.details);
  }
  // A connection found closed is left closed, so a backup between _close() and _open() does not
  // keep the file open.
  if (!wasOpen) connIns.close();
}

void OneSQL::_backup() {
  // One attempt per manager: the flag is set before any work, so a second press of the button has
  // no effect, even after a failure.
  if (backFlg) return;
  backFlg = 1;
  try {
    // The backup is opened as a trial before anything else is touched; if it does not open, the
    // user database is left as it is. The trial connection closes at the end of this block, ahead
    // of the copy.
    rt::SqlConnection check;
    check.open(dbFileBackup, rt::SqlConnection::Mode::Read);
  } catch (const rt::SqlError& e) {
    Log::logError(kTag, "_backup() @ the backup does not open: " + e.details);
    disp_err_pop("バックアップデータから復旧できませんでした。");
    return;
  }
  conn.close();
  connIns.close();
  try {
    rt::SqlConnection::copyDatabase(dbFileBackup, dbFile);
  } catch (const rt::SqlError& e) {
    Log::logError(kTag, "_backup() @ the copy failed: " + e.details);
    disp_err_pop("バックアップデータから復旧できませんでした。");
    return;
  }
  // Both files now hold the same data, so no backup is due. The connections stay closed and the
  // stores still hold the maps they loaded earlier, which is why the message asks for a restart.
  backUpupdFlg = 0;
  disp_err_pop("バックアップデータからの復旧に成功しました。<br>アプリを再起動してください。");
}

double OneSQL::getDBSize() const {
  try {
    return dbFile.exists() ? static_cast<double>(dbFile.size()) : 0;
  } catch (const rt::FileError&) {
    return 0;
  }
}

double OneSQL::getSpaceSIze() const {
  if (test_freeSpace) return *test_freeSpace;
  // Before create() has chosen a path, the app's storage directory stands in for the database's
  // folder.
  const rt::File dir = dbFile.path().empty() ? rt::File::appStorageDirectory() : dbFile.parent();
  try {
    return dir.spaceAvailable();
  } catch (const rt::FileError&) {
    // An unreadable volume counts as full, so create() then stops with the low-space message.
    return 0;
  }
}

std::string OneSQL::fileDateToString(const rt::File& file) {
  std::time_t seconds = 0;
  try {
    seconds = static_cast<std::time_t>(file.modificationDate().ms / 1000);
  } catch (const rt::FileError&) {
    return "";
  }
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 100 and 0 give year 2000, month 1. Numbers are
  // not padded: nine minutes past reads 9分.
  return std::to_string(local.tm_year + 1900) + "年" + std::to_string(local.tm_mon + 1) + "月" + std::to_string(local.tm_mday) +
         "日 " + std::to_string(local.tm_hour) + "時" + std::to_string(local.tm_min) + "分" + std::to_string(local.tm_sec) + "秒";
}

std::string OneSQL::freeBytesText() const { return Str::numberFormat(getSpaceSIze()); }

std::string OneSQL::backupDateText() const {
  // With no backup there is no date to give: say so, as the recovery will then fail.
  return dbFileBackup.exists() ? fileDateToString(dbFileBackup) : "バックアップデータがありません";
}

std::string OneSQL::saveDataMessage(int code) const {
  return "<br> エラーコード：" + std::to_string(code) + "\u3000\tセーブデータの読み込みに失敗しました。<br>下記の手順を実施して下さい。<br>" +
         stepOne() + stepTwo() + stepThree() + "バックアップデータを使用するボタンを押してください。<br>バックアップは  【" +
         backupDateText() + "】 までのデータになります。以降のデータは消失します。<br>" +
         "<br>※ボタンを押した後は、<br>画面が切り替わるまでしばらくお待ちください。";
}

void OneSQL::showStatementError(const rt::SqlError& error) {
  Log::logError(kTag, "statement failed: " + error.details);
  // A disk I/O error is explained to the player as a probable lack of space, with the bytes left;
  // other errors show SQLite's number and texts.
  if (error.errorID == rt::SqlError::kDiskIoError) {
    disp_err_pop("データの書き込みに失敗しました。<br>ストレージの空き容量が不足している可能性があります。<br>残容量：" + freeBytesText() + " byte");
  } else {
    disp_err_pop("SQLエラー<br>-------------------<br><br>" + std::to_string(error.errorID) + "<br>" + error.message + "<br>" + error.details);
  }
}

// --- statements ---

void OneSQL::selectActionMaster(std::string_view sql, const rt::ArrayPtr& param) { execute_in(masterStmt, sql, param); }
void OneSQL::selectAction(std::string_view sql, const rt::ArrayPtr& param) { execute_in(selectStmt, sql, param); }
void OneSQL::execute(std::string_view sql, const rt::ArrayPtr& param) { execute_in(createStmt, sql, param); }

// Common path of the three statement kinds. They share result, resultRows and fetchCnt, so each
// successful statement, writes included, discards the rows not yet fetched from the one before.
// Read a selection to its end before running anything else.
void OneSQL::execute_in(rt::SqlStatement& stmt, std::string_view sql, const rt::ArrayPtr& param) {
  if (openErrFlg) return;
  try {
    // The statement objects are reused, so values left from the previous call must go before the
    // new ones are set by position, counted from 0.
    stmt.clearParameters();
    if (param) {
      for (std::size_t i = 0; i < param->length(); ++i) stmt.setParameter(static_cast<int>(i), param->get(i));
    }
    stmt.text = std::string(sql);
    stmt.execute();
    result = stmt.getResult();
    resultRows = static_cast<int>(result.data.size());
    // Reached only on success: after an error the previous result and its cursor remain as they
    // were.
    fetchCnt = 0;
  } catch (const rt::SqlError& e) {
    showStatementError(e);
  }
}

int OneSQL::getResultLength() const { return openErrFlg ? 0 : resultRows; }

rt::ObjectPtr OneSQL::fetchRow() {
  // Null marks the end of the rows, which lets callers loop until it appears.
  if (openErrFlg || fetchCnt >= resultRows || fetchCnt >= static_cast<int>(result.data.size())) return nullptr;
  return result.data[static_cast<std::size_t>(fetchCnt++)];
}

namespace {

struct Built {
  std::string sql;
  rt::ArrayPtr params = rt::Array::make();
};

// One column value: a time marker goes into the text as its expression, anything else is bound.
std::string placeholderFor(const rt::Value& v, Built& built) {
  if (v.isText() && (v.text() == OneSQL::kNowMarker || v.text() == OneSQL::kTimeMarker)) {
    // The first and last characters of the marker are cut off and the rest joins the SQL unbound.
    // Only an exact match comes here; a longer text that contains a marker is bound like any
    // other.
    return v.text().substr(1, v.text().size() - 2);
  }
  built.params->push(boundText(v));
  return "?";
}

}  // namespace

// One write of its own: in a transaction of its own, or in the running diff flush's. The backup is
// due afterwards, also when the statement failed.
void OneSQL::runWrite(const std::string& sql, const rt::ArrayPtr& params) {
  // SQLite does not nest BEGIN, so while flush() has its transaction open the write joins it and
  // leaves commit or rollback to flush().
  const bool own = flushFlg != 1;
  if (own) {
    try {
      connIns.begin();
    } catch (const rt::SqlError& e) {
      showStatementError(e);
      backUpupdFlg = 1;
      return;
    }
  }
  execute_in(createStmt, sql, params);
  if (own) {
    try {
      // An error state raised by the statement turns the commit into a rollback.
      openErrFlg ? connIns.rollback() : connIns.commit();
    } catch (const rt::SqlError& e) {
      // With an error already on display, a failing rollback is not reported over it.
      if (!openErrFlg) showStatementError(e);
    }
  }
  backUpupdFlg = 1;
}

void OneSQL::deleteAction(std::string_view table, std::string_view where, const rt::ArrayPtr& param) {
  if (openErrFlg) return;
  if (!isIdentifier(table)) {
    Log::logError(kTag, "deleteAction() @ refused table name \"" + std::string(table) + "\"");
    return;
  }
  Built built;
  // The condition is inserted as written; values belong in param, which fills its question marks
  // in order.
  built.sql = "DELETE FROM " + std::string(table) + " where " + std::string(where);
  if (param) built.params = param;
  runWrite(built.sql, built.params);
}

void OneSQL::updateAction(std::string_view table, const rt::ObjectPtr& data, std::string_view where, const rt::ArrayPtr& param) {
  if (openErrFlg || !data) return;
  if (!isIdentifier(table)) {
    Log::logError(kTag, "updateAction() @ refused table name \"" + std::string(table) + "\"");
    return;
  }
  Built built;
  std::string sets;
  for (const auto& [column, value] : data->entries()) {
    // One refused column drops the whole update, before any SQL has run.
    if (!isIdentifier(column)) {
      Log::logError(kTag, "updateAction() @ refused column name \"" + column + "\"");
      return;
    }
    if (!sets.empty()) sets += ",";
    sets += column + " = " + placeholderFor(value, built);
  }
  built.sql = "UPDATE " + std::string(table) + " SET " + sets + " WHERE " + std::string(where);
  if (param) {
    // The condition's values follow the column values because its question marks come last.
    // Setting a to 5 where "id = ?" with 7 gives "SET a = ? WHERE id = ?", bound as "5" and then
    // 7.
    for (const rt::Value& v : param->slots()) built.params->push(v);
  }
  runWrite(built.sql, built.params);
}

void OneSQL::insertAction(std::string_view table, const rt::ObjectPtr& data) {
  if (openErrFlg || !data) return;
  if (!isIdentifier(table)) {
    Log::logError(kTag, "insertAction() @ refused table name \"" + std::string(table) + "\"");
    return;
  }
  Built built;
  std::string columns, values;
  // Both lists grow in the same pass, so the nth column always matches the nth value. A time
  // marker adds an expression to values but no parameter, which keeps the remaining question marks
  // aligned.
  for (const auto& [column, value] : data->entries()) {
    if (!isIdentifier(column)) {
      Log::logError(kTag, "insertAction() @ refused column name \"" + column + "\"");
      return;
    }
    if (!columns.empty()) {
      columns += ",";
      values += ",";
    }
    columns += column;
    values += placeholderFor(value, built);
  }
  built.sql = "INSERT INTO " + std::string(table) + " (" + columns + ") VALUES (" + values + ")";
  runWrite(built.sql, built.params);
}

// --- the diff flush ---

bool OneSQL::flush(const rt::ObjectPtr& data, const rt::ObjectPtr& dataLast, rt::SqlStatement& ins, rt::SqlStatement& upd,
                   rt::SqlStatement& del) {
  if (openErrFlg) return false;
  // Collects what the table will hold after the commit. dataLast must not change earlier, or a
  // rollback would leave it claiming rows that were never written.
  std::vector<std::pair<std::string, rt::Value>> remembered;
  flushFlg = 1;
  try {
    connIns.begin();
    // Keys are taken first: nothing here adds keys, but values are rewritten in place.
    std::vector<std::string> keys;
    keys.reserve(data->size());
    for (const auto& entry : data->entries()) keys.push_back(entry.first);
    // With dataLast a=1, b=2, c=3 and data a=1, b=5, c=null, d=4, this skips a, updates b, deletes
    // c and inserts d. A key absent from data is not visited, so its row stays; to delete a row,
    // the key must be present with a null value.
    for (const std::string& key : keys) {
      const rt::Value current = data->get(key);
      const Encoded encoded = encode(current);
      const rt::Value last = dataLast->get(key);
      auto run = [&](rt::SqlStatement& stmt, bool withValue) {
        // Each statement serves many keys, so the previous key's parameters are cleared first.
        stmt.clearParameters();
        stmt.setParameter(":key", rt::Value(key));
        if (withValue) {
          stmt.setParameter(":value", encoded.value);
          stmt.setParameter(":type", rt::Value(encoded.type));
        }
        stmt.execute();
      };
      if (last.isNullish() && !current.isNullish()) {
        run(ins, true);
        // A copy, so that later changes inside the live array or object still differ from the
        // remembered state.
        remembered.emplace_back(key, clone(current));
      } else if (current.isNullish()) {
        run(del, false);
        remembered.emplace_back(key, rt::Value::null());
      } else {
        bool changed;
        // A change between a plain value and an array, object, byte block or date always counts;
        // the two comparisons below each need both sides of the same kind.
        if (isComposite(current) != isComposite(last)) {
          changed = true;
        } else if (isComposite(current)) {
          // Comparing the text forms finds changes deep inside a value, including those made in
          // place.
          changed = arrToStr(current) != arrToStr(last);
        } else {
          changed = !scalarsEqual(current, last);
        }
        if (changed) {
          run(upd, true);
          remembered.emplace_back(key, clone(current));
        }
      }
    }
    connIns.commit();
  } catch (const std::exception& e) {
    // Nothing of this flush is kept: the next one writes the same keys again.
    try {
      // The rollback may itself fail, for instance when begin() was what threw; that second error
      // is dropped so the first one is reported.
      connIns.rollback();
    } catch (const rt::SqlError&) {
    }
    // Must be reset on this path too, or later single writes would wait for a transaction that no
    // longer exists.
    flushFlg = 0;
    const auto* sql = dynamic_cast<const rt::SqlError*>(&e);
    Log::logError(kTag, "flush() @ the save was not written: " + std::string(sql ? sql->details : e.what()));
    // Only a disk I/O error is shown to the player, with a button that just closes the pop-up;
    // other failures go to the log and the false return.
    if (sql && sql->errorID == rt::SqlError::kDiskIoError) {
      disp_err_pop("データの書き込みに失敗しました。<br>ストレージの空き容量が不足している可能性があります。<br>残容量：" + freeBytesText() + " byte",
                   "閉じる", [this] { hidePopup(); }, false);
    }
    return false;
  }
  flushFlg = 0;
  // The commit has succeeded, so dataLast may now take over the written values, with null for
  // deleted keys.
  for (auto& [key, value] : remembered) dataLast->set(key, std::move(value));
  // A flush that wrote nothing leaves the flag alone and so causes no needless backup.
  if (!remembered.empty()) backUpupdFlg = 1;
  return true;
}
