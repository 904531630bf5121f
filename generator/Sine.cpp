#include "generator/Sine.h"

#include <algorithm>
#include <cmath>

#include "common/Numeric.h"

namespace generator {

std::int16_t SampleAt(std::int64_t index, int frameRate, int frequency, int amplitude) {
  if (frameRate <= 0) return 0;
  const long double t = static_cast<long double>(index) / frameRate;
  const long double phase = t * 3.14159L * 2 * frequency;
  const long double s = std::sin(phase) * amplitude;
  if (!std::isfinite(s)) return 0;
  return static_cast<std::int16_t>(kavolt::Round(std::clamp(s, -32768.0L, 32767.0L)));
}

void FillBuffer(void* buffer, int sizeBytes, std::int64_t filledCount, int frameRate, int frequency,
                int amplitude) {
  const int n = sizeBytes / 2;
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  // Unsigned arithmetic: an absurd filled count wraps instead of overflowing.
  const std::uint64_t base = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(filledCount);
  for (int k = 0; k < n; ++k) {
    const auto index = static_cast<std::int64_t>(base + static_cast<std::uint64_t>(k));
    const auto s = static_cast<std::uint16_t>(SampleAt(index, frameRate, frequency, amplitude));
    bytes[2 * k] = static_cast<std::uint8_t>(s & 0xff);
    bytes[2 * k + 1] = static_cast<std::uint8_t>(s >> 8);
  }
}

std::int64_t SetMillivolts(int amplitude) {
  return kavolt::Round(amplitude * 1.71L / 22 * 0.21L * 3.5L / 20) * 20;
}

std::string AmplitudeText(int amplitude) {
  return kavolt::FixedText(SetMillivolts(amplitude) / 10, 2, 0) + " V";
}

std::string FrequencyText(int frequency) { return std::to_string(frequency) + " Hz"; }

std::string FrequencyLabel(int frequency) { return "frekvence [" + std::to_string(frequency) + "Hz]"; }

}  // namespace generator
