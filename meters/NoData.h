// The case of a needle row whose data is missing: the row's case with no face and no
// needle, and across it, in large dark crimson letters, "žádná data" (or what the row lacks)
// and the reason under it. Without scale, numbers or needle, nothing on it reads as a value.
#pragma once

#include <string_view>

#include "meters/Hue.h"
#include "vcl/TCanvas.h"

namespace meters {

// Paints the case anew and the two lines on it; an empty reason leaves the lower band plain.
void DrawNoData(vcl::TCanvas& canvas, Hue hue, std::string_view what, std::string_view reason);
// `what` and `reason` are UTF-8.

}  // namespace meters
