// What turns a measuring pass's value into the value shown: the user's calibration
// factors, and whether the input was driven past the sound card's range.
//
// A factor multiplies the value after the pass (shown = value * factor); ranging, faces,
// needles and captions then work on the shown value unchanged. With no factor stored for
// the device in use the value stays exactly as the pass gave it.
#pragma once

#include <optional>

#include "measure/Channel.h"
#include "measure/SampleStore.h"

namespace measure {

// Factors the user stored for the devices in use; empty where none is stored.
struct Calibration {
  std::optional<double> yellow, blue, source;
  bool Any() const { return yellow || blue || source; }
};

// The value shown for a measured value under an optional factor.
inline double Calibrated(double value, const std::optional<double>& factor) {
  return factor ? value * *factor : value;
}

// True when a sample of this channel in the newest capture buffer (the first
// bufferSizeBytes / 2 positions of the store) sits at full scale, -32768 or 32767: the
// card clipped, so the reading is too low and must not pass for a true one.
bool OverRange(const ChannelRow& row, const Store& store, int bufferSizeBytes);

}  // namespace measure
