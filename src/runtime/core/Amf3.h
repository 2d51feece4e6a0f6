// AMF3: the runtime's binary form of one value, used by the save files and the object files.
// The bytes follow the public AMF3 format exactly, so files written by earlier builds stay readable.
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
// reference, an absurd length, nesting too deep, a type the game never stores).
class Amf3Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Appends the AMF3 bytes of one value to `out`.
void amf3Write(const Value& v, std::vector<std::uint8_t>& out);
std::vector<std::uint8_t> amf3Encode(const Value& v);

// Reads one value from the front of `bytes`; `consumed`, when given, receives the number of
// bytes read. Throws Amf3Error.
Value amf3Decode(std::span<const std::uint8_t> bytes, std::size_t* consumed = nullptr);

}  // namespace rt
