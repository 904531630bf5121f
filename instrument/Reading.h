// One reading of all rows: what the instrument produced from one capture buffer (and the
// generator's setting at that moment). The window, the measurement log, the measuring
// run without a window, the calibration dialog and screen readers show these numbers and
// texts and compute none of their own.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "instrument/Rows.h"
#include "measure/SampleStore.h"
#include "measure/Waveform.h"

namespace instrument {

// Shown in an input row's readout while the input delivers nothing.
inline constexpr const char* kNoReading = "- - -";

// Local wall-clock time to the millisecond.
struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  bool operator==(const LocalTime&) const = default;
};

struct RowReading {
  double mv = 0;            // the value shown, in millivolts: calibrated where a factor is stored
  double rawMv = 0;         // the value before the factor
  double meterMv = 0;       // what the row's needle meter shows (the source: the set voltage
                            // before its 20 mV steps, under the factor)
  std::string text;         // the readout text, "47.2 mV", "0.04 V", "0.18 V"; kNoReading without data
  bool overRange = false;   // the card clipped this channel in the buffer (input rows)
  bool calibrated = false;  // the row's own factor was applied
  bool operator==(const RowReading&) const = default;
};

struct Reading {
  RowValues<RowReading> rows;
  // The input delivers. While it does not, the input rows read 0 with kNoReading and no
  // over-range: a value that is not current is never shown as one.
  bool live = false;
  bool generating = false;  // the generator plays: the source row and the frequency count
  int frequencyHz = 0;
  bool calibrated = false;                    // some factor of the devices in use is stored
  std::uint64_t buffer = 0;                   // the capture buffer it was made from (the store's generation)
  LocalTime time;                             // when that buffer was measured
  std::string captureDevice, playbackDevice;  // the devices the factors belong to
  // The input channels' waveform measurements (the scope's: frequency, phase, ...), where
  // they were asked for (Instrument::SetWaveformMeasured); empty otherwise and while the
  // input delivers nothing.
  std::optional<measure::ScopeMeasures> waveform;
  bool operator==(const Reading&) const = default;
};

// The row whose meter scale turns a channel's raw samples into volts. Without a factor both
// channels are on one scale, the yellow row's: the rows' constants differ by 0.11 dB, which
// belongs to the meters' arithmetic, not to the circuit. A factor was taken against its own
// row's meter, so it multiplies its own row's scale. The waveform's measurements and the
// frequency response both read the samples so.
const RowSpec& SampleScaleRow(Row row, const Factors& factors);
// Volts of one raw sample count of an input row's channel so (measure::VoltsPerCount of its
// scale row under its own factor): the scope's, the spectrum's and --spectrum's.
double SampleVoltsPerCount(Row row, const Factors& factors);

// An input row's reading from the measured value (millivolts) under its factor.
RowReading InputReading(Row row, double rawMv, const std::optional<double>& factor, bool overRange);
// An input row's channel of interleaved stereo frames, in volts at the circuit under its
// factor (SampleScaleRow's scale): what the scope draws and measures.
measure::Trace ChannelTrace(Row row, std::span<const std::int32_t> samples, const Factors& factors);
// The waveform measurements of interleaved stereo frames, each input row's channel as
// ChannelTrace gives it.
measure::ScopeMeasures WaveformReading(std::span<const std::int32_t> samples, const Factors& factors);
// The same of the newest capture buffer in the store (its first bufferSizeBytes / 2 positions).
measure::ScopeMeasures WaveformReading(const measure::Store& store, int bufferSizeBytes,
                                       const Factors& factors);

// The input row of a reading while the input delivers nothing.
RowReading NoInputReading();

// The source row: the generator's set voltage under the source factor. The only place the
// calibrated source voltage is computed. A factor is taken against the set voltage before
// its 20 mV steps (generator::SetVoltage), so it multiplies that; without a factor the
// readout keeps the stepped set voltage (generator::SetMillivolts).
RowReading SourceReading(int amplitude, const std::optional<double>& factor);
// The same relation for a tool that sets a voltage: the millivolts at the output of one
// sample count of any level (peak or RMS). The set voltage of a sine of peak a counts is
// its RMS, a / sqrt 2 counts, so one count is sqrt 2 * SetVoltage(1) mV, under the factor.
double SourceMillivoltsPerCount(const std::optional<double>& factor);

}  // namespace instrument
