#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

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

// An allocator of such blocks, for the large vectors of a build (a picture's
// colour words, the stored tiles, the ROM images): on a system where the
// first touch of each small page is slow, they are filled a large page at a
// time. A large allocation is a mapping of its own; small ones come from the
// usual heap.
template <typename T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>&) {}
  // Below this size a vector lives where small ones do.
  static constexpr std::size_t Smallest = std::size_t{1} << 20;
  T* allocate(std::size_t n) {
    if (n * sizeof(T) < Smallest) return std::allocator<T>().allocate(n);
    std::uint8_t* block = allocateZeroed(n * sizeof(T));
    if (block == nullptr) throw std::bad_alloc();
    return reinterpret_cast<T*>(block);
  }
  void deallocate(T* p, std::size_t n) {
    if (n * sizeof(T) < Smallest) return std::allocator<T>().deallocate(p, n);
    releaseZeroed(reinterpret_cast<std::uint8_t*>(p), n * sizeof(T));
  }
  friend bool operator==(const LargePageAllocator&, const LargePageAllocator&) { return true; }
};

template <typename T>
using LargeVector = std::vector<T, LargePageAllocator<T>>;

}  // namespace kit
