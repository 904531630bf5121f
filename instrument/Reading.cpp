/*
 * Builds a row's value, needle value and readout text together, so its views agree on them.
 */
#include "instrument/Reading.h"

#include "generator/Sine.h"
#include "measure/Calibration.h"

namespace instrument {

// The row must be an input row: Source has a null channel, which the readout lookup dereferences.
RowReading InputReading(Row row, double rawMv, const std::optional<double>& factor, bool overRange) {
  RowReading r;
  r.rawMv = rawMv;
  r.mv = r.meterMv = measure::Calibrated(rawMv, factor);
  r.text = measure::ReadoutText(Entry(row).channel->readout, r.mv);
  r.overRange = overRange;
  r.calibrated = factor.has_value();
  return r;
}

RowReading NoInputReading() {
  RowReading r;
  r.text = kNoReading;
  return r;
}

RowReading SourceReading(int amplitude, const std::optional<double>& factor) {
  RowReading r;
  r.rawMv = static_cast<double>(generator::SetMillivolts(amplitude));
  r.meterMv = measure::Calibrated(generator::SetVoltage(amplitude), factor);
  // Without a factor, needle and text may differ, since only the text's value is stepped.
  r.mv = factor ? r.meterMv : r.rawMv;
  r.text = measure::SourceReadoutText(r.mv);
  r.calibrated = factor.has_value();
  return r;
}

}  // namespace instrument
