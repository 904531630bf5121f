/*
 * Picks oscilloscope sweeps out of a growing buffer of stereo samples. Add appends each block to
 * kept_, looks there for the newest crossing with enough frames on both sides, and has Show copy
 * those frames into sweep_, which stays as it is while kept_ is trimmed or cleared. Positions
 * inside kept_ are frame indexes, while searched_, armedAt_ and lastInstant_ count frames of the
 * whole capture; firstFrame_ converts between the two and has to move whenever frames leave the
 * front.
 */
#include "tools/Scope.h"

#include <algorithm>
#include <cmath>

#include "instrument/Reading.h"

namespace tools {

namespace {

// Frames either side of a sweep that the band-limited waveform between its samples reads.
constexpr double kMargin = measure::kInterpolationTaps + 1;

// Channel `which` (0 yellow, 1 blue) of interleaved stereo frames.
measure::Trace TraceOf(std::span<const std::int32_t> frames, int which, double frameRate,
                       double voltsPerCount) {
  measure::Trace t;
  t.samples = frames;
  t.channel = which == 0 ? measure::kYellowChannel.firstPosition : measure::kBlueChannel.firstPosition;
  t.frameRate = frameRate;
  t.voltsPerCount = voltsPerCount;
  return t;
}

}  // namespace

// `which` must be 0 or 1: TraceOf takes any nonzero value as blue, but the scale is read from a
// two-entry array.
measure::Trace Sweep::Channel(int which) const {
  return TraceOf(samples, which, frameRate, voltsPerCount[which]);
}

void ScopeAcquisition::SetSettings(const ScopeSettings& settings) {
  // Noted before settings_ is overwritten, so that only entering Single arms a shot; new settings
  // while already in Single leave an armed or captured shot alone.
  const bool single = settings.mode == TriggerMode::Single && settings_.mode != TriggerMode::Single;
  settings_ = settings;
  settings_.trigger.hysteresis = std::max(settings_.trigger.hysteresis, 0.0);
  if (single) Arm();
  if (settings_.mode != TriggerMode::Auto) freeRun_ = false;
}

measure::Trace ScopeAcquisition::Kept(int which) const {
  return TraceOf(kept_, which, frameRate_, voltsPerCount_[which]);
}

// firstFrame_ moves past what is dropped, so the capture's count goes on instead of starting
// again. A stopped screen keeps its sweep; a running one loses it.
void ScopeAcquisition::Forget(bool gap) {
  firstFrame_ += Frames();
  kept_.clear();
  searched_ = firstFrame_;
  noData_ = true;
  gap_ = gap;
  freeRun_ = false;
  if (running_) shown_ = false;
}

void ScopeAcquisition::NoData() { Forget(false); }

bool ScopeAcquisition::Add(std::span<const std::int16_t> frames, double frameRate,
                           const instrument::Factors& factors, bool gap) {
  if (frameRate <= 0) return false;
  // frameRate_ starts at 0, so the first block passes here too. A new rate alone clears the frames
  // without marking a gap, as does a gap that comes while noData_ is set.
  if (gap || frameRate != frameRate_) Forget(gap && !noData_);
  frameRate_ = frameRate;
  voltsPerCount_[0] = instrument::ChannelTrace(instrument::Row::Yellow, {}, factors).voltsPerCount;
  voltsPerCount_[1] = instrument::ChannelTrace(instrument::Row::Blue, {}, factors).voltsPerCount;
  // Rounding down to whole frames keeps yellow and blue from swapping places in later blocks: 7
  // values add 6.
  kept_.insert(kept_.end(), frames.begin(),
               frames.begin() + static_cast<std::ptrdiff_t>(frames.size() / 2 * 2));
  noData_ = false;

  // Frames needed before and after the instant: 1 ms per division, triggerDiv 5 and 48000 frames a
  // second give 240 and 240.
  const double pre = settings_.triggerDiv * settings_.secondsPerDiv * frameRate;
  const double post = settings_.SpanS() * frameRate - pre;
  // Kept: two spans and the wait of auto (the newest sweep needs one), trimmed in halves so
  // that a block costs its own copy on average.
  const auto keep = static_cast<std::size_t>((2 * settings_.SpanS() + kAutoWaitS) * frameRate + 4 * kMargin);
  if (Frames() > 2 * keep) {
    const std::size_t drop = Frames() - keep;
    kept_.erase(kept_.begin(), kept_.begin() + static_cast<std::ptrdiff_t>(2 * drop));
    firstFrame_ += drop;
  }
  if (!running_) {
    searched_ = firstFrame_ + Frames();
    return false;
  }

  // The newest crossing not searched before whose sweep is whole.
  const double frames_ = static_cast<double>(Frames());
  // Turns the capture's counts into indexes of kept_. Subtracting the smaller of the two stops the
  // unsigned difference from wrapping: with firstFrame_ 1000, searched_ 1200 gives 200 and
  // searched_ 900 gives 0.
  const double newFrom = std::max(static_cast<double>(searched_ - std::min(searched_, firstFrame_)),
                                  settings_.mode == TriggerMode::Single
                                      ? static_cast<double>(armedAt_ - std::min(armedAt_, firstFrame_))
                                      : 0.0);
  const double lo = std::max(pre + kMargin, 0.0);
  const double hi = frames_ - post - kMargin;
  std::optional<double> instant;
  if (hi > lo && hi > newFrom) {
    // Arming reaches back a little, so that a crossing just after the last search counts.
    const double from = std::max(lo, newFrom - 0.05 * frameRate);
    const measure::Trace source = Kept(settings_.trigger.source == measure::TriggerSource::Blue ? 1 : 0);
    const std::vector<double> found = measure::Crossings(source, settings_.trigger, false, from, hi);
    for (std::size_t i = found.size(); i-- > 0;) {
      if (found[i] < newFrom) break;
      // The window opens at the frame after the previous crossing: with 120.4 and 300.7 found,
      // FindTrigger gets 121 to 302.
      const double armFrom = i > 0 ? std::floor(found[i - 1]) + 1 : from;
      instant = measure::FindTrigger(source, settings_.trigger, armFrom, std::floor(found[i]) + 2);
      if (!instant) instant = found[i];
      break;
    }
    // Marked only up to hi, so a crossing in the last frames is looked for again once the rest of
    // its sweep has come.
    searched_ = firstFrame_ + static_cast<std::uint64_t>(hi);
  }
  if (instant) {
    freeRun_ = false;
    Show(*instant, true);
    if (settings_.mode == TriggerMode::Single) {
      running_ = false;
      captured_ = true;
    }
    return true;
  }
  if (settings_.mode != TriggerMode::Auto || hi <= lo) return false;
  // How long the search has gone without a crossing (not counting the span after the last one).
  const double searchedTo = static_cast<double>(firstFrame_) + hi;
  const double waited = searchedTo - std::min(static_cast<double>(lastInstant_), searchedTo);
  // At 1 ms per division the span is 10 ms, so kAutoWaitS decides: 4800 frames at 48000 a second.
  // Once freeRun_ is set, the wait is skipped.
  if (!freeRun_ && waited < std::max(settings_.SpanS(), kAutoWaitS) * frameRate) return false;
  freeRun_ = true;
  Show(hi, false);
  return true;
}

void ScopeAcquisition::Show(double instant, bool triggered) {
  const double pre = settings_.triggerDiv * settings_.secondsPerDiv * frameRate_;
  const double post = settings_.SpanS() * frameRate_ - pre;
  const auto first = static_cast<std::size_t>(std::max(0.0, std::floor(instant - pre - kMargin)));
  const std::size_t last =
      std::min(Frames(), static_cast<std::size_t>(std::ceil(instant + post + kMargin)) + 1);
  sweep_.samples.assign(kept_.begin() + static_cast<std::ptrdiff_t>(2 * first),
                        kept_.begin() + static_cast<std::ptrdiff_t>(2 * last));
  sweep_.frameRate = frameRate_;
  sweep_.voltsPerCount[0] = voltsPerCount_[0];
  sweep_.voltsPerCount[1] = voltsPerCount_[1];
  // Counted from the copy's first frame: with instant 1000.5, pre 240 and a margin of 9, first is
  // 751 and this is 249.5.
  sweep_.instant = instant - static_cast<double>(first);
  sweep_.triggered = triggered;
  ++sweep_.number;
  shown_ = true;
  gap_ = false;
  lastInstant_ = firstFrame_ + static_cast<std::uint64_t>(instant);
}

void ScopeAcquisition::SetRunning(bool running) {
  // Only a change from stopped to running moves the marks to the newest frame, so crossings kept
  // while stopped are not caught.
  if (running && !running_) {
    searched_ = firstFrame_ + Frames();
    lastInstant_ = searched_;
    armedAt_ = searched_;
    freeRun_ = false;
  }
  running_ = running;
  captured_ = false;
}

void ScopeAcquisition::Arm() {
  settings_.mode = TriggerMode::Single;
  // Makes SetRunning see a restart even when already running; otherwise armedAt_ would stay at the
  // earlier start.
  running_ = false;
  SetRunning(true);
  shown_ = false;  // what an earlier sweep showed is not this shot's
}

ScopeAcquisition::State ScopeAcquisition::Current() const {
  // Asked before running_, which a caught shot clears as well.
  if (captured_) return State::Captured;
  if (!running_) return State::Stopped;
  if (!shown_) return noData_ && !gap_ ? State::NoData : gap_ ? State::Gap : State::Waiting;
  if (settings_.mode == TriggerMode::Single) return State::Waiting;
  if (freeRun_) return State::FreeRun;
  // An untriggered sweep can outlast freeRun_, as when Auto is left for Normal; that counts as
  // waiting.
  return sweep_.triggered ? State::Triggered : State::Waiting;
}

}  // namespace tools
