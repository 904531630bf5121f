// The scope's trigger: where a trace crosses a level on a slope, to a fraction of a
// sample, so that a steady signal drawn from its trigger instant stands still.
//
// Hysteresis against noise: a rising crossing counts only after the trace has been at or
// below level - hysteresis since the previous one (a falling crossing: at or above
// level + hysteresis), so noise riding on the level cannot fire it again and again, nor
// fire it on the wrong slope. The instant is where the band-limited waveform between the
// two samples around the crossing (Trace.h's ValueAt) equals the level, found by
// bisection with the secant: as exact as the samples allow, not the line between them.
#pragma once

#include <optional>
#include <vector>

#include "measure/Trace.h"

namespace measure {

enum class Slope { Rising, Falling };
// The channel the trigger looks at: yellow (left) or blue (right).
enum class TriggerSource { Yellow, Blue };

struct TriggerSettings {
  double level = 0;  // volts
  Slope slope = Slope::Rising;
  double hysteresis = 0;  // volts, >= 0
  TriggerSource source = TriggerSource::Yellow;
};

// The first crossing at or after sample `from` (in samples from the trace's start, a
// fraction between two samples) and before sample `to` (default: the end); empty when
// the trace has none there. Arming starts at `from`: a crossing counts only once the
// trace has been beyond the hysteresis band after it.
std::optional<double> FindTrigger(const Trace& trace, const TriggerSettings& trigger, double from = 0,
                                  std::optional<double> to = {});

// The same on the trigger's source of the two channels.
std::optional<double> FindTrigger(const Trace& yellow, const Trace& blue, const TriggerSettings& trigger,
                                  double from = 0, std::optional<double> to = {});

// Every crossing from `from` to `to`, in order. `exact`: as FindTrigger; otherwise the
// line between the two samples (quicker, for a first estimate).
std::vector<double> Crossings(const Trace& trace, const TriggerSettings& trigger, bool exact = true,
                              double from = 0, std::optional<double> to = {});

}  // namespace measure
