#include "generator/HeldSignal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace generator {

HeldSine::HeldSine(int amplitude, int frequency)
    : amplitude_(std::clamp(amplitude, 0, 32767)), frequency_(std::max(frequency, 0)) {}

// The turn's fraction of sample i is (i * f mod R) / R; with i mod R in place of i the
// product stays below R * f, far inside 64 bits. Stepping on from `first` keeps that
// numerator with one addition and one comparison a sample.
void HeldSine::Fill(std::int16_t* samples, int count, std::int64_t first, int frameRate) const {
  if (frameRate <= 0 || first < 0) {
    std::fill(samples, samples + std::max(count, 0), std::int16_t{0});
    return;
  }
  const std::int64_t rate = frameRate;
  const std::int64_t step = frequency_ % rate;
  std::int64_t numerator = first % rate * (frequency_ % rate) % rate;
  const double turn = 2 * std::numbers::pi / static_cast<double>(rate);
  // Twelfths of a turn fall on whole numerators only where the rate has 12 as a factor.
  const std::int64_t twelfth = rate % 12 == 0 ? rate / 12 : 0;
  for (int k = 0; k < count; ++k) {
    double sine = std::sin(turn * static_cast<double>(numerator));
    if (twelfth && numerator % twelfth == 0) {
      const std::int64_t j = numerator / twelfth;
      if (j == 1 || j == 5) sine = 0.5;
      if (j == 7 || j == 11) sine = -0.5;
    }
    samples[k] = static_cast<std::int16_t>(std::lrint(sine * amplitude_));
    numerator += step;
    if (numerator >= rate) numerator -= rate;
  }
}

}  // namespace generator
