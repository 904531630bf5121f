// The trend of the readings: one reading per capture buffer for the last hour, the
// statistics of a shown span, the stretches a plot draws as lines, and the span as CSV
// with the measurement log's columns.
//
// A no-data span (the input delivering nothing: readings not live, or no reading for
// more than kGapMs) is a gap between stretches, never a line through zero; its readings
// count in no statistic and give no CSV line.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "instrument/Reading.h"

namespace tools {

struct TrendPoint {
  long long timeMs = 0;  // monotonic milliseconds of the runner's clock
  instrument::Reading reading;
};

struct TrendStats {
  int count = 0;  // live readings in the span; the numbers mean nothing when 0
  double min = 0, max = 0, mean = 0;
};

class TrendStore {
 public:
  static constexpr long long kKeepMs = 60LL * 60 * 1000;  // the longest span shown
  // More than three buffers' time (0.25 s each) without one is a no-data span.
  static constexpr long long kGapMs = 750;

  // Points come in time order; those older than kKeepMs before the newest are dropped.
  void Add(const TrendPoint& point);
  void Reset() { points_.clear(); }
  bool Empty() const { return points_.empty(); }

  // Calls `visit` with each point with fromMs <= time <= toMs, oldest first.
  template <typename Visit>
  void ForSpan(long long fromMs, long long toMs, Visit visit) const {
    for (auto i = First(fromMs); i != points_.end() && i->timeMs <= toMs; ++i) visit(*i);
  }
  // The shown value (millivolts) of an input row over the span.
  TrendStats Stats(instrument::Row row, long long fromMs, long long toMs) const;
  // Runs of live points with no gap inside, oldest first, for one line each.
  std::vector<std::vector<TrendPoint>> Stretches(long long fromMs, long long toMs) const;
  // The log's header and one line per live point of the span.
  std::string Csv(long long fromMs, long long toMs) const;

 private:
  std::deque<TrendPoint>::const_iterator First(long long fromMs) const;
  std::deque<TrendPoint> points_;
};

}  // namespace tools
