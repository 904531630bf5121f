/*
 * Moves a meter's needle on a canvas that keeps its old picture: the old needle is painted over
 * first, then the new one is drawn. EraseWindowOf turns the last drawn x into counter ranges,
 * DrawNeedle repaints them through Band with tones of the row's hue, and Line draws the edges and
 * the wedge. The caller keeps the drawn x between calls, as it is the only record of what has to
 * be erased.
 */
#include "meters/Needle.h"

#include "common/Numeric.h"
#include "meters/Band.h"

namespace meters {

namespace {

void Line(vcl::TCanvas& canvas, vcl::TColor colour, int x1, int y1, int x2, int y2) {
  canvas.Pen().SetColor(colour);
  canvas.MoveTo(x1, y1);
  canvas.LineTo(x2, y2);
}

}  // namespace

EraseWindow EraseWindowOf(std::int32_t drawn) {
  // The halves survive until Round. For drawn 300 the counters run 168..210, so x = 256..340,
  // which spans a left-facing needle's feet at 263 and 338.
  const long double d = drawn;
  return EraseWindow{static_cast<int>(kavolt::Round(d / 2 + 18)), static_cast<int>(kavolt::Round(d / 2 + 60)),
                     drawn <= 390, drawn > 410};
}

void DrawNeedle(vcl::TCanvas& canvas, const NeedleRow& row, std::int32_t target, std::int32_t& drawn) {
  const std::int64_t t = target, d = drawn;
  if (d == t) return;
  const Hue hue = row.hue;
  canvas.Pen().SetWidth(3);
  const EraseWindow erase = EraseWindowOf(drawn);
  if (erase.left) {
    Band(canvas, erase.lo, erase.hi, -80, 135, 173, [hue](int i) { return Tone(hue, i); });
  }
  if (erase.right) {
    // (225 - i) mod 256 taken non-negative: one level brighter than the case right of
    // the middle; the centre strip covers the columns where it is far off.
    Band(canvas, erase.lo, erase.hi, -80, 135, 173, [hue](int i) { return Tone(hue, 225 - i); });
  }
  // The two strips meet at x = 400 in the same level, 240: i = 240 ends the first and j = 0 starts
  // the second.
  Band(canvas, 210, 240, -80, 135, 173, [hue](int i) { return Tone(hue, i); });
  Band(canvas, 0, 30, 400, 135, 173, [hue](int j) { return Tone(hue, 240 - j); });

  canvas.Pen().SetWidth(4);
  const int x = target;
  if (t <= 400) {
    Line(canvas, vcl::clYellow, x, 136, x - 37, 173);
    Line(canvas, vcl::clBlack, x + 2, 137, x + 38, row.shadowEndY);
  } else {
    Line(canvas, vcl::clBlack, x - 1, 137, x - 37, 173);
    Line(canvas, vcl::clYellow, x, 136, x + 37, 173);
  }
  for (int k = 0; k <= 18; ++k) {
    // The brightest red, 240, lies beside the yellow edge: at k = 0 (foot x - 36) facing left, at
    // k = 18 (foot x + 36) facing right.
    const int red = t <= 400 ? 240 - 5 * k : 150 + 5 * k;
    Line(canvas, vcl::RGB(red, 0, 0), x, 137, x + 4 * k - 36, 173);
  }
  drawn = target;
}

}  // namespace meters
