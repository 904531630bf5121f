#include "measure/Channel.h"

#include <algorithm>
#include <cmath>

#include "common/Numeric.h"

namespace measure {

namespace {

int Positions(int bufferSizeBytes) { return std::clamp(bufferSizeBytes / 2, 0, kMaxPositions); }

double ValueFromSum(const ChannelRow& row, double sum, int positions, double gain) {
  if (sum == 0.0) return 0.0;
  const long double rms = std::sqrt(static_cast<long double>(sum) / positions);
  return static_cast<double>(std::fabs(rms * gain - row.offset) / row.scale);
}

// Extraction and sums are shared by both forms of the pass; only the smoothing step
// differs in how it is written.
template <class Smooth>
double Pass(const ChannelRow& row, const Store& store, int positions, double gain,
            ChannelSamples& c, SquareSums& q, Smooth smooth) {
  const std::int32_t* in = store.values.data() + row.firstPosition;
  for (int k = 0; k < positions; ++k) c[k] = in[2 * k];
  for (int k = 1; k <= positions; ++k) c[k] = smooth(c[k], c[k - 1]);
  q[1] = 0.0;
  double sum = 0.0;
  for (int k = 1; k <= positions; ++k) {
    sum += static_cast<double>(c[k] * c[k]);
    q[k + 1] = sum;
  }
  return ValueFromSum(row, q[positions + 1], positions, gain);
}

}  // namespace

double MeasureChannelFull(const ChannelRow& row, const Store& store, int bufferSizeBytes,
                          double gain, ChannelSamples& samples, SquareSums& sums) {
  const double d = row.filterDivisor;
  return Pass(row, store, Positions(bufferSizeBytes), gain, samples, sums,
              [d](std::int32_t x, std::int32_t y) {
                return static_cast<std::int32_t>(std::trunc(x / d + y - y / d));
              });
}

double MeasureChannel(const ChannelRow& row, const Store& store, int bufferSizeBytes, double gain,
                      ChannelSamples& samples, SquareSums& sums, PassMemo& memo) {
  const int positions = Positions(bufferSizeBytes);
  if (memo.store == &store && memo.positions == positions &&
      memo.generation == store.generation && memo.carried == samples[positions]) {
    return memo.value;
  }
  memo.store = &store;
  memo.positions = positions;
  memo.generation = store.generation;
  memo.carried = samples[positions];
  // x/d + y - y/d is exact in floating point (d is 2 or 4, |x|, |y| <= 32768), and
  // equals (x + (d-1)y) / d; C++ integer division truncates toward zero like Trunc.
  // With d known at compile time the division becomes a shift.
  const auto smooth = [&]<std::int32_t d>() {
    return Pass(row, store, positions, gain, samples, sums,
                [](std::int32_t x, std::int32_t y) { return (x + (d - 1) * y) / d; });
  };
  switch (row.filterDivisor) {
    case 2: memo.value = smooth.template operator()<2>(); break;
    case 4: memo.value = smooth.template operator()<4>(); break;
    default: memo.value = MeasureChannelFull(row, store, bufferSizeBytes, gain, samples, sums);
  }
  return memo.value;
}

std::string ReadoutText(Readout readout, double value) {
  if (readout == Readout::Millivolts) {
    return kavolt::FixedText(kavolt::Round(static_cast<long double>(value) * 10), 1, 3) + " mV";
  }
  // Volts in steps of 10 mV: hundredths of a volt.
  return kavolt::FixedText(kavolt::Round(static_cast<long double>(value) / 10), 2, 2) + " V";
}

}  // namespace measure
