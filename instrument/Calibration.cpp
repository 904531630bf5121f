/*
 * Turns a true voltage into a factor for one row, by two paths that meet in Conclude. A row
 * without a capture channel is settled inside Start; any other sets measuring_ and the timer, and
 * ends with Finish after enough buffers or with the timeout, whichever comes first. While
 * measuring_ is empty, incoming buffers are ignored.
 */
#include "instrument/Calibration.h"

#include "instrument/Instrument.h"
#include "instrument/PlausibleFactor.h"

namespace instrument {

Calibration::Calibration(Instrument& engine, QObject* parent) : QObject(parent), engine_(engine) {
  wait_.setSingleShot(true);
  wait_.setInterval(kWaitMs);
  connect(&wait_, &QTimer::timeout, this, [this] {
    Outcome outcome;
    outcome.row = *measuring_;
    outcome.noSound = true;
    measuring_.reset();
    emit Finished(outcome);
  });
  connect(&engine_, &Instrument::Measured, this, &Calibration::TakeBuffer);
}

void Calibration::Start(Row row, double trueVolts) {
  unconfirmed_.reset();
  if (!Entry(row).channel) {
    // The set voltage before the factor, from the one place that computes it.
    const double setMv = SourceReading(engine_.Amplitude(), std::nullopt).meterMv;
    Outcome outcome;
    outcome.row = row;
    outcome.trueVolts = trueVolts;
    outcome.refusal = measure::SourceFactor(trueVolts, setMv, outcome.factor);
    if (outcome.refusal == measure::Refusal::None) {
      outcome.device = engine_.PlaybackDevice();
      Conclude(outcome);
    }
    emit Finished(outcome);
    return;
  }
  // Negated so that NaN is refused too; an input row already being measured carries on.
  if (!(trueVolts > 0)) {
    Outcome outcome;
    outcome.row = row;
    outcome.refusal = measure::Refusal::NotPositive;
    emit Finished(outcome);
    return;
  }
  measuring_ = row;
  trueVolts_ = trueVolts;
  readings_.clear();
  clipped_ = false;
  wait_.start();
}

void Calibration::TakeBuffer(const Reading& reading) {
  if (!measuring_ || !reading.live) return;
  // Three buffers from one device, then one from another, leave a count of 1; the timer is not
  // restarted, so kWaitMs spans both.
  if (readings_.empty() || reading.captureDevice != device_) {
    readings_.clear();
    clipped_ = false;
    device_ = reading.captureDevice;
  }
  const RowReading& r = reading.rows[*measuring_];
  readings_.push_back(r.rawMv);
  clipped_ = clipped_ || r.overRange;
  if (static_cast<int>(readings_.size()) >= kBuffersTaken) Finish();
}

void Calibration::Finish() {
  Outcome outcome;
  outcome.row = *measuring_;
  // Cleared before Finished is emitted, so a slot may call Start without its new measurement being
  // wiped.
  measuring_.reset();
  wait_.stop();
  outcome.trueVolts = trueVolts_;
  outcome.refusal = measure::InputFactor(trueVolts_, readings_, clipped_, outcome.factor);
  if (outcome.refusal == measure::Refusal::None) {
    outcome.device = QString::fromStdString(device_);
    Conclude(outcome);
  }
  emit Finished(outcome);
}

// Call only after Refusal::None, since it divides by the factor: 2 V true with factor 1.25 gives a
// reading of 1.6 V.
void Calibration::Conclude(Outcome& outcome) {
  // The reading the factor came from, from the factor itself (factor = true / reading).
  outcome.readingVolts = outcome.trueVolts / outcome.factor;
  if (!PlausibleFactor(outcome.factor)) {
    outcome.unconfirmed = true;
    unconfirmed_ = outcome;
    return;
  }
  engine_.StoreFactor(outcome.row, outcome.device, outcome.factor);
}

void Calibration::Confirm() {
  if (!unconfirmed_) return;
  Outcome outcome = *unconfirmed_;
  // Emptied before the signal, so a slot calling Confirm again stores nothing twice.
  unconfirmed_.reset();
  outcome.unconfirmed = false;
  engine_.StoreFactor(outcome.row, outcome.device, outcome.factor);
  emit Finished(outcome);
}

}  // namespace instrument
