// The scope's measurements of the two input channels, from their samples (Trace.h): per
// channel peak-to-peak, RMS, mean, frequency and period; the phase of yellow (left)
// relative to blue (right) and the time between them. The scope window, its screen-reader
// texts and the log's frequency columns show these numbers and compute none of their own.
//
// - Vpp: the waveform's highest point less its lowest, each found on the band-limited
//   waveform (Trace.h) next to the highest and the lowest sample of the whole trace. A
//   sine sampled at a rate that is a small multiple of its frequency (9 kHz: 49 sample
//   phases) has no sample on its peaks: its samples alone read up to 0.2 % low.
// - Mean and RMS (the whole signal's, its mean included) are taken over the largest whole
//   number of periods that the trace holds when it has a frequency, so that a part
//   period does not tilt them; over the whole trace otherwise.
// - Frequency: a first estimate from the rising crossings of the middle level (half way
//   between the lowest and the highest sample, with a hysteresis of a tenth of Vpp
//   against noise): the periods they span over the time they take. It is then refined by
//   the slope of the phase across the trace: the fundamental's phase at f0 over the first
//   and over the last half of the whole periods (the frequency response's tone fit,
//   ToneFit.h) moves by 2 pi (f - f0) times the time between them. For a sine of
//   20 Hz .. 10 kHz over a 0.25 s capture that is within a part in ten million.
//   A trace has no frequency (empty, never 0) when its Vpp is below kMinCounts counts,
//   when it holds less than one whole period, or when its crossings are not regular
//   (a period differs from their mean by more than kMaxPeriodSpread of it, or a sample's
//   time where that is more): a frequency that cannot be measured is not shown as one.
// - Phase: the tone fit of both channels at blue's frequency over the whole trace (the
//   same frames); yellow's phase less blue's, in degrees, -180 < phase <= 180 (positive: yellow
//   leads). The time difference is phase / (360 f) seconds (positive: yellow's crossings
//   come first). Empty unless both channels have a frequency and they agree within
//   kMaxFrequencyMismatch.
#pragma once

#include <optional>

#include "measure/Trace.h"

namespace measure {

// Below this peak-to-peak (in counts of the card) a trace is noise, not a signal with a
// frequency: 1 % of the 10 mV RMS (about 600 counts peak to peak) the frequency holds for.
inline constexpr double kMinCounts = 6;
inline constexpr double kMaxPeriodSpread = 0.05;
inline constexpr double kMaxFrequencyMismatch = 0.001;

struct ChannelMeasures {
  double vpp = 0;   // volts
  double rms = 0;   // volts
  double mean = 0;  // volts
  std::optional<double> frequencyHz;
  std::optional<double> periodS;
  bool operator==(const ChannelMeasures&) const = default;
};

struct PhaseMeasures {
  std::optional<double> degrees;  // yellow relative to blue
  std::optional<double> seconds;  // yellow ahead of blue
  bool operator==(const PhaseMeasures&) const = default;
};

struct ScopeMeasures {
  ChannelMeasures yellow, blue;
  PhaseMeasures phase;
  bool operator==(const ScopeMeasures&) const = default;
};

ChannelMeasures MeasureWaveform(const Trace& trace);
// The phase of `yellow` relative to `blue` at `frequencyHz` (both traces as long).
PhaseMeasures MeasurePhase(const Trace& yellow, const Trace& blue, double frequencyHz);
ScopeMeasures MeasureScope(const Trace& yellow, const Trace& blue);

// The trace's frequency alone (as in MeasureWaveform).
std::optional<double> MeasureFrequency(const Trace& trace);

}  // namespace measure
