#include "measure/SweepRun.h"

#include <algorithm>
#include <cmath>

namespace measure {

namespace {

bool Agree(double a, double b, double share) { return std::fabs(a - b) <= share * std::max(a, b); }

}  // namespace

SweepRun::SweepRun(const SweepSettings& settings, long long settleMs)
    : frequencies_(SweepFrequencies(settings)), amplitude_(settings.amplitude), settleMs_(settleMs) {}

SweepRun::Setting SweepRun::Start(long long nowMs) {
  started_ = true;
  setAtMs_ = nowMs;
  return Current();
}

SweepRun::Step SweepRun::OnBuffer(const Reading& reading, bool live, const Calibration& calibration,
                                  long long nowMs) {
  Step step;
  if (!Running()) return step;
  if (!heard_ && live) {
    heard_ = true;
    setAtMs_ = std::max(setAtMs_, nowMs);
  }
  if (nowMs - setAtMs_ < settleMs_) return step;
  if (!live) {
    previous_.reset();
    return step;
  }
  ++waited_;
  const bool steady = previous_ && Agree(reading.yellowMv, previous_->yellowMv, kSteadyShare) &&
                      Agree(reading.blueMv, previous_->blueMv, kSteadyShare);
  if (!steady && waited_ < kMaxWaitBuffers) {
    previous_ = reading;
    return step;
  }
  step.point = MakeSweepPoint(FrequencyHz(), reading, calibration);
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
