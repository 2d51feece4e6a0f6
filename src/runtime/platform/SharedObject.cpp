/*
 * Keeps each named map in memory and in an AMF3 file under the app storage. getLocal builds an
 * object, looks for a live one with the same file path in a process-wide table of weak references,
 * and otherwise reads the file and registers the new object. Changes made through data() reach the
 * disk only when flush encodes the whole map and hands the bytes to replaceFile. An empty map is
 * stored as no file at all, so both flush and clear remove the file in that case.
 */
#include "runtime/platform/SharedObject.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include "runtime/core/Amf3.h"
#include "runtime/core/Trace.h"
#include "runtime/platform/FileError.h"
#include "runtime/platform/FileStream.h"
#include "runtime/platform/ReplaceFile.h"

namespace rt {

namespace {

constexpr const char* kFolder = "shared-objects";

bool& forcePending() {
  static bool pending = false;
  return pending;
}

std::map<std::string, std::weak_ptr<SharedObject>, std::less<>>& openObjects() {
  static std::map<std::string, std::weak_ptr<SharedObject>, std::less<>> objects;
  return objects;
}

// The name becomes part of a path, so separators are refused and the file stays inside the folder:
// "save_1.v2" passes, "a/b" and ".x" do not.
bool validName(std::string_view name) {
  if (name.empty() || name.size() > 200 || name.front() == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

void log(const std::string& text) { trace("[runtime] <ERROR> shared object @ " + text); }

}  // namespace

std::shared_ptr<SharedObject> SharedObject::getLocal(std::string_view name) {
  if (!validName(name)) throw std::invalid_argument("bad shared object name: " + std::string(name));
  // Keyed by the file, so that pointing the app storage elsewhere (tests, --storage) gives new objects.
  auto so = std::make_shared<SharedObject>(std::string(name));
  auto& objects = openObjects();
  const std::string key = so->file_.nativePath();
  // The object built above served only to work out the path. If a live one is found, the new one
  // is dropped without reading the file.
  if (auto it = objects.find(key); it != objects.end()) {
    if (auto alive = it->second.lock()) return alive;
  }
  // Reads before registering, so a read that raises leaves no entry in the table.
  so->read();
  std::erase_if(objects, [](const auto& entry) { return entry.second.expired(); });
  objects[key] = so;
  return so;
}

SharedObject::SharedObject(std::string name)
    : name_(std::move(name)), file_(File::appStorageDirectory().resolvePath(kFolder).resolvePath(name_ + ".amf")),
      data_(Object::make()) {}

void SharedObject::setForcePending(bool pending) { forcePending() = pending; }

void SharedObject::forgetOpenObjects() { openObjects().clear(); }

void SharedObject::read() {
  if (!file_.exists()) return;
  FileStream s;
  s.open(file_, FileMode::Read);  // an unreadable file raises: the caller must know storage failed
  Value v;
  bool damaged = false;
  std::string why;
  try {
    v = s.readObject();
    damaged = !v.isObject();
    if (damaged) why = std::string("holds a ") + Value::kindName(v.kind()) + ", not a map";
  } catch (const FileError& e) {
    // An Io error goes to the caller with the file left in place. Other FileError kinds count as
    // damaged content, which is moved aside below.
    if (e.kind() == FileErrorKind::Io) throw;
    damaged = true;
    why = e.what();
  }
  s.close();
  if (!damaged) {
    // Replaces the map pointer itself. Nobody can hold the earlier map yet, since getLocal reads
    // before it hands the object out.
    data_ = v.object();
    return;
  }
  // Keep the bytes for a later look instead of overwriting them with the next flush.
  const std::string aside = file_.nativePath() + ".bad";
  if (std::rename(file_.nativePath().c_str(), aside.c_str()) != 0) {
    log("cannot move aside " + file_.nativePath() + ": " + std::strerror(errno));
  }
  log(name_ + " was damaged (" + why + "); starting empty, old bytes kept in " + aside);
}

std::uint64_t SharedObject::size() const {
  // Needed as a special case, since even an empty map encodes to some bytes.
  if (data_->empty()) return 0;
  try {
    return amf3Encode(Value(data_)).size();
  } catch (const Amf3Error& e) {
    log(name_ + " cannot be measured: " + e.what());
    return 0;
  }
}

void SharedObject::clear() {
  data_->clear();
  if (file_.exists() && ::unlink(file_.nativePath().c_str()) != 0) {
    log("cannot remove " + file_.nativePath() + ": " + std::strerror(errno));
  }
}

FlushStatus SharedObject::flush() {
  failure_.clear();
  if (forcePending()) return FlushStatus::Pending;
  auto failed = [this](std::string why) {
    failure_ = std::move(why);
    return FlushStatus::Failed;
  };
  if (data_->empty()) {
    // An empty object lives nowhere, as after clear().
    if (file_.exists() && ::unlink(file_.nativePath().c_str()) != 0) {
      return failed("cannot remove " + file_.nativePath() + ": " + std::strerror(errno));
    }
    return FlushStatus::Written;
  }
  std::vector<std::uint8_t> bytes;
  try {
    bytes = amf3Encode(Value(data_));
  } catch (const std::exception& e) {
    return failed(name_ + " cannot be encoded: " + e.what());
  }
  const auto dir = file_.path().parent_path();
  std::error_code ec;
  // The error code is not examined: without the folder, replaceFile cannot write its temporary
  // file, and that failure is the one reported.
  std::filesystem::create_directories(dir, ec);
  try {
    FileStream stream;
    replaceFile(stream, file_, [&](FileStream& s) { s.writeBytes(bytes); });
  } catch (const FileError& e) {
    return failed(e.what());
  }
  return FlushStatus::Written;
}

}  // namespace rt
