// Small value types shared by the controls and the canvas.
#pragma once

#include <cstdint>
#include <functional>

class QObject;

namespace vcl {

// An 8-bit red, green, blue triple.
struct TColor {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const TColor&, const TColor&) = default;
};

constexpr TColor RGB(int r, int g, int b) {
  return TColor{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

constexpr TColor clBlack = RGB(0, 0, 0);
constexpr TColor clWhite = RGB(255, 255, 255);
constexpr TColor clYellow = RGB(255, 255, 0);
constexpr TColor clAqua = RGB(0, 255, 255);
constexpr TColor clRed = RGB(255, 0, 0);
constexpr TColor clLime = RGB(0, 255, 0);
// The colour of the window's own texts (labels beside the sliders).
constexpr TColor clWindowText = clBlack;

// An event with only its sender, as menus, sliders and forms raise it.
using TNotifyEvent = std::function<void(QObject* Sender)>;

}  // namespace vcl
