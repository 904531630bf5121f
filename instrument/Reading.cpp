/*
 * Turns measured millivolts, raw samples and the generator's amplitude into the values and texts
 * that are shown. Input and source rows each fill a RowReading, while sample buffers become traces
 * scaled to volts that go on to measure::MeasureScope. The functions keep no state: results follow
 * from the arguments, the row table and the generator's conversions.
 */
#include "instrument/Reading.h"

#include <algorithm>
#include <numbers>
#include <span>

#include "generator/Sine.h"
#include "measure/Calibration.h"

namespace instrument {

RowReading InputReading(Row row, double rawMv, const std::optional<double>& factor, bool overRange) {
  RowReading r;
  r.rawMv = rawMv;
  r.mv = r.meterMv = measure::Calibrated(rawMv, factor);
  r.text = measure::ReadoutText(Entry(row).channel->readout, r.mv);
  r.overRange = overRange;
  r.calibrated = factor.has_value();
  return r;
}

const RowSpec& SampleScaleRow(Row row, const Factors& factors) {
  // Asks whether a factor is stored, not what it is. With only Blue's stored, each channel is on
  // its own row's scale.
  return Entry(factors[row] ? row : Row::Yellow);
}

double SampleVoltsPerCount(Row row, const Factors& factors) {
  const RowSpec& scale = SampleScaleRow(row, factors);
  // The factor is looked up by `row`, not by the scale's row: when Yellow's scale stands in for
  // Blue, Yellow's factor must not come with it.
  return measure::VoltsPerCount(*scale.channel, scale.gain, factors[row]);
}

measure::Trace ChannelTrace(Row row, std::span<const std::int32_t> samples, const Factors& factors) {
  measure::Trace t;
  t.samples = samples;
  t.channel = Entry(row).channel->firstPosition;
  t.voltsPerCount = SampleVoltsPerCount(row, factors);
  return t;
}

measure::ScopeMeasures WaveformReading(std::span<const std::int32_t> samples, const Factors& factors) {
  return measure::MeasureScope(ChannelTrace(Row::Yellow, samples, factors),
                               ChannelTrace(Row::Blue, samples, factors));
}

measure::ScopeMeasures WaveformReading(const measure::Store& store, int bufferSizeBytes,
                                       const Factors& factors) {
  // 4096 bytes give 2048 positions. A negative size gives an empty span.
  return WaveformReading(std::span<const std::int32_t>(
                             store.values.data(), static_cast<std::size_t>(std::clamp(
                                                      bufferSizeBytes / 2, 0, measure::kStorePositions))),
                         factors);
}

RowReading NoInputReading() {
  RowReading r;
  r.text = kNoReading;
  return r;
}

double SourceMillivoltsPerCount(const std::optional<double>& factor) {
  return measure::Calibrated(generator::SetVoltage(1), factor) * std::numbers::sqrt2;
}

RowReading SourceReading(int amplitude, const std::optional<double>& factor) {
  RowReading r;
  r.rawMv = static_cast<double>(generator::SetMillivolts(amplitude));
  r.meterMv = measure::Calibrated(generator::SetVoltage(amplitude), factor);
  r.mv = factor ? r.meterMv : r.rawMv;
  r.text = measure::SourceReadoutText(r.mv);
  r.calibrated = factor.has_value();
  return r;
}

}  // namespace instrument
