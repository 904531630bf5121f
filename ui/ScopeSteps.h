// The scope's steps of volts and time per division (1-2-5) with their texts, for the
// window's choices and the screen's status line.
#pragma once

#include <span>

namespace ui {

struct ScopeStep {
  double value;  // volts or seconds per division
  const char* text;
};

// clang-format off
inline constexpr ScopeStep kVoltSteps[] = {
    {0.001, "1 mV"}, {0.002, "2 mV"}, {0.005, "5 mV"}, {0.01, "10 mV"}, {0.02, "20 mV"}, {0.05, "50 mV"},
    {0.1, "100 mV"}, {0.2, "200 mV"}, {0.5, "500 mV"}, {1, "1 V"}, {2, "2 V"}, {5, "5 V"},
};
inline constexpr ScopeStep kTimeSteps[] = {
    {20e-6, "20 µs"}, {50e-6, "50 µs"}, {100e-6, "100 µs"}, {200e-6, "200 µs"}, {500e-6, "500 µs"},
    {1e-3, "1 ms"}, {2e-3, "2 ms"}, {5e-3, "5 ms"}, {10e-3, "10 ms"}, {20e-3, "20 ms"}, {50e-3, "50 ms"},
};
// clang-format on
inline constexpr int kDefaultVoltStep = 8;  // 500 mV
inline constexpr int kDefaultTimeStep = 5;  // 1 ms

// The text of the step nearest `value` ("500 mV").
inline const char* StepText(std::span<const ScopeStep> steps, double value) {
  const ScopeStep* best = &steps.front();
  for (const ScopeStep& s : steps)
    if ((s.value > value ? s.value / value : value / s.value) <
        (best->value > value ? best->value / value : value / best->value))
      best = &s;
  return best->text;
}

}  // namespace ui
