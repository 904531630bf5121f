// Measurement of one input channel from the sample store.
//
// One pass, with N = capture buffer size in bytes div 2 (22050):
//   extraction   C[k] = store[p0 + 2k],                       k = 0 .. N-1  (C[N] carried over)
//   smoothing    C[k] = Trunc(C[k]/d + C[k-1] - C[k-1]/d),    k = 1 .. N    (y += (x - y) / d)
//   squares      Q[1] = 0, Q[k+1] = Q[k] + C[k]^2,            S = Q[N+1]    (C[0] only starts the filter)
//   value (mV)   0 if S = 0, else |sqrt(S / N) * gain - offset| / scale
// The RMS divides by N although only the first half of the store carries samples, so a
// sine of amplitude A gives about A/2; the calibration gains belong to this scale.
// Only the total S of the running sums is kept: nothing reads Q[2] .. Q[N], and writing
// them out cost a quarter of the pass (each Q[k+1] is the sum of C[1..k] squared, should
// it ever be wanted).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "measure/SampleStore.h"

namespace measure {

// The largest N for which extraction stays inside the store (p0 + 2(N-1) <= 44099).
constexpr int kMaxPositions = kStorePositions / 2;

using ChannelSamples = std::array<std::int32_t, kStorePositions + 1>;  // positions 0 .. 44100

enum class Readout {
  Millivolts,  // one decimal, " mV"        (yellow row, "47.2 mV")
  Volts,       // 10 mV steps, two decimals, " V"  (blue row, "0.04 V")
};

// What differs between the two input rows.
struct ChannelRow {
  int firstPosition;   // p0: 0 = first sample of each frame (left), 1 = second (right)
  int filterDivisor;   // d
  long double offset;  // value = |R * gain - offset| / scale
  long double scale;
  Readout readout;
};

// Yellow reads the left channel, blue the right one, as the menu titles say.
inline constexpr ChannelRow kYellowChannel{0, 2, 0.0L, 1.0L, Readout::Millivolts};
inline constexpr ChannelRow kBlueChannel{1, 4, 80.0L, 24.0L, Readout::Volts};

// The inputs and results of the last pass of a channel. A pass whose inputs are all the
// same (unchanged store, same N, same carried-over C[N]) rebuilds exactly the same array,
// sum and value, so it is skipped.
struct PassMemo {
  const Store* store = nullptr;
  std::uint64_t generation = 0;
  int positions = -1;
  std::int32_t carried = 0;
  double sum = 0.0;  // S
  double value = 0.0;
  bool operator==(const PassMemo&) const = default;
};

// One measuring pass of a channel: rebuilds `samples` and S from the store and returns
// the value in millivolts (both also in `memo`). N is taken from `bufferSizeBytes` (div 2)
// and kept within 0 .. kMaxPositions so that the store is never read past its end.
double MeasureChannel(const ChannelRow& row, const Store& store, int bufferSizeBytes, double gain,
                      ChannelSamples& samples, PassMemo& memo);

// A channel's part in MeasureChannels: its row, gain, array and memo.
struct ChannelPass {
  const ChannelRow& row;
  double gain;
  ChannelSamples& samples;
  PassMemo& memo;
};

// The passes of two channels at once, each with exactly the results (values, sums,
// arrays and memos) MeasureChannel gives it, in about the time of one: their chains run side by
// side. Returns the two values in millivolts, `a`'s first.
std::pair<double, double> MeasureChannels(const Store& store, int bufferSizeBytes, const ChannelPass& a,
                                          const ChannelPass& b);

// The same pass without the shortcut, in the floating-point steps written above
// (reference for tests): rebuilds `samples`, sets `sum` to S and returns the value.
double MeasureChannelFull(const ChannelRow& row, const Store& store, int bufferSizeBytes, double gain,
                          ChannelSamples& samples, double& sum);

// The readout text of a value: "47.2 mV" (yellow) or "0.04 V" (blue).
std::string ReadoutText(Readout readout, double value);

}  // namespace measure
