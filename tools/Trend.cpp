#include "tools/Trend.h"

#include <algorithm>

namespace tools {

double RowValue(const Sample& sample, TrendRow row) {
  return row == TrendRow::Yellow ? sample.reading.yellowMv : sample.reading.blueMv;
}

void TrendStore::Add(const TrendPoint& point) {
  points_.push_back(point);
  while (points_.front().timeMs < point.timeMs - kKeepMs) points_.pop_front();
}

std::vector<TrendPoint> TrendStore::Span(long long fromMs, long long toMs) const {
  const auto first = std::lower_bound(points_.begin(), points_.end(), fromMs,
                                      [](const TrendPoint& p, long long t) { return p.timeMs < t; });
  std::vector<TrendPoint> span;
  for (auto i = first; i != points_.end() && i->timeMs <= toMs; ++i) span.push_back(*i);
  return span;
}

TrendStats TrendStore::Stats(TrendRow row, long long fromMs, long long toMs) const {
  TrendStats stats;
  double sum = 0;
  for (const TrendPoint& p : Span(fromMs, toMs)) {
    if (!p.Live()) continue;
    const double v = RowValue(p.sample, row);
    stats.min = stats.count == 0 ? v : std::min(stats.min, v);
    stats.max = stats.count == 0 ? v : std::max(stats.max, v);
    sum += v;
    ++stats.count;
  }
  if (stats.count > 0) stats.mean = sum / stats.count;
  return stats;
}

std::vector<std::vector<TrendPoint>> TrendStore::Stretches(long long fromMs, long long toMs) const {
  std::vector<std::vector<TrendPoint>> stretches;
  bool open = false;
  for (const TrendPoint& p : Span(fromMs, toMs)) {
    if (!p.Live()) {
      open = false;
      continue;
    }
    if (!open || p.timeMs - stretches.back().back().timeMs > kGapMs) stretches.emplace_back();
    stretches.back().push_back(p);
    open = true;
  }
  return stretches;
}

std::string TrendStore::Csv(long long fromMs, long long toMs) const {
  std::string text = measure::CsvHeader();
  for (const TrendPoint& p : Span(fromMs, toMs))
    if (p.Live()) text += measure::CsvLine(p.sample.time, p.sample.reading);
  return text;
}

}  // namespace tools
