// Auto-ranging of a needle meter: the range is picked from the value alone (no
// hysteresis), lower bounds inclusive; the needle target is x = Round(v * k + c) in
// extended precision, not clamped to the canvas.
//
// One update (UpdateMeter), in this order:
//   1. r := the range whose interval holds the value
//   2. if the face state is not r and the row is not suppressed: paint r's face
//   3. target x := Round(v * k + c) with r's k and c
//   4. face state := r (also while suppressed)
//   5. rows with unit texts: show r's unit ("mV" or "V")
//   6. if the row is not suppressed: draw the needle (it moves only if drawn x != target)
//   7. drawn x := target (also while suppressed)
#pragma once

#include <cstdint>
#include <span>

namespace meters {

// A meter's face state: no face recorded, or one of the ranges.
enum class Range { None, mV10, mV30, mV300, V1, V3, V10, V30 };

struct RangeRow {
  Range range;
  double lowerBound;  // mV, inclusive; the first row takes everything below the second
  long double k, c;
  const char* unit;  // the yellow meter's unit label text, or nullptr
};

extern const std::span<const RangeRow> kYellowRanges;
// The blue and the source meter share bounds, k and c.
extern const std::span<const RangeRow> kVoltRanges;

// The row whose interval holds `value` (millivolts, not negative).
const RangeRow& FindRange(std::span<const RangeRow> table, double value);

// Round(value * k + c), kept within +-1e9.
std::int32_t NeedleTarget(const RangeRow& row, double value);

// What an update asks of the row's canvas and window.
class MeterPainter {
 public:
  virtual ~MeterPainter() = default;
  virtual void PaintFace(Range range) = 0;
  virtual void DrawNeedle() = 0;
  virtual void ShowUnit(const char* /*text*/) {}
};

// A meter's ranging state, as the window keeps it.
struct MeterState {
  Range& face;
  std::int32_t& needleX;
  std::int32_t& needleDrawnX;
};

// One update of a meter; returns the range row chosen.
const RangeRow& UpdateMeter(std::span<const RangeRow> table, double value, bool analogOff, MeterState state,
                            MeterPainter& painter);

}  // namespace meters
