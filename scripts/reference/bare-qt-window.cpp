// The reference for start-up time and memory: an empty Qt 6 Widgets window of the
// program's size, built by scripts/start-time and scripts/start-stages as the program is.
#include <QApplication>
#include <QWidget>
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("bare Qt window"));
  window.resize(792, 539);
  window.show();
  return app.exec();
}
