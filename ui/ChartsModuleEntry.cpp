// The entry point of kavolt-charts.so (ChartsModule.h): its windows by name.
#include "ui/ChartsModule.h"
#include "ui/GeneratorWindow.h"
#include "ui/ScopeWindow.h"
#include "ui/SpectrumWindow.h"
#include "ui/SweepWindow.h"
#include "ui/TrendWindow.h"

namespace {

// Pairs each window name with an instantiation of one template, so differently typed constructors
// share a single function pointer type and callers handle plain QWidget pointers.
template <class Window>
QWidget* Make(tools::Feed& feed, QWidget* parent) {
  return new Window(feed, parent);
}

const ui::ModuleWindow kWindows[] = {
    {"sweep", Make<ui::SweepWindow>},       {"trend", Make<ui::TrendWindow>},
    {"scope", Make<ui::ScopeWindow>},       {"generator", Make<ui::GeneratorWindow>},
    {"spectrum", Make<ui::SpectrumWindow>},
};

}  // namespace

// C linkage keeps the symbol unmangled, so it can be looked up by this exact name.
extern "C" __attribute__((visibility("default"))) const ui::ChartsModule* kavolt_charts_module() {
  // Static because the caller keeps a pointer; the span views kWindows without copying it.
  static const ui::ChartsModule module{kWindows};
  return &module;
}
