// The program with a display that is set but cannot be reached: one line, exit status 1,
// also with Qt's Wayland plugin installed (qt6-wayland, as on every GNOME desktop).
#include <QProcess>
#include <QTest>

class DisplayTest : public QObject {
  Q_OBJECT
 private slots:
  void unreachableDisplay_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("no X server behind DISPLAY") << QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:139"};
    QTest::newRow("Wayland without a compositor")
        << QStringList{"QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=kavolt-none", "DISPLAY="};
    // As on a desktop: a runtime folder (libwayland says nothing of its own then), or
    // the platform left to Qt's choice in a Wayland session.
    QTest::newRow("Wayland without a compositor, runtime folder set") << QStringList{
        "QT_QPA_PLATFORM=wayland", "WAYLAND_DISPLAY=kavolt-none", "DISPLAY=", "XDG_RUNTIME_DIR=/tmp"};
    QTest::newRow("Wayland session without a compositor") << QStringList{
        "QT_QPA_PLATFORM=", "XDG_SESSION_TYPE=wayland", "WAYLAND_DISPLAY=kavolt-none", "DISPLAY="};
  }
  void unreachableDisplay() {
    QFETCH(QStringList, environment);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& pair : environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
    env.insert("PULSE_SERVER", "unix:/nonexistent/kavolt-test");  // no sound needed
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(KAVOLT_PROGRAM, {});
    QVERIFY(program.waitForFinished(10000));
    const QString err = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(err.count('\n'), 1);
    QVERIFY2(err.startsWith("kavolt: the display cannot be reached"), qPrintable(err));
  }
};

QTEST_GUILESS_MAIN(DisplayTest)
#include "test_display.moc"
