// The tool windows that draw plots (the frequency response, the trend, the scope, the
// generator and the spectrum) draw with Qt Charts or their own painting; Qt Charts with
// the OpenGL libraries under it is half a dozen libraries and over a MiB to load and
// link at every start, for windows that most starts never open. So the program builds
// them into a module of their own, kavolt-charts.so (in the program's module folder, as
// kavolt-alsa.so), loaded the first time one of them opens. The module links Qt Charts
// alone and uses the program's own code, which the program exports to it. The tests
// link the windows in (kavolt_tool_windows), and then no module is loaded.
//
// Window thread only.
#pragma once

#include <QString>
#include <span>
#include <string_view>

class QWidget;

namespace tools {
class Feed;
}

namespace ui {

// One window of the module: its name (the tool table's moduleWindow) and its maker.
struct ModuleWindow {
  std::string_view name;
  QWidget* (*make)(tools::Feed& feed, QWidget* parent);
};

// What the module offers (its entry point kavolt_charts_module returns it).
struct ChartsModule {
  std::span<const ModuleWindow> windows;
};

// The windows' code: linked in, else the module, loaded on first use. nullptr where the
// module cannot be loaded, with `why` set (the dynamic linker's words).
const ChartsModule* Charts(QString& why);

}  // namespace ui
