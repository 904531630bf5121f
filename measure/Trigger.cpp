#include "measure/Trigger.h"

#include <algorithm>
#include <cmath>

namespace measure {

namespace {

// Where between samples i and i + 1 the waveform equals `level`, given a (rising or
// falling) sign change of value - level from a to b: the secant's guess kept inside a
// shrinking bracket (Illinois rule), a few steps to a thousandth of a millionth of a sample.
double Refine(const Trace& trace, std::size_t i, double level, double a, double b) {
  double lo = static_cast<double>(i), hi = lo + 1;
  double fLo = a - level, fHi = b - level;
  int side = 0;
  double t = lo;
  for (int step = 0; step < 30; ++step) {
    t = (fHi == fLo) ? (lo + hi) / 2 : lo + (hi - lo) * fLo / (fLo - fHi);
    if (!(t > lo && t < hi)) t = (lo + hi) / 2;
    const double f = ValueAt(trace, t) - level;
    if (f == 0 || hi - lo < 1e-9) break;
    if ((f < 0) == (fLo < 0)) {
      lo = t;
      fLo = f;
      if (side == -1) fHi /= 2;
      side = -1;
    } else {
      hi = t;
      fHi = f;
      if (side == 1) fLo /= 2;
      side = 1;
    }
    if (std::fabs(f) < 1e-12 * (std::fabs(a) + std::fabs(b) + 1e-300)) break;
  }
  return t;
}

// Calls found(instant) for each crossing until it returns false.
template <typename Found>
void Scan(const Trace& trace, const TriggerSettings& trigger, bool exact, double from,
          std::optional<double> to, Found found) {
  const std::size_t frames = trace.Frames();
  if (frames < 2) return;
  // Rising on the trace is rising; a falling trigger is a rising one on the negated trace.
  const double sign = trigger.slope == Slope::Rising ? 1 : -1;
  const double level = trigger.level * sign;
  const double arm = level - std::max(trigger.hysteresis, 0.0);
  const double end = std::min(to.value_or(static_cast<double>(frames - 1)), static_cast<double>(frames - 1));
  std::size_t i = from > 0 ? static_cast<std::size_t>(std::ceil(from)) : 0;
  bool armed = false;
  double next = trace.Volts(std::min(i, frames - 1));
  for (; i + 1 < frames && static_cast<double>(i) < end; ++i) {
    const double now = next;
    next = trace.Volts(i + 1);
    const double a = now * sign, b = next * sign;
    if (a <= arm) armed = true;
    if (!armed || !(a < level && b >= level)) continue;
    double t;
    if (exact) {
      t = Refine(trace, i, trigger.level, now, next);
    } else {
      t = static_cast<double>(i) + (level - a) / (b - a);
    }
    if (t >= end) return;
    armed = false;
    if (!found(t)) return;
  }
}

}  // namespace

std::optional<double> FindTrigger(const Trace& trace, const TriggerSettings& trigger, double from,
                                  std::optional<double> to) {
  std::optional<double> instant;
  Scan(trace, trigger, true, from, to, [&](double t) {
    instant = t;
    return false;
  });
  return instant;
}

std::optional<double> FindTrigger(const Trace& yellow, const Trace& blue, const TriggerSettings& trigger,
                                  double from, std::optional<double> to) {
  return FindTrigger(trigger.source == TriggerSource::Blue ? blue : yellow, trigger, from, to);
}

std::vector<double> Crossings(const Trace& trace, const TriggerSettings& trigger, bool exact, double from,
                              std::optional<double> to) {
  std::vector<double> instants;
  Scan(trace, trigger, exact, from, to, [&](double t) {
    instants.push_back(t);
    return true;
  });
  return instants;
}

}  // namespace measure
