// Program entry: read the command line; then either the window (initialise the
// application, create the main window, run the loop) or a measuring run without one.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Headless.h"
#include "app/Output.h"
#include "app/Signals.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "ui/MeasureLog.h"
#include "vcl/TApplication.h"

namespace {

// A desktop program needs a display; say so plainly instead of letting the toolkit abort.
bool DisplayAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) return true;
  return !qgetenv("DISPLAY").isEmpty() || !qgetenv("WAYLAND_DISPLAY").isEmpty();
}

// Which display the program tried, for the one line that says it could not be reached.
QByteArray DisplayName() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (platform.startsWith("wayland"))
    return "QT_QPA_PLATFORM=" + platform + ", WAYLAND_DISPLAY=" + qgetenv("WAYLAND_DISPLAY");
  if (!platform.isEmpty() && !platform.startsWith("xcb")) return "QT_QPA_PLATFORM=" + platform;
  return "DISPLAY=" + qgetenv("DISPLAY");
}

// While the application object is made, a display that is set but cannot be reached
// (no X server behind DISPLAY, ssh without X forwarding, Wayland without a compositor)
// makes the platform plugin explain itself in several lines and then abort. Its
// explanations are dropped and its abort becomes one line and exit status 1.
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    std::fprintf(stderr, "kavolt: the display cannot be reached (%s); start it from a desktop session\n",
                 DisplayName().constData());
    std::fflush(stderr);
    _exit(EXIT_FAILURE);
  }
  if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

}  // namespace

int main(int argc, char** argv) {
  app::GuardStandardOutput();
  const app::Parsed parsed = app::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.plan) {
    std::fprintf(stderr, "kavolt: %s\n", parsed.error.c_str());
    return app::kExitUsage;
  }
  const app::Plan& plan = *parsed.plan;
  switch (plan.mode) {
    case app::Mode::Help:
      return app::Print(app::HelpText(app::CzechMessages())).value_or(EXIT_SUCCESS);
    case app::Mode::Version:
      return app::Print(app::VersionText()).value_or(EXIT_SUCCESS);
    case app::Mode::Measure:
      return app::RunMeasure(plan, argc, argv);
    case app::Mode::Window:
      break;
  }
  // The window's own arguments are the program's name alone, as without options.
  int windowArgc = 1;
  if (!DisplayAvailable()) {
    std::fprintf(stderr,
                 "kavolt: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                 "start it from a desktop session\n");
    return EXIT_FAILURE;
  }
  qInstallMessageHandler(&StartupMessages);
  vcl::TApplication app(windowArgc, argv);
  qInstallMessageHandler(nullptr);
  // A signal closes every window, as their close buttons would, which ends the loop; a
  // second one ends the loop at once should a window have stayed open. One that comes
  // while the window is made waits in its pipe and closes the window once it is shown.
  int signalled = 0;
  app::EndOnSignals endOnSignals([&signalled](int signal) {
    if (signalled) QCoreApplication::exit(app::kExitSignalBase + signal);
    signalled = signal;
    QApplication::closeAllWindows();
  });
  app.Initialize();
  app.CreateForm(Form1);
  if (!plan.logPath.empty()) Form1->Log = std::make_unique<ui::MeasureLog>(plan.logPath, Form1);
  const int code = app.Run();
  delete Form1;
  Form1 = nullptr;
  return signalled ? app::kExitSignalBase + signalled : code;
}
