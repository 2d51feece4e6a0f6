// Embedded SQLite as the phone runtime offers it: connections opened synchronously, read-only or
// in create mode, statements whose text and parameters are set before each run, transactions,
// result rows as maps of column name to value, the listing of a database's tables and indexes,
// and numbered errors. Only this file's implementation includes the SQLite headers.
//
// Errors raise SqlError. Its errorID follows the runtime's numbering where the game relies on it:
// a disk input/output error or a full disk is 3128 (kDiskIoError); any other failure carries
// SQLite's own extended result code.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Value.h"
#include "runtime/platform/File.h"

namespace rt {

class SqlError : public std::runtime_error {
 public:
  static constexpr int kDiskIoError = 3128;

  SqlError(int errorID, std::string message, std::string details)
      : std::runtime_error(message), errorID(errorID), message(std::move(message)), details(std::move(details)) {}

  int errorID;
  std::string message;  // the library's sentence
  std::string details;  // what was being done, with the statement's text where there is one
};

// The rows a statement returned (none for a statement that returns no rows).
struct SqlResult {
  std::vector<ObjectPtr> data;
};

// One row of the database's schema: a table or an index with its creating statement.
struct SqlSchemaEntry {
  std::string type;  // "table", "index", "view" or "trigger"
  std::string name;
  std::string tableName;
  std::string sql;   // empty for indexes that SQLite makes itself
};

class SqlConnection {
 public:
  enum class Mode { Read, Create };  // read-only; read and write, making the file when missing

  SqlConnection();
  ~SqlConnection();
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  // Opens the database file. The opening counts only once the database has answered (its schema
  // read and a quick integrity check), so a damaged file fails here and not at its first
  // statement. An open connection is closed first. A file from outside (`untrusted`) is opened
  // read-only with SQLite's defensive settings and must pass the full integrity check.
  void open(const File& file, Mode mode, bool untrusted = false);
  bool connected() const;
  // Closes the connection; a transaction still open is rolled back.
  void close();
  const File& file() const { return file_; }

  void begin();
  void commit();
  void rollback();
  bool inTransaction() const;

  // Runs one statement without parameters (a PRAGMA, a CREATE).
  void exec(std::string_view sql);
  std::vector<SqlSchemaEntry> schema();

  // Called with the text of every statement the connection runs, parameters filled in (tests).
  void setTrace(std::function<void(const std::string&)> trace);

  // Copies the database `from` into `to` as one consistent file (the online backup), through a
  // temporary file beside `to` that then replaces it, so `to` is never left half written. Nothing
  // may be open on `to`.
  static void copyDatabase(const File& from, const File& to);

  struct Impl;

 private:
  friend class SqlStatement;
  std::shared_ptr<Impl> impl_;
  File file_;
};

// A reusable statement on one connection, in the runtime's style: set `text`, set the
// parameters, execute, read the result. The prepared form is kept while the text stays the same
// and the connection is not closed. A statement may outlive its connection: it then fails.
class SqlStatement {
 public:
  explicit SqlStatement(SqlConnection& connection);
  ~SqlStatement();
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  std::string text;

  // Named parameters are given with their prefix (":key"); positional ones count from 0.
  void setParameter(std::string_view name, Value value);
  void setParameter(int index, Value value);
  void clearParameters();

  // Runs the statement. Texts, numbers and Booleans bind as themselves (a Boolean as 1 or 0),
  // null and undefined as SQL NULL, byte arrays as blobs.
  void execute();
  const SqlResult& getResult() const { return result_; }

 private:
  std::weak_ptr<SqlConnection::Impl> connection_;
  struct Prepared;
  std::unique_ptr<Prepared> prepared_;
  std::vector<std::pair<std::string, Value>> named_;
  std::vector<std::pair<int, Value>> positional_;
  SqlResult result_;
};

}  // namespace rt
