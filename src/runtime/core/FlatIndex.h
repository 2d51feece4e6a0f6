// A small open-addressing table from keys to values, for the AMF3 writer: it looks up every text,
// array and object it writes, and with a node-based map most of a write went into allocating.
// Keys are copied as they are (views and pointers), so they must outlive the table.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace rt {

template <typename Key, typename Mapped, typename Hash>
class FlatIndex {
 public:
  // The value kept for `key`, or null.
  Mapped* find(const Key& key) {
    if (slots_.empty()) return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash{}(key) & mask;; i = (i + 1) & mask) {
      Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.key == key) return &s.mapped;
    }
  }

  // Adds a key that is not in the table yet.
  void add(const Key& key, Mapped mapped) {
    if ((size_ + 1) * 2 > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash{}(key) & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = Slot{key, mapped, true};
    ++size_;
  }

  std::size_t size() const { return size_; }

 private:
  struct Slot {
    Key key{};
    Mapped mapped{};
    bool used = false;
  };

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(64, old.size() * 2), Slot{});
    size_ = 0;
    for (const Slot& s : old) {
      if (s.used) add(s.key, s.mapped);
    }
  }

  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::size_t size_ = 0;
};

}  // namespace rt
