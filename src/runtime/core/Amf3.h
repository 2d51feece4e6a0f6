// AMF3: the runtime's binary form of one value, used by the save files and the object files.
// The bytes follow the public AMF3 format exactly, so files written by earlier builds stay readable.
//
// What the writer produces:
//  - whole numbers in -2^28..2^28-1 (integers, and reals with a whole value other than -0) as
//    integers (0x04), every other number as a big-endian double (0x05);
//  - repeated texts, repeated object keys and values shared by reference (arrays, objects, byte
//    arrays) as references, so a value shared in the map reads back shared;
//  - objects as anonymous dynamic objects, the traits written once and referenced after;
//  - arrays with their dense part up to the first hole and every later element as a named index
//    key ("7"), so holes read back as holes. Holes after the last element are not kept (the
//    format has no length for them).
// What the reader also accepts: typed objects with sealed members (read as plain objects, keys in
// order), and holes or elements written as named index keys. XML, vectors, dictionaries and
// externalizable objects are refused, and so is a value that contains itself (shared pointers
// could never free it; the game never writes one).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/core/Value.h"

namespace rt {

// Raised by the reader for bytes that are not one well-formed value (truncated input, a bad
// reference, an absurd length, nesting too deep, a type the game never stores), and by the writer
// for a value it cannot write (one that contains itself, or nests too deep).
class Amf3Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Deepest nesting of arrays and objects that the reader accepts and the writer produces. The save
// map needs four levels; the limit keeps hostile bytes from exhausting the stack.
inline constexpr int kAmf3MaxDepth = 64;

// Appends the AMF3 bytes of one value to `out`. Throws Amf3Error, leaving `out` as it was.
void amf3Write(const Value& v, std::vector<std::uint8_t>& out);
std::vector<std::uint8_t> amf3Encode(const Value& v);

// Reads one value from the front of `bytes`; `consumed`, when given, receives the number of
// bytes read. Throws Amf3Error.
Value amf3Decode(std::span<const std::uint8_t> bytes, std::size_t* consumed = nullptr);

}  // namespace rt
