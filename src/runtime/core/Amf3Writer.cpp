#include "runtime/core/Amf3Writer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "runtime/core/Amf3.h"
#include "runtime/core/Amf3Format.h"
#include "runtime/core/Trace.h"

namespace rt {

using namespace amf3;

std::size_t Amf3Writer::ViewHash::operator()(std::string_view s) const {
  // FNV-1a, then mixed: the texts are mostly short keys, for which this beats a call to the
  // library's hash.
  std::uint64_t h = 0xCBF29CE484222325ull;
  for (char c : s) h = (h ^ static_cast<std::uint8_t>(c)) * 0x100000001B3ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

std::size_t Amf3Writer::PointerHash::operator()(const void* p) const {
  // Mixed, since heap pointers share their low bits.
  std::uint64_t x = reinterpret_cast<std::uintptr_t>(p);
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDull;
  x ^= x >> 33;
  return static_cast<std::size_t>(x);
}

void Amf3Writer::value(const Value& v, int depth) {
  switch (v.kind()) {
    case Value::Kind::Undefined: put(kUndefined); break;
    case Value::Kind::Null: put(kNull); break;
    case Value::Kind::Boolean: put(v.toBoolean() ? kTrue : kFalse); break;
    case Value::Kind::Integer: integer(v.toInt()); break;
    case Value::Kind::Number: number(v.toNumber()); break;
    case Value::Kind::Text:
      put(kString);
      text(v.text());
      break;
    case Value::Kind::Date:
      // Dates are values here, so each is written whole; the reader still counts it in the
      // object table, and so must we.
      put(kDate);
      ++objectCount_;
      put(0x01);
      real(v.date().ms);
      break;
    case Value::Kind::Bytes: bytes(*v.bytes()); break;
    case Value::Kind::Array: array(*v.array(), depth); break;
    case Value::Kind::Object: object(*v.object(), depth); break;
  }
}

void Amf3Writer::grow(std::size_t n) { out_.resize(std::max({out_.capacity(), out_.size() * 2, len_ + n + 256})); }

void Amf3Writer::put(const std::uint8_t* data, std::size_t n) {
  if (n) std::memcpy(room(n), data, n);
}

void Amf3Writer::u29(std::uint32_t n) {
  if (n < 0x80) {
    put(static_cast<std::uint8_t>(n));
  } else if (n < 0x4000) {
    std::uint8_t* p = room(2);
    p[0] = static_cast<std::uint8_t>(n >> 7 | 0x80);
    p[1] = static_cast<std::uint8_t>(n & 0x7F);
  } else if (n < 0x200000) {
    std::uint8_t* p = room(3);
    p[0] = static_cast<std::uint8_t>(n >> 14 | 0x80);
    p[1] = static_cast<std::uint8_t>((n >> 7 & 0x7F) | 0x80);
    p[2] = static_cast<std::uint8_t>(n & 0x7F);
  } else if (n <= kU29Max) {
    // The fourth byte carries all 8 bits.
    std::uint8_t* p = room(4);
    p[0] = static_cast<std::uint8_t>(n >> 22 | 0x80);
    p[1] = static_cast<std::uint8_t>((n >> 15 & 0x7F) | 0x80);
    p[2] = static_cast<std::uint8_t>((n >> 8 & 0x7F) | 0x80);
    p[3] = static_cast<std::uint8_t>(n & 0xFF);
  } else {
    throw Amf3Error("AMF3: " + std::to_string(n) + " does not fit in 29 bits");
  }
}

void Amf3Writer::length(std::size_t n) {
  if (n > kU28Max) throw Amf3Error("AMF3: length " + std::to_string(n) + " is too long to write");
  u29(static_cast<std::uint32_t>(n) << 1 | 1);
}

void Amf3Writer::real(double d) {
  const auto bits = std::bit_cast<std::uint64_t>(d);
  std::uint8_t* p = room(8);
  for (int i = 0; i < 8; ++i) p[i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
}

void Amf3Writer::wideInteger(std::int32_t i) {
  if (i >= kIntegerMin && i <= kIntegerMax) {
    put(kInteger);
    u29(static_cast<std::uint32_t>(i) & kU29Max);
  } else {
    put(kDouble);
    real(i);
  }
}

void Amf3Writer::number(double d) {
  // Whole reals in range are integers, as the runtime keeps them; -0 must stay a double.
  if (d >= kIntegerMin && d <= kIntegerMax && d == std::trunc(d) && !(d == 0 && std::signbit(d))) {
    integer(static_cast<std::int32_t>(d));
  } else {
    put(kDouble);
    real(d);
  }
}

// A text without its marker: a reference when it was written before. The empty text is never
// put in the table.
void Amf3Writer::text(std::string_view s) {
  if (s.empty()) {
    put(kEmptyText);
    return;
  }
  if (const std::uint32_t* index = strings_.find(s)) {
    u29(*index << 1);
    return;
  }
  strings_.add(s, static_cast<std::uint32_t>(strings_.size()));
  length(s.size());
  put(reinterpret_cast<const std::uint8_t*>(s.data()), s.size());
}

void Amf3Writer::indexKey(std::size_t i) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
  const std::string_view key(digits, static_cast<std::size_t>(end - digits));
  if (const std::uint32_t* index = strings_.find(key)) {
    u29(*index << 1);
    return;
  }
  const std::string& kept = indexKeys_.emplace_back(key);  // the table holds a view of it
  strings_.add(kept, static_cast<std::uint32_t>(strings_.size()));
  length(kept.size());
  put(reinterpret_cast<const std::uint8_t*>(kept.data()), kept.size());
}

// Writes a reference to `p` and answers true when it was written before; otherwise enters it in
// the object table, open until `close`.
bool Amf3Writer::reference(const void* p) {
  if (Seen* seen = objects_.find(p)) {
    if (seen->open) throw Amf3Error("AMF3: cannot write a value that contains itself");
    u29(seen->index << 1);
    return true;
  }
  objects_.add(p, Seen{objectCount_++, true});
  return false;
}

void Amf3Writer::enter(int depth) {
  if (depth >= kAmf3MaxDepth) {
    throw Amf3Error("AMF3: cannot write arrays and objects nested deeper than " + std::to_string(kAmf3MaxDepth));
  }
}

void Amf3Writer::bytes(const ByteArray& b) {
  put(kByteArray);
  if (reference(&b)) return;
  close(&b);
  length(b.data.size());
  put(b.data.data(), b.data.size());
}

void Amf3Writer::array(const Array& a, int depth) {
  put(kArray);
  if (reference(&a)) return;
  enter(depth);
  const std::size_t dense = a.denseLength();
  length(dense);
  // Everything after the first hole goes by index key, so the holes stay holes.
  for (std::size_t i = dense; i < a.length(); ++i) {
    if (!a.has(i)) continue;
    indexKey(i);
    value(a.at(i), depth + 1);
  }
  members(a.named(), depth);
  put(kEmptyText);
  for (const Value& e : a.slots().first(dense)) {
    // Small integers fill the progress arrays; they skip the general path.
    if (e.isInteger()) integer(e.toInt());
    else value(e, depth + 1);
  }
  close(&a);
}

void Amf3Writer::object(const Object& o, int depth) {
  put(kObject);
  if (reference(&o)) return;
  enter(depth);
  if (anonymousTraitsWritten_) {
    put(0x01);  // traits reference 0: the anonymous dynamic traits
  } else {
    put(0x0B);        // inline traits, dynamic, no sealed members
    put(kEmptyText);  // class name "": anonymous
    anonymousTraitsWritten_ = true;
  }
  members(o, depth);
  put(kEmptyText);
  close(&o);
}

void Amf3Writer::members(const Object& o, int depth) {
  for (const auto& [key, v] : o.entries()) {
    if (key.empty()) {
      // The empty text ends the member list, so such a key cannot be written.
      trace("AMF3: a member with an empty key is not written");
      continue;
    }
    text(key);
    value(v, depth + 1);
  }
}

}  // namespace rt
