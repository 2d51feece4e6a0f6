// Named key-value objects of this application, kept on the disk (the runtime's "shared objects").
// getLocal(name) answers the object of that name, its `data` map read from its file; flush()
// writes the whole map, synchronously and atomically: a temporary file is written and synced,
// renamed over the old one, and the folder is synced, so a crash at any moment leaves either the
// old map or the new one. Nothing is written by itself, not even when the program ends.
//
// Files: <app storage>/shared-objects/<name>.amf, the AMF3 bytes of the map. A file that is not
// a map (damaged by something outside the game) is moved aside as <name>.amf.bad, with a log line,
// and the object starts empty; a file that cannot be read at all raises FileError from getLocal.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/core/Value.h"
#include "runtime/platform/File.h"

namespace rt {

enum class FlushStatus { Written, Pending, Failed };

class SharedObject {
 public:
  // The same object for the same name while anybody holds it. Names are letters, digits and
  // "_-." (not starting with "."); any other name raises std::invalid_argument.
  static std::shared_ptr<SharedObject> getLocal(std::string_view name);

  const std::string& name() const { return name_; }
  const ObjectPtr& data() const { return data_; }
  // Bytes of the map in its stored form; 0 for an empty map.
  std::uint64_t size() const;
  // Empties the map and removes the object from the disk.
  void clear();
  // Failed leaves its cause in failure() and writes no line: the caller, who knows what the
  // object holds, reports it once.
  FlushStatus flush();
  const std::string& failure() const { return failure_; }

  // The file behind the object (it exists only after a flush that wrote a non-empty map).
  const File& file() const { return file_; }

  // Tests: every flush answers Pending and writes nothing, as a phone does while it waits for
  // the player to grant more space.
  static void setForcePending(bool pending);
  // Tests: a new start of the app within the process. Objects still held stay as they are, but
  // the next getLocal of any name reads its file afresh, as a new process would.
  static void forgetOpenObjects();

  explicit SharedObject(std::string name);  // use getLocal

 private:
  void read();

  std::string name_;
  File file_;
  ObjectPtr data_;
  std::string failure_;
};

}  // namespace rt
