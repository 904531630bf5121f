// The entry point of kavolt-charts.so (ChartsModule.h).
#include "ui/ChartsModule.h"
#include "ui/SweepWindow.h"
#include "ui/TrendWindow.h"

// C linkage keeps the exported name unmangled, so it can be looked up by that name. The table is
// static, so the returned pointer outlives the call.
extern "C" __attribute__((visibility("default"))) const ui::ChartsModule* kavolt_charts_module() {
  static const ui::ChartsModule module = {
      [](tools::Feed& feed, QWidget* parent) -> QWidget* { return new ui::SweepWindow(feed, parent); },
      [](tools::Feed& feed, QWidget* parent) -> QWidget* { return new ui::TrendWindow(feed, parent); },
  };
  return &module;
}
