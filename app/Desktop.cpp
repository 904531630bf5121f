#include "app/Desktop.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

namespace app {

void SetUpDesktop(QGuiApplication& application) {
  QGuiApplication::setDesktopFileName(kDesktopEntry);
  QIcon icon;
  for (int size : {KAVOLT_ICON_SIZES}) {
    // PNG by name only: a reader that guesses asks every image format plugin first,
    // loading each of them.
    QImageReader picture(QStringLiteral(":/kavolt/kavolt-%1.png").arg(size), "png");
    picture.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(picture.read()));
  }
  application.setWindowIcon(icon);
}

}  // namespace app
