/*
 * Turns sweep points into plot samples and reads corner frequencies and nearest points off them.
 * The overload with a reference builds both traces through the plain one, unwraps the reference's
 * phase, then subtracts sample by sample. Gaps travel as empty optionals, so arithmetic happens
 * only where both operands exist. Interpolation looks at adjacent samples and needs them in
 * ascending frequency; nothing is kept between calls.
 */
#include "measure/BodeTrace.h"

#include <cmath>

namespace measure {

namespace {

// -180 < result <= 180.
double Wrapped(double deg) {
  // std::remainder sends ties to the even multiple, so 540 gives -180; the next line moves that to
  // 180.
  double wrapped = std::remainder(deg, 360.0);
  if (wrapped <= -180) wrapped += 360;
  return wrapped;
}

// An invalid point still yields a sample with its frequency, which keeps trace and points aligned
// index by index.
BodeSample Own(const SweepPoint& p) {
  BodeSample s{static_cast<double>(p.frequencyHz), std::nullopt, std::nullopt, p.valid};
  if (p.valid) {
    s.db = p.ratioDb;
    s.deg = p.phaseDeg;
  }
  return s;
}

// a + (b - a) * t, empty if either is.
std::optional<double> Between(const std::optional<double>& a, const std::optional<double>& b, double t) {
  if (!a || !b) return std::nullopt;
  return *a + (*b - *a) * t;
}

}  // namespace

std::vector<BodeSample> BodeTrace(const std::vector<SweepPoint>& points) {
  std::vector<BodeSample> trace;
  trace.reserve(points.size());
  for (const SweepPoint& p : points) trace.push_back(Own(p));
  return trace;
}

std::vector<BodeSample> BodeTrace(const std::vector<SweepPoint>& points,
                                  const std::vector<SweepPoint>& reference) {
  std::vector<BodeSample> ref = BodeTrace(reference);
  const std::vector<std::optional<double>> refPhase = UnwrappedPhase(ref);
  // Interpolation needs the unwrapped phase: halfway between 170 and -170 would come out as 0,
  // between 170 and 190 it is 180.
  for (std::size_t i = 0; i < ref.size(); ++i) ref[i].deg = refPhase[i];
  // The reference at a frequency, from the reference point there or its two neighbours.
  const auto at = [&ref](double f) -> BodeSample {
    for (std::size_t i = 0; i < ref.size(); ++i) {
      // An exact hit is returned as it is, so a gap beside it does not matter.
      if (ref[i].frequencyHz == f) return ref[i];
      if (i > 0 && ref[i - 1].frequencyHz < f && f < ref[i].frequencyHz) {
        // Between 100 and 1000 Hz, 316.2 Hz gives t = 0.5.
        const double t =
            std::log(f / ref[i - 1].frequencyHz) / std::log(ref[i].frequencyHz / ref[i - 1].frequencyHz);
        return {f, Between(ref[i - 1].db, ref[i].db, t), Between(ref[i - 1].deg, ref[i].deg, t),
                ref[i - 1].valid && ref[i].valid};
      }
    }
    return {f, std::nullopt, std::nullopt, false};
  };
  std::vector<BodeSample> trace = BodeTrace(points);
  for (BodeSample& s : trace) {
    const BodeSample r = at(s.frequencyHz);
    // Without the reference's magnitude there is nothing to hold the point against.
    s.valid = s.valid && r.valid && r.db;
    s.db = s.db && r.db ? std::optional<double>(*s.db - *r.db) : std::nullopt;
    // The unwrapped reference may lie turns away: -170 - 190 = -360 wraps to 0.
    s.deg = s.deg && r.deg ? std::optional<double>(Wrapped(*s.deg - *r.deg)) : std::nullopt;
  }
  return trace;
}

std::vector<std::optional<double>> UnwrappedPhase(const std::vector<BodeSample>& trace) {
  std::vector<std::optional<double>> phase;
  phase.reserve(trace.size());
  std::optional<double> previous;
  for (const BodeSample& s : trace) {
    if (!s.deg) {
      // `previous` survives a gap, so the phase continues from the last known value.
      phase.emplace_back();
      continue;
    }
    // After 170, a sample of -170 differs by -340, wrapped 20, and becomes 190.
    const double deg = previous ? *previous + Wrapped(*s.deg - *previous) : *s.deg;
    phase.emplace_back(deg);
    previous = deg;
  }
  return phase;
}

Corners MinusThreeDbPoints(const std::vector<BodeSample>& trace) {
  Corners corners;
  for (const BodeSample& s : trace)
    if (s.db && (!corners.passbandDb || *s.db > *corners.passbandDb)) corners.passbandDb = s.db;
  if (!corners.passbandDb) return corners;
  const double level = *corners.passbandDb - 3;
  const std::vector<std::optional<double>> phase = UnwrappedPhase(trace);
  for (std::size_t i = 1; i < trace.size(); ++i) {
    const BodeSample &a = trace[i - 1], &b = trace[i];
    // Exactly one end at or above the level makes a crossing, so the two dB values differ and the
    // division below is never by zero.
    if (!a.db || !b.db || (*a.db >= level) == (*b.db >= level)) continue;
    const double t = (level - *a.db) / (*b.db - *a.db);
    // With a level of -3, -1 dB at 100 Hz and -5 dB at 400 Hz give t = 0.5 and 200 Hz.
    corners.frequenciesHz.push_back(a.frequencyHz * std::pow(b.frequencyHz / a.frequencyHz, t));
    // Pushed even when empty, to stay parallel to frequenciesHz.
    corners.phaseDeg.push_back(Between(phase[i - 1], phase[i], t));
  }
  return corners;
}

int NearestPoint(const std::vector<SweepPoint>& points, double frequencyHz) {
  // Written negated so that NaN is turned away too.
  if (!(frequencyHz > 0)) return -1;
  int nearest = -1;
  double distance = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const double d = std::fabs(std::log(points[i].frequencyHz / frequencyHz));
    // Ratios decide: 400 Hz is nearer to 1000 (2.5 times) than to 100 (4 times). A tie keeps the
    // earlier point.
    if (nearest < 0 || d < distance) {
      nearest = static_cast<int>(i);
      distance = d;
    }
  }
  return nearest;
}

}  // namespace measure
