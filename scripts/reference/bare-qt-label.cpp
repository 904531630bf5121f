// The same window showing one line of text: what reading the fonts costs a window that
// shows any text, once painted (scripts/start-time).
#include <QApplication>
#include <QLabel>
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel window(QStringLiteral("Generátor střídavého napětí"));
  window.setWindowTitle(QStringLiteral("bare Qt window with a label"));
  window.resize(792, 539);
  window.show();
  return app.exec();
}
