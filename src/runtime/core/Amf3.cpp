/*
 * Makes a fresh Amf3Writer or Amf3Reader per call, so reference tables never carry over between
 * values.
 */
#include "runtime/core/Amf3.h"

#include "runtime/core/Amf3Reader.h"
#include "runtime/core/Amf3Writer.h"

namespace rt {

void amf3Write(const Value& v, std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  try {
    Amf3Writer writer(out);
    writer.write(v);
    // The writer grows out ahead of its data; this cuts off the spare bytes.
    writer.finish();
  } catch (...) {
    out.resize(start);
    throw;
  }
}

std::vector<std::uint8_t> amf3Encode(const Value& v) {
  std::vector<std::uint8_t> out;
  out.reserve(256);
  amf3Write(v, out);
  return out;
}

Value amf3Decode(std::span<const std::uint8_t> bytes, std::size_t* consumed) {
  Amf3Reader reader(bytes);
  Value v = reader.read();
  // Bytes left after the value are not an error; the caller can continue from here.
  if (consumed) *consumed = reader.position();
  return v;
}

}  // namespace rt
