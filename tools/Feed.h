// What a measuring tool (the sweep, the trend) needs of the instrument: one reading of
// both input rows per capture buffer, the calibration those readings were made under,
// and the generator for a while. Window thread only: every call and signal.
#pragma once

#include <QObject>

#include "measure/LogLine.h"
#include "measure/Sweep.h"

namespace tools {

// One capture buffer as the tools take it.
struct Sample {
  measure::Reading reading;   // the readings the window shows and the log writes
  measure::SweepInput sweep;  // the same buffer as the sweep takes it; sweep.live: data came
  measure::LocalTime time;    // when it was measured
};

// The soonest a whole capture buffer (0.25 s) of a new setting can arrive: the output's
// queue of `buffers` buffers of `bufferBytes` 16-bit mono samples at `frameRate`, the
// buffer itself, and 300 ms of the server's own buffering.
constexpr long long SettleMs(int buffers, int bufferBytes, int frameRate) {
  return 1000LL * buffers * (bufferBytes / 2) / frameRate + 250 + 300;
}

class Feed : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The amplitude slider's setting (0 .. 32767).
  virtual int SliderAmplitude() const = 0;
  // Plays the sine at this setting instead of the sliders' until RestoreGenerator.
  virtual void SetGenerator(int amplitude, int frequencyHz) = 0;
  // The sliders' setting is played (and shown) again.
  virtual void RestoreGenerator() = 0;
  // How long after SetGenerator a whole capture buffer of the new sound can have
  // arrived at the soonest: the output's queue, the way through the server, a buffer.
  virtual long long SettleMs() const = 0;

 signals:
  // One per capture buffer, and one not live when the input stops delivering.
  void Buffer(const tools::Sample& sample);
};

}  // namespace tools
