// What the window should read for a sine on the line input: the RMS of a sine of
// amplitude A over the capture store is A/2, times the gain of the row's smoothing
// y += (x - y) / d at that frequency, through the row's gain and formula.
#pragma once

#include <cmath>
#include <complex>

namespace expected {

// Gain of the smoothing y += (x - y) / d at f Hz for 44100 frames per second.
inline double FilterGain(int d, double hertz) {
  const double w = 2 * M_PI * hertz / 44100;
  const std::complex<double> h = (1.0 / d) / (1.0 - (1.0 - 1.0 / d) * std::exp(std::complex<double>(0, -w)));
  return std::abs(h);
}
inline double Yellow(double amplitude, double hertz) {
  return amplitude / 2 * FilterGain(2, hertz) * 0.066752;
}
inline double Blue(double amplitude, double hertz) {
  return std::fabs(amplitude / 2 * FilterGain(4, hertz) * 1.62288 - 80) / 24;
}

}  // namespace expected
