/*
 * Tells whether AMF3 data breaks off before its first value is complete. Skimmer walks that value
 * recursively, moving one position over the bytes; running out throws Ended, impossible data
 * throws Malformed, and amf3NeedsMoreBytes turns the outcome into its answer. The traits table is
 * kept because later objects name earlier traits by index, and these decide how many values
 * follow. Bytes after the first value are not looked at.
 */
#include "runtime/platform/Amf3Truncation.h"

#include <cstddef>
#include <vector>

namespace rt {

namespace {

// Walks the structure without building values: only lengths and the traits table matter.
class Skimmer {
 public:
  struct Ended {};
  struct Malformed {};

  explicit Skimmer(std::span<const std::uint8_t> b) : b_(b) {}

  void value(int depth) {
    // Bounds the recursion, so that deep nesting cannot exhaust the stack.
    if (depth > 512) throw Malformed{};
    switch (byte()) {
      case 0x00: case 0x01: case 0x02: case 0x03: return;  // undefined, null, false, true
      case 0x04: u29(); return;
      case 0x05: skip(8); return;
      case 0x06: string(); return;
      case 0x07: case 0x0B: case 0x0C: {  // XML document, XML, byte array: length-prefixed blobs
        const std::uint32_t h = u29();
        // The low bit marks inline data: a header of 7 means 3 bytes follow, while 6 is a
        // reference with nothing to skip.
        if (h & 1) skip(h >> 1);
        return;
      }
      case 0x08: if (u29() & 1) skip(8); return;
      case 0x09: array(depth); return;
      case 0x0A: object(depth); return;
      case 0x0D: case 0x0E: vectorOf(4); return;
      case 0x0F: vectorOf(8); return;
      case 0x10: objectVector(depth); return;
      case 0x11: dictionary(depth); return;
      default: throw Malformed{};
    }
  }

 private:
  std::uint8_t byte() {
    if (pos_ >= b_.size()) throw Ended{};
    return b_[pos_++];
  }
  void skip(std::size_t n) {
    // Compares with what is left, since adding n to pos_ first could overflow.
    if (n > b_.size() - pos_) throw Ended{};
    pos_ += n;
  }
  // Seven bits from each of up to three bytes, then all eight of a fourth: 0x81 0x00 gives 128.
  std::uint32_t u29() {
    std::uint32_t v = 0;
    for (int i = 0; i < 3; ++i) {
      const std::uint8_t c = byte();
      v = (v << 7) | (c & 0x7F);
      if (!(c & 0x80)) return v;
    }
    return (v << 8) | byte();
  }
  // Answers true for the empty string (the end mark of keys).
  bool string() {
    const std::uint32_t h = u29();
    if (!(h & 1)) return false;  // a reference
    skip(h >> 1);
    return (h >> 1) == 0;
  }
  // The named part comes first and ends at an empty key; the items counted in the header follow.
  void array(int depth) {
    const std::uint32_t h = u29();
    if (!(h & 1)) return;
    while (!string()) value(depth + 1);
    for (std::uint32_t i = 0; i < (h >> 1); ++i) value(depth + 1);
  }
  void object(int depth) {
    const std::uint32_t h = u29();
    if (!(h & 1)) return;  // object reference
    Traits t;
    if (!(h & 2)) {
      const std::uint32_t index = h >> 2;
      if (index >= traits_.size()) throw Malformed{};
      t = traits_[index];
    } else if (h & 4) {
      throw Malformed{};  // externalizable: the game never stores one
    } else {
      t.dynamic = (h & 8) != 0;
      t.sealed = h >> 4;
      string();  // class name
      for (std::uint32_t i = 0; i < t.sealed; ++i) string();
      // Stored before the values are read, so that an object nested in them can already refer to
      // these traits.
      traits_.push_back(t);
    }
    for (std::uint32_t i = 0; i < t.sealed; ++i) value(depth + 1);
    if (t.dynamic) {
      while (!string()) value(depth + 1);
    }
  }
  void vectorOf(std::size_t itemSize) {
    const std::uint32_t h = u29();
    if (!(h & 1)) return;
    byte();  // fixed-length flag
    for (std::uint32_t i = 0; i < (h >> 1); ++i) skip(itemSize);
  }
  void objectVector(int depth) {
    const std::uint32_t h = u29();
    if (!(h & 1)) return;
    byte();
    string();  // item type name
    for (std::uint32_t i = 0; i < (h >> 1); ++i) value(depth + 1);
  }
  void dictionary(int depth) {
    const std::uint32_t h = u29();
    if (!(h & 1)) return;
    byte();  // weak keys flag
    for (std::uint32_t i = 0; i < (h >> 1); ++i) {
      value(depth + 1);
      value(depth + 1);
    }
  }

  struct Traits {
    std::uint32_t sealed = 0;
    bool dynamic = false;
  };
  std::span<const std::uint8_t> b_;
  std::size_t pos_ = 0;
  std::vector<Traits> traits_;
};

}  // namespace

bool amf3NeedsMoreBytes(std::span<const std::uint8_t> bytes) {
  Skimmer s(bytes);
  try {
    s.value(0);
    return false;
  } catch (const Skimmer::Ended&) {
    return true;
  } catch (const Skimmer::Malformed&) {
    // More bytes would not mend malformed data.
    return false;
  }
}

}  // namespace rt
