#include "app/Desktop.h"

#include <QGuiApplication>
#include <QIcon>

namespace app {

void SetUpDesktop(QGuiApplication& application) {
  QGuiApplication::setDesktopFileName(kDesktopEntry);
  application.setWindowIcon(QIcon::fromTheme(kDesktopEntry, QIcon(QStringLiteral(":/kavolt/kavolt.svg"))));
}

}  // namespace app
