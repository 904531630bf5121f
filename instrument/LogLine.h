// One reading per capture buffer, as a line of the measurement log or of the standard
// output of a measuring run without a window.
//
// CSV (UTF-8, comma separated, "." as the decimal point whatever the locale):
//   time,yellow_mV,blue_V,source_V,frequency_Hz,yellow_over_range,blue_over_range,calibrated
//   2026-12-15T21:40:01.250,47.20,0.044,0.180,50,0,0,0
// Numbers carry one decimal more than the window's readouts (yellow 0.01 mV, blue and
// source 1 mV); the source and frequency fields stay empty while no sine is played. A
// value that cannot be written (not a number, infinite, beyond 4.6e18 last digits)
// leaves its field empty; the line is still written, its other fields intact.
// The text form shows the readouts' own texts: "47.2 mV", "0.04 V", "0.18 V", "50 Hz".
//
// Asked for (Columns::WithFrequency), each line ends with the input channels' frequencies
// and the phase of yellow relative to blue, the scope's numbers for the same capture
// buffer (measure/Waveform.h), in hertz to 0.001 Hz and degrees to 0.01 degree:
//   ...,calibrated,yellow_Hz,blue_Hz,phase_deg
//   2026-12-15T21:40:01.250,47.20,0.044,0.180,50,0,0,0,1000.000,1000.000,45.00
// A channel without a measurable frequency, and the phase without both, leave their
// fields empty ("- - -" in the text form: "  žlutý 1000.000 Hz  modrý - - -  fáze - - -").
// Without it the lines are exactly as above.
#pragma once

#include <string>

#include "instrument/Reading.h"

namespace instrument {

LocalTime Now();
// ISO 8601 without a zone: "2026-12-15T21:40:01.250".
std::string IsoTime(const LocalTime& time);

// What a line carries: the meters' columns, and with them the input's frequency columns.
enum class Columns { Meters, WithFrequency };

// The columns and words come from the row table (Rows.h), in its order.
std::string CsvHeader(Columns columns = Columns::Meters);  // ends with a newline
std::string CsvLine(const LocalTime& time, const Reading& reading, Columns columns = Columns::Meters);
std::string TextLine(const LocalTime& time, const Reading& reading, Columns columns = Columns::Meters);

}  // namespace instrument
