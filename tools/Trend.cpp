/*
 * Stores readings over time and answers for the statistics of a span of them. Each stored point
 * carries the count and sums of the live readings before it, so SpanStats gets a mean from the two
 * ends of a span and walks only through the points new to it for the extremes. Serial numbers tie
 * the two together: they go on through dropping and Reset, so a serial already counted never comes
 * to mean another point.
 */
#include "tools/Trend.h"

#include <algorithm>

#include "instrument/LogLine.h"

namespace tools {

namespace {

// The rows a trend follows: those read from an input channel.
bool Followed(const instrument::RowSpec& entry) { return entry.channel != nullptr; }

}  // namespace

void TrendStore::Add(const TrendPoint& point) {
  // Stored before this reading is added: values 10, 20, 30 get sums 0, 10, 30 and leave 60 as the
  // total.
  points_.push_back({point, live_, sum_});
  if (point.reading.live) {
    ++live_;
    for (const instrument::RowSpec& entry : instrument::Rows())
      if (Followed(entry)) sum_[entry.row] += point.reading.rows[entry.row].mv;
  }
  // Ends at the latest at the point just added, so the deque is never empty here. The running sums
  // keep the dropped values, which cancel out in a difference.
  while (points_.front().point.timeMs < point.timeMs - kKeepMs) {
    points_.pop_front();
    ++firstSerial_;
  }
}

void TrendStore::Reset() {
  // Has to come before the clear, which would make EndSerial() fall back to the old first serial.
  firstSerial_ = EndSerial();
  points_.clear();
  ++resets_;
  // Nothing refers to the sums any more: starting them again keeps them small, and their
  // differences exact to the last bits of a double.
  live_ = 0;
  sum_ = {};
}

long long TrendStore::SerialFrom(long long fromMs) const {
  // Both searches rely on time order. With times 100, 200, 200, 300, SerialFrom(200) is the second
  // point and SerialAfter(200) the fourth, so equal times are all included.
  const auto i = std::lower_bound(points_.begin(), points_.end(), fromMs,
                                  [](const Stored& p, long long t) { return p.point.timeMs < t; });
  return firstSerial_ + (i - points_.begin());
}

long long TrendStore::SerialAfter(long long toMs) const {
  const auto i = std::upper_bound(points_.begin(), points_.end(), toMs,
                                  [](long long t, const Stored& p) { return t < p.point.timeMs; });
  return firstSerial_ + (i - points_.begin());
}

std::pair<long long, long double> TrendStore::Before(long long serial, instrument::Row row) const {
  // The end serial has no stored point; the totals so far stand for it.
  if (serial >= EndSerial()) return {live_, sum_[row]};
  const Stored& p = points_[Index(serial)];
  return {p.liveBefore, p.sumBefore[row]};
}

std::string TrendStore::Csv(long long fromMs, long long toMs) const {
  std::string text = instrument::CsvHeader();
  ForSpan(fromMs, toMs, [&](const TrendPoint& p) {
    if (p.reading.live) text += instrument::CsvLine(p.reading.time, p.reading);
  });
  return text;
}

void SpanStats::Follow(const TrendStore& store, long long fromMs, long long toMs) {
  const long long begin = store.SerialFrom(fromMs), end = store.SerialAfter(toMs);
  // A span that grew backwards (or was emptied): counted again from its start.
  if (begin < begin_ || end < end_) end_ = begin;
  for (const instrument::RowSpec& entry : instrument::Rows()) {
    if (!Followed(entry)) continue;
    Extremes& e = extremes_[entry.row];
    if (end_ == begin) e.lows.clear(), e.highs.clear();
    for (auto* queue : {&e.lows, &e.highs})
      while (!queue->empty() && queue->front().first < begin) queue->pop_front();
    for (long long s = std::max(end_, begin); s < end; ++s) {
      const instrument::Reading& reading = store.At(s).reading;
      if (!reading.live) continue;
      // Values 5, 3, 4 leave lows 3, 4 and highs 5, 4. An equal older value goes too, since the
      // newer one stays in the span longer.
      const double v = reading.rows[entry.row].mv;
      while (!e.lows.empty() && e.lows.back().second >= v) e.lows.pop_back();
      while (!e.highs.empty() && e.highs.back().second <= v) e.highs.pop_back();
      e.lows.emplace_back(s, v);
      e.highs.emplace_back(s, v);
    }
    const auto [liveTo, sumTo] = store.Before(end, entry.row);
    const auto [liveFrom, sumFrom] = store.Before(begin, entry.row);
    TrendStats& st = stats_[entry.row];
    // From the sums 0, 10, 30 and total 60, the last two readings give count 2 and mean (60 - 10)
    // / 2 = 25.
    st.count = static_cast<int>(liveTo - liveFrom);
    st.min = st.count ? e.lows.front().second : 0;
    st.max = st.count ? e.highs.front().second : 0;
    st.mean = st.count ? static_cast<double>((sumTo - sumFrom) / st.count) : 0;
  }
  // Updated after the loop, because every row has to start from the same old end_.
  begin_ = begin;
  end_ = end;
}

}  // namespace tools
