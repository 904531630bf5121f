// How the desktop knows the program: the app id is the desktop entry's name and the
// window has an icon that draws (kavolt.svg's pictures), even when the program is not
// installed.
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QSettings>
#include <QTest>

#include "app/Desktop.h"

class DesktopTest : public QObject {
  Q_OBJECT
 private slots:
  void appIdIsTheDesktopEntry() {
    app::SetUpDesktop(*qGuiApp);
    const QString entry = QStringLiteral(KAVOLT_SOURCE_DIR "/packaging/kavolt.desktop");
    QCOMPARE(QGuiApplication::desktopFileName() + ".desktop", QFileInfo(entry).fileName());
    // The entry's icon is the one the window uses.
    QSettings desktop(entry, QSettings::IniFormat);
    QCOMPARE(desktop.value("Desktop Entry/Icon").toString(), app::kDesktopEntry);
  }

  void windowIconDraws() {
    app::SetUpDesktop(*qGuiApp);
    const QImage icon = QGuiApplication::windowIcon().pixmap(48, 48).toImage();
    QVERIFY(!icon.isNull());
    int painted = 0;
    for (int y = 0; y < icon.height(); ++y)
      for (int x = 0; x < icon.width(); ++x) painted += qAlpha(icon.pixel(x, y)) > 0;
    QVERIFY2(painted > 48 * 48 / 4, qPrintable(QString::number(painted)));
  }

  // The built-in pictures are kavolt.svg as the SVG icon engine draws it, at every size
  // the icon offers.
  void windowIconIsTheSvgDrawn() {
    app::SetUpDesktop(*qGuiApp);
    const QIcon window = QGuiApplication::windowIcon();
    const QIcon svg(QStringLiteral(KAVOLT_SOURCE_DIR "/packaging/kavolt.svg"));
    QVERIFY(!window.availableSizes().isEmpty());
    for (const QSize& size : window.availableSizes()) {
      const QImage drawn = svg.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
      QCOMPARE(drawn.size(), size);
      QCOMPARE(window.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32), drawn);
    }
  }
};

QTEST_MAIN(DesktopTest)
#include "test_desktop.moc"
