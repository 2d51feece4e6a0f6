// The save store as the rest of the game sees it: one key-value map `data`, written to the device
// by flush(). The application object keeps exactly one store (`so` of Main); every subsystem reads
// and writes its keys in `data` directly and flushes after its changes, so an unflushed change of
// one subsystem goes out with the next flush of anybody.
//
// The bodies here are the interface's own answers; a store overrides the operations it offers.
// The class-level operations (getLocal, getInstance, spaceAvailable, version, description, close)
// cannot be virtual in C++: each store declares its own static versions, which hide these.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/Value.h"

class BaseSharedObject {
 public:
  // Callback of an export: (ok, save key, code).
  using SaveDataCallback = std::function<void(int ok, const std::string& savekey, const std::string& randId)>;
  // Callback of a cancel or an import: (ok).
  using ResultCallback = std::function<void(int ok)>;

  virtual ~BaseSharedObject() = default;

  // torikomi saikidou: an import replaced the data, restart needed. Only the SQLite store sets it.
  bool torikomiSaikidou = false;
  // The save map. The store owns it and may replace the object (fresh files), so callers always
  // reach it through the store rather than keeping the pointer.
  rt::ObjectPtr data = rt::Object::make();

  // Class-level operations with the interface's bodies.
  static std::shared_ptr<BaseSharedObject> getLocal(std::string_view appPrefix, rt::ArrayPtr copyTables = nullptr,
                                                    std::string_view SD_PATH = "") {
    return nullptr;
  }
  static std::shared_ptr<BaseSharedObject> getInstance() { return nullptr; }
  // Store-package, read-only: free bytes where the store writes, its version and description.
  static double spaceAvailable() { return -1; }
  static std::optional<std::string> version() { return std::nullopt; }
  static std::optional<std::string> description() { return std::nullopt; }
  // Store-package: closes the store of that name.
  static void close(std::string_view fileName) {}

  // The overridable operations, in the interface's order.

  // Answers whether the save was written; false when it is refused or fails. The write has
  // finished when it returns.
  virtual bool flush() { return false; }

  // Data-migration transfer (the SQLite store); the other stores never call back.
  virtual void sendSaveCan(std::string_view savekey, std::string_view rand_id, ResultCallback res_func) {}
  virtual void sendSaveData(SaveDataCallback res_func) {}
  virtual void getSaveData(std::string_view savekey, std::string_view rand_id, ResultCallback res_func) {}

  // Store-package operations (for the stores, the scene controller and the system services only).
  virtual void backupEXE() {}
  virtual void selectActionMaster(std::string_view sql, rt::ArrayPtr param = nullptr) {}
  virtual void selectAction(std::string_view sql, rt::ArrayPtr param = nullptr) {}
  virtual void execute(std::string_view sql, rt::ArrayPtr param = nullptr) {}
  // Write-only switch.
  virtual void traceFlush(bool on) {}
  virtual void traceLastSQL() {}
  virtual int getResultLength() { return -1; }
  // The next row of the current result, or none (nullptr).
  virtual rt::ObjectPtr fetchRow() { return nullptr; }
  virtual void traceRow(const rt::ObjectPtr& row) {}
  virtual std::optional<std::string> getNow() { return std::nullopt; }
  virtual std::optional<std::string> getTime() { return std::nullopt; }
  virtual void deleteAction(std::string_view table, std::string_view where, rt::ArrayPtr param = nullptr) {}
  virtual void updateAction(std::string_view table, const rt::ObjectPtr& data, std::string_view where,
                            rt::ArrayPtr param = nullptr) {}
  virtual void insertAction(std::string_view table, const rt::ObjectPtr& data) {}

  virtual bool isDebug() { return false; }

  // Store-package operations again.
  // Byte size of the store's files; -1 when the store does not know.
  virtual double size() { return -1; }
  // Shows the store's error dialog.
  virtual void viewAlertMessage() {}
  // Empties the store and sets it up afresh.
  virtual void clear() {}
};
