// The devices the program opens on a real server: the server's defaults, or the ones
// PULSE_SOURCE / PULSE_SINK name; never another device of the same description; each
// stream under its own name and role.
#include <QTest>

#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"

namespace {
QString Pactl(const QStringList& arguments) {
  QProcess p;
  p.start("pactl", arguments);
  p.waitForFinished(5000);
  return QString::fromUtf8(p.readAllStandardOutput());
}
// The name of the source (or sink) that the stream called `media` is attached to.
QString DeviceOf(const QString& kind, const QString& media) {
  const QString devices = Pactl({"list", "short", kind == "source-outputs" ? "sources" : "sinks"});
  for (const QString& block : Pactl({"list", kind}).split("\n\n")) {
    if (!block.contains("media.name = \"" + media + "\"")) continue;
    const QString key = kind == "source-outputs" ? "Source: " : "Sink: ";
    const QString index = block.section(key, 1).section('\n', 0, 0).trimmed();
    for (const QString& line : devices.split('\n'))
      if (line.section('\t', 0, 0) == index) return line.section('\t', 1, 1);
  }
  return {};
}
}  // namespace

class DevicesTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { KAVOLT_REQUIRE_SOUND_SERVER(); }

  // Both sources of the private server carry the description "KAVOLT_test_input".
  void devices_data() {
    QTest::addColumn<QByteArray>("pulseSource");
    QTest::addColumn<QByteArray>("pulseSink");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sink");
    QTest::newRow("defaults, two sources of one description") << QByteArray() << QByteArray() << "private_in"
                                                              << "private_loop";
    QTest::newRow("PULSE_SOURCE") << QByteArray("private_other_in") << QByteArray() << "private_other_in"
                                  << "private_loop";
    QTest::newRow("PULSE_SINK") << QByteArray() << QByteArray("private_other") << "private_in"
                                << "private_other";
  }
  void devices() {
    QFETCH(QByteArray, pulseSource);
    QFETCH(QByteArray, pulseSink);
    QFETCH(QString, source);
    QFETCH(QString, sink);
    testsound::PrivateServer server;
    QVERIFY(server.Start());
    if (!pulseSource.isEmpty()) qputenv("PULSE_SOURCE", pulseSource);
    if (!pulseSink.isEmpty()) qputenv("PULSE_SINK", pulseSink);
    TForm1 form;
    qunsetenv("PULSE_SOURCE");
    qunsetenv("PULSE_SINK");
    // The streams open in the background.
    QVERIFY2(testsound::WaitFor([&] { return form.AudioIn1->Running() && form.AudioOut1->Running(); }, 5000),
             form.AudioIn1->ErrorText().c_str());
    QCOMPARE(DeviceOf("source-outputs", "KAVOLT – měření"), source);
    QCOMPARE(DeviceOf("sink-inputs", "KAVOLT – generátor"), sink);
    // The components name the same devices (calibration is kept under these names).
    QCOMPARE(QString::fromStdString(form.AudioIn1->DeviceName()), source);
    QCOMPARE(QString::fromStdString(form.AudioOut1->DeviceName()), sink);
    const QString outputs = Pactl({"list", "source-outputs"}), inputs = Pactl({"list", "sink-inputs"});
    QVERIFY(outputs.contains("media.role = \"production\""));
    QVERIFY(inputs.contains("media.role = \"test\""));
    // What is measured follows: the generator's loop only where source and sink meet.
    const bool loop = source == "private_in" && sink == "private_loop";
    QVERIFY(testsound::WaitFor([&] { return form.AudioIn1->FilledBuffers() >= 3; }, 12000));
    QVERIFY2(loop ? form.YellowValue > 50 : form.YellowValue < 1,
             qPrintable(QString::number(form.YellowValue)));
  }
};

KAVOLT_TEST_MAIN(DevicesTest)
#include "test_devices.moc"
