/*
 * Turns one Reading and a wall-clock time into a line of the log, as CSV fields or as words. The
 * CSV header and both line forms walk the same row table: first the values, then the over-range
 * flags, the calibration state and, if asked for, the frequency fields. A change to that order
 * must be made in CsvHeader and CsvLine together, and a header and its lines need the same
 * Columns, or fields land under the wrong names.
 */
#include "instrument/LogLine.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "common/Numeric.h"
#include "generator/Sine.h"

namespace instrument {

LocalTime Now() {
  const auto now = std::chrono::system_clock::now();
  // One clock reading gives both parts, so the milliseconds belong to the second they are printed
  // with: 12345678 ms is second 12345 and .678.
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

// The frequency columns' numbers, in the order of their header; empty where there is none.
struct FrequencyFields {
  std::string yellowHz, blueHz, phaseDeg;
};
FrequencyFields Frequencies(const Reading& r) {
  FrequencyFields f;
  if (!r.waveform) return f;
  // The 1 stands where CsvLine passes a row's millivolts per unit: hertz and degrees are written
  // unscaled.
  const auto text = [](const std::optional<double>& value, int decimals) {
    return value ? kavolt::CsvNumber(*value, 1, decimals) : std::string();
  };
  f.yellowHz = text(r.waveform->yellow.frequencyHz, 3);
  f.blueHz = text(r.waveform->blue.frequencyHz, 3);
  f.phaseDeg = text(r.waveform->phase.degrees, 2);
  return f;
}

}  // namespace

std::string CsvHeader(Columns columns) {
  std::string header = "time";
  for (const RowSpec& row : Rows()) {
    header += ',';
    header += row.column;
    if (row.row == Row::Source) header += ",frequency_Hz";
  }
  for (const RowSpec& row : Rows())
    if (row.overColumn) (header += ',') += row.overColumn;
  header += ",calibrated";
  if (columns == Columns::WithFrequency) header += ",yellow_Hz,blue_Hz,phase_deg";
  return header + '\n';
}

std::string CsvLine(const LocalTime& time, const Reading& r, Columns columns) {
  std::string line = IsoTime(time);
  for (const RowSpec& row : Rows()) {
    // A row that is no input channel has a value only while the generator runs; its comma is
    // written all the same, so later fields keep their columns. With 1000 mV per unit and three
    // decimals, 44 mV becomes 0.044.
    const bool shown = row.channel || r.generating;
    line += ',' + (shown ? kavolt::CsvNumber(r.rows[row.row].mv, row.millivoltsPerUnit, row.decimals)
                         : std::string());
    if (row.row == Row::Source) line += ',' + (r.generating ? std::to_string(r.frequencyHz) : std::string());
  }
  for (const RowSpec& row : Rows())
    if (row.overColumn) line += r.rows[row.row].overRange ? ",1" : ",0";
  line += r.calibrated ? ",1" : ",0";
  if (columns == Columns::WithFrequency) {
    const FrequencyFields f = Frequencies(r);
    line += ',' + f.yellowHz + ',' + f.blueHz + ',' + f.phaseDeg;
  }
  return line + '\n';
}

std::string TextLine(const LocalTime& time, const Reading& r, Columns columns) {
  std::string line = IsoTime(time);
  for (const RowSpec& row : Rows()) {
    // Without fixed columns to keep, a silent generator's row is left out here instead of standing
    // empty.
    if (!row.channel && !r.generating) continue;
    line += std::string("  ") + row.textName + ' ' + r.rows[row.row].text;
    if (row.row == Row::Source) line += "  " + generator::FrequencyText(r.frequencyHz);
  }
  for (const RowSpec& row : Rows())
    if (r.rows[row.row].overRange) line += std::string("  ") + row.textName + " přebuzen";
  line += r.calibrated ? "  kalibrováno" : "  nekalibrováno";
  if (columns == Columns::WithFrequency) {
    const FrequencyFields f = Frequencies(r);
    // The unit goes only with a number, so a missing value reads as kNoReading alone.
    const auto words = [](const std::string& number, const char* unit) {
      return number.empty() ? std::string(kNoReading) : number + unit;
    };
    line += std::string("  ") + Entry(Row::Yellow).textName + ' ' + words(f.yellowHz, " Hz") + "  " +
            Entry(Row::Blue).textName + ' ' + words(f.blueHz, " Hz") + "  fáze " + words(f.phaseDeg, "°");
  }
  return line + '\n';
}

}  // namespace instrument
