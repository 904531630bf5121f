/*
 * Shades a groove as two bands that meet at x = 400.
 */
#include "meters/Band.h"

#include "common/Numeric.h"
#include "meters/Hue.h"

namespace meters {

void Groove(vcl::TCanvas& canvas, int y1, int y2) {
  const auto level = [](int i) { return static_cast<int>(kavolt::Round(0.6L * i)); };
  Band(canvas, 0, 200, 0, y1, y2, [&](int i) { return Grey(level(i)); });
  // Runs from 120 - 0 = 120 down to 120 - 120 = 0 at x = 800.
  Band(canvas, 0, 200, 400, y1, y2, [&](int i) { return Grey(120 - level(i)); });
}

}  // namespace meters
