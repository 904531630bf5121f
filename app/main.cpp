// Program entry: initialise the application, create the main window, run the loop.
#include <unistd.h>

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ui/D_L_R_G_Z_U_Up.h"
#include "vcl/TApplication.h"

namespace {

// A desktop program needs a display; say so plainly instead of letting the toolkit abort.
bool DisplayAvailable() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
    return true;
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
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "kavolt: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                         "start it from a desktop session\n");
    return EXIT_FAILURE;
  }
  qInstallMessageHandler(&StartupMessages);
  vcl::TApplication app(argc, argv);
  qInstallMessageHandler(nullptr);
  app.Initialize();
  app.CreateForm(Form1);
  const int code = app.Run();
  delete Form1;
  Form1 = nullptr;
  return code;
}
