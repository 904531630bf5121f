/*
 * Builds the instrument case from shaded bands and grooves drawn with the canvas's shared pen.
 * DrawScaleBand leaves the pen width to its caller; the other public functions set it themselves.
 */
#include "meters/Case.h"

#include "meters/Band.h"

namespace meters {

namespace {

void RimRows(vcl::TCanvas& canvas, int y1, int y2) {
  ShadedBand(canvas, 0, y1, y2, [](int v) { return Grey(v); });
}

}  // namespace

void DrawRim(vcl::TCanvas& canvas) {
  canvas.Pen().SetWidth(3);
  RimRows(canvas, 1, 8);
}

void DrawScaleBand(vcl::TCanvas& canvas, Hue hue, int top, int bottom) {
  // Levels peak at 55 + 200 = 255; a higher start would wrap to dark in Tone.
  ShadedBand(canvas, 55, top, bottom, [hue](int v) { return Tone(hue, v); });
}

void DrawRowCase(vcl::TCanvas& canvas, Hue hue) {
  canvas.Pen().SetWidth(3);
  RimRows(canvas, 1, 8);
  DrawScaleBand(canvas, hue, 10, 128);
  Groove(canvas, 131, 132);
  ShadedBand(canvas, 40, 135, 183, [hue](int v) { return Tone(hue, v); });
  Groove(canvas, 186, 189);
  canvas.Pen().SetColor(vcl::clWhite);
  // The pen stays white and 1 wide on return, so later bands must set their width again.
  canvas.Pen().SetWidth(1);
  canvas.MoveTo(0, 192);
  canvas.LineTo(800, 192);
}

void DrawFooter(vcl::TCanvas& canvas) {
  canvas.Pen().SetWidth(3);
  RimRows(canvas, 0, 20);
}

}  // namespace meters
