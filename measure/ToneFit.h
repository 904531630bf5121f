// The component of a known frequency in a channel's raw samples: a least-squares fit of
//   x[n] = peak * cos(w n + phase) + dc,   w = 2 pi frequency / frameRate,  n = 0 .. frames-1
// over the whole span given. A fit at the known frequency is exact for a pure sine of any
// length and wherever the span starts (no window, no whole number of periods needed), and
// what it leaves over (the residual) says how much of the span is something else: another
// frequency, a change of level or a jump of phase within the span, noise. The frequency
// response, the oscilloscope's measurements and the spectrum share it.
//
// Where the frequency is known only roughly (the spectrum's peak), FitToneNear finds it
// too: Gauss-Newton steps of the four-parameter fit (a cos + b sin + c, and w, with the
// time centred on the span so that the steps of w and of the phase do not mix), each a
// linearised least-squares solve of the four unknowns, then the fit above at the
// frequency found. Standard library only.
#pragma once

#include <cstdint>
#include <span>

namespace measure {

struct ToneFit {
  double peak = 0;         // the component's amplitude, in sample units
  double rms = 0;          // peak / sqrt(2)
  double phaseRad = 0;     // its phase at the span's first frame, -pi .. pi
  double dc = 0;           // the mean the fit took out
  double residualRms = 0;  // RMS of x - fit over the span, in sample units
  int frames = 0;          // frames fitted; 0: nothing to fit (no fit was made)
  double frequencyHz = 0;  // the frequency fitted at: the one given, or the one found
  // What the fit leaves over against the component itself: 0 for a pure sine of this
  // frequency, about 1 and more where the span carries something else.
  double ResidualShare() const { return rms > 0 ? residualRms / rms : 1e300; }
};

// Fits one channel of interleaved frames: samples[channel + stride * n] for n = 0 ..
// (samples.size() - channel + stride - 1) / stride - 1. Needs frequencyHz > 0,
// frameRate > 2 * frequencyHz and a span of at least a few frames (fewer than three: no fit).
ToneFit FitTone(std::span<const std::int32_t> samples, int stride, int channel, double frameRate,
                double frequencyHz);
// The same for one channel's samples in a row (stride 1), and with the frequency found
// from `frequencyHz`, which must lie within a tenth of a bin (frameRate / samples.size())
// of it (three steps then reach a millionth of a hertz).
// No fit (frames 0) where the steps leave 0 .. frameRate / 2 or the equations are singular.
ToneFit FitTone(std::span<const float> samples, double frameRate, double frequencyHz);
ToneFit FitToneNear(std::span<const float> samples, double frameRate, double frequencyHz);

}  // namespace measure
