// One input channel's captured samples in volts at the circuit, and the waveform between
// the samples, for the instruments that look at the waveform itself (the scope and its
// measurements) rather than at a meter's reading.
//
// Volts per count: a meter's pass reads sqrt(S / N) * gain / scale millivolts, and over a
// capture buffer whose second half is zero (Channel.h) a sine of RMS value R counts gives
// sqrt(S / N) = R / sqrt(2). So a count is gain / (scale * sqrt(2)) mV before the factor:
// the same volts the meter shows for a mid-band sine, so that the user's factor, taken
// against the meter, holds for the samples too. The factor is applied through
// measure::Calibrated, the function the meters' values go through. The meter's smoothing
// and its fixed offset (blue: 80 / 24 mV) belong to the meter, not to the circuit, and
// play no part here.
//
// Between samples the waveform is the band-limited one the samples stand for: a
// Kaiser-windowed sinc over kInterpolationTaps samples either side (accurate to about
// 1e-4 of the amplitude up to 0.4 of the frame rate, 17.6 kHz at 44100 frames/s); within
// that reach of either end of the trace, where taps are missing, the line between the two
// neighbouring samples.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "measure/Channel.h"

namespace measure {

// The capture's frames per second.
inline constexpr double kCaptureFrameRate = 44100;

// Volts of one sample count of a channel, under the user's factor where one is stored.
double VoltsPerCount(const ChannelRow& row, double gain, const std::optional<double>& factor);

struct Trace {
  std::vector<double> volts;  // sample k at k / frameRate seconds
  double frameRate = kCaptureFrameRate;
  double voltsPerCount = 0;   // the resolution: one count of the card, in volts
};

// One channel (position 0: the first sample of each stereo frame, left; 1: right) of
// interleaved stereo samples.
Trace ChannelTrace(std::span<const std::int32_t> interleaved, int position, double voltsPerCount,
                   double frameRate = kCaptureFrameRate);
Trace ChannelTrace(std::span<const std::int16_t> interleaved, int position, double voltsPerCount,
                   double frameRate = kCaptureFrameRate);

inline constexpr int kInterpolationTaps = 24;

// The waveform's value at `position` samples from the start (0 .. size - 1; outside, the
// nearest end's sample).
double ValueAt(const Trace& trace, double position);

}  // namespace measure
