// Writes values as AMF3 bytes (see Amf3.h for what it produces). One writer writes one value:
// its reference tables belong to that value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Amf3Format.h"
#include "runtime/core/FlatIndex.h"
#include "runtime/core/Value.h"

namespace rt {

class Amf3Writer {
 public:
  // Appends to `out`; call finish once the value is written.
  explicit Amf3Writer(std::vector<std::uint8_t>& out) : out_(out), len_(out.size()) {}

  // Throws Amf3Error for a value that contains itself or nests deeper than kAmf3MaxDepth.
  void write(const Value& v) { value(v, 0); }
  // Cuts `out` to the bytes written.
  void finish() { out_.resize(len_); }

 private:
  struct ViewHash {
    std::size_t operator()(std::string_view s) const;
  };
  struct PointerHash {
    std::size_t operator()(const void* p) const;
  };
  struct Seen {
    std::uint32_t index = 0;
    bool open = false;  // still being written: meeting it again means it contains itself
  };

  void value(const Value& v, int depth);

  // Bytes go straight into `out_`, which grows ahead and is cut to size by `finish`: arrays of
  // small integers are most of a save map, and this keeps their cost per byte low.
  [[gnu::always_inline]] std::uint8_t* room(std::size_t n) {
    if (n > out_.size() - len_) [[unlikely]] grow(n);
    std::uint8_t* p = out_.data() + len_;
    len_ += n;
    return p;
  }
  void grow(std::size_t n);
  void put(std::uint8_t b) { *room(1) = b; }
  void put(const std::uint8_t* data, std::size_t n);

  void u29(std::uint32_t n);
  void length(std::size_t n);
  void real(double d);
  [[gnu::always_inline]] void integer(std::int32_t i) {
    if (i >= 0 && i < 0x80) {
      std::uint8_t* p = room(2);
      p[0] = amf3::kInteger;
      p[1] = static_cast<std::uint8_t>(i);
    } else {
      wideInteger(i);
    }
  }
  void wideInteger(std::int32_t i);
  void number(double d);
  void text(std::string_view s);
  void indexKey(std::size_t i);
  bool reference(const void* p);
  void close(const void* p) { objects_.find(p)->open = false; }
  void enter(int depth);
  void bytes(const ByteArray& b);
  void array(const Array& a, int depth);
  void object(const Object& o, int depth);
  void members(const Object& o, int depth);

  std::vector<std::uint8_t>& out_;
  std::size_t len_;  // bytes of out_ in use
  // Texts by the views of the value being written; index keys are made here, so they are kept.
  FlatIndex<std::string_view, std::uint32_t, ViewHash> strings_;
  std::deque<std::string> indexKeys_;
  FlatIndex<const void*, Seen, PointerHash> objects_;
  std::uint32_t objectCount_ = 0;  // dates count too, though they are never referenced here
  bool anonymousTraitsWritten_ = false;
};

}  // namespace rt
