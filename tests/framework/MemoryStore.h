// A save store held in memory, for tests of code that reads and writes the save map: it counts
// its flushes and keeps what the last flush "wrote", so a test can tell saved from unsaved.
#pragma once

#include "runtime/core/Value.h"
#include "savedata/BaseSharedObject.h"

class MemoryStore : public BaseSharedObject {
 public:
  bool flush() override {
    ++flushCount;
    saved = rt::Object::make();
    for (const auto& [k, v] : data->entries()) saved->set(k, v);
    return true;
  }

  int flushCount = 0;
  // The map as of the last flush (top level copied; what the save files would hold).
  rt::ObjectPtr saved = rt::Object::make();
};
