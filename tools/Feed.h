// What a measuring tool (the sweep, the trend) needs of the instrument: its reading of
// all rows per capture buffer (and one not live when the input stops delivering), the
// raw samples that reading was made from, and the generator for a while. Window thread
// (or a run's main thread) only.
#pragma once

#include <QObject>
#include <cstdint>
#include <span>

#include "instrument/Reading.h"
#include "instrument/Rows.h"

namespace tools {

// The capture buffer a Buffer's reading was made from.
struct Capture {
  std::span<const std::int32_t> samples;  // its interleaved stereo frames (the capture store's)
  double frameRate = 0;
  instrument::Factors factors;  // the calibration factors the reading was made under
};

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
  // The samples of the newest Buffer; valid until the next one (or until the input stops).
  virtual Capture LastCapture() const = 0;

 signals:
  void Buffer(const instrument::Reading& reading);
};

}  // namespace tools
