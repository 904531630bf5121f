// The steps of a sweep, without sound or clock of its own: whoever runs it sets the
// generator as told, hands in every capture buffer, and shows the points it gives back.
// The same steps run the window's sweep and `kavolt --sweep`.
//
// For each point: set the generator (the point's frequency, the sweep's amplitude); then
// look at each buffer that comes (measure::LookAt) at the point's frequency:
//   1. a buffer whose fitted span carries the frequency is taken; a buffer that began
//      before the change was heard is measured on its tail after the change, so a point
//      usually takes the first buffer after the setting, one buffer's time and never a
//      fixed settling time; a buffer still holding the previous frequency, however late
//      the loop, is never taken;
//   2. with averaging N, the point is the mean of the first N buffers taken;
//   3. a buffer that carries the frequency but in which the card clipped ends the point at
//      once, marked over range (one that clipped only at the change is not taken);
//   4. otherwise the point waits: kMaxWaitBuffers buffers (kFirstWaitBuffers for the
//      first point, as streams that have just started deliver late and silence first),
//      then it is made of what the last buffer carried and marked (blue below its floor,
//      or the wrong frequency; no data when the input delivered nothing);
//   5. a buffer of no data is never taken; it counts towards the wait.
// Stop ends the run at once; the runner then gives the slider's setting back.
#pragma once

#include <optional>
#include <vector>

#include "measure/Sweep.h"

namespace measure {

class SweepRun {
 public:
  static constexpr int kMaxWaitBuffers = 8;
  static constexpr int kFirstWaitBuffers = 24;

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
  explicit SweepRun(const SweepSettings& settings);

  // The first point's setting.
  Setting Start();
  Step OnBuffer(const SweepBuffer& buffer);
  void Stop() { stopped_ = true; }

  bool Running() const { return started_ && !stopped_ && index_ < static_cast<int>(frequencies_.size()); }
  int Index() const { return index_; }  // the point being measured, 0-based
  int Count() const { return static_cast<int>(frequencies_.size()); }
  int FrequencyHz() const { return frequencies_[static_cast<std::size_t>(index_)]; }
  const std::vector<SweepPoint>& Points() const { return points_; }

 private:
  Setting Current() const { return {amplitude_, FrequencyHz()}; }
  Step Finish(const SweepBuffer& last, const std::vector<SweepLook>& looks, PointFault fault);
  std::vector<int> frequencies_;
  int amplitude_, averaging_;
  bool started_ = false, stopped_ = false;
  int index_ = 0;
  int waited_ = 0;                 // buffers not taken for this point
  std::vector<SweepLook> taken_;   // the buffers taken for this point
  std::optional<SweepLook> last_;  // the last buffer looked at that had data
  std::vector<SweepPoint> points_;
};

}  // namespace measure
