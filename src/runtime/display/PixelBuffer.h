// The pixel words of one picture. A large picture's words are pages mapped for it alone, handed
// back to the system the moment the picture goes: pictures come and go by the scene in every size,
// and on the heap each one let go would leave a hole that the allocator keeps, so the process
// would stay as large as its largest scene. Small pictures, the many and the short-lived, stay on
// the heap, where making one costs nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rt {

class PixelBuffer {
 public:
  // From this many bytes on, the words are pages of their own.
  static constexpr std::size_t kMappedFrom = std::size_t{16} << 10;

  PixelBuffer() = default;
  // `count` words, each `fill`.
  PixelBuffer(std::size_t count, std::uint32_t fill);
  ~PixelBuffer();
  PixelBuffer(PixelBuffer&& other) noexcept;
  PixelBuffer& operator=(PixelBuffer&& other) noexcept;
  PixelBuffer(const PixelBuffer&) = delete;
  PixelBuffer& operator=(const PixelBuffer&) = delete;

  std::uint32_t* data() { return words_; }
  const std::uint32_t* data() const { return words_; }
  std::size_t size() const { return count_; }
  std::uint32_t& operator[](std::size_t i) { return words_[i]; }
  std::uint32_t operator[](std::size_t i) const { return words_[i]; }
  // Whether the words are pages of their own (for tests).
  bool mapped() const { return mapped_; }

 private:
  void release();

  std::uint32_t* words_ = nullptr;
  std::size_t count_ = 0;
  bool mapped_ = false;
};

}  // namespace rt
