// The sweep and trend windows of the main window's "návod" menu. They read the window's
// engine through one tools::EngineFeed, made with the first of them; while a tool holds
// the generator, the source row's readouts show what plays. One window of each kind at
// a time; window thread only.
#pragma once

class QWidget;
class TForm1;

namespace ui {

// The window, shown and raised; nullptr (and a note beside the main window) where the
// windows' module cannot be loaded (ChartsModule.h).
QWidget* OpenSweepWindow(TForm1& form);
QWidget* OpenTrendWindow(TForm1& form);

}  // namespace ui
