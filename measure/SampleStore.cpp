/*
 * Writes capture bytes over the front of the store and updates the two fields by which a pass can
 * skip work.
 */
#include "measure/SampleStore.h"

#include <algorithm>

namespace measure {

void CopyCapture(Store& store, const void* buffer, int sizeBytes) {
  const int n = std::clamp(sizeBytes / 2, 0, kStorePositions);
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  for (int i = 0; i < n; ++i) {
    const auto raw = static_cast<std::uint16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    store.values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(raw);
  }
  // After a shorter buffer the older samples above n remain, so this mark must not fall.
  store.written = std::max(store.written, n);
  ++store.generation;
}

}  // namespace measure
