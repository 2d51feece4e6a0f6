// Reads one AMF3 value from bytes that may be hostile (see Amf3.h for what it accepts). Every
// length is checked against the bytes left before anything is allocated for it, nesting is
// limited, and what references can multiply (texts copied, holes opened) has a budget that grows
// with the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/Value.h"

namespace rt {

class Amf3Reader {
 public:
  explicit Amf3Reader(std::span<const std::uint8_t> in);

  // Throws Amf3Error.
  Value read() { return value(0); }
  std::size_t position() const { return pos_; }

 private:
  struct Entry {
    Value value;
    bool open;  // still being read
  };
  struct Traits {
    std::vector<std::string_view> sealed;
    bool dynamic = false;
  };

  Value value(int depth);
  [[noreturn]] void fail(const std::string& what, std::size_t at) const;
  std::size_t remaining() const { return in_.size() - pos_; }
  void need(std::size_t n) const;
  std::uint8_t byte() {
    need(1);
    return in_[pos_++];
  }
  std::uint32_t u29();
  double real();
  std::string_view text();
  std::string_view spend(std::string_view s);
  void enter(int depth, std::size_t at) const;
  bool reference(std::uint32_t n, std::size_t at, Value& out) const;
  std::size_t enterObject(Value v);
  void place(Array& a, std::size_t index, Value v, std::size_t at);
  Value date();
  Value bytes();
  Value array(int depth);
  Value object(int depth);

  std::span<const std::uint8_t> in_;
  std::size_t pos_ = 0;
  std::vector<std::string_view> strings_;  // views into the input: texts are stored verbatim there
  std::vector<Entry> objects_;
  std::vector<Traits> traits_;
  std::size_t textBudget_;
  std::size_t holeBudget_;
};

}  // namespace rt
