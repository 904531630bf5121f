// The program's window with the trend window open, for scripts/cpu-share: what the
// program does with "průběh měření…" chosen, and nothing else. With
// KAVOLT_TREND_FILLED=1 the window starts with an hour of readings before the live ones
// and shows the 60-minute span, as after an hour of measuring.
//   KAVOLT_TREND_FILLED=1 scripts/cpu-share build/bench/trend_open 30
#include <QComboBox>
#include <QPushButton>

#include "bench/TrendReadings.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/ToolWindows.h"
#include "ui/TrendWindow.h"
#include "vcl/TApplication.h"

int main(int argc, char** argv) {
  vcl::TApplication app(argc, argv);
  app.Initialize();
  app.CreateForm(Form1);
  auto* trend = qobject_cast<ui::TrendWindow*>(ui::OpenTool(*Form1, "trend"));
  if (!trend) return 1;
  if (qEnvironmentVariableIntValue("KAVOLT_TREND_FILLED")) {
    trend->span->setCurrentIndex(3);  // 60 min
    trend->hold->setChecked(true);
    long long t = -250 * bench::kHourBuffers, n = 0;
    while (t < 0) trend->Add(bench::TrendReading(n++), t += 250);
    trend->hold->setChecked(false);
  }
  const int code = app.Run();
  delete Form1;
  return code;
}
