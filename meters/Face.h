// Scale faces: one routine paints any of the seventeen faces from its description.
//
// A face repaints the scale band (rows 10 to its bottom row), draws black tick families
// (ticks i = 0..n at x = a*i + 50, pen width w, rows y1 → y2) and black labels in
// "Arial Narow CE" at the face's size in points with a clear brush, each with its top left
// corner at (x, y). Zero is at x = 50; full scale at x = 750 (ticks 14, 35, 70 apart) or
// x = 740 (ticks 23, 115, 230 apart). Decimal labels are their digits ("01") with a
// separate "." about 32 pixels to the right, so "0.1" reads right.
//
// The 30 V faces have their own look (a cyan or grey band under a groove, layout B's
// ticks hanging down from the top, labels "0", "10", "20", "30" under them) and, like
// every other face, stay inside rows 10 to 128, so that the next face wipes them whole.
#pragma once

#include <span>

#include "meters/Hue.h"
#include "meters/Ranging.h"
#include "vcl/TCanvas.h"

namespace meters {

struct TickFamily {
  int n, a, w, y1, y2;
};

struct Label {
  const char* text;
  int x, y;
};

struct FaceDesign {
  int bandBottom;  // 128, or 148 on the yellow 10 V face
  bool ownBand;    // the 30 V faces: band in bandHue with a groove above
  Hue bandHue;     // for ownBand faces only
  std::span<const TickFamily> ticks;
  int fontSize;  // points
  std::span<const Label> labels;
};

// The face of a row's range (yellow: 10 mV .. 30 V; blue and source: 300 mV .. 30 V).
const FaceDesign& YellowFace(Range range);
const FaceDesign& BlueFace(Range range);
const FaceDesign& SourceFace(Range range);

// Paints a face in the row's hue (the hue of the scale band that it repaints).
void DrawFace(vcl::TCanvas& canvas, Hue rowHue, const FaceDesign& face);

}  // namespace meters
