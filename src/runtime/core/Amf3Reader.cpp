#include "runtime/core/Amf3Reader.h"

#include <algorithm>
#include <bit>

#include "runtime/core/Amf3.h"
#include "runtime/core/Amf3Format.h"

namespace rt {

using namespace amf3;

namespace {

// What the reader may build beyond the bytes it is given: texts copied out of the string table
// by references, and holes opened by index keys. A save file needs a tiny part of either. The
// fixed allowances are above what any small input can reach, so that a value read back from its
// own (possibly shorter) bytes meets the same limits.
constexpr std::size_t kTextAllowance = std::size_t{8} << 20;
constexpr std::size_t kTextPerInputByte = 64;
constexpr std::size_t kHoleAllowance = std::size_t{1} << 18;
constexpr std::size_t kHolesPerInputByte = 1;

std::string hex(std::uint8_t b) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

}  // namespace

Amf3Reader::Amf3Reader(std::span<const std::uint8_t> in)
    : in_(in),
      textBudget_(std::max(kTextAllowance, in.size() * kTextPerInputByte)),
      holeBudget_(std::max(kHoleAllowance, in.size() * kHolesPerInputByte)) {
  strings_.reserve(64);
  objects_.reserve(64);
}

Value Amf3Reader::value(int depth) {
  const std::size_t at = pos_;
  const std::uint8_t marker = byte();
  switch (marker) {
    case kUndefined: return {};
    case kNull: return nullptr;
    case kFalse: return false;
    case kTrue: return true;
    case kInteger: {
      std::uint32_t n = u29();
      if (n & 0x10000000) n |= 0xE0000000;  // sign-extend the 29 bits
      return static_cast<std::int32_t>(n);
    }
    case kDouble: return real();
    case kString: return Value(std::string(spend(text())));
    case kDate: return date();
    case kArray: return array(depth);
    case kObject: return object(depth);
    case kByteArray: return bytes();
    case kXmlDoc:
    case kXml: fail("XML is not supported", at);
    case kDictionary: fail("dictionaries are not supported", at);
    default:
      if (marker >= kVectorInt && marker <= kVectorObject) fail("vectors are not supported", at);
      fail("unknown marker " + hex(marker), at);
  }
}

void Amf3Reader::fail(const std::string& what, std::size_t at) const {
  throw Amf3Error("AMF3: " + what + " (at byte " + std::to_string(at) + ")");
}

void Amf3Reader::need(std::size_t n) const {
  if (n > remaining()) {
    fail("truncated: " + std::to_string(n) + " bytes needed, " + std::to_string(remaining()) + " left", pos_);
  }
}

std::uint32_t Amf3Reader::u29() {
  std::uint32_t n = 0;
  for (int i = 0; i < 3; ++i) {
    const std::uint8_t b = byte();
    n = n << 7 | (b & 0x7F);
    if (!(b & 0x80)) return n;
  }
  return n << 8 | byte();  // the fourth byte carries all 8 bits
}

double Amf3Reader::real() {
  need(8);
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i) bits = bits << 8 | in_[pos_++];
  return std::bit_cast<double>(bits);
}

// A text without its marker, as a view into the input.
std::string_view Amf3Reader::text() {
  const std::size_t at = pos_;
  const std::uint32_t n = u29();
  if (!(n & 1)) {
    const std::uint32_t index = n >> 1;
    if (index >= strings_.size()) {
      fail("text reference " + std::to_string(index) + " of " + std::to_string(strings_.size()), at);
    }
    return strings_[index];
  }
  const std::size_t size = n >> 1;
  need(size);
  const std::string_view s(reinterpret_cast<const char*>(in_.data() + pos_), size);
  pos_ += size;
  if (size) strings_.push_back(s);  // the empty text is never in the table
  return s;
}

// Every text that ends up in the value goes through here: references make copies, and copies
// are what a small hostile input could multiply.
std::string_view Amf3Reader::spend(std::string_view s) {
  if (s.size() > textBudget_) fail("too much text for the size of the data", pos_);
  textBudget_ -= s.size();
  return s;
}

void Amf3Reader::enter(int depth, std::size_t at) const {
  if (depth >= kAmf3MaxDepth) fail("arrays and objects nested deeper than " + std::to_string(kAmf3MaxDepth), at);
}

// Resolves an object-table reference (flag bit clear), or answers false for an inline value.
bool Amf3Reader::reference(std::uint32_t n, std::size_t at, Value& out) const {
  if (n & 1) return false;
  const std::uint32_t index = n >> 1;
  if (index >= objects_.size()) {
    fail("object reference " + std::to_string(index) + " of " + std::to_string(objects_.size()), at);
  }
  // A value that contains itself cannot be held by shared pointers without leaking; the game
  // never writes one.
  if (objects_[index].open) fail("reference to a value from inside itself", at);
  out = objects_[index].value;
  return true;
}

std::size_t Amf3Reader::enterObject(Value v) {
  objects_.push_back({std::move(v), true});
  return objects_.size() - 1;
}

Value Amf3Reader::date() {
  const std::size_t at = pos_;
  Value out;
  if (reference(u29(), at, out)) return out;
  const double ms = real();
  objects_.push_back({Value(Date{ms}), false});
  return Date{ms};
}

Value Amf3Reader::bytes() {
  const std::size_t at = pos_;
  Value out;
  const std::uint32_t n = u29();
  if (reference(n, at, out)) return out;
  const std::size_t size = n >> 1;
  need(size);
  auto b = std::make_shared<ByteArray>();
  const auto from = in_.begin() + static_cast<std::ptrdiff_t>(pos_);
  b->data.assign(from, from + static_cast<std::ptrdiff_t>(size));
  pos_ += size;
  out = Value(std::move(b));
  objects_.push_back({out, false});
  return out;
}

// Puts an element at an index, paying for the holes it opens.
void Amf3Reader::place(Array& a, std::size_t index, Value v, std::size_t at) {
  if (index > a.length()) {
    const std::size_t holes = index - a.length();
    if (holes > holeBudget_) fail("array index " + std::to_string(index) + " leaves too many holes", at);
    holeBudget_ -= holes;
  }
  a.set(index, std::move(v));
}

Value Amf3Reader::array(int depth) {
  const std::size_t at = pos_;
  Value out;
  const std::uint32_t n = u29();
  if (reference(n, at, out)) return out;
  enter(depth, at);
  const std::size_t dense = n >> 1;
  // Every element takes at least one byte.
  if (dense > remaining()) fail(std::to_string(dense) + " elements in " + std::to_string(remaining()) + " bytes", at);
  auto a = Array::make();
  // No more than the bytes left, checked above; a little room for elements written by index
  // key, as every progress array with its unset index 0 is.
  a->reserve(std::max<std::size_t>(dense, 8));
  const std::size_t self = enterObject(Value(a));
  for (;;) {
    const std::size_t keyAt = pos_;
    const std::string_view key = text();
    if (key.empty()) break;
    Value v = value(depth + 1);
    std::size_t index;
    if (Array::parseIndex(key, index)) place(*a, index, std::move(v), keyAt);
    else a->setKey(spend(key), std::move(v));
  }
  // Small integers fill the progress arrays; they skip the general path while the dense part is
  // appended (no element came by index key before it, as is usual).
  const bool appending = a->length() == 0;
  for (std::size_t i = 0; i < dense; ++i) {
    if (appending && pos_ + 1 < in_.size() && in_[pos_] == kInteger && in_[pos_ + 1] < 0x80) {
      a->emplace(static_cast<std::int32_t>(in_[pos_ + 1]));
      pos_ += 2;
    } else {
      place(*a, i, value(depth + 1), pos_);
    }
  }
  objects_[self].open = false;
  return Value(std::move(a));
}

Value Amf3Reader::object(int depth) {
  const std::size_t at = pos_;
  Value out;
  const std::uint32_t n = u29();
  if (reference(n, at, out)) return out;
  enter(depth, at);
  std::size_t traits;
  if (!(n & 2)) {
    traits = n >> 2;
    if (traits >= traits_.size()) {
      fail("traits reference " + std::to_string(traits) + " of " + std::to_string(traits_.size()), at);
    }
  } else {
    if (n & 4) fail("externalizable objects are not supported", at);
    Traits t;
    t.dynamic = (n & 8) != 0;
    const std::size_t sealed = n >> 4;
    text();  // the class name: typed objects are read as plain objects
    if (sealed > remaining()) {
      fail(std::to_string(sealed) + " sealed members in " + std::to_string(remaining()) + " bytes", at);
    }
    t.sealed.reserve(sealed);
    for (std::size_t i = 0; i < sealed; ++i) t.sealed.push_back(text());
    traits_.push_back(std::move(t));
    traits = traits_.size() - 1;
  }
  auto o = Object::make();
  const std::size_t self = enterObject(Value(o));
  // traits_ may grow while members are read, so it is indexed afresh each time.
  for (std::size_t i = 0; i < traits_[traits].sealed.size(); ++i) {
    Value v = value(depth + 1);
    const std::string_view key = traits_[traits].sealed[i];
    // An unnamed sealed member could not be written back; it is dropped.
    if (!key.empty()) o->set(spend(key), std::move(v));
  }
  if (traits_[traits].dynamic) {
    for (;;) {
      const std::string_view key = text();
      if (key.empty()) break;
      o->set(spend(key), value(depth + 1));
    }
  }
  objects_[self].open = false;
  return Value(std::move(o));
}

}  // namespace rt
