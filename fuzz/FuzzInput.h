// Reads a fuzz input as a stream of little values: each Take<T>() takes the next
// sizeof(T) bytes (fewer at the end, the rest zero).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

struct Input {
  const std::uint8_t* data;
  std::size_t size;
  template <class T>
  T Take() {
    T value{};
    const std::size_t n = size < sizeof(T) ? size : sizeof(T);
    std::memcpy(&value, data, n);
    data += n;
    size -= n;
    return value;
  }
};
