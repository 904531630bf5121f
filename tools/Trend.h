// The trend of the readings: one reading per capture buffer for the last hour, the
// statistics of a shown span, and the span as CSV with the measurement log's columns.
// The span's statistics are kept as it moves on (SpanStats), so a new reading costs what
// it adds, not the span's length; tools/TrendLines.h keeps what a plot draws the same way.
//
// A no-data span (the input delivering nothing: readings not live, or no reading for
// more than kGapMs) is a gap between stretches, never a line through zero; its readings
// count in no statistic and give no CSV line.
#pragma once

#include <deque>
#include <string>
#include <utility>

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
  void Reset();
  bool Empty() const { return points_.empty(); }

  // Each point added gets the next serial number, kept while it is stored (a reset does
  // not start them again), so that views can say which points they have taken.
  long long FirstSerial() const { return firstSerial_; }
  long long EndSerial() const { return firstSerial_ + static_cast<long long>(points_.size()); }
  const TrendPoint& At(long long serial) const { return points_[Index(serial)].point; }
  // The first serial with fromMs <= time (EndSerial() if none), and the first after toMs.
  long long SerialFrom(long long fromMs) const;
  long long SerialAfter(long long toMs) const;
  // How many times the store was emptied: a view's points are gone when it changes.
  long long Resets() const { return resets_; }

  // Calls `visit` with each point with fromMs <= time <= toMs, oldest first.
  template <typename Visit>
  void ForSpan(long long fromMs, long long toMs, Visit visit) const {
    for (long long s = SerialFrom(fromMs), end = SerialAfter(toMs); s < end; ++s) visit(At(s));
  }
  // The live readings' count and the sum of a row's shown values (millivolts) before
  // `serial` (any serial from FirstSerial() to EndSerial()): a span's are the difference
  // of its ends'.
  std::pair<long long, long double> Before(long long serial, instrument::Row row) const;
  // The log's header and one line per live point of the span.
  std::string Csv(long long fromMs, long long toMs) const;

 private:
  struct Stored {
    TrendPoint point;
    long long liveBefore = 0;                      // live readings before this one
    instrument::RowValues<long double> sumBefore;  // their values' sums, per row
  };
  std::size_t Index(long long serial) const { return static_cast<std::size_t>(serial - firstSerial_); }
  std::deque<Stored> points_;
  long long firstSerial_ = 0, resets_ = 0;
  // The same for all points so far: the next point's liveBefore and sumBefore.
  long long live_ = 0;
  instrument::RowValues<long double> sum_;
};

// The statistics of every input row over a span of the store, followed as the span moves
// on: each reading that enters or leaves costs a constant time (amortised: the lowest
// and highest values are kept in monotonic queues, the mean is a difference of the
// store's running sums). A span that moves back (a longer span chosen) is counted again.
class SpanStats {
 public:
  // The statistics of the span fromMs <= time <= toMs of `store`.
  void Follow(const TrendStore& store, long long fromMs, long long toMs);
  const TrendStats& operator[](instrument::Row row) const { return stats_[row]; }

 private:
  struct Extremes {
    // (serial, value) with values rising from the front (lows) or falling (highs): the
    // front is the extreme of the span, the rest its successors as the span moves on.
    std::deque<std::pair<long long, double>> lows, highs;
  };
  long long begin_ = 0, end_ = 0;  // the serials counted: begin_ <= serial < end_
  instrument::RowValues<Extremes> extremes_;
  instrument::RowValues<TrendStats> stats_;
};

}  // namespace tools
