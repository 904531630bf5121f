/*
 * Turns a value in millivolts into a range, a face and a needle position. UpdateMeter looks up the
 * row with FindRange, gets the target from NeedleTarget and tells the painter what to show, while
 * the references in MeterState carry the result back to the caller. The state is written even when
 * painting is suppressed, so it follows the value and not the canvas.
 */
#include "meters/Ranging.h"

#include <algorithm>
#include <limits>

#include "common/Numeric.h"

namespace meters {

namespace {

constexpr double kLowest = -std::numeric_limits<double>::infinity();

constexpr RangeRow kYellow[] = {
    {Range::mV10, kLowest, 70.0L, 50.0L, "mV"},    {Range::mV30, 10.0, 23.3433L, 50.0L, "mV"},
    {Range::mV300, 30.0, 2.33433L, 50.0L, "V"},    {Range::V1, 300.0, 0.701L, 50.0L, "V"},
    {Range::V3, 1000.0, 0.233433L, 50.0L, "V"},    {Range::V10, 3000.0, 0.0701L, 50.0L, "V"},
    {Range::V30, 10000.0, 0.0233433L, 50.0L, "V"},
};

constexpr RangeRow kVolt[] = {
    {Range::mV300, kLowest, 2.33433L, 50.0L, nullptr}, {Range::V1, 300.0, 0.742L, 10.0L, nullptr},
    {Range::V3, 1000.0, 0.233433L, 50.0L, nullptr},    {Range::V10, 3000.0, 0.0701L, 50.0L, nullptr},
    {Range::V30, 10000.0, 0.0233433L, 50.0L, nullptr},
};

}  // namespace

const std::span<const RangeRow> kYellowRanges(kYellow);
const std::span<const RangeRow> kVoltRanges(kVolt);

// The last row whose bound is reached wins, so a table must be sorted by rising lowerBound and
// hold at least one row. In kYellow, 300 passes four bounds and ends at V1.
const RangeRow& FindRange(std::span<const RangeRow> table, double value) {
  const RangeRow* found = &table.front();
  for (const RangeRow& row : table) {
    if (value >= row.lowerBound) found = &row;
  }
  return *found;
}

std::int32_t NeedleTarget(const RangeRow& row, double value) {
  // Far beyond any canvas, the limit keeps the needle's own arithmetic from overflowing.
  constexpr long double kLimit = 1e9L;
  // For 300 mV the V1 rows give 300 * 0.701 + 50 = 260.3, so 260, in kYellow and 300 * 0.742 + 10
  // = 232.6, so 233, in kVolt.
  const long double x = std::clamp(value * row.k + row.c, -kLimit, kLimit);
  return static_cast<std::int32_t>(kavolt::Round(x));
}

const RangeRow& UpdateMeter(std::span<const RangeRow> table, double value, bool analogOff, MeterState state,
                            MeterPainter& painter) {
  const RangeRow& row = FindRange(table, value);
  // Has to come before state.face is overwritten below. A range entered while suppressed is
  // recorded without being painted, so a later update in that range does not ask for its face.
  if (state.face != row.range && !analogOff) painter.PaintFace(row.range);
  state.needleX = NeedleTarget(row, value);
  state.face = row.range;
  if (row.unit) painter.ShowUnit(row.unit);
  if (!analogOff) painter.DrawNeedle();
  state.needleDrawnX = state.needleX;
  return row;
}

}  // namespace meters
