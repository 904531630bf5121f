/*
 * Steps a sweep through its frequencies, one buffer per call. Start must come first, because
 * OnBuffer returns an empty step until then. Each later call either waits or takes a point and
 * hands back the next setting, with the index, setting time and previous reading carried between
 * calls.
 */
#include "measure/SweepRun.h"

#include <algorithm>
#include <cmath>

namespace measure {

namespace {

// The share is of the larger value: at 0.01, 100 agrees with 101 but not 102. Two zeros agree too.
bool Agree(double a, double b, double share) { return std::fabs(a - b) <= share * std::max(a, b); }

}  // namespace

SweepRun::SweepRun(const SweepSettings& settings, long long settleMs)
    : frequencies_(SweepFrequencies(settings)), amplitude_(settings.amplitude), settleMs_(settleMs) {}

SweepRun::Setting SweepRun::Start(long long nowMs) {
  started_ = true;
  setAtMs_ = nowMs;
  return Current();
}

SweepRun::Step SweepRun::OnBuffer(const SweepInput& input, long long nowMs) {
  Step step;
  if (!Running()) return step;
  if (!heard_ && input.live) {
    heard_ = true;
    setAtMs_ = std::max(setAtMs_, nowMs);
  }
  if (nowMs - setAtMs_ < settleMs_) return step;
  if (!input.live) {
    previous_.reset();
    return step;
  }
  ++waited_;
  const bool steady = previous_ && Agree(input.yellow.passMv, previous_->yellow.passMv, kSteadyShare) &&
                      Agree(input.blue.passMv, previous_->blue.passMv, kSteadyShare);
  if (!steady && waited_ < kMaxWaitBuffers) {
    previous_ = input;
    return step;
  }
  // FrequencyHz reads index_, so the point must be made before the increment below.
  step.point = MakeSweepPoint(FrequencyHz(), input);
  points_.push_back(*step.point);
  previous_.reset();
  waited_ = 0;
  if (++index_ == Count()) {
    step.finished = true;
    return step;
  }
  setAtMs_ = nowMs;
  step.next = Current();
  return step;
}

}  // namespace measure
