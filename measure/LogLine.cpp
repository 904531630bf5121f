#include "measure/LogLine.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/Numeric.h"

namespace measure {

Reading MeasureBuffer(const Store& store, int bufferSizeBytes, ChannelWork yellow, ChannelWork blue,
                      const Calibration& calibration) {
  Reading r;
  const auto [blueMv, yellowMv] =
      MeasureChannels(store, bufferSizeBytes, {kBlueChannel, kBlueGain, blue.samples, blue.sums, blue.memo},
                      {kYellowChannel, kYellowGain, yellow.samples, yellow.sums, yellow.memo});
  r.blueMv = Calibrated(blueMv, calibration.blue);
  r.yellowMv = Calibrated(yellowMv, calibration.yellow);
  r.yellowOver = OverRange(kYellowChannel, store, bufferSizeBytes);
  r.blueOver = OverRange(kBlueChannel, store, bufferSizeBytes);
  r.calibrated = calibration.Any();
  return r;
}

LocalTime Now() {
  const auto now = std::chrono::system_clock::now();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  return {local.tm_year + 1900, local.tm_mon + 1,           local.tm_mday, local.tm_hour, local.tm_min,
          local.tm_sec,         static_cast<int>(ms % 1000)};
}

std::string IsoTime(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour,
                t.minute, t.second, t.millisecond);
  return text;
}

namespace {

// Value in the given unit with `decimals` digits, halves to even, built from integers.
// The factor from millivolts to the last digit is taken first (1 for volts with three
// decimals), so that a value on a half is not moved off it by a division.
// A value that is not a number, infinite, or beyond the 64-bit count of last digits
// (a fault before the writer, never a reading) leaves the field empty: rounding it
// would give digits that look like a measurement.
std::string Number(double millivolts, long double perUnit, int decimals) {
  long double factor = 1;
  for (int i = 0; i < decimals; ++i) factor *= 10;
  factor /= perUnit;
  const long double digits = static_cast<long double>(millivolts) * factor;
  if (!(std::fabs(digits) < 0x1p62L)) return {};
  return kavolt::FixedText(kavolt::Round(digits), decimals, 0);
}

}  // namespace

std::string CsvHeader() {
  return "time,yellow_mV,blue_V,source_V,frequency_Hz,yellow_over_range,blue_over_range,calibrated\n";
}

std::string CsvLine(const LocalTime& time, const Reading& r) {
  std::string line = IsoTime(time);
  line += ',' + Number(r.yellowMv, 1, 2);
  line += ',' + Number(r.blueMv, 1000, 3);
  line += ',' + (r.sourceMv ? Number(*r.sourceMv, 1000, 3) : std::string());
  line += ',' + (r.frequencyHz ? std::to_string(*r.frequencyHz) : std::string());
  line += r.yellowOver ? ",1" : ",0";
  line += r.blueOver ? ",1" : ",0";
  line += r.calibrated ? ",1\n" : ",0\n";
  return line;
}

std::string TextLine(const LocalTime& time, const Reading& r) {
  std::string line = IsoTime(time);
  line += "  žlutý " + ReadoutText(Readout::Millivolts, r.yellowMv);
  line += "  modrý " + ReadoutText(Readout::Volts, r.blueMv);
  if (r.sourceMv) line += "  zdroj " + kavolt::FixedText(kavolt::Round(*r.sourceMv / 10.0L), 2, 0) + " V";
  if (r.frequencyHz) line += "  " + std::to_string(*r.frequencyHz) + " Hz";
  if (r.yellowOver) line += "  žlutý přebuzen";
  if (r.blueOver) line += "  modrý přebuzen";
  line += r.calibrated ? "  kalibrováno\n" : "  nekalibrováno\n";
  return line;
}

}  // namespace measure
