// What turns a measuring pass's value into the value shown: the user's calibration
// factors, and whether the input was driven past the sound card's range.
//
// A factor multiplies the value after the pass (shown = value * factor); ranging, faces,
// needles and captions then work on the shown value unchanged. With no factor stored for
// the device in use the value stays exactly as the pass gave it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "measure/Channel.h"
#include "measure/SampleStore.h"

namespace measure {

// The value shown for a measured value under an optional factor.
inline double Calibrated(double value, const std::optional<double>& factor) {
  return factor ? value * *factor : value;
}

// A sample at the card's full scale: the card clipped there.
inline bool AtFullScale(std::int32_t sample) { return sample <= -32768 || sample >= 32767; }

// True when a sample of this channel in the newest capture buffer (the first
// bufferSizeBytes / 2 positions of the store) sits at full scale, -32768 or 32767: the
// card clipped, so the reading is too low and must not pass for a true one.
bool OverRange(const ChannelRow& row, const Store& store, int bufferSizeBytes);

// The source readout of a calibrated source value in millivolts: volts in hundredths,
// as the generator's own readout writes them ("0.18 V").
std::string SourceReadoutText(double millivolts);

// Why a new factor is not taken. A factor is only taken from a signal that the card
// carried whole, that is well above the noise and steady, and from a true value that
// differs from the reading by less than kMaxFactor either way (a larger difference is a
// typing or unit mistake, not a sound card).
enum class Refusal { None, NotPositive, TooFarOff, Clipped, TooSmall, Unsteady };
constexpr double kMaxFactor = 20;
// An input reading below this is too small: 1 % of the about 1.5 V that a full-scale
// signal reads on either input row.
constexpr double kMinCalibrationMillivolts = 15;
// The readings of the buffers taken may differ from their mean by at most this share.
constexpr double kMaxUnsteadiness = 0.03;

// The factor for an input row from the true RMS value in volts and the uncalibrated
// readings (millivolts) of the buffers taken; `clipped` when any of them was over range.
Refusal InputFactor(double trueVolts, std::span<const double> readings, bool clipped, double& factor);
// The factor for the source from the true RMS value in volts and the uncalibrated
// source value (millivolts).
Refusal SourceFactor(double trueVolts, double sourceMillivolts, double& factor);

// A stored factor is used only if it is one that could have been taken.
inline bool UsableFactor(double factor) { return factor >= 1 / kMaxFactor && factor <= kMaxFactor; }

}  // namespace measure
