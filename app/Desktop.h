// How the desktop knows the program: its desktop entry's name (on Wayland the window's
// app id, which the dock and the task switcher match to kavolt.desktop for name and
// icon) and the window's icon (kavolt.svg drawn at build time, built in: the same
// whether the program is installed or not).
// Thread: the main thread, after the application object exists.
#pragma once

#include <QString>

class QGuiApplication;

namespace app {

inline const QString kDesktopEntry = QStringLiteral("kavolt");  // packaging/kavolt.desktop

void SetUpDesktop(QGuiApplication& application);

}  // namespace app
