/*
 * Walks a sweep through its frequencies as capture buffers arrive. Buffers are ignored until
 * Start; OnBuffer then gathers looks until a point is due, and Finish turns them into that point,
 * resets the per-point state and returns the next setting or the end.
 */
#include "measure/SweepRun.h"

namespace measure {

SweepRun::SweepRun(const SweepSettings& settings)
    : frequencies_(SweepFrequencies(settings)), amplitude_(settings.amplitude), averaging_(settings.averaging) {}

SweepRun::Setting SweepRun::Start() {
  started_ = true;
  return Current();
}

SweepRun::Step SweepRun::OnBuffer(const SweepBuffer& buffer) {
  if (!Running()) return {};
  if (buffer.live) {
    const int previous = index_ > 0 ? frequencies_[static_cast<std::size_t>(index_ - 1)] : 0;
    const SweepLook look = LookAt(buffer, FrequencyHz(), previous);
    last_ = look;
    // Looks taken earlier are dropped: with averaging 3 and two taken, a clipping third makes the
    // point alone.
    if (look.carries && (look.yellowOver || look.blueOver)) return Finish(buffer, {look}, PointFault::None);
    if (look.carries) {
      taken_.push_back(look);
      if (static_cast<int>(taken_.size()) >= averaging_) return Finish(buffer, taken_, PointFault::None);
      return {};
    }
  }
  // Taking a buffer does not reset this count, so after the first point the eighth buffer not
  // taken gives up.
  if (++waited_ < (index_ == 0 ? kFirstWaitBuffers : kMaxWaitBuffers)) return {};
  // Given up: what was taken so far, else what the last buffer with data carried.
  if (!taken_.empty()) return Finish(buffer, taken_, PointFault::None);
  if (last_) return Finish(buffer, {*last_}, PointFault::WrongFrequency);
  return Finish(buffer, {}, PointFault::NoData);
}

SweepRun::Step SweepRun::Finish(const SweepBuffer& last, const std::vector<SweepLook>& looks, PointFault fault) {
  Step step;
  step.point = MakeSweepPoint(FrequencyHz(), looks, fault, last);
  points_.push_back(*step.point);
  // Cleared only after the point is made, as looks may refer to taken_ itself.
  taken_.clear();
  last_.reset();
  waited_ = 0;
  // At Count no frequency is left for Current to read, so this return comes first.
  if (++index_ == Count()) {
    step.finished = true;
    return step;
  }
  step.next = Current();
  return step;
}

}  // namespace measure
