/*
 * Keeps samples in a deque ordered by time and answers questions about a part of it. Stats,
 * Stretches and Csv all start from Span, which copies the samples out, and each then leaves out
 * those that are not live. Span's binary search depends on Add being called in time order.
 */
#include "measure/Trend.h"

#include <algorithm>

namespace measure {

double RowValue(const Reading& reading, TrendRow row) {
  return row == TrendRow::Yellow ? reading.yellowMv : reading.blueMv;
}

void TrendStore::Add(const TrendSample& sample) {
  // Added before the trimming, so the loop stops at this sample at the latest and front() has
  // something to read.
  samples_.push_back(sample);
  while (samples_.front().timeMs < sample.timeMs - kKeepMs) samples_.pop_front();
}

std::vector<TrendSample> TrendStore::Span(long long fromMs, long long toMs) const {
  const auto first = std::lower_bound(samples_.begin(), samples_.end(), fromMs,
                                      [](const TrendSample& s, long long t) { return s.timeMs < t; });
  std::vector<TrendSample> span;
  for (auto i = first; i != samples_.end() && i->timeMs <= toMs; ++i) span.push_back(*i);
  return span;
}

TrendStats TrendStore::Stats(TrendRow row, long long fromMs, long long toMs) const {
  TrendStats stats;
  double sum = 0;
  for (const TrendSample& s : Span(fromMs, toMs)) {
    if (!s.live) continue;
    const double v = RowValue(s.reading, row);
    // The first live sample replaces the initial 0, which would otherwise win as the minimum of
    // positive readings.
    stats.min = stats.count == 0 ? v : std::min(stats.min, v);
    stats.max = stats.count == 0 ? v : std::max(stats.max, v);
    sum += v;
    ++stats.count;
  }
  if (stats.count > 0) stats.mean = sum / stats.count;
  return stats;
}

std::vector<std::vector<TrendSample>> TrendStore::Stretches(long long fromMs, long long toMs) const {
  std::vector<std::vector<TrendSample>> stretches;
  bool open = false;
  for (const TrendSample& s : Span(fromMs, toMs)) {
    if (!s.live) {
      open = false;
      continue;
    }
    // `open` is tested first, so back() is not called on an empty list. Samples 750 ms apart still
    // join; 751 ms starts a new stretch.
    if (!open || s.timeMs - stretches.back().back().timeMs > kGapMs) stretches.emplace_back();
    stretches.back().push_back(s);
    open = true;
  }
  return stretches;
}

std::string TrendStore::Csv(long long fromMs, long long toMs) const {
  std::string text = CsvHeader();
  for (const TrendSample& s : Span(fromMs, toMs))
    if (s.live) text += CsvLine(s.wallTime, s.reading);
  return text;
}

}  // namespace measure
