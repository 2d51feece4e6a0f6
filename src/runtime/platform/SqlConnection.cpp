/*
 * Wraps SQLite's C interface in connections and reusable statements, raising SqlError when an
 * opening, a preparation or a step fails. A connection owns an Impl with the sqlite3 handle, while
 * statements keep only a weak reference to it, so the connection may go first. Closing an open
 * handle finalises its statements and raises the generation number, which SqlStatement compares
 * before it touches its prepared form. A run goes through execute: prepare if needed, bind the
 * stored parameters, step through the rows and copy them into the result.
 */
#include "runtime/platform/SqlConnection.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>


namespace rt {

namespace {

// The low byte of an extended code is its primary code. SQLITE_IOERR_READ is 266, and 266 & 0xFF
// is 10 (SQLITE_IOERR), so it becomes 3128; SQLITE_CONSTRAINT_UNIQUE, 2067, has primary code 19
// and is returned unchanged as 2067.
int errorIdOf(int code) {
  const int primary = code & 0xFF;
  if (primary == SQLITE_IOERR || primary == SQLITE_FULL) return SqlError::kDiskIoError;
  return code;
}

[[noreturn]] void raise(sqlite3* db, int code, std::string_view doing) {
  // The connection holds the details of its latest failure only, so raise must be called before
  // another call on the same handle replaces them. With a null db the texts come from the code
  // alone.
  const int extended = db ? sqlite3_extended_errcode(db) : code;
  std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  std::string details = std::string(sqlite3_errstr(code)) + " (" + std::to_string(extended) + ") while " + std::string(doing) +
                        ": " + message;
  throw SqlError(errorIdOf(extended ? extended : code), std::move(message), std::move(details));
}

int traceCallback(unsigned kind, void* context, void* p, void*) {
  if (kind != SQLITE_TRACE_STMT) return 0;
  auto* trace = static_cast<std::function<void(const std::string&)>*>(context);
  auto* stmt = static_cast<sqlite3_stmt*>(p);
  char* expanded = sqlite3_expanded_sql(stmt);
  // SQLite answers null when it cannot build the expanded text, for instance when memory runs out;
  // the text with its placeholders is passed on then. sqlite3_free accepts null.
  if (*trace) (*trace)(expanded ? expanded : sqlite3_sql(stmt));
  sqlite3_free(expanded);
  return 0;
}

}  // namespace

struct SqlConnection::Impl {
  sqlite3* db = nullptr;
  // Bumped at every close, so statements prepared on an earlier opening prepare again.
  unsigned generation = 0;
  std::function<void(const std::string&)> trace;

  void closeDb() {
    if (!db) return;
    // Statements of this connection die with it; their owners notice by the generation.
    while (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr)) sqlite3_finalize(stmt);
    // Autocommit is off exactly while a transaction is open, so this rolls back only when there is
    // something to undo.
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
    db = nullptr;
    // Marks the statement pointers held by SqlStatement objects as dead. Without it they would use
    // or finalise them a second time.
    ++generation;
  }

  void run(std::string_view sql, std::string_view doing) {
    if (!db) throw SqlError(SQLITE_MISUSE, "the connection is not open", std::string(doing) + ": not open");
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string text(sql);
    const int rc = sqlite3_exec(db, text.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) raise(db, rc, doing);
  }
};

SqlConnection::SqlConnection() : impl_(std::make_shared<Impl>()) {}

SqlConnection::~SqlConnection() { impl_->closeDb(); }

void SqlConnection::open(const File& file, Mode mode, bool untrusted) {
  impl_->closeDb();
  file_ = file;
  // Overrides the caller's mode, so Create is ignored for an untrusted file and a missing one is
  // not made.
  if (untrusted) mode = Mode::Read;
  const int flags = mode == Mode::Read ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file.nativePath().c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually gives a handle even when opening fails. The message belongs to that handle,
    // so it is copied before the close, which is still required to free it and accepts null.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    const int extended = db ? sqlite3_extended_errcode(db) : rc;
    sqlite3_close_v2(db);
    throw SqlError(errorIdOf(extended), message, "opening " + file.nativePath() + ": " + message);
  }
  // Stored before the checks so that closeDb in the catch block can find the handle and finalise a
  // check statement left behind by an error.
  impl_->db = db;
  sqlite3_extended_result_codes(db, 1);
  // Set before the first statement, so the integrity check already runs under these limits.
  if (untrusted) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
  }
  // A statement that meets another connection's lock retries for up to 2000 ms before it fails as
  // busy.
  sqlite3_busy_timeout(db, 2000);
  try {
    // SQLite reads a file only at its first statement: ask it now, so that a damaged file fails
    // the opening.
    sqlite3_stmt* check = nullptr;
    int r = sqlite3_prepare_v2(db, untrusted ? "PRAGMA integrity_check(1)" : "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (r != SQLITE_OK) raise(db, r, "checking " + file.nativePath());
    r = sqlite3_step(check);
    // Copied before the finalise, which frees the column text. Without a row the verdict stays "",
    // which is not "ok", so an empty answer also fails the opening.
    const std::string verdict = r == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check, 0)) : "";
    sqlite3_finalize(check);
    if (r != SQLITE_ROW && r != SQLITE_DONE) raise(db, r, "checking " + file.nativePath());
    if (verdict != "ok") throw SqlError(SQLITE_CORRUPT, "database disk image is malformed", "checking " + file.nativePath() + ": " + verdict);
  } catch (...) {
    impl_->closeDb();
    throw;
  }
  if (impl_->trace) sqlite3_trace_v2(db, SQLITE_TRACE_STMT, traceCallback, &impl_->trace);
}

bool SqlConnection::connected() const { return impl_->db != nullptr; }

void SqlConnection::close() { impl_->closeDb(); }

void SqlConnection::begin() { impl_->run("BEGIN", "beginning a transaction"); }
void SqlConnection::commit() { impl_->run("COMMIT", "committing"); }

void SqlConnection::rollback() {
  // SQLite reports an error for ROLLBACK outside a transaction, and it may already have rolled
  // back by itself after some failures, so the call is then skipped.
  if (inTransaction()) impl_->run("ROLLBACK", "rolling back");
}

bool SqlConnection::inTransaction() const { return impl_->db && !sqlite3_get_autocommit(impl_->db); }

void SqlConnection::exec(std::string_view sql) { impl_->run(sql, "running a statement"); }

std::vector<SqlSchemaEntry> SqlConnection::schema() {
  std::vector<SqlSchemaEntry> entries;
  SqlStatement stmt(*this);
  stmt.text = "SELECT type, name, tbl_name, sql FROM sqlite_master";
  stmt.execute();
  for (const ObjectPtr& row : stmt.getResult().data) {
    const Value sql = row->get("sql");
    entries.push_back({row->get("type").toText(), row->get("name").toText(), row->get("tbl_name").toText(),
                       sql.isText() ? sql.text() : ""});
  }
  return entries;
}

void SqlConnection::setTrace(std::function<void(const std::string&)> trace) {
  impl_->trace = std::move(trace);
  // SQLite keeps the address of Impl::trace, not a copy, so a later function takes effect through
  // the same pointer. A mask of 0 switches tracing off.
  if (impl_->db) sqlite3_trace_v2(impl_->db, impl_->trace ? SQLITE_TRACE_STMT : 0, traceCallback, &impl_->trace);
}

void SqlConnection::copyDatabase(const File& from, const File& to) {
  const std::filesystem::path temporary = to.path().string() + ".copying";
  std::error_code ignored;
  // A leftover from an interrupted copy would otherwise be opened as the target.
  std::filesystem::remove(temporary, ignored);
  {
    // The inner scope closes both connections before the rename, so the temporary file is complete
    // and no longer open when it takes its final name.
    SqlConnection source;
    source.open(from, Mode::Read);
    SqlConnection target;
    target.open(File(temporary), Mode::Create);
    sqlite3_backup* backup = sqlite3_backup_init(target.impl_->db, "main", source.impl_->db, "main");
    if (!backup) raise(target.impl_->db, sqlite3_errcode(target.impl_->db), "copying " + from.nativePath());
    // A page count of -1 copies the whole database in one step; success is SQLITE_DONE, not
    // SQLITE_OK.
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
      target.close();
      std::filesystem::remove(temporary, ignored);
      // The target is closed by now, so raise gets no handle and works from rc.
      raise(nullptr, rc, "copying " + from.nativePath());
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, to.path(), error);
  if (error) {
    std::filesystem::remove(temporary, ignored);
    throw SqlError(SqlError::kDiskIoError, error.message(), "replacing " + to.nativePath() + ": " + error.message());
  }
  // A journal left by a connection that died in a transaction belongs to the old file.
  std::filesystem::remove(to.path().string() + "-journal", ignored);
}

// --- statements ---

struct SqlStatement::Prepared {
  sqlite3_stmt* stmt = nullptr;
  std::string text;
  unsigned generation = 0;
};

SqlStatement::SqlStatement(SqlConnection& connection) : connection_(connection.impl_), prepared_(std::make_unique<Prepared>()) {}

SqlStatement::~SqlStatement() {
  // Finalised only while it still belongs to an open connection; a close already finalised it.
  auto conn = connection_.lock();
  if (prepared_->stmt && conn && conn->db && prepared_->generation == conn->generation) sqlite3_finalize(prepared_->stmt);
}

// Appends without looking for an earlier entry. Setting ":key" to 1 and then to 2 binds both in
// order, so 2 stands. Entries stay for later runs until clearParameters.
void SqlStatement::setParameter(std::string_view name, Value value) { named_.emplace_back(std::string(name), std::move(value)); }

void SqlStatement::setParameter(int index, Value value) { positional_.emplace_back(index, std::move(value)); }

void SqlStatement::clearParameters() {
  named_.clear();
  positional_.clear();
}

namespace {

int bindValue(sqlite3_stmt* stmt, int slot, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Boolean:
      return sqlite3_bind_int(stmt, slot, v.toBoolean() ? 1 : 0);
    case Value::Kind::Integer:
      return sqlite3_bind_int(stmt, slot, v.toInt());
    case Value::Kind::Number:
      return sqlite3_bind_double(stmt, slot, v.toNumber());
    case Value::Kind::Text:
      // SQLITE_TRANSIENT makes SQLite take its own copy at once. The default case below depends on
      // it, because its text is a local that is gone before the statement runs.
      return sqlite3_bind_text(stmt, slot, v.text().data(), static_cast<int>(v.text().size()), SQLITE_TRANSIENT);
    case Value::Kind::Bytes: {
      const auto& bytes = v.bytes()->data;
      return sqlite3_bind_blob(stmt, slot, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }
    case Value::Kind::Undefined:
    case Value::Kind::Null:
      return sqlite3_bind_null(stmt, slot);
    default: {
      const std::string text = v.toText();
      return sqlite3_bind_text(stmt, slot, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
}

Value columnValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
      return Value(static_cast<long long>(sqlite3_column_int64(stmt, column)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT:
      // The length is taken from the column, so text containing zero bytes is kept whole.
      return Value(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column)),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))));
    case SQLITE_BLOB: {
      auto bytes = std::make_shared<ByteArray>();
      const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, column));
      // For an empty blob SQLite gives a null pointer and a size of 0, which leaves the array
      // empty.
      bytes->data.assign(p, p + sqlite3_column_bytes(stmt, column));
      return Value(bytes);
    }
    default:
      return Value::null();
  }
}

}  // namespace

void SqlStatement::execute() {
  // Cleared first, so a run that fails before its first row does not leave the previous run's rows
  // behind.
  result_ = {};
  // The locked pointer keeps the Impl alive for the whole run.
  const auto alive = connection_.lock();
  if (!alive || !alive->db) throw SqlError(SQLITE_MISUSE, "the connection is not open", "running \"" + text + "\": not open");
  SqlConnection::Impl& conn = *alive;
  Prepared& p = *prepared_;
  if (p.stmt && (p.generation != conn.generation || p.text != text)) {
    // Finalises only when the text changed on the same opening. After a close, closeDb has already
    // finalised the statement, so the pointer is just dropped.
    if (p.generation == conn.generation) sqlite3_finalize(p.stmt);
    p.stmt = nullptr;
  }
  if (!p.stmt) {
    const int rc = sqlite3_prepare_v2(conn.db, text.c_str(), static_cast<int>(text.size()), &p.stmt, nullptr);
    if (rc != SQLITE_OK) {
      p.stmt = nullptr;
      raise(conn.db, rc, "preparing \"" + text + "\"");
    }
    p.text = text;
    p.generation = conn.generation;
  }
  sqlite3_stmt* stmt = p.stmt;
  // A statement must be reset before it can be bound again, and a reset keeps the old bindings.
  // Clearing them makes a parameter that is not set this time NULL instead of its earlier value.
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  for (const auto& [name, value] : named_) {
    const int slot = sqlite3_bind_parameter_index(stmt, name.c_str());
    // The index is 0 for a name that the text does not contain; such a parameter is skipped
    // without an error.
    if (slot > 0) bindValue(stmt, slot, value);
  }
  // SQLite counts slots from 1, so index 0 goes to slot 1. These bind after the named ones and win
  // where both reach the same slot.
  for (const auto& [index, value] : positional_) bindValue(stmt, index + 1, value);

  const int columns = sqlite3_column_count(stmt);
  for (;;) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      sqlite3_reset(stmt);
      raise(conn.db, rc, "running \"" + text + "\"");
    }
    ObjectPtr row = Object::make();
    for (int c = 0; c < columns; ++c) row->set(sqlite3_column_name(stmt, c), columnValue(stmt, c));
    result_.data.push_back(std::move(row));
  }
  // Ends the run now, so the kept statement does not hold a read lock on the database until its
  // next use.
  sqlite3_reset(stmt);
}

}  // namespace rt
