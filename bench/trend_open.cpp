// The program's window with the trend window open, for scripts/cpu-share: what the
// program does with "průběh měření…" chosen, and nothing else. With
// KAVOLT_TREND_FILLED=1 the window shows the 60-minute span and starts with an hour of
// the input before the live readings: the first live reading, held for that hour (a
// steady input measured for an hour).
//   KAVOLT_TREND_FILLED=1 scripts/cpu-share build/bench/trend_open 30
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>

#include "bench/TrendReadings.h"
#include "instrument/Instrument.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/ToolWindows.h"
#include "ui/TrendWindow.h"
#include "vcl/TApplication.h"

int main(int argc, char** argv) {
  vcl::TApplication app(argc, argv);
  app.Initialize();
  app.CreateForm(Form1);
  const bool filled = qEnvironmentVariableIntValue("KAVOLT_TREND_FILLED") != 0;
  if (filled) {  // the streams start and the first captured data arrives (up to ~2.3 s here)
    QElapsedTimer waited;
    waited.start();
    while (!Form1->Engine->Current().live && waited.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  auto* trend = qobject_cast<ui::TrendWindow*>(ui::OpenTool(*Form1, "trend"));
  if (!trend) return 1;
  if (filled) {
    const instrument::Reading reading = Form1->Engine->Current();
    trend->span->setCurrentIndex(3);  // 60 min
    trend->hold->setChecked(true);
    // Ending a second before the window's clock starts counting its own readings.
    for (long long t = -250 * bench::kHourBuffers; t < -1000; t += 250) trend->Add(reading, t);
    trend->hold->setChecked(false);
  }
  const int code = app.Run();
  delete Form1;
  return code;
}
