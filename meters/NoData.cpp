#include "meters/NoData.h"

#include "meters/Case.h"

namespace meters {

namespace {
// Dark crimson: a warning on every hue of the case, and no colour of a face (black) or of a
// needle's wedge (pure reds).
constexpr vcl::TColor kWarning = vcl::RGB(130, 0, 40);
}  // namespace

void DrawNoData(vcl::TCanvas& canvas, Hue hue, std::string_view what, std::string_view reason) {
  DrawRowCase(canvas, hue);
  canvas.Brush().SetStyle(vcl::bsClear);
  canvas.Font().SetColor(kWarning);
  canvas.Font().SetName("Arial Narow CE");
  // Both in the scale band (rows 10-128), which every row shows whole: the words left of
  // the unit box, which reaches row 80; the reason under it, where the whole width is free.
  canvas.Font().SetSize(34);
  canvas.TextOut(30, 20, what);
  canvas.Font().SetSize(20);
  canvas.TextOut(30, 88, reason);
}

}  // namespace meters
