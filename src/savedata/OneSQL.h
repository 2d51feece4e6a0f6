// The database manager behind the SQLite save store: the database files (the user database, its
// whole-file backup, the read-only master shipped in the install folder and the temporary file of
// a migration import), the three connections, the value codec, the diff flush, statements, and
// the full-screen error pop-up after which the store writes nothing more in this run.
//
// One manager per run, made by the first SQLite store opened. In the error state (`openErrFlg`
// other than 0) every statement operation does nothing; the map of the store keeps working in
// memory. The codec lives in OneSQLCodec.cpp and the error pop-up in OneSQLDisplay.cpp.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/Tracked.h"
#include "runtime/core/Value.h"
#include "runtime/platform/File.h"
#include "runtime/platform/SqlConnection.h"

namespace rt {
class Shape;
class Sprite;
class TextField;
}  // namespace rt

class OneSQL : public rt::Tracked {
  struct PrivateLockClass {
    explicit PrivateLockClass() = default;
  };

 public:
  // Error codes of openErrFlg.
  static constexpr int ERR_NONE = 0;
  static constexpr int ERR_READ_OPEN = 1;
  static constexpr int ERR_WRITE_OPEN = 2;
  static constexpr int ERR_MASTER_OPEN = 3;
  static constexpr int ERR_POPUP = 4;
  // Below this many free bytes the manager refuses to start.
  static constexpr double kMinFreeSpace = 50000000;

  // The manager of the run, made by the first call with that call's arguments.
  static OneSQL* getInstance(std::string_view appPrefix, rt::ArrayPtr copyTables = nullptr, std::string_view SD_PATH = "");
  // The manager, or none before the first store opened.
  static OneSQL* instance() { return instance_.get(); }
  // A new start of the app within this process: the manager and its connections are forgotten.
  static void test_NewRun();
  // The free space the manager measures, when a test sets it.
  static std::optional<double> test_freeSpace;

  OneSQL(std::string appPrefix, rt::ArrayPtr copyTables, std::string SD_PATH, PrivateLockClass);
  ~OneSQL() override;
  OneSQL(const OneSQL&) = delete;
  OneSQL& operator=(const OneSQL&) = delete;

  // --- files and connections ---
  void _open();
  void _close();
  // Copies the user database over its backup when something was written since the last one.
  void backupEXE();
  // The manual recovery: the backup copied over the user database (the pop-up's button).
  void _backup();
  void backupToSD() { _backup(); }
  double getDBSize() const;
  double getSpaceSIze() const;
  std::string getUserDB_PATH() const { return dbFile.nativePath(); }
  std::string getbackupDB_PATH() const { return dbFileBackup.nativePath(); }
  std::string getMsterDB_PATH() const { return dbMster.nativePath(); }
  // Local time as "2024年1月5日 9時3分7秒".
  static std::string fileDateToString(const rt::File& file);
  bool writeConnectionOpen() const { return connIns.connected(); }

  // --- the error pop-up ---
  // Shows the message ("<br>" as line breaks) and, with a label, a button running `action`. The
  // pop-up covers the whole display and stays for the run, the manager in its error state; a
  // notice that is not `fatal` leaves the manager working and its button may close it.
  void disp_err_pop(std::string_view message, std::string_view label = "", std::function<void()> action = {},
                    bool fatal = true);
  void hidePopup();
  // What the pop-up shows now (empty while it is hidden), for tests and the trace.
  const std::string& errorMessage() const { return errMessage_; }
  rt::Sprite* errorPopup() const { return mc.get(); }
  rt::Sprite* errorButton() const { return errBtn.get(); }

  // --- statements (the store's package operations hand over to these) ---
  void selectActionMaster(std::string_view sql, const rt::ArrayPtr& param = nullptr);
  void selectAction(std::string_view sql, const rt::ArrayPtr& param = nullptr);
  void execute(std::string_view sql, const rt::ArrayPtr& param = nullptr);
  void execute_in(rt::SqlStatement& stmt, std::string_view sql, const rt::ArrayPtr& param);
  int getResultLength() const;
  rt::ObjectPtr fetchRow();
  void deleteAction(std::string_view table, std::string_view where, const rt::ArrayPtr& param = nullptr);
  void updateAction(std::string_view table, const rt::ObjectPtr& data, std::string_view where,
                    const rt::ArrayPtr& param = nullptr);
  void insertAction(std::string_view table, const rt::ObjectPtr& data);
  static constexpr std::string_view kNowMarker = "#datetime('now', 'localtime')#";
  static constexpr std::string_view kTimeMarker = "#strftime('%s', 'now')#";

  // The diff flush: writes the keys of `data` that differ from `dataLast` in one transaction.
  // Answers false, with everything rolled back and `dataLast` as it was, when a write fails.
  bool flush(const rt::ObjectPtr& data, const rt::ObjectPtr& dataLast, rt::SqlStatement& ins, rt::SqlStatement& upd,
             rt::SqlStatement& del);

  // --- the value codec (OneSQLCodec.cpp) ---
  struct Encoded {
    std::string type;  // the row's tag
    rt::Value value;   // the text form, or the scalar itself for "P"
  };
  // The tag of values that the line format cannot hold (deeper arrays, texts with line breaks or
  // tabs, maps, dates, bytes): the Base64 of their AMF3 bytes.
  static constexpr std::string_view kAmf3Tag = "AMF3";
  // Encodes a value for its row. Holes, NaN and "undefined" inside arrays are replaced by the
  // empty text in the array itself, as they are written.
  static Encoded encode(const rt::Value& value);
  static std::string arrayTOcsv(const rt::ArrayPtr& array, std::string& tag);
  static std::string arrayTOcsv2(const rt::ArrayPtr& inner);
  static rt::Value decode(const rt::Value& text, std::string_view type);
  static rt::Value csvToArray(std::string_view text, std::string_view type);
  static rt::Value csvToVector(std::string_view text, std::string_view type);
  static bool isArray(const rt::Value& value) { return value.isArray(); }
  // Our values have no typed vectors, so none has a tag of its own.
  static std::optional<std::string> getVectorPrefix(const rt::Value&) { return std::nullopt; }
  static rt::Value clone(const rt::Value& value);
  static std::string arrToStr(const rt::Value& value);
  static std::string escape(std::string_view text);
  static std::string trim(std::string_view text);
  static bool scalarsEqual(const rt::Value& a, const rt::Value& b);

  // --- state, public as the store and the migration read it ---
  std::string appPrefix;
  rt::File dbFile, dbFileBackup, dbMster, dbFileTmp;
  rt::SqlConnection connIns, conn, connMaster;
  rt::SqlStatement masterStmt{connMaster}, selectStmt{conn}, createStmt{connIns};
  rt::SqlResult result;
  int resultRows = 0;
  int fetchCnt = 0;
  int flushFlg = 0;
  int backUpupdFlg = 0;
  int openErrFlg = ERR_NONE;
  int firstFLg = 0;
  int autoRekabari = 0;
  int backFlg = 0;
  bool SD = false;
  bool traceFlush = false;

 private:
  void create(const rt::ArrayPtr& copyTables, std::string_view sdPath);
  void copyMasterTables(const rt::ArrayPtr& copyTables);
  void firstRunBackup();
  void showStatementError(const rt::SqlError& error);
  void runWrite(const std::string& sql, const rt::ArrayPtr& params);
  std::string freeBytesText() const;
  std::string saveDataMessage(int code) const;
  std::string backupDateText() const;
  void buildPopup();
  void onFrame();

  static std::unique_ptr<OneSQL> instance_;

  std::shared_ptr<rt::Sprite> mc;
  std::shared_ptr<rt::Shape> bitmap;
  std::shared_ptr<rt::TextField> textF;
  std::shared_ptr<rt::Sprite> errBtn;
  std::shared_ptr<rt::Shape> errBtnBitMap;
  std::shared_ptr<rt::TextField> errBtnText;
  std::function<void()> errLastFunc;
  std::string errMessage_;
  bool firstOpenDone_ = false;
};
