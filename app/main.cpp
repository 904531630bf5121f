// Program entry: read the command line; then either the window (initialise the
// application, create the main window, run the loop) or a measuring run without one.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/AnalyseCommand.h"
#include "app/CalibrateCommand.h"
#include "app/CommandLine.h"
#include "app/Desktop.h"
#include "app/Headless.h"
#include "app/Output.h"
#include "app/Signals.h"
#include "app/SweepCommand.h"
#include "common/Messages.h"
#include "ui/D_L_R_G_Z_U_Up.h"
#include "vcl/Fonts.h"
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
// makes the platform plugin, and the libraries under it, explain themselves in several
// lines and then abort. Standard error is held in a memory file meanwhile (libwayland
// writes straight to the descriptor, past Qt's message handler): an abort becomes the
// program's one line, on the real standard error, and exit status 1; once the object is
// made, what was held follows, less the platform plugin's own notes.
int realStandardError = STDERR_FILENO;

void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtFatalMsg) {
    dprintf(
        realStandardError, "kavolt: %s\n",
        kavolt::Say(kavolt::Message{"displej nelze zastihnout (%1); spusťte program v grafickém sezení",
                                    "the display cannot be reached (%1); start it from a desktop session"},
                    DisplayName().toStdString())
            .c_str());
    _exit(EXIT_FAILURE);
  }
  if (context.category && std::strncmp(context.category, "qt.qpa", 6) == 0) return;
  std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

class HeldStandardError {
 public:
  HeldStandardError() {
    held_ = memfd_create("kavolt-start", MFD_CLOEXEC);
    realStandardError = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (held_ < 0 || realStandardError < 0 || dup2(held_, STDERR_FILENO) < 0) Release();
  }
  ~HeldStandardError() { Release(); }

 private:
  void Release() {
    std::fflush(stderr);
    if (realStandardError != STDERR_FILENO && realStandardError >= 0) {
      dup2(realStandardError, STDERR_FILENO);
      close(realStandardError);
    }
    realStandardError = STDERR_FILENO;
    if (held_ < 0) return;
    char text[4096];
    ssize_t n = 0;
    for (off_t at = 0; (n = pread(held_, text, sizeof text, at)) > 0; at += n)
      if (write(STDERR_FILENO, text, static_cast<std::size_t>(n)) != n) break;
    close(held_);
    held_ = -1;
  }
  int held_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  app::EndAtOnceOnSignals();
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
    case app::Mode::Sweep:
      return app::RunSweep(plan, argc, argv);
    case app::Mode::Spectrum:
      return app::RunSpectrum(plan, argc, argv);
    case app::Mode::Calibrate:
      return app::RunCalibrate(plan, argc, argv);
    case app::Mode::Window:
      break;
  }
  // The window's own arguments are the program's name alone, as without options.
  int windowArgc = 1;
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "kavolt: %s\n",
                 kavolt::Say("nenalezen žádný displej (DISPLAY ani WAYLAND_DISPLAY nejsou nastaveny); "
                             "spusťte program v grafickém sezení",
                             "no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                             "start it from a desktop session")
                     .c_str());
    return EXIT_FAILURE;
  }
  vcl::FontConfigurationReader fonts;
  auto held = std::make_unique<HeldStandardError>();
  qInstallMessageHandler(&StartupMessages);
  vcl::TApplication app(windowArgc, argv);
  qInstallMessageHandler(nullptr);
  held.reset();
  // A signal closes every window, as their close buttons would, which ends the loop; a
  // second one ends the loop at once should a window have stayed open. One that comes
  // before the loop runs (while the window is made) ends the program at once.
  int signalled = 0;
  app::EndOnSignals endOnSignals([&signalled](int signal) {
    if (signalled) QCoreApplication::exit(app::kExitSignalBase + signal);
    signalled = signal;
    QApplication::closeAllWindows();
  });
  app.Initialize();
  app::SetUpDesktop(app);
  fonts.Wait();
  app.CreateForm(Form1);
  Form1->Engine->SetWaveformMeasured(plan.frequency);
  if (!plan.logPath.empty()) Form1->Engine->OpenLog(plan.logPath);
  const int code = app.Run();
  delete Form1;
  Form1 = nullptr;
  return signalled ? app::kExitSignalBase + signalled : code;
}
