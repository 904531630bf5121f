/*
 * Detects clipped input and derives calibration factors as true value over reading. InputFactor
 * and SourceFactor screen their own readings, then share Factor for the range limit; `factor` is
 * written only when None is returned.
 */
#include "measure/Calibration.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "common/Numeric.h"

namespace measure {

bool OverRange(const ChannelRow& row, const Store& store, int bufferSizeBytes) {
  const int end = std::clamp(bufferSizeBytes / 2, 0, kStorePositions);
  // Channels alternate in the store, so steps of two stay within the row's own.
  for (int p = row.firstPosition; p < end; p += 2) {
    if (AtFullScale(store.values[p])) return true;
  }
  return false;
}

std::string SourceReadoutText(double millivolts) {
  return kavolt::FixedText(kavolt::Round(static_cast<long double>(millivolts) / 10), 2, 0) + " V";
}

namespace {
Refusal Factor(double trueVolts, double millivolts, double& factor) {
  if (!(trueVolts > 0) || !std::isfinite(trueVolts)) return Refusal::NotPositive;
  // 1.5 V against 1000 mV gives 1.5; against 50 mV it gives 30, beyond kMaxFactor, and is refused.
  const double f = trueVolts * 1000 / millivolts;
  if (!UsableFactor(f)) return Refusal::TooFarOff;
  factor = f;
  return Refusal::None;
}
}  // namespace

Refusal InputFactor(double trueVolts, std::span<const double> readings, bool clipped, double& factor) {
  if (!(trueVolts > 0) || !std::isfinite(trueVolts)) return Refusal::NotPositive;
  if (clipped) return Refusal::Clipped;
  if (readings.empty()) return Refusal::TooSmall;
  const double mean =
      std::accumulate(readings.begin(), readings.end(), 0.0) / static_cast<double>(readings.size());
  // The negated test also refuses a NaN mean, and leaves a positive divisor for Factor.
  if (!(mean >= kMinCalibrationMillivolts)) return Refusal::TooSmall;
  // Around a mean of 100 mV, one reading outside 97 to 103 refuses the whole set.
  for (const double r : readings)
    if (std::fabs(r - mean) > kMaxUnsteadiness * mean) return Refusal::Unsteady;
  return Factor(trueVolts, mean, factor);
}

Refusal SourceFactor(double trueVolts, double sourceMillivolts, double& factor) {
  if (!(trueVolts > 0) || !std::isfinite(trueVolts)) return Refusal::NotPositive;
  if (!(sourceMillivolts > 0)) return Refusal::TooSmall;
  return Factor(trueVolts, sourceMillivolts, factor);
}

}  // namespace measure
