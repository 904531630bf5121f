// Colours of the meter rows. For a level v: grey v = (v, v, v), yellow tone v = (v, v, 0),
// cyan tone v = (0, v, v). The row hue is the yellow tone on the yellow row, the cyan tone
// on the blue row and grey on the source row.
#pragma once

#include "vcl/Types.h"

namespace meters {

enum class Hue { Grey, Yellow, Cyan };

// The colour of level v (taken mod 256, so a level never leaves 0..255).
constexpr vcl::TColor Tone(Hue hue, int v) {
  const int level = ((v % 256) + 256) % 256;
  switch (hue) {
    case Hue::Yellow:
      return vcl::RGB(level, level, 0);
    case Hue::Cyan:
      return vcl::RGB(0, level, level);
    case Hue::Grey:
      break;
  }
  return vcl::RGB(level, level, level);
}

constexpr vcl::TColor Grey(int v) { return Tone(Hue::Grey, v); }

}  // namespace meters
