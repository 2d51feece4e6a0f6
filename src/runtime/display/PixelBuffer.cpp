#include "runtime/display/PixelBuffer.h"

#include <sys/mman.h>

#include <algorithm>
#include <utility>

namespace rt {

PixelBuffer::PixelBuffer(std::size_t count, std::uint32_t fill) : count_(count) {
  if (count == 0) return;
  const std::size_t bytes = count * sizeof(std::uint32_t);
  if (bytes >= kMappedFrom) {
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages != MAP_FAILED) {
      words_ = static_cast<std::uint32_t*>(pages);
      mapped_ = true;
      // Fresh pages read as zero: a transparent picture costs no page until it is drawn into.
      if (fill != 0) std::fill(words_, words_ + count, fill);
      return;
    }
    // No mapping to be had: the heap serves (and throws, as any allocation, when it cannot).
  }
  words_ = new std::uint32_t[count];
  std::fill(words_, words_ + count, fill);
}

PixelBuffer::~PixelBuffer() { release(); }

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : words_(std::exchange(other.words_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
  if (this != &other) {
    release();
    words_ = std::exchange(other.words_, nullptr);
    count_ = std::exchange(other.count_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

void PixelBuffer::release() {
  if (words_ == nullptr) return;
  if (mapped_) munmap(words_, count_ * sizeof(std::uint32_t));
  else delete[] words_;
  words_ = nullptr;
  count_ = 0;
  mapped_ = false;
}

}  // namespace rt
