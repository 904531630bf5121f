// What a plot draws of the trend's store: each stretch without a gap as one line, its
// readings decimated to the plot's pixel columns, so that an hour (14400 buffers) is at
// most two points per column and no peak is lost: each column's lowest and highest
// reading, in time order. The columns are a fixed grid of time (column n holds the
// readings with n <= time / columnMs < n + 1), so that a picture moved by whole columns
// keeps what it drew: a new reading changes its own column and nothing before it. The
// lines are made again only when the grid, the store or the span (moving back) start anew.
// Window thread (the store's).
#pragma once

#include <deque>
#include <limits>

#include "tools/Trend.h"

namespace tools {

class TrendLines {
 public:
  struct Point {
    long long timeMs = 0;
    double mv = 0;
  };
  // One column's part of one stretch: its lowest and highest reading (the same one when it
  // holds a single value), drawn in time order.
  struct Node {
    long long column = 0, stretch = 0;
    Point low, high;
    long long lastMs = 0;  // the newest reading in it
  };
  // What Follow changed: everything, or the columns from `fromColumn` on (none when it is
  // kNone): the new readings' and those of the nodes their lines come from.
  static constexpr long long kNone = std::numeric_limits<long long>::max();
  struct Change {
    bool all = false;
    long long fromColumn = kNone;
  };

  // The lines of the span fromMs <= time <= toMs of `store` on a grid of columnMs.
  Change Follow(const TrendStore& store, long long fromMs, long long toMs, double columnMs);
  // Each input row's nodes, oldest first (the one before fromMs kept while its line runs on).
  const std::deque<Node>& Nodes(instrument::Row row) const { return nodes_[row]; }
  long long Column(long long timeMs) const;
  double ColumnMs() const { return columnMs_; }

 private:
  void Take(const TrendPoint& point);

  double columnMs_ = 0;
  long long resets_ = -1, fromMs_ = 0, toMs_ = 0;
  long long end_ = 0;  // the serials taken end here
  long long stretch_ = 0, lastLiveMs_ = 0;
  bool open_ = false;  // the last reading taken was live: a stretch runs
  instrument::RowValues<std::deque<Node>> nodes_;
};

}  // namespace tools
