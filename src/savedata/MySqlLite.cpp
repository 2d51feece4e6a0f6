/*
 * Keeps one save map per store name and passes everything that touches the database to the shared
 * OneSQL manager. getLocal() creates a store, attaches the manager and loads the table's rows into
 * two maps: data, which the game changes, and dataLast, which records what the table holds.
 * flush() hands both to the manager together with this store's three prepared statements, and the
 * difference is written. The other methods forward their arguments, so result rows, connections
 * and error state are common to all stores.
 */
#include "savedata/MySqlLite.h"

#include "runtime/platform/LocalFileLoader.h"
#include "savedata/MyHTTP.h"
#include "savedata/OneSQL.h"

// Owns the stores until test_NewRun(). The transparent std::less<> lets find() take a string_view
// without building a string.
std::map<std::string, std::shared_ptr<MySqlLite>, std::less<>> MySqlLite::instance_all;

std::shared_ptr<MySqlLite> MySqlLite::getLocal(std::string_view appPrefix, rt::ArrayPtr copyTables, std::string_view SD_PATH) {
  if (auto it = instance_all.find(appPrefix); it != instance_all.end()) return it->second;
  // make_shared needs a public constructor; the private key type still limits construction to code
  // of this class.
  auto store = std::make_shared<MySqlLite>(std::string(appPrefix), PrivateLockClass());
  store->oneSQL = OneSQL::getInstance(appPrefix, copyTables, SD_PATH);
  store->load();
  instance_all.emplace(std::string(appPrefix), store);
  return store;
}

std::shared_ptr<MySqlLite> MySqlLite::getInstance() {
  // First in name order, not in order of opening: after "b" and then "a" were opened, this returns
  // "a".
  return instance_all.empty() ? nullptr : instance_all.begin()->second;
}

void MySqlLite::test_NewRun() {
  // The stores go first because their statements are built on the manager's connIns.
  instance_all.clear();
  OneSQL::test_NewRun();
}

// oneSQL is still null here; getLocal() must set it before load() dereferences it.
MySqlLite::MySqlLite(std::string prefix, PrivateLockClass) : appPrefix(std::move(prefix)) {}

void MySqlLite::load() {
  OneSQL& db = *oneSQL;
  const std::string table = tableName();
  flushInsStmt = std::make_unique<rt::SqlStatement>(db.connIns);
  // A row whose value reads back empty (SQL NULL) counts as missing and is written again by an
  // insert, which must then replace it rather than break the key.
  flushInsStmt->text = "INSERT INTO " + table +
                       " (key,value,type) VALUES (:key,:value,:type) ON CONFLICT(key) DO UPDATE SET value = excluded.value, type = excluded.type";
  flushUpdStmt = std::make_unique<rt::SqlStatement>(db.connIns);
  flushUpdStmt->text = "UPDATE " + table + " SET value = :value, type = :type WHERE key = :key";
  flushDelStmt = std::make_unique<rt::SqlStatement>(db.connIns);
  flushDelStmt->text = "DELETE FROM " + table + " WHERE key = :key";

  db.execute("CREATE TABLE IF NOT EXISTS " + table + " (key  TEXT NOT NULL, value  TEXT, type  TEXT, PRIMARY KEY (key ASC))");
  db.selectAction("select * from " + table);
  // If the manager is in its error state, the calls above do nothing and fetchRow() returns null
  // at once, so both maps stay empty.
  while (rt::ObjectPtr row = db.fetchRow()) {
    const std::string key = row->get("key").toText();
    const rt::Value stored = row->get("value");
    const rt::Value value = OneSQL::decode(stored, row->get("type").toText());
    dataLast->set(key, stored.isNull() ? rt::Value::null() : value);
    // A separate copy: if both maps shared an array or object, a change made in place would show
    // in both and flush() would find no difference.
    data->set(key, OneSQL::clone(value));
  }
}

bool MySqlLite::flush() {
  // After an import has replaced the database, writing this old map would alter the imported rows.
  // While the import has the connections closed, changes stay in data for a later flush.
  if (torikomiSaikidou || !oneSQL || oneSQL->openErrFlg || !oneSQL->writeConnectionOpen()) return false;
  return oneSQL->flush(data, dataLast, *flushInsStmt, *flushUpdStmt, *flushDelStmt);
}

void MySqlLite::backupEXE() { oneSQL->backupEXE(); }
void MySqlLite::selectActionMaster(std::string_view sql, rt::ArrayPtr param) { oneSQL->selectActionMaster(sql, param); }
void MySqlLite::selectAction(std::string_view sql, rt::ArrayPtr param) { oneSQL->selectAction(sql, param); }
void MySqlLite::execute(std::string_view sql, rt::ArrayPtr param) { oneSQL->execute(sql, param); }

void MySqlLite::traceFlush(bool on) {
  _traceFlush = on;
  oneSQL->traceFlush = on;
}

int MySqlLite::getResultLength() { return oneSQL->getResultLength(); }
rt::ObjectPtr MySqlLite::fetchRow() { return oneSQL->fetchRow(); }
// The marker becomes a time expression only as a column value of insertAction() or updateAction();
// in a param array it is bound as ordinary text.
std::optional<std::string> MySqlLite::getNow() { return std::string(OneSQL::kNowMarker); }
std::optional<std::string> MySqlLite::getTime() { return std::string(OneSQL::kTimeMarker); }

void MySqlLite::deleteAction(std::string_view table, std::string_view where, rt::ArrayPtr param) {
  oneSQL->deleteAction(table, where, param);
}
void MySqlLite::updateAction(std::string_view table, const rt::ObjectPtr& values, std::string_view where, rt::ArrayPtr param) {
  oneSQL->updateAction(table, values, where, param);
}
void MySqlLite::insertAction(std::string_view table, const rt::ObjectPtr& values) { oneSQL->insertAction(table, values); }

double MySqlLite::getDBSize() const { return oneSQL->getDBSize(); }
double MySqlLite::getSpaceSIze() const { return oneSQL->getSpaceSIze(); }
std::string MySqlLite::getUserDB_PATH() const { return oneSQL->getUserDB_PATH(); }
std::string MySqlLite::getbackupDB_PATH() const { return oneSQL->getbackupDB_PATH(); }
std::string MySqlLite::getMsterDB_PATH() const { return oneSQL->getMsterDB_PATH(); }
void MySqlLite::_open() { oneSQL->_open(); }
void MySqlLite::_close() { oneSQL->_close(); }
