// The instrument case of a meter row: horizontal bands of shaded vertical lines, darkest
// at the edges and brightest at x = 400. From the top: the rim (rows 1-8, grey 0-200),
// the scale band (10-128, hue 55-255), the groove (131-132, grey 0-120), the lower band
// where the needle moves (135-183, hue 40-240), the bottom groove (186-189) and a white
// edge line at row 192. What falls below the canvas is clipped.
#pragma once

#include "meters/Hue.h"
#include "vcl/TCanvas.h"

namespace meters {

// Paints a row case in the row's hue. The caller repaints the window first if it wants
// the window to show its current content before the case is painted.
void DrawRowCase(vcl::TCanvas& canvas, Hue hue);

// The top rim alone (rows 1-8), as the strip below the source row shows it.
void DrawRim(vcl::TCanvas& canvas);

// The grey footer strip: rows 0-20, grey 0 → 200 → 0.
void DrawFooter(vcl::TCanvas& canvas);

// The scale band of a face: rows 10..bottom in the hue's levels 55 → 255 → 55.
void DrawScaleBand(vcl::TCanvas& canvas, Hue hue, int top, int bottom);

}  // namespace meters
