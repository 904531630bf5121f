// The sweep and trend windows of the main window's "návod" menu. They read the window's
// engine through one tools::EngineFeed, made with the first of them; while a tool holds
// the generator, the source row's readouts show what plays. One window of each kind at
// a time; window thread only.
#pragma once

class TForm1;

namespace ui {

class SweepWindow;
class TrendWindow;

SweepWindow* OpenSweepWindow(TForm1& form);
TrendWindow* OpenTrendWindow(TForm1& form);

}  // namespace ui
