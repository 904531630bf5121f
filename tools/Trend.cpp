/*
 * Keeps a time-ordered queue of readings and answers questions about a span of it. Add trims the
 * old end; the statistics, the plot lines and the CSV text all walk the span through ForSpan,
 * which finds its start with First, and each skips readings that are not live.
 */
#include "tools/Trend.h"

#include <algorithm>

#include "instrument/LogLine.h"

namespace tools {

void TrendStore::Add(const TrendPoint& point) {
  // The loop needs no check for an empty queue: the point just added is never older than its own
  // limit.
  points_.push_back(point);
  while (points_.front().timeMs < point.timeMs - kKeepMs) points_.pop_front();
}

std::deque<TrendPoint>::const_iterator TrendStore::First(long long fromMs) const {
  // The binary search is right only while points are added in time order.
  return std::lower_bound(points_.begin(), points_.end(), fromMs,
                          [](const TrendPoint& p, long long t) { return p.timeMs < t; });
}

TrendStats TrendStore::Stats(instrument::Row row, long long fromMs, long long toMs) const {
  TrendStats stats;
  double sum = 0;
  ForSpan(fromMs, toMs, [&](const TrendPoint& p) {
    if (!p.reading.live) return;
    const double v = p.reading.rows[row].mv;
    // The first live value seeds both extremes; otherwise the initial 0 would stay as the minimum
    // of positive readings.
    stats.min = stats.count == 0 ? v : std::min(stats.min, v);
    stats.max = stats.count == 0 ? v : std::max(stats.max, v);
    sum += v;
    ++stats.count;
  });
  if (stats.count > 0) stats.mean = sum / stats.count;
  return stats;
}

std::vector<std::vector<TrendPoint>> TrendStore::Stretches(long long fromMs, long long toMs) const {
  std::vector<std::vector<TrendPoint>> stretches;
  bool open = false;
  ForSpan(fromMs, toMs, [&](const TrendPoint& p) {
    if (!p.reading.live) {
      open = false;
      return;
    }
    // After a live point at 1000 ms, one at 1750 continues the line and one at 1751 starts
    // another. Testing `open` first also keeps back() off an empty list.
    if (!open || p.timeMs - stretches.back().back().timeMs > kGapMs) stretches.emplace_back();
    stretches.back().push_back(p);
    open = true;
  });
  return stretches;
}

std::string TrendStore::Csv(long long fromMs, long long toMs) const {
  std::string text = instrument::CsvHeader();
  ForSpan(fromMs, toMs, [&](const TrendPoint& p) {
    if (p.reading.live) text += instrument::CsvLine(p.reading.time, p.reading);
  });
  return text;
}

}  // namespace tools
