// The fail-safe file store: the save map of the game kept in two complete copies, in two storage
// facilities of the runtime, each stamped with a generation number, so that a damaged, missing or
// far older copy is taken over from the other at the next start.
//
//  - primary copy: the file N + "_prim" of the app storage (the map as one AMF3 object), replaced
//    atomically on every write;
//  - secondary copy: the key-value object N + "_seco";
//  - master marker N + "_master" and error-log marker N + "_errorlog" (a big-endian int 1);
//  - reserve files N + "_reserve1" / "_reserve2", merged once at load and deleted;
//  - the key-value object N, the save of older builds, imported once.
//
// Saves made while the runtime dispatches its deactivate event (the suspension saves) go to the
// secondary copy, all others to the primary copy; each flush writes one copy, and tries the other
// only when that write fails. A flush that finds its copy already holding the map, as this run
// wrote it, with that copy the one the next start takes, writes nothing (a suspension saves from
// several places, most of them with nothing new). When neither copy can be read, every save of the
// run is refused and the error dialog offers a reset.
//
// Stores are made only by getLocal; one per name, loaded as soon as getLocal returns.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/EventDispatcher.h"
#include "runtime/core/Tracked.h"
#include "runtime/core/Value.h"
#include "runtime/platform/File.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/FileStream.h"
#include "savedata/BaseSharedObject.h"

namespace rt {
class DisplayObjectContainer;
class SharedObject;
class Stage;
}  // namespace rt

class MfoAlertDialog;

class MyFileObject : public BaseSharedObject, public rt::Tracked {
  // Only this class can make the token, so only getLocal can build a store.
  struct PrivateLockClass {
    explicit PrivateLockClass() = default;
  };

 public:
  // Error kinds of a copy or marker (0: none).
  static constexpr int ERROR_TYPE_READ_EOF = 1;
  static constexpr int ERROR_TYPE_READ_IO = 2;
  static constexpr int ERROR_TYPE_READ_DEF = 3;
  static constexpr int ERROR_TYPE_WRITE_Error = 4;
  static constexpr int ERROR_TYPE_NOTFOUND = 5;

  // One of the two copies: what a flush writes, what the last automatic flush tried
  // (LAST_WRITE_NO, None before the first) and what a pin holds (IGNORE_FLG, None for the
  // automatic choice). The numbers are the ones the store has always answered.
  enum class Copy { None = 0, Primary = 1, Secondary = 2 };

  // Load status (FILE_STATUS).
  static constexpr int READ_SUCCESS = 0;
  static constexpr int READ_FAILURE = 1;
  static constexpr int READ_PRIM_ONLY = 2;
  static constexpr int READ_SECO_ONLY = 3;
  static constexpr int READ_INITIALIZE = 4;
  static constexpr int READ_OLD_RESERVE = 5;

  // The store of that name, built and loaded on the first call. copyTables and SD_PATH belong to
  // the SQLite store and are ignored. A name that is not a plain file name raises
  // std::invalid_argument.
  static std::shared_ptr<MyFileObject> getLocal(std::string_view appPrefix, rt::ArrayPtr copyTables = nullptr,
                                                std::string_view SD_PATH = "");
  // Closes the store of that name, if one is open, and forgets the name.
  static void close(std::string_view fileName);
  // Free bytes of the app storage's volume at the last measurement.
  static double spaceAvailable() { return _spaceAvailable; }
  static std::optional<std::string> version() { return std::string(_myVersion); }
  static std::optional<std::string> description() { return std::string(_myDescription); }

  MyFileObject(std::string fileName, PrivateLockClass);
  ~MyFileObject() override;
  MyFileObject(const MyFileObject&) = delete;
  MyFileObject& operator=(const MyFileObject&) = delete;

  bool flush() override;
  // Deletes both copies and the markers and sets up fresh files (the refusal flags stay).
  void clear() override;
  // Byte size of the primary file when this run set up fresh files, else 0.
  double size() override { return _size; }
  // Shows the error dialog, once per run whichever store asks (its flow: MyFileObjectDialog.cpp).
  void viewAlertMessage() override;

  // False after a first start (fresh files) and after a failed load.
  bool isExist() const { return FILE_STATUS != READ_INITIALIZE && FILE_STATUS != READ_FAILURE; }
  // For tests of the recovery: delete one copy; the map in memory stays.
  void test_PrimaryDelete();
  void test_SecondaryDelete();
  // A new start of the app within this process: forgets every store and clears the run's flags
  // (the process-wide latch and the dialog's state included) and the open key-value objects.
  static void test_NewRun();
  // Walks the whole map for diagnosis; writes nothing.
  void writeHaveAllElements();
  // Joins the texts of the values with blanks and emits nothing: the store writes no log.
  static void mytrace(std::initializer_list<rt::Value> values);

  // --- state, for diagnosis ---
  int loadStatus() const { return FILE_STATUS; }
  int generation() const { return loaded_iterator; }
  // The copy the last automatic flush tried (1 primary, 2 secondary, 0 none yet).
  int lastWriteNo() const { return static_cast<int>(LAST_WRITE_NO); }
  // The pinned target: 0 automatic choice, 1 primary, 2 secondary.
  int pinnedTarget() const { return static_cast<int>(IGNORE_FLG); }
  bool denied() const { return DENY_FLG != 0; }
  bool closed() const { return CLOSED_FLG != 0; }
  // 0 active, 1 deactivating, 2 deactivated.
  int activation() const { return activationFlg; }
  bool exiting() const { return exitFlg != 0; }
  int primaryError() const { return primErrorFlg; }
  int secondaryError() const { return secoErrorFlg; }
  int masterError() const { return mastErrorFlg; }
  const std::string& name() const { return fileName; }
  MfoAlertDialog* dialog() const { return alertDialog.get(); }

  // The storage-failure latch; some store failed to load; the dialog was shown; its step.
  static bool lessMemory() { return LESS_MEMORY_FLG; }
  static int errorFlg() { return ERROR_FLG; }
  static int alertFlg() { return ALERT_FLG; }
  static int resetDialogFlg() { return RESET_DIALOG_FLG; }

  // The store's files, for tests and tools.
  rt::File primaryFile() const;
  rt::File masterFile() const;
  rt::File errorLogFile() const;
  rt::File reserveFile(int n) const;
  std::string secondaryName() const { return fileName + "_seco"; }

  // Diagnosis fields, kept as the store always had them.
  bool TRACE_MODE = false;
  std::string DEBUG_STATUS;
  std::string EXIST_STATUS;
  std::string CONSTRUCTOR_LOG;
  // "ダミーデータ書き込み回数：" + create_num + "回" (dummy-data write count), set after the load.
  std::string MASSDATA_WRITE_COUNT_LOG;

 private:
  // A display object or the stage seen from the store: used only while it is alive.
  template <class T>
  struct Held {
    T* ptr = nullptr;
    rt::OwnerRef life;
    T* get() const { return ptr && life.alive() ? ptr : nullptr; }
    void reset() { *this = Held(); }
  };

  struct CopyRead {
    rt::ObjectPtr map;  // null when unreadable
    bool storageFailed = false;
  };

  void load();
  void loadWithMarker();
  void loadWithoutMarker();
  // Table of the two copies as read; `rewriteMarker` when the marker was missing.
  void chooseBetween(const CopyRead& prim, const CopyRead& seco, bool rewriteMarker);
  // Fresh files; with `carried`, that map (copied over the fresh one) is what they hold.
  bool initialize(const rt::ObjectPtr& carried = nullptr);
  // Moves a primary file that the load could not read aside as N + "_prim.bad", before the first
  // write that would replace it.
  void keepDamagedPrimary();
  CopyRead loadPrimaryData();
  CopyRead loadSecondaryData();
  void importLegacy();
  void loadReserveData();
  void attachToStage();

  // How a copy failed to be written: `storage` when the storage itself failed (a sync, the
  // key-value storage), as against a write refused or pending.
  struct WriteFailure {
    bool storage = false;
  };
  bool writeCopy(Copy which, WriteFailure& failure);
  // What this run knows of a copy on the disk, for the flush that would write it again unchanged.
  struct OnDisk {
    // The highest generation the copy can hold; none when it may hold any (unreadable at load,
    // or set up afresh).
    std::optional<int> newest;
    // The map (its generation left out) that this run last wrote to the copy and saw made
    // durable; empty once anything else may have changed the copy.
    std::vector<std::uint8_t> map;
  };
  OnDisk& onDisk(Copy which) { return which == Copy::Primary ? primOnDisk_ : secoOnDisk_; }
  const OnDisk& onDisk(Copy which) const { return which == Copy::Primary ? primOnDisk_ : secoOnDisk_; }
  // True when `which` holds the map as it stands and a start would take it over the other copy.
  bool holdsTheMap(Copy which) const;
  // After a write of a copy with a map at `generation`: what the disk may now hold.
  void noteWrite(Copy which, int generation, bool durable);
  // A load's rewrite of one copy from the other (its result is not looked at).
  void rewriteCopy(Copy which);
  bool writePrimary(WriteFailure& failure);
  bool writeSecondary(WriteFailure& failure);
  // The two writes every save, rewrite and set-up of a copy goes through. The primary file is
  // replaced by `map`; the secondary object takes every key of `from` (after emptying it when
  // `fresh`). A failure fills `failure` and writes its one line, which never holds the data.
  bool replacePrimary(const rt::ObjectPtr& map, WriteFailure& failure);
  bool storeSecondary(const rt::Object& from, bool fresh, WriteFailure& failure);
  static void reportWriteFailure(WriteFailure& failure, bool storage, const std::string& text);
  // The one way the store reads or writes a file of its own: the shared stream opened on `file`,
  // `step`, closed. Answers the failure of the opening or of the step; a close that fails sets the
  // latch, and what the step read still counts.
  std::optional<rt::FileError> throughStream(const rt::File& file, rt::FileMode mode,
                                             const std::function<void(rt::FileStream&)>& step);
  // A flush that wrote a copy: what waited on it is done.
  bool written();
  void onExiting();
  // Sets the storage-failure latch, with one error line when it is first set.
  static void latch(std::string_view where, const std::string& why);
  // The key-value object of the secondary copy, opened on first use and kept; raises when the
  // storage cannot open it.
  rt::SharedObject& secondary();
  void writeMarker(const rt::File& file, int& errorKind);
  void deleteQuietly(const rt::File& file);
  void measureSpace();

  // The error dialog (MyFileObjectDialog.cpp).
  void onAlertFrame();
  void _init_btn();
  // Fresh files for every open store; false when one of them could not be set up.
  static bool deleteALL();

  // Class-level state, shared by every file store of the process.
  static std::map<std::string, std::shared_ptr<MyFileObject>, std::less<>> instances;
  static std::unique_ptr<rt::FileStream> STREAM;
  static bool LESS_MEMORY_FLG;
  static int ERROR_FLG;
  static int ALERT_FLG;
  static int RESET_DIALOG_FLG;
  static double _spaceAvailable;
  static constexpr std::string_view _myVersion = "1.1.0";
  static constexpr std::string_view _myDescription = "BaseSharedObject を継承した";

  std::string fileName;
  rt::ObjectPtr prim_data = rt::Object::make();
  rt::ObjectPtr seco_data = rt::Object::make();
  int primErrorFlg = 0;
  int secoErrorFlg = 0;
  int mastErrorFlg = 0;
  int FILE_STATUS = READ_SUCCESS;
  int loaded_iterator = 0;
  Copy LAST_WRITE_NO = Copy::None;
  Copy IGNORE_FLG = Copy::None;
  int DENY_FLG = 0;
  int CLOSED_FLG = 0;
  int activationFlg = 0;
  int exitFlg = 0;
  Held<rt::DisplayObjectContainer> main;
  Held<rt::Stage> SWF_STAGE;
  double _size = 0;
  std::shared_ptr<MfoAlertDialog> alertDialog;
  int memento_main_children = 0;

  bool primDamaged_ = false;     // the load could not read an existing primary file
  bool unsaved_ = false;         // the last flush past the refusals wrote nothing
  OnDisk primOnDisk_;
  OnDisk secoOnDisk_;
  std::vector<rt::File> reservesToDelete_;  // merged at load, deleted by the first flush written
  std::shared_ptr<rt::SharedObject> seco_;
  std::vector<rt::ListenerId> stageListeners_;
  rt::ListenerId clickListener_ = 0;
  rt::ListenerId frameListener_ = 0;
};
