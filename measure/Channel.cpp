#include "measure/Channel.h"

#include <algorithm>
#include <cmath>
#include <optional>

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
double LiteralPass(const ChannelRow& row, const Store& store, int positions, ChannelSamples& c) {
  const std::int32_t* in = store.values.data() + row.firstPosition;
  for (int k = 0; k < positions; ++k) c[k] = in[2 * k];
  const double d = row.filterDivisor;
  for (int k = 1; k <= positions; ++k) {
    c[k] = static_cast<std::int32_t>(std::trunc(c[k] / d + c[k - 1] - c[k - 1] / d));
  }
  double sum = 0.0;  // Q[k + 1]
  for (int k = 1; k <= positions; ++k) sum += static_cast<double>(c[k] * c[k]);
  return sum;
}

// The next smoothed value (x + (d-1)y) / d, cut toward zero, one dependent step from y
// sooner than plain division: the chain of these steps sets the pace of the pass. A
// shift rounds toward minus infinity; adding d-1 first makes it cut toward zero for a
// negative sum. Both sums are formed side by side and a conditional move keeps the
// biased one where the plain one is negative. GCC makes that choice a branch, which
// audio (half of it negative) mispredicts, so on x86-64 the add and the move are spelt out.
template <std::int32_t d>
std::int64_t Smoothed(std::int64_t y, std::int64_t x) {
  static_assert(d == 2 || d == 4);
  constexpr int kShift = d == 2 ? 1 : 2;
  std::int64_t sum = (d - 1) * y;
  const std::int64_t biased = sum + (x + (d - 1));
#if defined(__x86_64__) && defined(__GNUC__)
  asm("add %[x], %[sum]\n\tcmovs %[biased], %[sum]"
      : [sum] "+r"(sum)
      : [x] "r"(x), [biased] "r"(biased)
      : "cc");
#else
  sum += x;
  if (sum < 0) sum = biased;
#endif
  return sum >> kShift;
}

// The same pass over integers, with the same results bit for bit:
// - x/d + y - y/d is exact in floating point (d is 2 or 4, |x|, |y| <= 32768) and equals
//   (x + (d-1)y) / d, which Smoothed computes in integers, cut toward zero like Trunc.
// - Every square (at most 2^30) and every partial sum of squares (below 22050 * 2^30 <
//   2^45) is an integer that a double holds exactly, so squaring and adding in double
//   precision gives the same sums; it keeps the integer units free for the chain.
// - Over positions the store has never written (Store::written), the input is 0 and the
//   state shrinks toward 0 by truncation, reaching exactly 0 within a few dozen steps;
//   from there on every C[k] is 0 and the sum stays as it is, so the rest of the array is
//   filled without stepping. With the configured buffer that is the upper half.
// - The chain's steps depend on each other (each waits for the one before); two
//   channels' chains in one loop run side by side in the processor.
template <std::int32_t d>
class Chain {
 public:
  Chain(const ChannelRow& row, const Store& store, int positions, ChannelSamples& c)
      : in_(store.values.data() + row.firstPosition),
        c_(c.data()),
        positions_(positions),
        // The first k whose position p0 + 2k the store has never written.
        zeroFrom_(positions == 0 ? 0
                                 : std::clamp((store.written - row.firstPosition + 1) / 2, 1, positions)) {
    if (positions > 0) y_ = c_[0] = in_[0];
  }
  int ZeroFrom() const { return zeroFrom_; }
  double Sum() const { return sum_; }
  void Step(int k) { Step(k, in_[2 * k]); }
  // From `k` on, where the input is 0, to the end; then C[N], from its carried value.
  void Finish(int k) {
    if (positions_ == 0) return;
    for (; k < zeroFrom_; ++k) Step(k);
    for (; k < positions_ && y_ != 0; ++k) Step(k, 0);
    std::fill(c_ + k, c_ + positions_, 0);
    Step(positions_, c_[positions_]);
  }

 private:
  void Step(int k, std::int64_t x) {
    y_ = Smoothed<d>(y_, x);
    c_[k] = static_cast<std::int32_t>(y_);
    const double y = static_cast<double>(y_);
    sum_ += y * y;
  }
  const std::int32_t* in_;
  std::int32_t* c_;
  int positions_;
  int zeroFrom_;
  std::int64_t y_ = 0;
  double sum_ = 0.0;
};

template <std::int32_t d>
double FastPass(const ChannelRow& row, const Store& store, int positions, ChannelSamples& c) {
  Chain<d> chain(row, store, positions, c);
  chain.Finish(1);
  return chain.Sum();
}

template <std::int32_t dA, std::int32_t dB>
std::pair<double, double> FastPair(const Store& store, int positions, const ChannelPass& a,
                                   const ChannelPass& b) {
  Chain<dA> chainA(a.row, store, positions, a.samples);
  Chain<dB> chainB(b.row, store, positions, b.samples);
  const int together = std::min(chainA.ZeroFrom(), chainB.ZeroFrom());
  for (int k = 1; k < together; ++k) {
    chainA.Step(k);
    chainB.Step(k);
  }
  chainA.Finish(together);
  chainB.Finish(together);
  return {chainA.Sum(), chainB.Sum()};
}

// S of a row's pass, by the integer pass where one serves its divisor.
double Sum(const ChannelRow& row, const Store& store, int positions, ChannelSamples& c) {
  switch (row.filterDivisor) {
    case 2:
      return FastPass<2>(row, store, positions, c);
    case 4:
      return FastPass<4>(row, store, positions, c);
  }
  return LiteralPass(row, store, positions, c);
}

// Both rows' S, or nothing where no integer pass serves the pair of divisors.
std::optional<std::pair<double, double>> Sums(const Store& store, int positions, const ChannelPass& a,
                                              const ChannelPass& b) {
  switch (a.row.filterDivisor * 10 + b.row.filterDivisor) {
    case 22:
      return FastPair<2, 2>(store, positions, a, b);
    case 24:
      return FastPair<2, 4>(store, positions, a, b);
    case 42:
      return FastPair<4, 2>(store, positions, a, b);
    case 44:
      return FastPair<4, 4>(store, positions, a, b);
  }
  return std::nullopt;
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

// Keeps a pass's S and the value from it.
double Keep(const ChannelPass& p, int positions, double sum) {
  p.memo.sum = sum;
  return p.memo.value = ValueFromSum(p.row, sum, positions, p.gain);
}

}  // namespace

double MeasureChannelFull(const ChannelRow& row, const Store& store, int bufferSizeBytes, double gain,
                          ChannelSamples& samples, double& sum) {
  const int positions = Positions(bufferSizeBytes);
  sum = LiteralPass(row, store, positions, samples);
  return ValueFromSum(row, sum, positions, gain);
}

double MeasureChannel(const ChannelRow& row, const Store& store, int bufferSizeBytes, double gain,
                      ChannelSamples& samples, PassMemo& memo) {
  const int positions = Positions(bufferSizeBytes);
  if (Unchanged(store, positions, samples, memo)) return memo.value;
  return Keep({row, gain, samples, memo}, positions, Sum(row, store, positions, samples));
}

std::pair<double, double> MeasureChannels(const Store& store, int bufferSizeBytes, const ChannelPass& a,
                                          const ChannelPass& b) {
  const int positions = Positions(bufferSizeBytes);
  const bool aDone = Unchanged(store, positions, a.samples, a.memo);
  const bool bDone = Unchanged(store, positions, b.samples, b.memo);
  const auto both = !aDone && !bDone ? Sums(store, positions, a, b) : std::nullopt;
  if (both) {
    Keep(a, positions, both->first);
    Keep(b, positions, both->second);
  } else {
    if (!aDone) Keep(a, positions, Sum(a.row, store, positions, a.samples));
    if (!bDone) Keep(b, positions, Sum(b.row, store, positions, b.samples));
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
