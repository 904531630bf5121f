// Readings for the trend window's figures: one reading per capture buffer (250 ms), live,
// with the devices named, values wandering a little as a real input's do.
#pragma once

#include <cmath>

#include "instrument/Reading.h"
#include "tests/QuietFeed.h"
#include "tools/Feed.h"

namespace bench {

inline instrument::Reading TrendReading(long long n) {
  instrument::Reading r;
  r.live = true;
  r.rows[instrument::Row::Yellow] =
      instrument::InputReading(instrument::Row::Yellow, 50 + 2.5 * std::sin(n / 40.0), {}, false);
  r.rows[instrument::Row::Blue] =
      instrument::InputReading(instrument::Row::Blue, 400 + 20 * std::cos(n / 70.0), {}, false);
  r.captureDevice = "alsa_input.pci-0000_00_1f.3.analog-stereo";
  r.playbackDevice = "alsa_output.pci-0000_00_1f.3.analog-stereo";
  return r;
}

// The 60-minute span's buffers, ending at `endMs` of a window's clock.
constexpr long long kHourBuffers = 60 * 60 * 4;

// A feed that hands in nothing by itself: the figures add the readings.
using testfeed::QuietFeed;

}  // namespace bench
