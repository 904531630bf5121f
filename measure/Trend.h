// The trend of the readings: one sample per capture buffer for the last hour, the
// statistics of a shown span, the stretches a plot draws as lines, and the span as CSV
// with the measurement log's columns.
//
// A no-data span (the input delivering nothing: buffers marked not live, or no buffer
// for more than kGapMs) is a gap between stretches, never a line through zero; its
// samples count in no statistic and give no CSV line.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "measure/LogLine.h"

namespace measure {

struct TrendSample {
  long long timeMs = 0;  // monotonic milliseconds, as the runner's clock counts them
  LocalTime wallTime;    // for the CSV
  Reading reading;
  bool live = true;
};

struct TrendStats {
  int count = 0;  // live samples in the span; the numbers mean nothing when 0
  double min = 0, max = 0, mean = 0;
};

enum class TrendRow { Yellow, Blue };

class TrendStore {
 public:
  static constexpr long long kKeepMs = 60LL * 60 * 1000;  // the longest span shown
  // More than three buffers' time (0.25 s each) without one is a no-data span.
  static constexpr long long kGapMs = 750;

  // Samples come in time order; older ones than kKeepMs before the newest are dropped.
  void Add(const TrendSample& sample);
  void Reset() { samples_.clear(); }
  bool Empty() const { return samples_.empty(); }
  long long NewestMs() const { return samples_.empty() ? 0 : samples_.back().timeMs; }

  // The samples with fromMs <= time <= toMs.
  std::vector<TrendSample> Span(long long fromMs, long long toMs) const;
  TrendStats Stats(TrendRow row, long long fromMs, long long toMs) const;
  // Runs of live samples with no gap inside, oldest first, for one line each.
  std::vector<std::vector<TrendSample>> Stretches(long long fromMs, long long toMs) const;
  // The log's header and one line per live sample of the span.
  std::string Csv(long long fromMs, long long toMs) const;

 private:
  std::deque<TrendSample> samples_;
};

double RowValue(const Reading& reading, TrendRow row);

}  // namespace measure
