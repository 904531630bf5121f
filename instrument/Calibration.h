// Calibrating one row against a true RMS voltage that a multimeter shows for the same
// signal: the procedure the calibration dialog and `kavolt --calibrate` run.
//
// An input row takes the next kBuffersTaken live capture buffers (their values before the
// factor, Reading's rawMv), all from one capture device: a stream moved in the middle
// starts the count again, so that the factor belongs to the device that delivered every
// buffer it came from. A buffer the card clipped in the row's channel, a signal too small
// or unsteady, and a true value that is no positive number or far off the reading are
// refused (measure/Calibration.h) and store nothing; no buffers within kWaitMs is told as
// no sound. The source row is taken at once against the set voltage of what plays (its
// reading before the factor, instrument::SourceReading) and belongs to the output device.
// A factor taken is stored for its device (CalibrationStore) and used at once where that
// device is in use (Instrument::StoreFactor). A factor outside the span real line inputs
// and outputs need (instrument/PlausibleFactor.h) is a likely mistake: its outcome says
// so, nothing is stored, and it waits for Confirm (the dialog's question, --calibrate's
// --force); another Start, or Discard, drops it.
//
// Thread: the thread of the instrument; the outcome comes as Finished, within Start for
// the source row and for a refused true value.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "instrument/Reading.h"
#include "measure/Calibration.h"

namespace instrument {

class Instrument;

class Calibration : public QObject {
  Q_OBJECT
 public:
  // How long a calibration waits for its buffers before it gives up.
  static constexpr int kWaitMs = 5000;
  static constexpr int kBuffersTaken = 4;

  struct Outcome {
    Row row = Row::Yellow;
    measure::Refusal refusal = measure::Refusal::None;  // None: calibrated
    bool noSound = false;  // no buffer came within kWaitMs (refusal stays None, nothing stored)
    // The factor is outside the plausible span: found but not stored; Confirm stores it.
    bool unconfirmed = false;
    double factor = 0;        // the factor stored (or waiting to be confirmed)
    QString device;           // the device it was stored (or is to be stored) for
    double trueVolts = 0;     // what the user gave
    double readingVolts = 0;  // the reading before any factor that the factor came from
    bool Calibrated() const { return refusal == measure::Refusal::None && !noSound && !unconfirmed; }
  };

  explicit Calibration(Instrument& engine, QObject* parent = nullptr);

  // Calibrates `row` against `trueVolts` (RMS volts). An input row's calibration that
  // starts gives up one still waiting for buffers, without an outcome.
  void Start(Row row, double trueVolts);
  // An input row's calibration is waiting for buffers.
  bool Measuring() const { return measuring_.has_value(); }
  std::optional<Row> MeasuringRow() const { return measuring_; }
  // A factor outside the plausible span waits to be confirmed.
  bool Unconfirmed() const { return unconfirmed_.has_value(); }
  // Stores the factor waiting to be confirmed; its outcome, now calibrated, comes as
  // Finished. Without one, nothing happens.
  void Confirm();
  void Discard() { unconfirmed_.reset(); }

 signals:
  void Finished(const instrument::Calibration::Outcome& outcome);

 private:
  void TakeBuffer(const Reading& reading);
  void Finish();
  // Stores a factor taken, or keeps it for Confirm when it is outside the plausible span.
  void Conclude(Outcome& outcome);

  Instrument& engine_;
  std::optional<Row> measuring_;
  double trueVolts_ = 0;
  std::string device_;  // the capture device that delivered the buffers taken
  std::vector<double> readings_;
  bool clipped_ = false;
  QTimer wait_;
  std::optional<Outcome> unconfirmed_;
};

}  // namespace instrument
