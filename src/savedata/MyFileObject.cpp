#include "savedata/MyFileObject.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>

#include "framework/Main.h"
#include "framework/quillkit/Log.h"
#include "runtime/core/Amf3.h"
#include "runtime/core/Event.h"
#include "runtime/display/Stage.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/FileStream.h"
#include "runtime/platform/SharedObject.h"
#include "runtime/platform/ReplaceFile.h"
#include "savedata/MfoAlertDialog.h"

std::map<std::string, std::shared_ptr<MyFileObject>, std::less<>> MyFileObject::instances;
std::unique_ptr<rt::FileStream> MyFileObject::STREAM;
bool MyFileObject::LESS_MEMORY_FLG = false;
int MyFileObject::ERROR_FLG = 0;
int MyFileObject::ALERT_FLG = 0;
int MyFileObject::RESET_DIALOG_FLG = 0;
double MyFileObject::_spaceAvailable = 0;

namespace {

constexpr std::string_view kIterator = "savelastIterator";
constexpr std::string_view kVersionStamp = "used_mfo_version_no_logx";
constexpr std::string_view kConvertedFlag = "oldSharedObjectDataConvertedFlg";
// Listener priorities around the lifecycle handlers (priority 0) on the same stage.
constexpr int kFirstOnDeactivate = 999999;
constexpr int kLastOnDeactivate = -999999;
constexpr int kBeforeActivate = 99;
constexpr int kOnExiting = 999999;

rt::ObjectPtr freshMap() { return rt::Object::make({{std::string(kIterator), 1}}); }

int generationOf(const rt::ObjectPtr& map) { return map ? map->get(kIterator).toInt() : 0; }

// writeInData: the copy rule for every key the store copies from one map into another. Arrays
// are copied element by element at every depth (holes stay holes); numbers and texts are values
// anyway; nothing becomes null; Booleans, nested maps, dates and byte arrays are taken over as
// the same value. An array reached twice (a file may share one array many ways) is copied once and
// shared in the copy too, so a small hostile file cannot make the copy grow exponentially.
using CopyMemo = std::unordered_map<const rt::Array*, rt::ArrayPtr>;

rt::Value writeInData(const rt::Value& v, CopyMemo& memo) {
  switch (v.kind()) {
    case rt::Value::Kind::Array: {
      const rt::Array& from = *v.array();
      if (auto it = memo.find(&from); it != memo.end()) return rt::Value(it->second);
      auto to = rt::Array::ofLength(from.length());
      memo.emplace(&from, to);
      for (std::size_t i = 0; i < from.length(); ++i) {
        if (from.has(i)) to->set(i, writeInData(from.at(i), memo));
      }
      // Named keys of an array are data too; they are kept rather than dropped.
      for (const auto& [key, value] : from.named().entries()) to->setKey(key, writeInData(value, memo));
      return rt::Value(to);
    }
    case rt::Value::Kind::Undefined:
    case rt::Value::Kind::Null:
      return rt::Value::null();
    default:
      return v;
  }
}

void copyKeysOver(const rt::Object& from, rt::Object& to) {
  CopyMemo memo;
  for (const auto& [key, value] : from.entries()) to.set(key, writeInData(value, memo));
}

// The map in its stored form without its generation: two saves of the same progress compare equal.
// Empty when the map cannot be encoded (it then never compares equal).
std::vector<std::uint8_t> storedFormWithoutGeneration(const rt::Object& map) {
  auto rest = rt::Object::make();
  for (const auto& [key, value] : map.entries()) {
    if (key != kIterator) rest->set(key, value);
  }
  try {
    return rt::amf3Encode(rt::Value(rest));
  } catch (const std::exception&) {
    return {};
  }
}

// clone: a deep copy through the stored form, so that nothing of the copy is shared.
rt::ObjectPtr clone(const rt::ObjectPtr& map) {
  return rt::amf3Decode(rt::amf3Encode(rt::Value(map))).object();
}

int readErrorKind(const rt::FileError& e) {
  switch (e.kind()) {
    case rt::FileErrorKind::EndOfFile: return MyFileObject::ERROR_TYPE_READ_EOF;
    case rt::FileErrorKind::Io: return MyFileObject::ERROR_TYPE_READ_IO;
    default: return MyFileObject::ERROR_TYPE_READ_DEF;
  }
}

bool validStoreName(std::string_view name) {
  if (name.empty() || name.size() > 120 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

// --- class level ---

std::shared_ptr<MyFileObject> MyFileObject::getLocal(std::string_view appPrefix, rt::ArrayPtr, std::string_view) {
  if (auto it = instances.find(appPrefix); it != instances.end()) return it->second;
  if (!validStoreName(appPrefix)) throw std::invalid_argument("bad save store name: " + std::string(appPrefix));
  auto store = std::make_shared<MyFileObject>(std::string(appPrefix), PrivateLockClass());
  // Registered before the load, so that the dialog's reset (deleteALL) can reach this store.
  instances[store->fileName] = store;
  try {
    store->load();
  } catch (const std::exception& e) {
    // Nothing in the load should raise; if something does, save nothing over files this run
    // could not make sense of.
    latch("getLocal()", "the load of " + store->fileName + " failed: " + e.what());
    store->data = rt::Object::make();
  }
  return store;
}

void MyFileObject::close(std::string_view fileName) {
  auto it = instances.find(fileName);
  if (it == instances.end()) return;
  std::shared_ptr<MyFileObject> store = it->second;
  instances.erase(it);
  if (store->CLOSED_FLG) return;
  if (rt::Stage* stage = store->SWF_STAGE.get()) {
    for (rt::ListenerId id : store->stageListeners_) stage->removeEventListener(id);
  }
  store->stageListeners_.clear();
  store->data = rt::Object::make();
  store->main.reset();
  store->SWF_STAGE.reset();
  store->seco_.reset();
  store->CLOSED_FLG = 1;
}

void MyFileObject::test_NewRun() {
  for (auto& [name, store] : instances) {
    if (rt::Stage* stage = store->SWF_STAGE.get()) {
      for (rt::ListenerId id : store->stageListeners_) stage->removeEventListener(id);
    }
    store->stageListeners_.clear();
    if (auto d = store->alertDialog) {
      if (auto* parent = d->parent()) parent->removeChild(d.get());
    }
  }
  instances.clear();
  // A new process reads the secondary copy from the disk, not from an object an old store holds.
  rt::SharedObject::forgetOpenObjects();
  STREAM.reset();
  LESS_MEMORY_FLG = false;
  ERROR_FLG = 0;
  ALERT_FLG = 0;
  RESET_DIALOG_FLG = 0;
  _spaceAvailable = 0;
}

MyFileObject::MyFileObject(std::string name, PrivateLockClass) : fileName(std::move(name)) {}

MyFileObject::~MyFileObject() = default;

rt::File MyFileObject::primaryFile() const { return rt::File::appStorage(fileName + "_prim"); }
rt::File MyFileObject::masterFile() const { return rt::File::appStorage(fileName + "_master"); }
rt::File MyFileObject::errorLogFile() const { return rt::File::appStorage(fileName + "_errorlog"); }
rt::File MyFileObject::reserveFile(int n) const { return rt::File::appStorage(fileName + "_reserve" + std::to_string(n)); }

// --- load ---

void MyFileObject::load() {
  if (!STREAM) STREAM = std::make_unique<rt::FileStream>();
  if (LESS_MEMORY_FLG) {
    // Storage already failed in this run: touch nothing.
    data = rt::Object::make();
    return;
  }
  // A leftover of a primary write that a crash cut short; the primary itself is intact.
  deleteQuietly(rt::replacementFileOf(primaryFile()));
  if (masterFile().exists()) {
    loadWithMarker();
  } else {
    loadWithoutMarker();
  }
  if (!DENY_FLG && !LESS_MEMORY_FLG) {
    importLegacy();
    loadReserveData();
  }
  attachToStage();
  if (ERROR_FLG || LESS_MEMORY_FLG) viewAlertMessage();
  MASSDATA_WRITE_COUNT_LOG = "ダミーデータ書き込み回数：" + std::to_string(data->get("create_num").toInt()) + "回";
}

void MyFileObject::loadWithMarker() { chooseBetween(loadPrimaryData(), loadSecondaryData(), false); }

void MyFileObject::chooseBetween(const CopyRead& prim, const CopyRead& seco, bool rewriteMarker) {
  prim_data = prim.map ? prim.map : rt::Object::make();
  seco_data = seco.map ? seco.map : rt::Object::make();
  rt::ObjectPtr taken;
  Copy rewrite = Copy::None;
  if (prim.map && seco.map) {
    const int gp = generationOf(prim.map);
    const int gs = generationOf(seco.map);
    // A tie goes to the secondary copy; the other is rewritten only when far behind.
    if (gp > gs) {
      taken = prim.map;
      if (gs < gp - 5) rewrite = Copy::Secondary;
    } else {
      taken = seco.map;
      if (gp < gs - 5) rewrite = Copy::Primary;
    }
    FILE_STATUS = READ_SUCCESS;
  } else if (prim.map) {
    taken = prim.map;
    rewrite = Copy::Secondary;
    FILE_STATUS = READ_PRIM_ONLY;
  } else if (seco.map) {
    taken = seco.map;
    rewrite = Copy::Primary;
    FILE_STATUS = READ_SECO_ONLY;
  } else {
    data = freshMap();
    if (seco.storageFailed) return;  // the latch is set; the dialog follows at the end of the load
    // Both copies are left as they are, so a later start meets the same state until the reset.
    int ignored = 0;
    writeMarker(errorLogFile(), ignored);
    DENY_FLG = 1;
    ERROR_FLG = 1;
    FILE_STATUS = READ_FAILURE;
    return;
  }
  data = clone(taken);
  loaded_iterator = generationOf(taken);
  // An unreadable copy may hold any generation until it is written again.
  primOnDisk_.newest = prim.map ? std::optional(generationOf(prim.map)) : std::nullopt;
  secoOnDisk_.newest = seco.map ? std::optional(generationOf(seco.map)) : std::nullopt;
  if (rewrite != Copy::None) rewriteCopy(rewrite);
  if (rewriteMarker) writeMarker(masterFile(), mastErrorFlg);
  deleteQuietly(errorLogFile());
}

void MyFileObject::loadWithoutMarker() {
  CopyRead prim = loadPrimaryData();
  CopyRead seco = loadSecondaryData();

  // A copy that carries a generation was written by this store: the marker went missing (a
  // cleaner, a half-done copy of the folder), not the data. Load as if it were there and put it
  // back, rather than wiping good progress with fresh files.
  if ((prim.map && generationOf(prim.map) >= 1) || (seco.map && generationOf(seco.map) >= 1)) {
    chooseBetween(prim, seco, true);
    return;
  }

  // Older-format copies (no generation numbers) are carried into fresh files.
  auto dateOf = [](const rt::File& f, double& ms) {
    try {
      ms = f.modificationDate().ms;
      return true;
    } catch (const rt::FileError&) {
      return false;
    }
  };
  double primDate = 0;
  double secoDate = 0;
  const bool primOld = prim.map && dateOf(primaryFile(), primDate) && generationOf(prim.map) == 0;
  const bool secoOld = seco.map && seco_ && dateOf(seco_->file(), secoDate) && generationOf(seco.map) == 0;
  rt::ObjectPtr chosen;
  if (primOld && secoOld) {
    chosen = primDate > secoDate ? prim.map : seco.map;
  } else if (primOld) {
    chosen = prim.map;
  } else if (secoOld) {
    chosen = seco.map;
  }

  // The carried map is written as the fresh copies themselves, the marker last, so that the old
  // data stays on disk until its replacement is there.
  const bool setUp = initialize(chosen);
  FILE_STATUS = READ_INITIALIZE;
  if (chosen && !LESS_MEMORY_FLG) {
    FILE_STATUS = READ_OLD_RESERVE;
  } else if (!setUp) {
    data = freshMap();
    DENY_FLG = 1;
    ERROR_FLG = 1;
  }
}

MyFileObject::CopyRead MyFileObject::loadPrimaryData() {
  CopyRead out;
  const rt::File file = primaryFile();
  if (!file.exists()) {
    primErrorFlg = ERROR_TYPE_NOTFOUND;
    return out;
  }
  primErrorFlg = 0;
  rt::Value v;
  std::string why;
  if (auto failed = throughStream(file, rt::FileMode::Read, [&](rt::FileStream& s) { v = s.readObject(); })) {
    primErrorFlg = readErrorKind(*failed);
    why = failed->what();
  } else if (!v.isObject()) {
    // A number or a text where the map should be is as unreadable as cut-short bytes.
    primErrorFlg = ERROR_TYPE_READ_DEF;
    why = std::string("it holds a ") + rt::Value::kindName(v.kind()) + ", not a map";
  }
  if (primErrorFlg) {
    Log::logWarning("MyFileObject", "load @ primary copy: cannot be read: " + why);
    primDamaged_ = true;
    return out;
  }
  out.map = v.object();  // freshly decoded: already a copy of its own
  return out;
}

MyFileObject::CopyRead MyFileObject::loadSecondaryData() {
  CopyRead out;
  secoErrorFlg = 0;
  try {
    rt::SharedObject& so = secondary();
    if (so.size() < 1) {
      secoErrorFlg = ERROR_TYPE_NOTFOUND;
      return out;
    }
    out.map = clone(so.data());
  } catch (const std::exception& e) {
    latch("loadSecondaryData()", "secondary copy " + secondaryName() + " cannot be read: " + e.what());
    out.storageFailed = true;
  }
  return out;
}

bool MyFileObject::initialize(const rt::ObjectPtr& carried) {
  if (LESS_MEMORY_FLG) return false;
  data = freshMap();
  prim_data = freshMap();
  seco_data = freshMap();
  if (carried) {
    // Over the fresh map by the copy rule, its own generation included.
    copyKeysOver(*carried, *data);
    data->set(kVersionStamp, std::string(_myVersion));
  }

  primErrorFlg = 0;
  WriteFailure primFailure;
  if (!replacePrimary(carried ? data : prim_data, primFailure)) {
    if (primFailure.storage) {
      latch("initialize()", "the primary copy could not be set up");
    } else {
      primErrorFlg = ERROR_TYPE_WRITE_Error;
    }
  }
  try {
    _size = static_cast<double>(primaryFile().size());
  } catch (const rt::FileError&) {
  }
  if (LESS_MEMORY_FLG) return false;

  secoErrorFlg = 0;
  // Replaced by the flush, never removed first: the old object stays until the new one is down.
  WriteFailure secoFailure;
  if (!storeSecondary(carried ? *data : *seco_data, true, secoFailure)) {
    if (secoFailure.storage) {
      latch("initialize()", "the secondary copy could not be set up");
    } else if (!carried && seco_) {
      seco_->clear();
    }
  }

  writeMarker(masterFile(), mastErrorFlg);
  measureSpace();
  if (LESS_MEMORY_FLG || primErrorFlg || mastErrorFlg) return false;
  deleteQuietly(errorLogFile());
  return true;
}

void MyFileObject::keepDamagedPrimary() {
  if (!primDamaged_) return;
  primDamaged_ = false;
  const rt::File prim = primaryFile();
  if (!prim.exists()) return;
  // Its bytes may still hold progress that a look by hand can bring back; an older .bad goes.
  const std::string aside = prim.nativePath() + ".bad";
  if (std::rename(prim.nativePath().c_str(), aside.c_str()) != 0) {
    Log::logError("MyFileObject", "keepDamagedPrimary() @ cannot move aside " + prim.nativePath() + ": " +
                                      std::strerror(errno));
    return;
  }
  Log::logWarning("MyFileObject", "keepDamagedPrimary() @ the unreadable primary copy is kept as " + aside);
}

void MyFileObject::importLegacy() {
  if (data->get(kConvertedFlag).toInt() != 0) return;
  std::shared_ptr<rt::SharedObject> legacy;
  try {
    legacy = rt::SharedObject::getLocal(fileName);
  } catch (const std::exception& e) {
    // The old save cannot be read now; try again at the next start.
    Log::logError("MyFileObject", "importLegacy() @ " + fileName + ": " + e.what());
    return;
  }
  copyKeysOver(*legacy->data(), *data);
  data->set(kConvertedFlag, 1);
  flush();
  FILE_STATUS = READ_OLD_RESERVE;
}

void MyFileObject::loadReserveData() {
  struct Reserve {
    rt::File file;
    rt::ObjectPtr map;
    double date = 0;
  };
  std::vector<Reserve> found;
  for (int n = 1; n <= 2; ++n) {
    Reserve r{reserveFile(n), nullptr, 0};
    if (!r.file.exists()) continue;
    try {
      r.date = r.file.modificationDate().ms;
    } catch (const rt::FileError&) {
    }
    rt::Value v;
    throughStream(r.file, rt::FileMode::Read, [&](rt::FileStream& s) { v = s.readObject(); });  // unreadable: not merged
    if (v.isObject()) r.map = v.object();
    found.push_back(std::move(r));
  }
  if (found.empty() || LESS_MEMORY_FLG) return;
  const Reserve* merged = nullptr;
  for (const Reserve& r : found) {
    if (r.map && (!merged || r.date > merged->date)) merged = &r;
  }
  if (!merged) {
    // Nothing in them to lose: unreadable files go at once.
    for (const Reserve& r : found) deleteQuietly(r.file);
    return;
  }
  copyKeysOver(*merged->map, *data);
  FILE_STATUS = READ_OLD_RESERVE;
  // Deleted by the first flush of the run that writes the merged map (this one, or a later one
  // when this one fails), so that a start before that merges them again instead of losing them,
  // and one after it never merges them over newer progress.
  for (const Reserve& r : found) reservesToDelete_.push_back(r.file);
  flush();
}

void MyFileObject::attachToStage() {
  auto* root = dynamic_cast<rt::DisplayObjectContainer*>(Main::getInstance());
  rt::Stage* stage = root ? root->stage() : nullptr;
  if (!root || !stage) return;
  main = {root, rt::OwnerRef(root)};
  SWF_STAGE = {stage, rt::OwnerRef(stage)};
  stageListeners_ = {
      stage->addEventListener(rt::events::DEACTIVATE, [this](rt::Event&) { activationFlg = 1; }, kFirstOnDeactivate, this),
      stage->addEventListener(rt::events::DEACTIVATE, [this](rt::Event&) { activationFlg = 2; }, kLastOnDeactivate, this),
      stage->addEventListener(rt::events::ACTIVATE, [this](rt::Event&) { activationFlg = 0; }, kBeforeActivate, this),
      stage->addEventListener(rt::events::EXITING, [this](rt::Event&) { onExiting(); }, kOnExiting, this),
  };
}

void MyFileObject::onExiting() {
  exitFlg = 1;
  // A save refused while the app was away (a deactivated store writes nothing) is still waiting:
  // from now on saves reach the disk, and closing must not drop it.
  if (unsaved_) flush();
}

// --- saving ---

bool MyFileObject::flush() {
  if (ALERT_FLG || LESS_MEMORY_FLG || DENY_FLG || CLOSED_FLG) return false;
  const bool automatic = IGNORE_FLG == Copy::None;
  Copy target = IGNORE_FLG;
  if (automatic) {
    if (activationFlg == 0) {
      target = Copy::Primary;
    } else if (activationFlg == 1 || exitFlg == 1) {
      target = Copy::Secondary;
    } else {
      // After the deactivate dispatch and before the next activate nothing is written; later
      // saves of the run stay with the copy the suspension wrote.
      data->set(kIterator, ++loaded_iterator);
      IGNORE_FLG = LAST_WRITE_NO;
      unsaved_ = true;
      return false;
    }
    LAST_WRITE_NO = target;
  }
  // Nothing changed since this run wrote that copy, and a start would take it: the write would
  // differ only in its generation, and both copies stay as they are.
  if (holdsTheMap(target)) return written();

  data->set(kIterator, ++loaded_iterator);
  WriteFailure first;
  if (writeCopy(target, first)) return written();
  // One failing copy must not cost the save: the other copy takes it, and later saves follow.
  const Copy other = target == Copy::Primary ? Copy::Secondary : Copy::Primary;
  WriteFailure second;
  if (writeCopy(other, second)) {
    if (automatic) IGNORE_FLG = other;
    return written();
  }
  if (automatic) IGNORE_FLG = LAST_WRITE_NO;
  unsaved_ = true;
  // Storage that failed on both copies in one save ends saving for the run; a failure the other
  // copy absorbed ends nothing, as the save is on disk.
  // (Each failure has its line already.)
  if (first.storage || second.storage) latch("flush()", "neither copy could be written");
  return false;
}

bool MyFileObject::written() {
  unsaved_ = false;
  for (const rt::File& f : reservesToDelete_) deleteQuietly(f);
  reservesToDelete_.clear();
  return true;
}

bool MyFileObject::writeCopy(Copy which, WriteFailure& failure) {
  if (!(which == Copy::Primary ? writePrimary(failure) : writeSecondary(failure))) return false;
  onDisk(which).map = storedFormWithoutGeneration(*data);
  return true;
}

bool MyFileObject::holdsTheMap(Copy which) const {
  const OnDisk& mine = onDisk(which);
  const OnDisk& other = onDisk(which == Copy::Primary ? Copy::Secondary : Copy::Primary);
  if (mine.map.empty() || !mine.newest || !other.newest) return false;
  // The newer copy wins at a start, a tie the secondary one.
  const bool taken = *mine.newest > *other.newest || (which == Copy::Secondary && *mine.newest == *other.newest);
  return taken && storedFormWithoutGeneration(*data) == mine.map;
}

void MyFileObject::noteWrite(Copy which, int generation, bool durable) {
  OnDisk& d = onDisk(which);
  d.map.clear();
  if (durable) {
    d.newest = generation;
  } else if (d.newest) {
    // A write that failed may still have left its map behind (a sync that failed after the rename).
    d.newest = std::max(*d.newest, generation);
  }
}

void MyFileObject::rewriteCopy(Copy which) {
  WriteFailure failure;
  // At load a storage failure ends saving as ever; the dialog follows at the end of the load.
  if (!writeCopy(which, failure) && failure.storage) {
    latch("load", std::string(which == Copy::Primary ? "the primary" : "the secondary") + " copy could not be rewritten");
  }
}

bool MyFileObject::writePrimary(WriteFailure& failure) {
  measureSpace();
  data->set(kVersionStamp, std::string(_myVersion));
  const rt::File file = primaryFile();
  if (file.exists()) measureSpace();
  if (!replacePrimary(data, failure)) return false;
  if (file.exists()) measureSpace();
  return true;
}

bool MyFileObject::writeSecondary(WriteFailure& failure) { return storeSecondary(*data, false, failure); }

bool MyFileObject::replacePrimary(const rt::ObjectPtr& map, WriteFailure& failure) {
  keepDamagedPrimary();
  try {
    rt::replaceFile(*STREAM, primaryFile(), [&](rt::FileStream& s) { s.writeObject(rt::Value(map)); });
    noteWrite(Copy::Primary, generationOf(map), true);
    return true;
  } catch (const rt::FileError& e) {
    noteWrite(Copy::Primary, generationOf(map), false);
    const bool storage = e.kind() == rt::FileErrorKind::Close;
    reportWriteFailure(failure, storage, std::string("primary copy: ") + (storage ? "not made durable: " : "not written: ") + e.what());
    return false;
  }
}

bool MyFileObject::storeSecondary(const rt::Object& from, bool fresh, WriteFailure& failure) {
  try {
    rt::SharedObject& so = secondary();
    if (fresh) so.data()->clear();
    copyKeysOver(from, *so.data());
    const rt::FlushStatus status = so.flush();
    noteWrite(Copy::Secondary, generationOf(so.data()), status == rt::FlushStatus::Written);
    if (status == rt::FlushStatus::Written) return true;
    reportWriteFailure(failure, false,
                       status == rt::FlushStatus::Pending ? "secondary copy: the storage holds the write pending"
                                                          : "secondary copy: not written: " + so.failure());
    return false;
  } catch (const std::exception& e) {
    secoOnDisk_ = {};
    reportWriteFailure(failure, true, std::string("secondary copy: storage error: ") + e.what());
    return false;
  }
}

void MyFileObject::reportWriteFailure(WriteFailure& failure, bool storage, const std::string& text) {
  // What failed and where, from the file layer's own words (names and system errors, never values).
  Log::logWarning("MyFileObject", "write @ " + text);
  failure.storage = storage;
}

void MyFileObject::latch(std::string_view where, const std::string& why) {
  // The line names the copy and what failed, never the saved data.
  if (!LESS_MEMORY_FLG) Log::logError("MyFileObject", std::string(where) + " @ saving stops for this run: " + why);
  LESS_MEMORY_FLG = true;
}

rt::SharedObject& MyFileObject::secondary() {
  if (!seco_) seco_ = rt::SharedObject::getLocal(secondaryName());
  return *seco_;
}

void MyFileObject::writeMarker(const rt::File& file, int& errorKind) {
  const bool failed = throughStream(file, rt::FileMode::Write, [](rt::FileStream& s) { s.writeInt(1); }).has_value();
  errorKind = failed ? ERROR_TYPE_WRITE_Error : 0;
}

std::optional<rt::FileError> MyFileObject::throughStream(const rt::File& file, rt::FileMode mode,
                                                         const std::function<void(rt::FileStream&)>& step) {
  std::optional<rt::FileError> failed;
  try {
    STREAM->open(file, mode);
    step(*STREAM);
  } catch (const rt::FileError& e) {
    failed = e;
  }
  try {
    STREAM->close();
  } catch (const rt::FileError& e) {
    const bool read = mode == rt::FileMode::Read;
    latch(read ? "read" : "write",
          file.name() + (read ? ": closing after the read failed: " : ": not made durable: ") + e.what());
  }
  return failed;
}

void MyFileObject::deleteQuietly(const rt::File& file) {
  try {
    if (file.exists()) file.deleteFile();
  } catch (const rt::FileError&) {
  }
}

void MyFileObject::measureSpace() {
  try {
    _spaceAvailable = rt::File::appStorageDirectory().spaceAvailable();
  } catch (const rt::FileError&) {
  }
}

// --- other operations ---

void MyFileObject::clear() {
  if (CLOSED_FLG) return;
  // Both copies go before the marker: a start that finds copies without a marker loads them,
  // so a clear cut short must not leave the old progress behind to come back.
  primOnDisk_ = {};
  secoOnDisk_ = {};
  deleteQuietly(primaryFile());
  try {
    secondary().clear();
  } catch (const std::exception&) {
  }
  deleteQuietly(masterFile());
  deleteQuietly(errorLogFile());
  FILE_STATUS = READ_SUCCESS;
  initialize();
}

void MyFileObject::test_PrimaryDelete() {
  if (CLOSED_FLG) return;
  primOnDisk_ = {};
  deleteQuietly(primaryFile());
}

void MyFileObject::test_SecondaryDelete() {
  if (CLOSED_FLG) return;
  secoOnDisk_ = {};
  try {
    secondary().clear();
  } catch (const std::exception&) {
  }
}

void MyFileObject::writeHaveAllElements() {
  if (CLOSED_FLG) return;
  for (const auto& [key, value] : data->entries()) {
    mytrace({rt::Value(key), value});
    if (!value.isArray()) continue;
    const rt::Array& a = *value.array();
    for (std::size_t i = 0; i < a.length(); ++i) mytrace({rt::Value(static_cast<double>(i)), a.get(i)});
  }
}

void MyFileObject::mytrace(std::initializer_list<rt::Value> values) {
  // The line is made and kept to itself: the store writes no log of the player's data.
  std::string line;
  for (const rt::Value& v : values) {
    if (!line.empty()) line += ' ';
    line += v.toText();
  }
  (void)line;
}
