#include "generator/Sine.h"

#include <algorithm>
#include <cmath>

#include "common/Numeric.h"

namespace generator {

namespace {

long double Phase(std::int64_t index, int frameRate, int frequency) {
  const long double t = static_cast<long double>(index) / frameRate;
  return t * 3.14159L * 2 * frequency;
}

constexpr int kBlockSamples = 1024;

// The index `k` samples after `index`. Unsigned arithmetic: an absurd filled count wraps
// instead of overflowing.
std::int64_t IndexAfter(std::uint64_t index, int k) {
  return static_cast<std::int64_t>(index + static_cast<std::uint64_t>(k));
}

// Samples `index` .. `index` + count - 1 (count <= kBlockSamples) into `bytes`, in double
// precision where that gives the same integer as the long-double formula: the
// long-double phase and sine cost many times as much, and the generator runs all the
// time. The sine of each phase comes from the block's first one by turning its (cos, sin)
// pair by the phase step, two products and a sum per sample. The errors, against
// |sin| <= 1: the phases take four roundings to double each (the division or the step's,
// the constant 3.14159, two products), within |phase|·2^-53 each; the first sine and
// cosine and the step's are within an ulp; each turn adds at most 5·2^-53, so 1024 turns
// stay under 2^-40; the product with the amplitude rounds within an ulp. `bound` holds
// them all with a wide margin. Only a value that lies within it of a half, where the two
// could round apart, needs the long-double formula (SampleAt): almost never.
void FillBlock(std::uint8_t* bytes, int count, std::int64_t index, int frameRate, int frequency,
               int amplitude) {
  const bool inRange = frameRate > 0 && amplitude >= kMinAmplitude && amplitude <= kMaxAmplitude;
  const double first = inRange ? static_cast<double>(index) / frameRate * 3.14159 * 2 * frequency : 0;
  const double step = inRange ? 3.14159 * 2 * frequency / frameRate : 0;
  const double largest = std::fabs(first) + count * std::fabs(step);
  const bool cheap = inRange && std::isfinite(largest);
  const double bound = (largest * 0x1p-48 + 0x1p-32) * amplitude + 0x1p-30;
  double cosine = cheap ? std::cos(first) : 0, sine = cheap ? std::sin(first) : 0;
  const double stepCosine = cheap ? std::cos(step) : 0, stepSine = cheap ? std::sin(step) : 0;
  for (int k = 0; k < count; ++k) {
    const double s = sine * amplitude;
    // Not near a half, every rounding to nearest agrees; |s| <= amplitude <= 32767.
    const long nearest = std::lrint(s);
    const auto sample = static_cast<std::uint16_t>(
        cheap && std::fabs(std::fabs(s - static_cast<double>(nearest)) - 0.5) > bound
            ? static_cast<std::int16_t>(nearest)
            : SampleAt(IndexAfter(static_cast<std::uint64_t>(index), k), frameRate, frequency, amplitude));
    bytes[2 * k] = static_cast<std::uint8_t>(sample & 0xff);
    bytes[2 * k + 1] = static_cast<std::uint8_t>(sample >> 8);
    const double nextSine = sine * stepCosine + cosine * stepSine;
    cosine = cosine * stepCosine - sine * stepSine;
    sine = nextSine;
  }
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
  // Unsigned, as in IndexAfter.
  const std::uint64_t base = static_cast<std::uint64_t>(n) * static_cast<std::uint64_t>(filledCount);
  for (int k = 0; k < n; k += kBlockSamples) {
    FillBlock(bytes + 2 * k, std::min(kBlockSamples, n - k), IndexAfter(base, k), frameRate, frequency,
              amplitude);
  }
}

double SetVoltage(int amplitude) {
  return static_cast<double>(static_cast<long double>(amplitude) / 7 * 0.24L * 1.7L);
}

std::int64_t SetMillivolts(int amplitude) {
  return kavolt::Round(amplitude * 1.71L / 22 * 0.21L * 3.5L / 20) * 20;
}

std::string FrequencyText(int frequency) { return std::to_string(frequency) + " Hz"; }

std::string FrequencyLabel(int frequency) { return "frekvence [" + std::to_string(frequency) + "Hz]"; }

}  // namespace generator
