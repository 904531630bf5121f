// The capture buffer the measuring benchmarks feed: 0.25 s of 16-bit stereo (44100 bytes),
// a sine of amplitude 8000 with a little noise, so that no pass can take a shortcut.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

inline std::vector<std::uint8_t> BenchCapture() {
  std::vector<std::uint8_t> capture(44100);
  std::mt19937 random(1);
  for (int i = 0; i < 22050; ++i) {
    const auto s = static_cast<std::uint16_t>(std::lround(8000 * std::sin(i * 0.01)) + (random() % 64));
    capture[2 * i] = s & 0xff;
    capture[2 * i + 1] = s >> 8;
  }
  return capture;
}
