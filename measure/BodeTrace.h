// What the frequency-response plot draws of a sweep's points: per point the magnitude
// (dB) and phase (degrees) it shows, either the point's own or against a reference
// sweep; the phase unwrapped for drawing; and the -3 dB points of a trace.
//
// A sample without a number is a gap: a point that is not valid, or one that the
// reference does not cover (not valid either), or a valid point whose output lies below
// what the card resolves (valid, with no number). A gap is never bridged: neither the
// line nor the -3 dB search nor the phase interpolation of the reference crosses it.
//
// Against a reference: magnitude = point dB - reference dB, phase = point ° - reference °
// (wrapped to -180..180), the reference taken at the point's frequency, between its two
// neighbouring points on the logarithmic axis (linear in dB and in unwrapped phase) when
// no reference point has that frequency. That is how the card's own response (a sweep of
// a straight wire as the reference) is taken out of a circuit's.
#pragma once

#include <optional>
#include <vector>

#include "measure/Sweep.h"

namespace measure {

struct BodeSample {
  double frequencyHz = 0;
  std::optional<double> db;   // magnitude; empty: a gap
  std::optional<double> deg;  // phase, -180..180; empty: a gap
  bool valid = false;         // the point is valid (and so is the reference there)
};

// The points as they are.
std::vector<BodeSample> BodeTrace(const std::vector<SweepPoint>& points);
// The points against the reference (see above). A point outside the reference's span,
// or next to a reference gap, has no number.
std::vector<BodeSample> BodeTrace(const std::vector<SweepPoint>& points,
                                  const std::vector<SweepPoint>& reference);

// The phases for drawing: each sample's phase moved by whole turns to lie within 180° of
// the previous sample that has one, from the first on, so that a phase running past -180°
// is drawn on, not folded back. Empty where the sample has none.
std::vector<std::optional<double>> UnwrappedPhase(const std::vector<BodeSample>& trace);

// The -3 dB points: where the magnitude crosses 3 dB below the passband (the trace's
// highest magnitude), interpolated between the two neighbouring samples on the
// logarithmic axis (linear in dB), in ascending frequency. None without two samples.
// The phase there is interpolated alike between the same two samples' unwrapped phases
// (UnwrappedPhase: on the plot's scale, where the mark is drawn), where both have one.
struct Corners {
  std::optional<double> passbandDb;  // the trace's highest magnitude
  std::vector<double> frequenciesHz;
  std::vector<std::optional<double>> phaseDeg;  // one per frequency, unwrapped
};
Corners MinusThreeDbPoints(const std::vector<BodeSample>& trace);

// The index of the point nearest a frequency on the logarithmic axis; -1 for none.
int NearestPoint(const std::vector<SweepPoint>& points, double frequencyHz);

}  // namespace measure
