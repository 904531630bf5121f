// The steps of a sweep, without sound or clock of its own: whoever runs it sets the
// generator as told, hands in every capture buffer's reading with the time it arrived,
// and shows the points it gives back. The same steps run the window's sweep and
// `kavolt --sweep`.
//
// For each point: set the generator (the point's frequency, the sweep's amplitude); then
//   1. discard every buffer that arrives within `settleMs` of the setting (for the first
//      point: of the first buffer, as streams that have just started play and record
//      nothing for a while): until the new
//      samples have gone through the output, the circuit and a whole capture buffer, a
//      buffer still holds old sound or straddles the change;
//   2. of the buffers after that, take the first whose yellow and blue readings both lie
//      within kSteadyShare of the buffer before it (two whole buffers of the same sound
//      agree; one that still straddles a late change does not), or the kMaxWaitBuffers-th
//      one whatever it reads, so that a restless input cannot stop the sweep;
//   3. a buffer of no data (the input delivering nothing) is never taken and breaks the
//      comparison of step 2.
// Stop ends the run at once; the runner then gives the slider's setting back.
#pragma once

#include <optional>
#include <vector>

#include "measure/Sweep.h"

namespace measure {

class SweepRun {
 public:
  static constexpr double kSteadyShare = 0.01;
  static constexpr int kMaxWaitBuffers = 8;

  struct Setting {
    int amplitude = 0;
    int frequencyHz = 0;
  };
  // What a buffer led to.
  struct Step {
    std::optional<SweepPoint> point;  // a point was measured
    std::optional<Setting> next;      // set the generator to this now
    bool finished = false;            // the last point was measured
  };

  // Settings that CheckSweep accepts.
  SweepRun(const SweepSettings& settings, long long settleMs);

  // The first point's setting; the run starts waiting for it at `nowMs`.
  Setting Start(long long nowMs);
  Step OnBuffer(const SweepInput& input, long long nowMs);
  void Stop() { stopped_ = true; }

  bool Running() const { return started_ && !stopped_ && index_ < static_cast<int>(frequencies_.size()); }
  int Index() const { return index_; }  // the point being measured, 0-based
  int Count() const { return static_cast<int>(frequencies_.size()); }
  int FrequencyHz() const { return frequencies_[static_cast<std::size_t>(index_)]; }
  const std::vector<SweepPoint>& Points() const { return points_; }

 private:
  Setting Current() const { return {amplitude_, FrequencyHz()}; }
  std::vector<int> frequencies_;
  int amplitude_;
  long long settleMs_;
  bool started_ = false, stopped_ = false, heard_ = false;
  int index_ = 0;
  long long setAtMs_ = 0;
  int waited_ = 0;                      // buffers looked at since the settling time passed
  std::optional<SweepInput> previous_;  // the last whole buffer after the settling time
  std::vector<SweepPoint> points_;
};

}  // namespace measure
