// What a tool plays while it holds the generator (instrument::Instrument::HoldGenerator):
// a signal computed at the rate the output plays at, which is then the device's own, so
// that the sound server passes it on without resampling.
//
// A tool with a signal of its own (another waveform, band-limited for the rate it is
// given) implements HeldSignal; HeldSine is the sine the tools play now.
#pragma once

#include <cstdint>
#include <memory>

namespace generator {

class HeldSignal {
 public:
  virtual ~HeldSignal() = default;
  // Writes `count` samples: samples[k] is the sample at index first + k, counted from the
  // output's start, at `frameRate` frames per second (> 0). Called on the thread that
  // fills the output's buffers, never on the audio thread.
  virtual void Fill(std::int16_t* samples, int count, std::int64_t first, int frameRate) const = 0;

  // A change from one held signal to the next goes on in the same phase, so that a new
  // frequency or level makes no click: PhaseAt is where this signal's fundamental is at
  // sample `index` (turns, 0 <= phase < 1), and StartingAt the same signal made to be at
  // `phase` at index 0. A signal without a phase to go on from (the default) starts anew.
  virtual double PhaseAt(std::int64_t /*index*/, int /*frameRate*/) const { return 0; }
  virtual std::unique_ptr<const HeldSignal> StartingAt(double /*phase*/) const { return nullptr; }
};

// A sine of a whole number of hertz:
//   s(i) = Round(amplitude * sin(2 pi * frac(frequency * i / frameRate)))   (halves to even)
// The phase's fraction of a turn is computed from integers, exactly, so the sine repeats
// exactly at every rate and index (no drift, however long it plays); amplitude 0..32767.
// Where the sine is exactly a half (1/12, 5/12, 7/12, 11/12 of a turn) it is taken as
// that half, so that an odd amplitude's ties go to even as the formula says.
class HeldSine final : public HeldSignal {
 public:
  HeldSine(int amplitude, int frequency);
  void Fill(std::int16_t* samples, int count, std::int64_t first, int frameRate) const override;
  int Amplitude() const { return amplitude_; }
  int Frequency() const { return frequency_; }

 private:
  int amplitude_, frequency_;
};

}  // namespace generator
