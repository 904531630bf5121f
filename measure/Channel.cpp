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

// The same pass over integers, with the same results bit for bit:
// - x/d + y - y/d is exact in floating point (d is 2 or 4, |x|, |y| <= 32768) and equals
//   (x + (d-1)y) / d; C++ integer division truncates toward zero like Trunc, and with d
//   known at compile time it becomes a shift.
// - Every square (at most 2^30) fits a 32-bit integer, and every partial sum of squares
//   is an integer below 22050 * 2^30 < 2^45: each addition of doubles is exact, so the
//   sums are kept as 64-bit integers (an addition of one cycle, not the four of a double)
//   and each one converted to the same double exactly.
// - Over positions the store has never written (Store::written), the input is 0 and the
//   state shrinks toward 0 by truncation, reaching exactly 0 within a few dozen steps;
//   from there on every C[k] is 0 and the sum stays as it is, so the rest of the arrays
//   is filled without stepping. With the configured buffer that is the upper half.
// - The chain's steps depend on each other (each waits for the one before); two
//   channels' chains in one loop run side by side in the processor.
template <std::int32_t d>
class Chain {
 public:
  Chain(const ChannelRow& row, const Store& store, int positions, ChannelSamples& c, SquareSums& q)
      : in_(store.values.data() + row.firstPosition),
        c_(c.data()),
        q_(q.data()),
        positions_(positions),
        // The first k whose position p0 + 2k the store has never written.
        zeroFrom_(positions == 0 ? 0
                                 : std::clamp((store.written - row.firstPosition + 1) / 2, 1, positions)) {
    q_[1] = 0.0;
    if (positions > 0) y_ = c_[0] = in_[0];
  }
  int ZeroFrom() const { return zeroFrom_; }
  void Step(int k) { Step(k, in_[2 * k]); }
  // From `k` on, where the input is 0, to the end; then C[N], from its carried value.
  void Finish(int k) {
    if (positions_ == 0) return;
    for (; k < zeroFrom_; ++k) Step(k);
    for (; k < positions_ && y_ != 0; ++k) Step(k, 0);
    std::fill(c_ + k, c_ + positions_, 0);
    std::fill(q_ + k + 1, q_ + positions_ + 1, static_cast<double>(sum_));
    Step(positions_, c_[positions_]);
  }

 private:
  void Step(int k, std::int32_t x) {
    y_ = (x + (d - 1) * y_) / d;
    c_[k] = y_;
    sum_ += y_ * y_;
    q_[k + 1] = static_cast<double>(sum_);
  }
  const std::int32_t* in_;
  std::int32_t* c_;
  double* q_;
  int positions_;
  int zeroFrom_;
  std::int32_t y_ = 0;
  std::int64_t sum_ = 0;
};

template <std::int32_t d>
void FastPass(const ChannelRow& row, const Store& store, int positions, ChannelSamples& c, SquareSums& q) {
  Chain<d>(row, store, positions, c, q).Finish(1);
}

template <std::int32_t dA, std::int32_t dB>
void FastPair(const Store& store, int positions, const ChannelPass& a, const ChannelPass& b) {
  Chain<dA> chainA(a.row, store, positions, a.samples, a.sums);
  Chain<dB> chainB(b.row, store, positions, b.samples, b.sums);
  const int together = std::min(chainA.ZeroFrom(), chainB.ZeroFrom());
  for (int k = 1; k < together; ++k) {
    chainA.Step(k);
    chainB.Step(k);
  }
  chainA.Finish(together);
  chainB.Finish(together);
}

// The pass a row's divisor takes: false where no integer pass serves it.
bool Fast(const ChannelRow& row, const Store& store, int positions, ChannelSamples& c, SquareSums& q) {
  switch (row.filterDivisor) {
    case 2:
      FastPass<2>(row, store, positions, c, q);
      return true;
    case 4:
      FastPass<4>(row, store, positions, c, q);
      return true;
  }
  return false;
}

bool Pair(const Store& store, int positions, const ChannelPass& a, const ChannelPass& b) {
  const int divisors = a.row.filterDivisor * 10 + b.row.filterDivisor;
  switch (divisors) {
    case 22:
      FastPair<2, 2>(store, positions, a, b);
      return true;
    case 24:
      FastPair<2, 4>(store, positions, a, b);
      return true;
    case 42:
      FastPair<4, 2>(store, positions, a, b);
      return true;
    case 44:
      FastPair<4, 4>(store, positions, a, b);
      return true;
  }
  return false;
}

// Whether the pass's inputs are those of the last one; remembers them otherwise.
bool Unchanged(const Store& store, int positions, const ChannelSamples& samples, PassMemo& memo) {
  if (memo.store == &store && memo.positions == positions && memo.generation == store.generation &&
      memo.carried == samples[positions]) {
    return true;
  }
  memo.store = &store;
  memo.positions = positions;
  memo.generation = store.generation;
  memo.carried = samples[positions];
  return false;
}

double Single(const ChannelPass& p, const Store& store, int positions) {
  if (!Fast(p.row, store, positions, p.samples, p.sums))
    return LiteralPass(p.row, store, positions, p.gain, p.samples, p.sums);
  return ValueFromSum(p.row, p.sums[positions + 1], positions, p.gain);
}

}  // namespace

double MeasureChannelFull(const ChannelRow& row, const Store& store, int bufferSizeBytes, double gain,
                          ChannelSamples& samples, SquareSums& sums) {
  return LiteralPass(row, store, Positions(bufferSizeBytes), gain, samples, sums);
}

double MeasureChannel(const ChannelRow& row, const Store& store, int bufferSizeBytes, double gain,
                      ChannelSamples& samples, SquareSums& sums, PassMemo& memo) {
  const int positions = Positions(bufferSizeBytes);
  if (Unchanged(store, positions, samples, memo)) return memo.value;
  return memo.value = Single({row, gain, samples, sums, memo}, store, positions);
}

std::pair<double, double> MeasureChannels(const Store& store, int bufferSizeBytes, const ChannelPass& a,
                                          const ChannelPass& b) {
  const int positions = Positions(bufferSizeBytes);
  const bool aDone = Unchanged(store, positions, a.samples, a.memo);
  const bool bDone = Unchanged(store, positions, b.samples, b.memo);
  if (!aDone && !bDone && Pair(store, positions, a, b)) {
    a.memo.value = ValueFromSum(a.row, a.sums[positions + 1], positions, a.gain);
    b.memo.value = ValueFromSum(b.row, b.sums[positions + 1], positions, b.gain);
  } else {
    if (!aDone) a.memo.value = Single(a, store, positions);
    if (!bDone) b.memo.value = Single(b, store, positions);
  }
  return {a.memo.value, b.memo.value};
}

std::string ReadoutText(Readout readout, double value) {
  if (readout == Readout::Millivolts) {
    return kavolt::FixedText(kavolt::Round(static_cast<long double>(value) * 10), 1, 3) + " mV";
  }
  // Volts in steps of 10 mV: hundredths of a volt.
  return kavolt::FixedText(kavolt::Round(static_cast<long double>(value) / 10), 2, 2) + " V";
}

}  // namespace measure
