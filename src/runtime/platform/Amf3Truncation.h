// Tells a cut-off AMF3 value from a damaged one. The decoder only says that the bytes are not one
// good value; a file stream must report "end of file" when the data simply stopped too early (a
// write cut short) and "other error" for anything else, as the save store tells them apart.
#pragma once

#include <cstdint>
#include <span>

namespace rt {

// True when the bytes are the beginning of an AMF3 value that needs more bytes to be whole; false
// when they hold a whole value or are malformed before their end.
bool amf3NeedsMoreBytes(std::span<const std::uint8_t> bytes);

}  // namespace rt
