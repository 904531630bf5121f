// The settings file's text format: what a hand-edited or damaged file reads as, and that
// what the program writes reads back the same.
#include <QBuffer>
#include <QTest>

#include "instrument/PlainIni.h"

namespace {

// The map as "key=value" items joined by ";", in key order.
QString Shown(const QSettings::SettingsMap& map) {
  QStringList items;
  for (auto it = map.begin(); it != map.end(); ++it) items << it.key() + '=' + it.value().toString();
  return items.join(';');
}

}  // namespace

class PlainIniTest : public QObject {
  Q_OBJECT

 private slots:
  void read_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("keys");  // when ok
    QTest::newRow("as the program writes it")
        << QByteArray("[capture/card%2F1]\nyellow=1.25\nblue=0.8\n\n[playback/-]\nsource=2\n") << true
        << "capture/card%2F1/blue=0.8;capture/card%2F1/yellow=1.25;playback/-/source=2";
    QTest::newRow("edited by hand") << QByteArray(
                                           "; mine\r\ntop = 1\r\n[ capture/card ]\r\n\t yellow = 1.25 \r\n")
                                    << true << "capture/card/yellow=1.25;top=1";
    QTest::newRow("empty") << QByteArray() << true << "";
    QTest::newRow("a section twice") << QByteArray("[s]\na=1\n[t]\nb=2\n[s]\nc=3\n") << true
                                     << "s/a=1;s/c=3;t/b=2";
    // Qt's own encodings are not decoded: the text is the value, and no number.
    QTest::newRow("Qt variant") << QByteArray("[s]\nv=@Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)\n") << true
                                << "s/v=@Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)";
    QTest::newRow("Czech text") << QByteArray("[s]\nv=měřeno\n") << true << "s/v=měřeno";
    QTest::newRow("a line without =") << QByteArray("[s]\nyellow\n") << false << "";
    QTest::newRow("no key") << QByteArray("[s]\n = 1\n") << false << "";
    QTest::newRow("unclosed section") << QByteArray("[s\nv=1\n") << false << "";
    QTest::newRow("empty section") << QByteArray("[ ]\nv=1\n") << false << "";
    QTest::newRow("two brackets") << QByteArray("[s]]\nv=1\n") << false << "";
    QTest::newRow("control character") << QByteArray("[s]\nv=1\x01\n") << false << "";
    QTest::newRow("NUL") << QByteArray("[s]\nv=1\0\n", 9) << false << "";
    QTest::newRow("not UTF-8") << QByteArray("[s]\nv=\xcb\n") << false << "";
    // Found by fuzzing: Qt's INI format asked for 25 GB to decode this value.
    QTest::newRow("binary variant") << QByteArray::fromBase64(
                                           "W2NhcHR1cmVdCmNhcmRceWVsbG93PUBWYXJpYW50KFwwXDBcMAvLy8vLy8vLy8vLy"
                                           "8vLy8vLy8vLy8vLy8vLy8vLy8vLy8vLy8vLy8vLy8"
                                           "vLy8vLy8vLy8vLy8sAXHhceDNceGZmXDVcZFxibHVlPSgyKQo=")
                                    << false << "";
    // The size bound: 64 KiB are read, one byte more is not (a comment line fills it).
    const QByteArray valid = "[s]\nv=1\n;";
    QTest::newRow("64 KiB") << valid + QByteArray(65536 - valid.size(), '-') << true << "s/v=1";
    QTest::newRow("64 KiB and a byte") << valid + QByteArray(65537 - valid.size(), '-') << false << "";
  }
  void read() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QString, keys);
    QBuffer file(&text);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QSettings::SettingsMap map;
    QCOMPARE(instrument::ReadPlainIni(file, map), ok);
    if (ok) QCOMPARE(Shown(map), keys);
  }

  // Keys with and without a section, a section whose keys are not all next to each other
  // in key order, numbers as the program stores them and text read from a file.
  void writtenReadsBack() {
    const QSettings::SettingsMap map{{"top", "x"},
                                     {"a/x", 1.25},
                                     {"a/y/w", 0.1 + 0.2},
                                     {"a/z", "měřeno = ano"},
                                     {"capture/alsa_input.usb-Card%2F1%20analog/yellow", 20.0}};
    QByteArray text;
    QBuffer out(&text);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(instrument::WritePlainIni(out, map));
    QBuffer in(&text);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QSettings::SettingsMap read;
    QVERIFY2(instrument::ReadPlainIni(in, read), text.constData());
    QCOMPARE(read.keys(), map.keys());
    for (auto it = map.begin(); it != map.end(); ++it)
      QCOMPARE(read[it.key()].toString(), it.value().toString());
    QCOMPARE(read["a/y/w"].toDouble(), 0.1 + 0.2);  // every bit of the factor
  }
  // The program's own edits change only the lines of the key they set or remove; every
  // other byte stays.
  void edits_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("edit");  // "set" s/k=v or "remove" s/k
    QTest::addColumn<QByteArray>("result");
    QTest::newRow("new section after a last line without newline")
        << QByteArray("; mine\n[a]\nx=1") << "set s/k=2" << QByteArray("; mine\n[a]\nx=1\n\n[s]\nk=2\n");
    QTest::newRow("value replaced in place, Windows line ends kept elsewhere")
        << QByteArray("[s]\r\nk = 1\r\nz=3\r\n") << "set s/k=2" << QByteArray("[s]\r\nk=2\nz=3\r\n");
    QTest::newRow("section given twice: added after its last key")
        << QByteArray("[s]\na=1\n[t]\nb=2\n[s]\nc=3\n\n[u]\n") << "set s/k=2"
        << QByteArray("[s]\na=1\n[t]\nb=2\n[s]\nc=3\nk=2\n\n[u]\n");
    QTest::newRow("repeated key made one")
        << QByteArray("[s]\nk=1\nj=0\nk=2\n") << "set s/k=3" << QByteArray("[s]\nk=3\nj=0\n");
    QTest::newRow("last key removed with its section")
        << QByteArray("[a]\nx=1\n\n[s]\nk=1\n\n[b]\ny=2\n") << "remove s/k"
        << QByteArray("[a]\nx=1\n\n[b]\ny=2\n");
    QTest::newRow("a comment keeps the section")
        << QByteArray("[s]\n; why\nk=1\n") << "remove s/k" << QByteArray("[s]\n; why\n");
    QTest::newRow("other keys of the section stay")
        << QByteArray("[s]\nk=1\nfuture=x\n") << "remove s/k" << QByteArray("[s]\nfuture=x\n");
  }
  void edits() {
    QFETCH(QByteArray, text);
    QFETCH(QString, edit);
    QFETCH(QByteArray, result);
    instrument::IniDocument document(text);
    const QString what = edit.section(' ', 1);
    const QString section = what.section('/', 0, 0), rest = what.section('/', 1);
    if (edit.startsWith("set"))
      document.Set(section, rest.section('=', 0, 0), rest.section('=', 1));
    else
      document.Remove(section, rest);
    QCOMPARE(document.Bytes(), result);
  }

  // A value that would not read back as it was is not written at all.
  void unreadableValueRefused() {
    QByteArray text;
    QBuffer out(&text);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(!instrument::WritePlainIni(out, {{"s/v", "1\n[t]"}}));
  }
};

QTEST_APPLESS_MAIN(PlainIniTest)
#include "test_plain_ini.moc"
