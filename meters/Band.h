// A band: a run of vertical lines, one per counter value i = from .. to (both included)
// in rising order, at x = 2i + xOffset from row y1 to row y2, in colour colourOf(i).
// Drawn with whatever pen width the canvas has (3 pixels in every band of the program,
// so neighbouring lines overlap by one column and the later one covers it).
#pragma once

#include "vcl/TCanvas.h"

namespace meters {

template <class ColourOf>
void Band(vcl::TCanvas& canvas, int from, int to, int xOffset, int y1, int y2, ColourOf colourOf) {
  for (int i = from; i <= to; ++i) {
    canvas.Pen().SetColor(colourOf(i));
    canvas.MoveTo(2 * i + xOffset, y1);
    canvas.LineTo(2 * i + xOffset, y2);
  }
}

// The rows y1..y2 of a row case's band shaded from the left edge to a peak at x = 400
// and back: left half i = low..low+200 at x = 2i - 2*low in level i, right half
// i = 0..200 at x = 2i + 400 in level (low + 200 - i). The peak level is low + 200.
template <class ColourOfLevel>
void ShadedBand(vcl::TCanvas& canvas, int low, int y1, int y2, ColourOfLevel colourOf) {
  Band(canvas, low, low + 200, -2 * low, y1, y2, [&](int i) { return colourOf(i); });
  Band(canvas, 0, 200, 400, y1, y2, [&](int i) { return colourOf(low + 200 - i); });
}

// The groove: grey Round(0.6 i) rising to 120 at x = 400 and falling again.
void Groove(vcl::TCanvas& canvas, int y1, int y2);

}  // namespace meters
