// The tool windows of the main window's "návod" menu, one entry each in one table (its
// menu caption, the main window's name for its item, how the window is made and where
// its code is); the menu is built from it. The windows that draw plots live in the
// module of tool windows (ChartsModule.h), loaded the first time one of them opens, and
// read the window's engine through one tools::EngineFeed, made with the first of them;
// while a tool holds the generator, the source row's readouts show what plays. One
// window of each kind at a time; window thread only.
#pragma once

#include <QString>
#include <span>

class QWidget;
class TForm1;

namespace vcl {
class TMenuItem;
}

namespace ui {

struct Tool {
  QString caption;                      // in the "návod" menu
  vcl::TMenuItem* TForm1::*item;        // the main window's name for the menu item
  const char* moduleWindow;             // the module's name of the window, or nullptr:
  void (*openInProgram)(TForm1& form);  // a window of the program's own, opened so
};

// In menu order, after the instructions.
std::span<const Tool> ToolTable();

// The tool's window, shown and raised; nullptr for one of the program's own, and where
// the module cannot be loaded (then a note is shown beside the main window).
QWidget* OpenTool(TForm1& form, const Tool& tool);
// The tool whose module window is named `moduleWindow` (e.g. "sweep"), opened.
QWidget* OpenTool(TForm1& form, const char* moduleWindow);

}  // namespace ui
