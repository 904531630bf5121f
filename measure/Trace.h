// One input channel's captured samples in volts at the circuit, and the waveform between
// the samples, for the instruments that look at the waveform itself (the scope and its
// measurements) rather than at a meter's reading.
//
// Volts per count: a sine of peak P counts reads P * MillivoltsPerPeak millivolts RMS on
// its row's meter scale (Sweep.h, the frequency response's converter), so one count is
// sqrt(2) * MillivoltsPerPeak / 1000 volts before the user's factor: the volts the meter
// shows for a mid-band sine, so that the factor, taken against the meter, holds for the
// samples too. The factor is applied through measure::Calibrated, the function the
// meters' values go through. The meter's smoothing and its fixed offset (blue: 80 / 24 mV)
// belong to the meter, not to the circuit, and play no part here.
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

// Volts of one sample count of a channel whose meter row is `row` with `gain`, under the
// user's factor where one is stored.
double VoltsPerCount(const ChannelRow& row, double gain, const std::optional<double>& factor);

// One channel of interleaved frames (the capture store's layout), not a copy of it: the
// samples must outlive the trace.
struct Trace {
  std::span<const std::int32_t> samples;  // interleaved, `stride` samples a frame
  int stride = 2;
  int channel = 0;  // 0: the first sample of each frame (left), 1: the second (right)
  double frameRate = kCaptureFrameRate;
  double voltsPerCount = 0;  // the resolution: one count of the card, in volts

  std::size_t Frames() const {
    const auto c = static_cast<std::size_t>(channel), s = static_cast<std::size_t>(stride);
    return stride > 0 && channel >= 0 && c < samples.size() ? (samples.size() - c + s - 1) / s : 0;
  }
  double Volts(std::size_t frame) const {
    return samples[static_cast<std::size_t>(channel) + frame * static_cast<std::size_t>(stride)] *
           voltsPerCount;
  }
  // The frames [first, first + count) as a trace of their own (first frame 0).
  Trace Part(std::size_t first, std::size_t count) const;
};

inline constexpr int kInterpolationTaps = 24;

// The waveform's value at `position` samples from the start (0 .. size - 1; outside, the
// nearest end's sample).
double ValueAt(const Trace& trace, double position);

// The same waveform at `perSample` (1 .. 64) evenly spaced points a sample from frame
// `first` to frame `last`: out[k] = ValueAt(first + k / perSample), k = 0 ..
// (last - first) * perSample. Each phase's weights are computed once, so a point costs one
// pass over the taps (the scope's screen draws a few hundred a frame).
void Upsample(const Trace& trace, std::size_t first, std::size_t last, int perSample,
              std::vector<double>& out);

}  // namespace measure
