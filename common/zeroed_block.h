#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "platform/platform.h"

namespace kit {

// A zero-filled block for large images and working buffers, from the
// platform's allocateZeroed: cheaper to fill where touching memory page by
// page is slow. Empty when the memory could not be had.
class ZeroedBlock {
 public:
  explicit ZeroedBlock(std::size_t size) : data_(allocateZeroed(size)), size_(data_ ? size : 0) {}
  ZeroedBlock(ZeroedBlock&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  ZeroedBlock& operator=(ZeroedBlock&&) = delete;
  ZeroedBlock(const ZeroedBlock&) = delete;
  ~ZeroedBlock() { releaseZeroed(data_, size_); }

  explicit operator bool() const { return data_ != nullptr; }
  std::span<std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace kit
