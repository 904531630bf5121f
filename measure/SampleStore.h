// The store of the latest capture buffer: 44100 signed 32-bit positions, all 0 at start.
// Even positions hold the first sample of each stereo frame, odd positions the second.
// Each capture buffer overwrites positions 0 .. (size div 2) - 1; with the configured
// 44100-byte buffer the upper half (22050 .. 44099) is never written and stays 0.
#pragma once

#include <array>
#include <cstdint>

namespace measure {

constexpr int kStorePositions = 44100;

struct Store {
  std::array<std::int32_t, kStorePositions> values{};
  // Counts the capture copies, so that a pass can tell an unchanged store.
  std::uint64_t generation = 0;
  // Positions at and above it have never been written and hold 0 (the upper half, with
  // the configured buffer), so that a pass knows where its input is zero without
  // reading it. Only CopyCapture writes `values`.
  int written = 0;
};

// Copies the 16-bit little-endian samples of a capture buffer of `sizeBytes` bytes into
// the store, sign-extended: n = sizeBytes div 2 samples. A buffer of more than 88200
// bytes does not fit: the samples that fit are copied and the rest are left out, so the
// store is never written past its end. A negative size copies nothing.
void CopyCapture(Store& store, const void* buffer, int sizeBytes);

}  // namespace measure
