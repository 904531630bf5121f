// Large objects that start as all zeros, taken from the system as zero pages: a block
// this large is mapped fresh, and calloc hands it over without clearing it, so a page
// is backed by memory only once written. The parts that are never written (the upper
// halves of the measuring arrays, an unused row's arrays) then cost address space, not
// memory; make_unique<T>() would write every page at start.
// T: an aggregate of numbers and arrays of them whose value is all zero bytes (calloc
// creates such an object, zero-initialised, in the block it returns).
#pragma once

#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace kavolt {

struct FreeZeroed {
  void operator()(void* block) const { std::free(block); }
};

template <class T>
using ZeroedPtr = std::unique_ptr<T, FreeZeroed>;

template <class T>
ZeroedPtr<T> MakeZeroed() {
  static_assert(std::is_aggregate_v<T> && std::is_trivially_copyable_v<T>);
  void* block = std::calloc(1, sizeof(T));
  if (!block) throw std::bad_alloc();
  return ZeroedPtr<T>(static_cast<T*>(block));
}

}  // namespace kavolt
