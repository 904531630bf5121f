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
// The text form shows the readouts' own captions: "47.2 mV", "0.04 V", "0.18 V", "50 Hz".
#pragma once

#include <optional>
#include <string>

#include "measure/Calibration.h"
#include "measure/Channel.h"

namespace measure {

// Calibration gains of the two input channels (the value of a pass is R * gain, Channel.h).
inline constexpr double kYellowGain = 0.066752;
inline constexpr double kBlueGain = 1.62288;

struct Reading {
  double yellowMv = 0, blueMv = 0;            // the values shown, calibrated where a factor is stored
  std::optional<double> sourceMv;             // the generator's set voltage; empty without a generator
  std::optional<int> frequencyHz;             // the generator's frequency; empty without a generator
  bool yellowOver = false, blueOver = false;  // the card clipped this channel in the buffer
  bool calibrated = false;                    // some factor of the user's calibration was applied
};

// A channel's arrays and pass memo, the same kind the window keeps per row.
struct ChannelWork {
  ChannelSamples& samples;
  SquareSums& sums;
  PassMemo& memo;
};

// Measures the newest buffer in the store: both channels with the measuring pass of
// Channel.h (MeasureChannels), then applies the calibration and the over-range check.
Reading MeasureBuffer(const Store& store, int bufferSizeBytes, ChannelWork yellow, ChannelWork blue,
                      const Calibration& calibration);

// Local wall-clock time to the millisecond.
struct LocalTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
};
LocalTime Now();
// ISO 8601 without a zone: "2026-12-15T21:40:01.250".
std::string IsoTime(const LocalTime& time);

std::string CsvHeader();  // ends with a newline
std::string CsvLine(const LocalTime& time, const Reading& reading);
std::string TextLine(const LocalTime& time, const Reading& reading);

}  // namespace measure
