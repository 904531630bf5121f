// Program entry: initialise the application, create the main window, run the loop.
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>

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

}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "kavolt: no display found (DISPLAY and WAYLAND_DISPLAY are unset); "
                         "start it from a desktop session\n");
    return EXIT_FAILURE;
  }
  vcl::TApplication app(argc, argv);
  app.Initialize();
  app.CreateForm(Form1);
  const int code = app.Run();
  delete Form1;
  Form1 = nullptr;
  return code;
}
