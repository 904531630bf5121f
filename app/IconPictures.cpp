// Draws the window's icon (kavolt.svg) as one PNG picture per size, when the program is
// built: the window takes the pictures as they are, so the SVG libraries and an icon
// theme lookup stay out of its start. They are drawn as the SVG icon engine draws them
// for the window, so the icon looks exactly as the SVG shown at those sizes.
// Usage: kavolt_icon_pictures ICON.svg OUTPUT_PREFIX SIZE...  (writes OUTPUT_PREFIX-SIZE.png)
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s ICON.svg OUTPUT_PREFIX SIZE...\n", argv[0]);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The build log hears only of failures (the check below), not the platform's notes.
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg)
      std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  QGuiApplication application(argc, argv);
  const QIcon icon(QString::fromLocal8Bit(argv[1]));
  for (int i = 3; i < argc; ++i) {
    const int size = QByteArray(argv[i]).toInt();
    const QString path = QString::fromLocal8Bit(argv[2]) + QStringLiteral("-%1.png").arg(size);
    const QPixmap picture = icon.pixmap(size, size);
    if (picture.size() != QSize(size, size) || !picture.save(path, "PNG")) {
      std::fprintf(stderr, "%s: cannot draw %s at %d pixels into %s\n", argv[0], argv[1], size,
                   qPrintable(path));
      return 1;
    }
  }
  return 0;
}
