// A save store held in memory, for tests of code that reads and writes the save map: it counts
// its flushes and keeps what the last flush "wrote", so a test can tell saved from unsaved.
#pragma once

#include "runtime/core/Amf3.h"
#include "runtime/core/Value.h"
#include "savedata/BaseSharedObject.h"

class MemoryStore : public BaseSharedObject {
 public:
  bool flush() override {
    ++flushCount;
    // Through the save files' own encoding, so a later change to a nested array of `data` stays
    // out of `saved` until the next flush, as it would stay out of the file.
    saved = rt::amf3Decode(rt::amf3Encode(rt::Value(data))).object();
    return true;
  }

  int flushCount = 0;
  // The map as of the last flush, copied deep (what the save files would hold).
  rt::ObjectPtr saved = rt::Object::make();
};
