// The needle of a meter: a red wedge in the lower band with its apex at (T, 137), a yellow
// highlight line along one edge and a black shadow line along the other. It faces left
// (highlight on the left) for T <= 400 and right for T > 400.
//
// A move from the drawn x D to the target T (nothing when they are equal):
//   - erase: 43 lines of the lower band around D (i = Round(D/2 + 18) .. Round(D/2 + 60),
//     x = 2i - 80, rows 135-173), in level i left of the middle (D <= 390) or level
//     (225 - i) mod 256 right of it (D > 410); none for D in 391..410
//   - the centre strip x 340-460 in the band's own levels
//   - highlight and shadow lines (4-pixel pen), then 19 wedge lines in a red ramp
// The drawn x becomes T.
#pragma once

#include <cstdint>

#include "meters/Hue.h"
#include "vcl/TCanvas.h"

namespace meters {

struct NeedleRow {
  Hue hue;
  int shadowEndY;  // bottom row of the shadow line of a left-facing needle
};

inline constexpr NeedleRow kYellowNeedle{Hue::Yellow, 183};
inline constexpr NeedleRow kBlueNeedle{Hue::Cyan, 173};
inline constexpr NeedleRow kSourceNeedle{Hue::Grey, 183};

// The counter range of the erase window for a drawn x (empty for D in 391..410).
struct EraseWindow {
  int lo, hi;
  bool left, right;
};
EraseWindow EraseWindowOf(std::int32_t drawn);

void DrawNeedle(vcl::TCanvas& canvas, const NeedleRow& row, std::int32_t target, std::int32_t& drawn);

}  // namespace meters
