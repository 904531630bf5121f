// What a measuring tool (the sweep, the trend, the scope, the spectrum, the generator)
// needs of the instrument: its reading of all rows per capture buffer (and one not live
// when the input stops delivering), the raw samples that reading was made from, the
// capture as it comes in small blocks while a view wants them, and the generator for a
// while. Window thread (or a run's main thread) only.
#pragma once

#include <QObject>
#include <cstdint>
#include <memory>
#include <span>

#include "instrument/Reading.h"
#include "instrument/Rows.h"

namespace generator {
class HeldSignal;
}

namespace tools {

// The capture buffer a Buffer's reading was made from.
struct Capture {
  std::span<const std::int32_t> samples;  // its interleaved stereo frames (the capture store's)
  double frameRate = 0;
  instrument::Factors factors;  // the calibration factors the reading was made under
};

// A stretch of the capture as it came in, beside the buffers the readings are made from
// (which stay as they are): interleaved stereo frames of the card's 16-bit samples
// (measure::kYellowChannel and kBlueChannel say which sample is whose), in order.
struct LiveBlock {
  std::span<const std::int16_t> samples;  // valid during the signal only
  double frameRate = 0;
  instrument::Factors factors;  // the calibration factors the readings are made under now
  // Samples were lost just before these (the stream opened again or moved to another
  // device, or the window thread fell 0.5 s behind), or they are the first since live
  // blocks were wanted: what came before does not continue into them.
  bool gap = false;
};

class Feed : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // The amplitude the generator plays (the slider's unless a tool holds it), 0 .. 32767.
  virtual int SliderAmplitude() const = 0;
  // Plays the sine at this setting instead of the sliders' until RestoreGenerator.
  virtual void SetGenerator(int amplitude, int frequencyHz) = 0;
  // Plays a signal of the tool's own (generator/HeldSignal.h) instead of the sliders'
  // sine until RestoreGenerator; `amplitude` is that of the sine of its RMS, `frequencyHz`
  // its fundamental's: what the readings say plays. Called again while held, the new
  // signal goes on in the phase the last one reached (a waveform's new frequency or level
  // makes no click).
  virtual void HoldSignal(int amplitude, int frequencyHz,
                          std::unique_ptr<const generator::HeldSignal> signal) = 0;
  // The sliders' setting is played (and shown) again.
  virtual void RestoreGenerator() = 0;
  // The samples of the newest Buffer; valid until the next one (or until the input stops).
  virtual Capture LastCapture() const = 0;
  // While more views want it than have given it up (each WantLive(true) is matched by a
  // WantLive(false)), the capture is handed over as it comes in Live blocks.
  virtual void WantLive(bool want) = 0;

 signals:
  void Buffer(const instrument::Reading& reading);
  void Live(const LiveBlock& block);
};

}  // namespace tools
