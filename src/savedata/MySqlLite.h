// The SQLite save store: the same save map as the file store, kept as one row per key in the table
// "etc_data_" + the store name of the user database. flush() writes only the keys that changed
// since the last write, in one transaction. The database files, the connections, the codec and
// the error pop-up belong to the manager, OneSQL; every store of the run shares it.
//
// The game opens the file store unless it is started with the SQLite store chosen; the two keep
// separate data.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/Tracked.h"
#include "runtime/platform/SqlConnection.h"
#include "savedata/BaseSharedObject.h"

class MyHTTP;
class OneSQL;

namespace rt {
class LocalFileLoader;
}

class MySqlLite : public BaseSharedObject, public rt::Tracked {
  struct PrivateLockClass {
    explicit PrivateLockClass() = default;
  };

 public:
  // The store of that name, opened and loaded by the first call; later calls ignore the other
  // arguments, which reach the manager only when the first store of the run makes it.
  static std::shared_ptr<MySqlLite> getLocal(std::string_view appPrefix, rt::ArrayPtr copyTables = nullptr,
                                             std::string_view SD_PATH = "");
  // A store opened earlier, or none.
  static std::shared_ptr<MySqlLite> getInstance();
  // A new start of the app within this process: the stores and the manager are forgotten.
  static void test_NewRun();

  MySqlLite(std::string appPrefix, PrivateLockClass);
  ~MySqlLite() override;

  // The data migration through the API server (MySqlLiteTransfer.cpp): export, cancel of a
  // pending export, import. Each calls back once.
  void sendSaveData(SaveDataCallback res_func) override;
  void sendSaveCan(std::string_view savekey, std::string_view rand_id, ResultCallback res_func) override;
  void getSaveData(std::string_view savekey, std::string_view rand_id, ResultCallback res_func) override;

  bool flush() override;
  void backupEXE() override;
  void selectActionMaster(std::string_view sql, rt::ArrayPtr param = nullptr) override;
  void selectAction(std::string_view sql, rt::ArrayPtr param = nullptr) override;
  void execute(std::string_view sql, rt::ArrayPtr param = nullptr) override;
  void traceFlush(bool on) override;
  void traceLastSQL() override {}
  int getResultLength() override;
  rt::ObjectPtr fetchRow() override;
  void traceRow(const rt::ObjectPtr&) override {}
  std::optional<std::string> getNow() override;
  std::optional<std::string> getTime() override;
  void deleteAction(std::string_view table, std::string_view where, rt::ArrayPtr param = nullptr) override;
  void updateAction(std::string_view table, const rt::ObjectPtr& data, std::string_view where,
                    rt::ArrayPtr param = nullptr) override;
  void insertAction(std::string_view table, const rt::ObjectPtr& data) override;
  bool isDebug() override { return false; }

  double getDBSize() const;
  double getSpaceSIze() const;
  std::string getUserDB_PATH() const;
  std::string getbackupDB_PATH() const;
  std::string getMsterDB_PATH() const;
  void _open();
  void _close();

  std::string tableName() const { return "etc_data_" + appPrefix; }

  rt::ObjectPtr dataLast = rt::Object::make();
  std::string appPrefix;
  OneSQL* oneSQL = nullptr;
  std::unique_ptr<rt::SqlStatement> flushInsStmt, flushUpdStmt, flushDelStmt;
  bool _traceFlush = false;

  // The migration under way.
  SaveDataCallback res_func1;  // export
  ResultCallback res_func1Cancel;
  ResultCallback res_func2;    // import
  std::unique_ptr<MyHTTP> myHTTP;
  std::unique_ptr<rt::LocalFileLoader> fileReader;
  std::string savekey;
  std::string rand_id;

 private:
  void load();

  // Migration steps, in their order.
  void ensureClient();
  void get_savekey_response(const rt::ObjectPtr& result);
  void sendSaveDataIN();
  void loader_comp(const rt::BytesPtr& bytes);
  void save_json_response(const rt::ObjectPtr& result);
  void save_can_response(const rt::ObjectPtr& result);
  void get_json_response(const rt::ObjectPtr& result);
  void loader_comp_check(const rt::BytesPtr& bytes);
  void save_check_response(const rt::ObjectPtr& result);
  void save_comp_response(const rt::ObjectPtr&) {}
  void readFile(const rt::File& file, std::function<void(const rt::BytesPtr&)> done, std::function<void()> failed);
  void loaderClose();
  void tmoFileDelete();
  void exportFailed();
  void importFailed(bool restoreBackup);
  bool backupHolds(std::string_view key, std::string_view code);
  void saveKey(std::string_view key, rt::Value value);

  static std::map<std::string, std::shared_ptr<MySqlLite>, std::less<>> instance_all;
};
