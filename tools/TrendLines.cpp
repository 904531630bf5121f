#include "tools/TrendLines.h"

#include <algorithm>
#include <cmath>

namespace tools {

long long TrendLines::Column(long long timeMs) const {
  return static_cast<long long>(std::floor(static_cast<double>(timeMs) / columnMs_));
}

TrendLines::Change TrendLines::Follow(const TrendStore& store, long long fromMs, long long toMs,
                                      double columnMs) {
  Change change;
  long long begin = store.SerialFrom(fromMs);
  if (columnMs != columnMs_ || store.Resets() != resets_ || fromMs < fromMs_ || toMs < toMs_) {
    change.all = true;
    columnMs_ = columnMs;
    resets_ = store.Resets();
    for (auto& nodes : nodes_.values) nodes.clear();
    open_ = false;
    // The reading before the span too: a line that runs on into it enters at the edge.
    end_ = std::max(store.FirstSerial(), begin - 1);
  }
  fromMs_ = fromMs;
  toMs_ = toMs;
  for (auto& nodes : nodes_.values)
    while (!nodes.empty() && nodes.front().lastMs < fromMs &&
           (nodes.size() == 1 || nodes[1].lastMs < fromMs || nodes[1].stretch != nodes.front().stretch))
      nodes.pop_front();
  // What lay between is out of the span (or gone from the store): no line runs on from it.
  if (end_ < std::max(begin - 1, store.FirstSerial())) {
    end_ = begin;
    open_ = false;
  }
  const long long end = store.SerialAfter(toMs);
  // New readings change their columns and the line from each row's newest node to them.
  if (end_ < end && !change.all) {
    change.fromColumn = Column(store.At(end_).timeMs);
    for (const auto& nodes : nodes_.values)
      if (!nodes.empty()) change.fromColumn = std::min(change.fromColumn, nodes.back().column);
  }
  for (; end_ < end; ++end_) Take(store.At(end_));
  return change;
}

void TrendLines::Take(const TrendPoint& point) {
  if (!point.reading.live) {
    open_ = false;
    return;
  }
  if (!open_ || point.timeMs - lastLiveMs_ > TrendStore::kGapMs) ++stretch_;
  open_ = true;
  lastLiveMs_ = point.timeMs;
  const long long column = Column(point.timeMs);
  for (const instrument::RowSpec& entry : instrument::Rows()) {
    if (!entry.channel) continue;
    const Point p{point.timeMs, point.reading.rows[entry.row].mv};
    std::deque<Node>& nodes = nodes_[entry.row];
    if (nodes.empty() || nodes.back().column != column || nodes.back().stretch != stretch_) {
      nodes.push_back({column, stretch_, p, p, p.timeMs});
      continue;
    }
    Node& node = nodes.back();
    if (p.mv < node.low.mv) node.low = p;
    if (p.mv > node.high.mv) node.high = p;
    node.lastMs = p.timeMs;
  }
}

}  // namespace tools
