#include "measure/Calibration.h"

#include <algorithm>

namespace measure {

bool OverRange(const ChannelRow& row, const Store& store, int bufferSizeBytes) {
  const int end = std::clamp(bufferSizeBytes / 2, 0, kStorePositions);
  for (int p = row.firstPosition; p < end; p += 2) {
    const std::int32_t v = store.values[p];
    if (v <= -32768 || v >= 32767) return true;
  }
  return false;
}

}  // namespace measure
