#include "generator/Sine.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/Numeric.h"

namespace generator {

namespace {

long double Phase(std::int64_t index, int frameRate, int frequency) {
  const long double t = static_cast<long double>(index) / frameRate;
  return t * 3.14159L * 2 * frequency;
}

// The sample in double precision, where that gives the same integer as the long-double
// formula: the long-double sine costs about ten times as much, and the generator runs
// all the time. The two values differ by less than `bound` (the phase rounded to double:
// |phase|·2^-53; each sine's own error: under an ulp; the product's rounding), given
// with a wide margin. Only a value that lies within it of a half, where the two could
// round apart, needs the long-double sine: almost never.
std::optional<std::int16_t> CheapSample(std::int64_t index, int frameRate, int frequency, int amplitude) {
  if (frameRate <= 0 || amplitude < 0 || amplitude > 32767) return std::nullopt;
  const double phase = static_cast<double>(Phase(index, frameRate, frequency));
  if (!std::isfinite(phase)) return std::nullopt;
  const double s = std::sin(phase) * amplitude;
  const double bound = (std::fabs(phase) * 0x1p-50 + 0x1p-48) * amplitude + 0x1p-30;
  const double below = std::floor(s);
  if (std::fabs(s - below - 0.5) <= bound) return std::nullopt;
  // Not near a half, so every rounding to nearest agrees; |s| <= amplitude <= 32767.
  return static_cast<std::int16_t>(s - below < 0.5 ? below : below + 1);
}

}  // namespace

std::int16_t SampleAt(std::int64_t index, int frameRate, int frequency, int amplitude) {
  if (frameRate <= 0) return 0;
  const long double s = std::sin(Phase(index, frameRate, frequency)) * amplitude;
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
    const std::optional<std::int16_t> cheap = CheapSample(index, frameRate, frequency, amplitude);
    const auto s =
        static_cast<std::uint16_t>(cheap ? *cheap : SampleAt(index, frameRate, frequency, amplitude));
    bytes[2 * k] = static_cast<std::uint8_t>(s & 0xff);
    bytes[2 * k + 1] = static_cast<std::uint8_t>(s >> 8);
  }
}

double SetVoltage(int amplitude) {
  return static_cast<double>(static_cast<long double>(amplitude) / 7 * 0.24L * 1.7L);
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
