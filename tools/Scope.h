// The scope's acquisition: the live capture kept as it comes (tools::LiveBlock), the sweep
// the screen shows picked from it at the trigger, and Run/Stop and single shot. It
// draws nothing and measures nothing: the screen (ui/ScopeScreen.h) draws a Sweep, the
// measurements are instrument::WaveformReading's of the capture buffers.
//
// A sweep is span = 10 divisions of time; the trigger instant stands `triggerDiv`
// divisions from its left edge, so it needs that much before the instant and the rest
// after it. With each block the newest crossing (measure/Trigger.h: hysteresis, the
// instant interpolated between samples) whose sweep is complete becomes the sweep shown:
// one sweep per block at most, so the screen follows the input block by block.
// - Auto: without a crossing for a span (at least kAutoWaitS) the newest span is shown
//   untriggered (`triggered` false), so a signal below the level is still seen.
// - Normal: the last triggered sweep stays until the next crossing.
// - Single: armed by Arm(); the first crossing after it is shown and the acquisition
//   stops (Running() false) until Arm() or SetRunning(true).
// Stopped, the sweep stays as it is; the capture is still kept, so Run starts from the
// newest samples.
//
// A gap in the capture (LiveBlock::gap, a new frame rate) or an input that stops
// delivering (NoData) ends what was kept: a running screen then shows no sweep (and says
// why) until a whole new one has come; never a flat line that looks like 0 V.
//
// Window thread only; Add costs the copy of the block and a crossing search over what it
// adds (plus a sweep's copy when one is shown).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "instrument/Rows.h"
#include "measure/Trace.h"
#include "measure/Trigger.h"

namespace tools {

inline constexpr int kDivisionsX = 10;
inline constexpr int kDivisionsY = 8;
inline constexpr double kAutoWaitS = 0.1;

enum class TriggerMode { Auto, Normal, Single };

struct ScopeSettings {
  double secondsPerDiv = 1e-3;
  double triggerDiv = 5;  // the trigger instant from the left edge, 0 .. kDivisionsX
  measure::TriggerSettings trigger;
  TriggerMode mode = TriggerMode::Auto;
  double SpanS() const { return secondsPerDiv * kDivisionsX; }
};

// What the screen shows: both channels' samples around the instant (with the
// interpolation's reach either side), in volts through their traces.
struct Sweep {
  std::vector<std::int32_t> samples;  // interleaved stereo frames
  double frameRate = measure::kCaptureFrameRate;
  double voltsPerCount[2] = {0, 0};  // yellow, blue (instrument::ChannelTrace's scale)
  double instant = 0;                // the trigger instant, frames from samples' start
  bool triggered = false;
  std::uint64_t number = 0;  // counts the sweeps shown
  // The trace of yellow (0) or blue (1).
  measure::Trace Channel(int which) const;
};

class ScopeAcquisition {
 public:
  enum class State {
    NoData,     // nothing kept: the input delivers nothing
    Gap,        // a gap in the capture, and no whole sweep since
    Waiting,    // waiting for a crossing (normal, single armed)
    Triggered,  // the sweep shown was triggered
    FreeRun,    // auto without a crossing: the newest span, untriggered
    Captured,   // single shot: caught, stopped
    Stopped,
  };

  void SetSettings(const ScopeSettings& settings);
  const ScopeSettings& Settings() const { return settings_; }

  // Adds a block of interleaved stereo 16-bit frames; true when the sweep shown is new.
  bool Add(std::span<const std::int16_t> frames, double frameRate, const instrument::Factors& factors,
           bool gap);
  // The input stopped delivering: what was kept is gone; a running screen shows nothing.
  void NoData();

  void SetRunning(bool running);
  bool Running() const { return running_; }
  // Single shot: mode Single, running, the next crossing caught.
  void Arm();

  State Current() const;
  // The sweep to draw; nullptr when there is none.
  const Sweep* Shown() const { return shown_ ? &sweep_ : nullptr; }

 private:
  std::size_t Frames() const { return kept_.size() / 2; }
  measure::Trace Kept(int which) const;
  void Show(double instant, bool triggered);
  void Forget(bool gap);

  ScopeSettings settings_;
  std::vector<std::int32_t> kept_;  // interleaved stereo frames, the newest at the end
  std::uint64_t firstFrame_ = 0;    // the capture's count of kept_'s first frame
  std::uint64_t searched_ = 0;      // frames searched for a crossing so far (the capture's count)
  std::uint64_t lastInstant_ = 0;   // the capture's count at the last sweep shown
  std::uint64_t armedAt_ = 0;
  double frameRate_ = 0;
  double voltsPerCount_[2] = {0, 0};
  bool running_ = true;
  bool shown_ = false;
  bool noData_ = true;
  bool gap_ = false;
  bool captured_ = false;
  bool freeRun_ = false;
  Sweep sweep_;
};

}  // namespace tools
