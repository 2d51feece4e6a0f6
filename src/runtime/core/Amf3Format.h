// The constants of the AMF3 format, shared by the reader and the writer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt::amf3 {

enum Marker : std::uint8_t {
  kUndefined = 0x00,
  kNull = 0x01,
  kFalse = 0x02,
  kTrue = 0x03,
  kInteger = 0x04,
  kDouble = 0x05,
  kString = 0x06,
  kXmlDoc = 0x07,
  kDate = 0x08,
  kArray = 0x09,
  kObject = 0x0A,
  kXml = 0x0B,
  kByteArray = 0x0C,
  kVectorInt = 0x0D,
  kVectorObject = 0x10,
  kDictionary = 0x11,
};

inline constexpr std::uint32_t kU29Max = 0x1FFFFFFF;
// Lengths and reference indices share a U29 with a flag bit.
inline constexpr std::uint32_t kU28Max = 0x0FFFFFFF;
// The range of the integer marker: 29 bits, signed.
inline constexpr std::int32_t kIntegerMin = -268435456;  // -2^28
inline constexpr std::int32_t kIntegerMax = 268435455;   // 2^28 - 1
// The empty text: the length 0 with the inline flag, which also ends member lists.
inline constexpr std::uint8_t kEmptyText = 0x01;

}  // namespace rt::amf3
