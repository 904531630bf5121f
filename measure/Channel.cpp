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

// The pass as written above, step by step: extraction, smoothing in floating point, and
// the running sums added in double precision.
double LiteralPass(const ChannelRow& row, const Store& store, int positions, double gain, ChannelSamples& c,
                   SquareSums& q) {
  const std::int32_t* in = store.values.data() + row.firstPosition;
  for (int k = 0; k < positions; ++k) c[k] = in[2 * k];
  const double d = row.filterDivisor;
  for (int k = 1; k <= positions; ++k) {
    c[k] = static_cast<std::int32_t>(std::trunc(c[k] / d + c[k - 1] - c[k - 1] / d));
  }
  q[1] = 0.0;
  double sum = 0.0;
  for (int k = 1; k <= positions; ++k) {
    sum += static_cast<double>(c[k] * c[k]);
    q[k + 1] = sum;
  }
  return ValueFromSum(row, q[positions + 1], positions, gain);
}

// The same pass in one loop over integers, with the same results bit for bit:
// - x/d + y - y/d is exact in floating point (d is 2 or 4, |x|, |y| <= 32768) and equals
//   (x + (d-1)y) / d; C++ integer division truncates toward zero like Trunc, and with d
//   known at compile time it becomes a shift.
// - Every partial sum of squares is an integer below 22050 * 2^30 < 2^45, exact in a
//   64-bit integer and in a double alike, so summing in 64-bit integers and storing each
//   partial sum as a double gives the same doubles. The integer addition takes one cycle
//   where a chain of floating-point additions takes four, which keeps a pass on a new
//   buffer close to the cost of merely reading the samples.
template <std::int32_t d>
double FastPass(const ChannelRow& row, const Store& store, int positions, double gain, ChannelSamples& c,
                SquareSums& q) {
  q[1] = 0.0;
  if (positions == 0) return 0.0;
  const std::int32_t* in = store.values.data() + row.firstPosition;
  std::int32_t y = c[0] = in[0];
  std::int64_t sum = 0;
  const auto step = [&](int k, std::int32_t x) {
    y = (x + (d - 1) * y) / d;
    c[k] = y;
    sum += static_cast<std::int64_t>(y) * y;
    q[k + 1] = static_cast<double>(sum);
  };
  for (int k = 1; k < positions; ++k) step(k, in[2 * k]);
  step(positions, c[positions]);  // C[N] is not extracted: smoothed from its carried value
  return ValueFromSum(row, q[positions + 1], positions, gain);
}

}  // namespace

double MeasureChannelFull(const ChannelRow& row, const Store& store, int bufferSizeBytes, double gain,
                          ChannelSamples& samples, SquareSums& sums) {
  return LiteralPass(row, store, Positions(bufferSizeBytes), gain, samples, sums);
}

double MeasureChannel(const ChannelRow& row, const Store& store, int bufferSizeBytes, double gain,
                      ChannelSamples& samples, SquareSums& sums, PassMemo& memo) {
  const int positions = Positions(bufferSizeBytes);
  if (memo.store == &store && memo.positions == positions && memo.generation == store.generation &&
      memo.carried == samples[positions]) {
    return memo.value;
  }
  memo.store = &store;
  memo.positions = positions;
  memo.generation = store.generation;
  memo.carried = samples[positions];
  switch (row.filterDivisor) {
    case 2:
      memo.value = FastPass<2>(row, store, positions, gain, samples, sums);
      break;
    case 4:
      memo.value = FastPass<4>(row, store, positions, gain, samples, sums);
      break;
    default:
      memo.value = LiteralPass(row, store, positions, gain, samples, sums);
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
