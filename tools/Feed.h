// What a measuring tool (the sweep, the trend) needs of the instrument: its reading of
// all rows per capture buffer (and one not live when the input stops delivering), and
// the generator for a while. Window thread (or a run's main thread) only.
#pragma once

#include <QObject>

#include "instrument/Reading.h"

namespace tools {

// The soonest a whole capture buffer (0.25 s) of a new setting can arrive: the output's
// latency after a change, `outputMs` (the output refills what it has queued, so only what
// the device already holds plays the old setting), the buffer itself, and 300 ms of the
// server's own buffering.
constexpr long long SettleMs(int outputMs) { return outputMs + 250 + 300; }

class Feed : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The amplitude the generator plays (the slider's unless a tool holds it), 0 .. 32767.
  virtual int SliderAmplitude() const = 0;
  // Plays the sine at this setting instead of the sliders' until RestoreGenerator.
  virtual void SetGenerator(int amplitude, int frequencyHz) = 0;
  // The sliders' setting is played (and shown) again.
  virtual void RestoreGenerator() = 0;
  // How long after SetGenerator a whole capture buffer of the new sound can have arrived.
  virtual long long SettleMs() const = 0;

 signals:
  void Buffer(const instrument::Reading& reading);
};

}  // namespace tools
