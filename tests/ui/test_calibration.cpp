// Calibration end to end inside the process: factors kept per device in a settings file
// of the test's own, applied to the window's values, captions and source readouts; the
// dialog driven by keyboard and buttons, with every input it must refuse; the over-range
// mark of a row that the card clipped.
#include <unistd.h>

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <bit>
#include <cmath>
#include <functional>

#include "audioio/InProcessDevice.h"
#include "generator/Sine.h"
#include "instrument/CalibrationStore.h"
#include "measure/Calibration.h"
#include "meters/Ranging.h"
#include "tests/TestMain.h"
#include "ui/CalibrationDialog.h"
#include "ui/D_L_R_G_Z_U_Up.h"

using audioio::Direction;
using audioio::InProcessDevice;
using instrument::Row;

namespace {

const QString kSource = "alsa_input.usb-Card/1 analog", kSink = "alsa_output.usb-Card/1 analog";

// One capture buffer (44100 bytes, stereo) with a sine on each channel: the first sample
// of a frame (left) goes to the yellow row, the second (right) to the blue row.
using SampleOf = std::function<std::int16_t(int frame)>;
SampleOf Sine(double amplitude) {
  return [=](int n) { return static_cast<std::int16_t>(std::lround(amplitude * std::sin(n * 0.0142))); };
}
SampleOf Square(int period) {
  return [=](int n) { return static_cast<std::int16_t>(n % period < period / 2 ? 32767 : -32768); };
}
const SampleOf kSilence = [](int) { return std::int16_t{0}; };

// Hands the window one capture buffer and lets it run its pass over it.
void Feed(TForm1& form, const SampleOf& blue, const SampleOf& yellow) {
  std::vector<std::int16_t> buffer(22050);
  for (int i = 0; i < 22050; i += 2) {
    buffer[i] = yellow(i / 2);
    buffer[i + 1] = blue(i / 2);
  }
  InProcessDevice::Capturing()->Capture(buffer);
  QCoreApplication::processEvents();
  bool done = false;
  form.MyIdleEvent(nullptr, done);
}

bool SaysCalibrated(const TForm1& form) { return form.Caption().endsWith("   kalibrováno"); }

// Saves run in the background: what is on disk once they are done.
void WaitForSaves() { QVERIFY(instrument::WaitForCalibrationSaves(instrument::kLongestSaveMs)); }

QStringList StoredKeys() {
  WaitForSaves();
  return instrument::CalibrationSettings().allKeys();
}

// What the code under test writes to standard error while it runs.
QByteArray StandardError(const std::function<void()>& run) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  run();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::rewind(capture);
  QFile read;
  read.open(capture, QIODevice::ReadOnly);
  const QByteArray text = read.readAll();
  read.close();
  std::fclose(capture);
  return text;
}

ui::CalibrationDialog* OpenDialog(TForm1& form) {
  form.kalibrace1->Click();
  auto* dialog = form.findChild<ui::CalibrationDialog*>();
  return dialog;
}

}  // namespace

class CalibrationTest : public QObject {
  Q_OBJECT
  QTemporaryDir config_;

 private slots:
  void initTestCase() {
    qputenv("XDG_CONFIG_HOME", config_.path().toUtf8());
    InProcessDevice::Install();
    // The settings the tests write are in the temporary folder, never the user's.
    QVERIFY(instrument::CalibrationSettings().fileName().startsWith(config_.path() + '/'));
  }
  void init() {
    WaitForSaves();
    instrument::CalibrationSettings().clear();
    InProcessDevice::SetDeviceName(Direction::Capture, kSource.toStdString());
    InProcessDevice::SetDeviceName(Direction::Playback, kSink.toStdString());
  }

  // Each device keeps its own factors; names with "/" and spaces are kept apart, and a
  // damaged value counts as none.
  void storedFactorsPerDevice_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("sink");
    QTest::addColumn<double>("yellow");  // 0: none
    QTest::addColumn<double>("blue");
    QTest::addColumn<double>("generator");
    QTest::newRow("USB card") << kSource << kSink << 1.25 << 0.8 << 2.0;
    QTest::newRow("built-in card") << "alsa_input.pci-0000_00_1f.3.analog-stereo"
                                   << "alsa_output.pci" << 1.5 << 0.0 << 0.0;
    QTest::newRow("USB input, built-in output") << kSource << "alsa_output.pci" << 1.25 << 0.8 << 0.0;
    QTest::newRow("a prefix of a stored name") << "alsa_input.usb-Card"
                                               << "alsa_output.usb-Card" << 0.0 << 0.0 << 0.0;
    QTest::newRow("damaged values") << "broken"
                                    << "broken" << 0.0 << 0.0 << 0.0;
    QTest::newRow("unnamed devices") << ""
                                     << "" << 0.0 << 0.0 << 3.0;
  }
  void storedFactorsPerDevice() {
    instrument::StoreFactor(instrument::Row::Yellow, kSource, 1.25);
    instrument::StoreFactor(instrument::Row::Blue, kSource, 0.8);
    instrument::StoreFactor(instrument::Row::Source, kSink, 2.0);
    instrument::StoreFactor(instrument::Row::Yellow, "alsa_input.pci-0000_00_1f.3.analog-stereo", 1.5);
    instrument::StoreFactor(instrument::Row::Source, "", 3.0);
    WaitForSaves();
    {
      QSettings settings = instrument::CalibrationSettings();
      settings.setValue("capture/broken/yellow", "abc");
      settings.setValue("capture/broken/blue", 1000.0);
      settings.setValue("playback/broken/source", -1.0);
    }
    QFETCH(QString, source);
    QFETCH(QString, sink);
    QFETCH(double, yellow);
    QFETCH(double, blue);
    QFETCH(double, generator);
    const instrument::Factors c = instrument::LoadCalibration(source, sink);
    QCOMPARE(c[instrument::Row::Yellow].value_or(0), yellow);
    QCOMPARE(c[instrument::Row::Blue].value_or(0), blue);
    QCOMPARE(c[instrument::Row::Source].value_or(0), generator);
  }

  // The factor multiplies the value the pass gives; readouts, needles and the caption
  // follow. With nothing stored the value is the measured one, bit for bit.
  void factorsInTheWindow_data() {
    QTest::addColumn<double>("yellow");  // 0: none stored
    QTest::addColumn<double>("blue");
    QTest::addColumn<double>("generator");
    QTest::newRow("nothing stored") << 0.0 << 0.0 << 0.0;
    QTest::newRow("yellow only") << 2.0 << 0.0 << 0.0;
    QTest::newRow("blue only") << 0.0 << 0.5 << 0.0;
    QTest::newRow("generator only") << 0.0 << 0.0 << 1.5;
    QTest::newRow("all three") << 1.1 << 0.9 << 0.75;
  }
  void factorsInTheWindow() {
    QFETCH(double, yellow);
    QFETCH(double, blue);
    QFETCH(double, generator);
    if (yellow) instrument::StoreFactor(instrument::Row::Yellow, kSource, yellow);
    if (blue) instrument::StoreFactor(instrument::Row::Blue, kSource, blue);
    if (generator) instrument::StoreFactor(instrument::Row::Source, kSink, generator);
    TForm1 form;
    Feed(form, Sine(12000), Sine(6000));
    const double yellowExpected = yellow ? form.Engine->Current().rows[instrument::Row::Yellow].rawMv * yellow
                                         : form.Engine->Current().rows[instrument::Row::Yellow].rawMv;
    const double blueExpected = blue ? form.Engine->Current().rows[instrument::Row::Blue].rawMv * blue
                                     : form.Engine->Current().rows[instrument::Row::Blue].rawMv;
    QCOMPARE(std::bit_cast<std::uint64_t>(form.YellowValue), std::bit_cast<std::uint64_t>(yellowExpected));
    QCOMPARE(std::bit_cast<std::uint64_t>(form.BlueValue), std::bit_cast<std::uint64_t>(blueExpected));
    QCOMPARE(form.Panel3->Caption(),
             QString::fromStdString(measure::ReadoutText(measure::Readout::Millivolts, yellowExpected)));
    QCOMPARE(form.Panel2->Caption(),
             QString::fromStdString(measure::ReadoutText(measure::Readout::Volts, blueExpected)));
    QCOMPARE(form.YellowNeedleX,
             meters::NeedleTarget(meters::FindRange(meters::kYellowRanges, yellowExpected), yellowExpected));
    const double source = ::generator::SetVoltage(form.Amplitude);
    QCOMPARE(form.SourceValue, generator ? source * generator : source);
    QCOMPARE(form.Panel10->Caption(),
             generator ? QString::fromStdString(measure::SourceReadoutText(source * generator))
                       : QString(" 0.18 V").trimmed());
    QCOMPARE(form.Panel6->Caption(), form.Panel10->Caption());
    QCOMPARE(SaysCalibrated(form), yellow || blue || generator);
  }

  // Calibrate by keyboard, restart the window with the same settings: it reads true
  // volts; the factory values bring back the measured ones.
  void calibrateRestartAndReset() {
    double before = 0;
    {
      TForm1 form;
      Feed(form, kSilence, Sine(10000));
      before = form.Engine->Current().rows[instrument::Row::Yellow].rawMv;
      ui::CalibrationDialog* dialog = OpenDialog(form);
      QVERIFY(dialog);
      QTest::keyClicks(dialog->rows[instrument::Row::Yellow].trueVolts, "0,5");
      QTest::keyClick(dialog->rows[instrument::Row::Yellow].trueVolts, Qt::Key_Return);
      QVERIFY(dialog->Measuring());
      for (int i = 0; i < ui::CalibrationDialog::kBuffersTaken; ++i) Feed(form, kSilence, Sine(10000));
      QVERIFY(!dialog->Measuring());
      QVERIFY2(dialog->message->text().startsWith("Žlutý kanál kalibrován"),
               qPrintable(dialog->message->text()));
      // A Czech sentence: the factor with a decimal comma.
      QVERIFY2(dialog->message->text().contains(QRegularExpression("\\(činitel \\d+,\\d{4}\\)\\.$")),
               qPrintable(dialog->message->text()));
      Feed(form, kSilence, Sine(10000));
      QCOMPARE(form.YellowValue, 500.0);
      QVERIFY(SaysCalibrated(form));
    }
    {
      TForm1 form;
      Feed(form, kSilence, Sine(10000));
      QCOMPARE(form.Engine->Current().rows[instrument::Row::Yellow].rawMv, before);
      QCOMPARE(form.YellowValue, 500.0);
      QCOMPARE(form.Panel3->Caption(), QString("500.0 mV"));
      QVERIFY(SaysCalibrated(form));
      ui::CalibrationDialog* dialog = OpenDialog(form);
      dialog->factory->click();
      QVERIFY(StoredKeys().isEmpty());
      Feed(form, kSilence, Sine(10000));
      QCOMPARE(std::bit_cast<std::uint64_t>(form.YellowValue), std::bit_cast<std::uint64_t>(before));
      QVERIFY(!SaysCalibrated(form));
    }
  }

  void sourceCalibration() {
    TForm1 form;
    ui::CalibrationDialog* dialog = OpenDialog(form);
    dialog->rows[instrument::Row::Source].trueVolts->setText("0.35 V");
    dialog->rows[instrument::Row::Source].calibrate->click();
    Feed(form, kSilence, kSilence);
    QCOMPARE(form.Panel10->Caption(), QString("0.35 V"));
    QCOMPARE(form.SourceValue, 350.0);
    QVERIFY(SaysCalibrated(form));
  }

  // Calibrating over a damaged file: the dialog says the factor was taken and where the
  // damaged file is kept; another card's section stays in place.
  void damagedFileKeptAndSaid() {
    const QString path = instrument::CalibrationFile();
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[capture/other_card]\nyellow=1.5\n\x01\x02garbage\n");
    file.close();
    TForm1 form;
    ui::CalibrationDialog* dialog = OpenDialog(form);
    dialog->rows[instrument::Row::Source].trueVolts->setText("0,35");
    StandardError([&] {
      dialog->rows[instrument::Row::Source].calibrate->click();
      WaitForSaves();
      QTest::qWait(20);  // the notice, queued to the window thread
    });
    const QString said = dialog->message->text();
    QVERIFY2(said.startsWith("Zdroj kalibrován") || said.contains("kalibrován (činitel"), qPrintable(said));
    const QStringList kept = QFileInfo(path).dir().entryList({"kavolt.ini.damaged-*"});
    QCOMPARE(kept.size(), 1);
    QVERIFY2(said.contains("uschován jako " + QFileInfo(path).dir().filePath(kept[0])), qPrintable(said));
    QCOMPARE(instrument::LoadCalibration("other_card", {})[instrument::Row::Yellow], 1.5);
    QFile::remove(QFileInfo(path).dir().filePath(kept[0]));
  }

  // A factor outside the plausible span is asked about, by keyboard, with the reading and
  // the voltage typed; it is stored only on "Ano".
  void implausibleFactorAsked_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("stored");
    QTest::newRow("Enter: the default, Ne") << int(Qt::Key_Return) << int(Qt::NoModifier) << false;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << false;
    QTest::newRow("Alt+N") << int(Qt::Key_N) << int(Qt::AltModifier) << false;
    QTest::newRow("Alt+A") << int(Qt::Key_A) << int(Qt::AltModifier) << true;
  }
  void implausibleFactorAsked() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, stored);
    TForm1 form;
    Feed(form, Sine(8720), kSilence);
    const double readingMv = form.Engine->Current().rows[Row::Blue].rawMv;
    ui::CalibrationDialog* dialog = OpenDialog(form);
    dialog->show();
    const ui::CalibrationDialog::Row& blue = dialog->rows[Row::Blue];
    blue.trueVolts->setText("5");
    blue.calibrate->click();
    for (int i = 0; i < ui::CalibrationDialog::kBuffersTaken; ++i) Feed(form, Sine(8720), kSilence);
    QMessageBox* question = dialog->Question();
    QVERIFY2(question, qPrintable(dialog->message->text() + QString::number(readingMv)));
    QTRY_VERIFY(question->isVisible());
    const QString expected = "Zadali jste 5 V, přístroj ukazuje " +
                             QString::number(readingMv / 1000, 'g', 3).replace('.', ',') + " V: činitel ";
    QVERIFY2(question->text().startsWith(expected), qPrintable(question->text() + " / " + expected));
    QVERIFY(question->text().contains("mimo rozsah 0,2 až 5"));
    QCOMPARE(QAccessible::queryAccessibleInterface(question)->role(), QAccessible::AlertMessage);
    QVERIFY(StoredKeys().isEmpty());
    QVERIFY(!form.Engine->FactorsInUse()[Row::Blue]);
    QTest::keyClick(question, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_VERIFY(!dialog->Question());
    QCOMPARE(!StoredKeys().isEmpty(), stored);
    QCOMPARE(form.Engine->FactorsInUse()[Row::Blue].has_value(), stored);
    QVERIFY2(dialog->message->text().startsWith(stored ? "Modrý kanál kalibrován" : "Kalibrace zrušena"),
             qPrintable(dialog->message->text()));
  }

  // Everything the dialog must refuse: a clear message, nothing stored.
  void refusals_data() {
    QTest::addColumn<int>("row");  // Factor
    QTest::addColumn<QString>("typed");
    QTest::addColumn<SampleOf>("signal");  // on the row's channel, for each buffer
    QTest::addColumn<int>("amplitude");    // the generator's
    QTest::addColumn<QString>("message");
    const int y = static_cast<int>(instrument::Row::Yellow), b = static_cast<int>(instrument::Row::Blue),
              s = static_cast<int>(instrument::Row::Source);
    QTest::newRow("empty") << y << "" << Sine(10000) << 3000 << "Zadejte napětí";
    QTest::newRow("text") << b << "pět" << Sine(10000) << 3000 << "„pět“ není číslo";
    QTest::newRow("zero") << y << "0" << Sine(10000) << 3000 << "větší než nula";
    QTest::newRow("negative") << b << "-0,5" << Sine(10000) << 3000 << "větší než nula";
    QTest::newRow("1000 times off") << y << "500" << Sine(10000) << 3000 << "dvacetkrát";
    QTest::newRow("clipped") << b << "1" << Square(100) << 3000 << "přebuzený";
    QTest::newRow("silent") << y << "0,5" << kSilence << 3000 << "příliš slabý";
    QTest::newRow("unsteady") << y << "0,5" << SampleOf([](int n) {
      return static_cast<std::int16_t>(n < 5000 ? n % 2000 * 5 : 0);
    }) << 3000 << "kolísá";
    QTest::newRow("source 1000 times off") << s << "180" << kSilence << 3000 << "dvacetkrát";
    QTest::newRow("source muted") << s << "0,2" << kSilence << 0 << "ztlumený";
  }
  void refusals() {
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(SampleOf, signal);
    QFETCH(int, amplitude);
    QFETCH(QString, message);
    TForm1 form;
    form.TrackBar1->SetPosition(amplitude);
    const auto factor = static_cast<instrument::Row>(row);
    // An unsteady signal changes from one buffer to the next: every other buffer silent.
    int buffer = 0;
    const bool unsteady = QString(QTest::currentDataTag()) == "unsteady";
    auto feed = [&] {
      const SampleOf now = unsteady && buffer++ % 2 ? Sine(10000) : signal;
      Feed(form, factor == instrument::Row::Blue ? now : kSilence,
           factor == instrument::Row::Yellow ? now : kSilence);
    };
    feed();
    ui::CalibrationDialog* dialog = OpenDialog(form);
    const ui::CalibrationDialog::Row& r = dialog->rows[factor];
    r.trueVolts->setText(typed);
    r.calibrate->click();
    for (int i = 0; i < ui::CalibrationDialog::kBuffersTaken && dialog->Measuring(); ++i) feed();
    QVERIFY(!dialog->Measuring());
    QVERIFY2(dialog->message->text().contains(message), qPrintable(dialog->message->text()));
    QVERIFY(StoredKeys().isEmpty());
    QVERIFY(!instrument::AnyFactor(form.Engine->FactorsInUse()));
    QVERIFY(!SaysCalibrated(form));
  }

  // A screen reader finds the readings and the message in their names; the dialog keeps
  // its width whatever the message.
  void dialogSaysItsReadingsAndMessages() {
    TForm1 form;
    Feed(form, kSilence, Sine(10000));
    ui::CalibrationDialog* dialog = OpenDialog(form);
    const auto name = [](QWidget* w) {
      return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    };
    QCOMPARE(name(dialog->rows[Row::Yellow].reading),
             "žlutý kanál ukazuje: " + form.Panel3->Caption().trimmed());
    QCOMPARE(name(dialog->rows[Row::Blue].reading),
             "modrý kanál ukazuje: " + form.Panel2->Caption().trimmed());
    QCOMPARE(name(dialog->rows[Row::Source].reading), "zdroj ukazuje: " + form.Panel10->Caption().trimmed());
    for (Row r : {Row::Yellow, Row::Blue, Row::Source})  // the readings are reached by Tab
      QVERIFY(dialog->rows[r].reading->focusPolicy() & Qt::TabFocus);
    const int width = dialog->width();
    for (const char* typed : {"", "x", "123456789012345678901234567890 V", "0,5"}) {
      dialog->rows[Row::Blue].trueVolts->setText(typed);
      dialog->rows[Row::Blue].calibrate->click();
      QCoreApplication::processEvents();
      QVERIFY(!dialog->message->text().isEmpty());
      QCOMPARE(name(dialog->message), dialog->message->text());
      // said at once wherever the focus is: a notification to screen readers
      QCOMPARE(QAccessible::queryAccessibleInterface(dialog->message)->role(), QAccessible::Notification);
      QCOMPARE(dialog->width(), width);
    }
  }

  // No buffer comes: the dialog gives up after its wait instead of measuring forever.
  void noInputGivesUp() {
    TForm1 form;
    ui::CalibrationDialog* dialog = OpenDialog(form);
    dialog->rows[instrument::Row::Blue].trueVolts->setText("1");
    dialog->rows[instrument::Row::Blue].calibrate->click();
    QVERIFY(dialog->Measuring());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Measuring(), ui::CalibrationDialog::kWaitMs + 2000);
    QVERIFY(dialog->message->text().contains("nepřichází zvuk"));
    QVERIFY(StoredKeys().isEmpty());
  }

  // With KAVOLT_SHOTS set to a folder, the dialog after a refusal is saved there.
  void dialogPicture() {
    const QString shots = qEnvironmentVariable("KAVOLT_SHOTS");
    if (shots.isEmpty()) QSKIP("KAVOLT_SHOTS not set");
    TForm1 form;
    Feed(form, Sine(12000), Square(100));
    ui::CalibrationDialog* dialog = OpenDialog(form);
    dialog->rows[instrument::Row::Yellow].trueVolts->setText("1,2");
    dialog->rows[instrument::Row::Yellow].calibrate->click();
    for (int i = 0; i < ui::CalibrationDialog::kBuffersTaken; ++i) Feed(form, Sine(12000), Square(100));
    QCoreApplication::processEvents();
    QVERIFY(dialog->grab().save(shots + "/calibration-dialog.png"));
  }

  // Every field is labelled for the keyboard (a label with its access key points to it)
  // and named for screen readers.
  void dialogFieldsAreLabelled() {
    TForm1 form;
    ui::CalibrationDialog* dialog = OpenDialog(form);
    for (const auto* row : {&dialog->rows[instrument::Row::Yellow], &dialog->rows[instrument::Row::Blue],
                            &dialog->rows[instrument::Row::Source]}) {
      bool labelled = false;
      for (QLabel* label : dialog->findChildren<QLabel*>())
        if (label->buddy() == row->trueVolts && label->text().contains('&')) labelled = true;
      QVERIFY(labelled);
      QVERIFY(!row->trueVolts->accessibleName().isEmpty());
      QVERIFY(row->calibrate->accessibleName().startsWith("Kalibrovat "));
    }
  }

  // A clipped row turns its readout and unit letters red; the other row stays as it was,
  // and the mark leaves with the next buffer within range.
  void overRangeMarksOnlyTheClippedRow() {
    TForm1 form;
    const QColor yellow = form.Panel3->FontColor(), blue = form.Panel2->FontColor();
    Feed(form, Sine(10000), Square(100));
    QCOMPARE(form.Panel3->FontColor(), QColor(Qt::red));
    QCOMPARE(form.Panel11->FontColor(), QColor(Qt::red));
    QCOMPARE(form.Panel3->accessibleDescription(), QString("přebuzeno"));
    QCOMPARE(form.Panel2->FontColor(), blue);
    QCOMPARE(form.Panel12->FontColor(), blue);
    Feed(form, Sine(10000), Sine(10000));
    QCOMPARE(form.Panel3->FontColor(), yellow);
    QCOMPARE(form.Panel11->FontColor(), yellow);
    QCOMPARE(form.Panel3->accessibleDescription(), QString());
  }
  // A settings file damaged by hand or by a broken disk: the window starts, a value it
  // cannot use is not used (the measured value, bit for bit), the problem is said once
  // however often the file is read again, and the file is left exactly as it was.
  void badSettingsFile_data() {
    QTest::addColumn<QByteArray>("yellow");  // the stored yellow factor's text; "" for none
    QTest::addColumn<QByteArray>("bytes");   // the whole file instead, when not empty
    QTest::addColumn<QString>("place");      // "file", "read-only" or "directory"
    QTest::addColumn<double>("used");        // the factor applied; 0: the factory value
    QTest::addColumn<int>("said");           // lines on standard error
    QTest::newRow("empty file") << QByteArray() << QByteArray(" ") /* trimmed to nothing */ << "file" << 0.0
                                << 0;
    QTest::newRow("binary garbage") << QByteArray()
                                    << QByteArray("\x00\xff[\x01\x80=\x7f\n\xfe\xfd]\x00=\x00\n[", 17)
                                    << "file" << 0.0 << 1;
    QTest::newRow("factor 0") << QByteArray("0") << QByteArray() << "file" << 0.0 << 1;
    QTest::newRow("negative") << QByteArray("-1.25") << QByteArray() << "file" << 0.0 << 1;
    QTest::newRow("1e300") << QByteArray("1e300") << QByteArray() << "file" << 0.0 << 1;
    QTest::newRow("NaN") << QByteArray("nan") << QByteArray() << "file" << 0.0 << 1;
    QTest::newRow("infinity") << QByteArray("inf") << QByteArray() << "file" << 0.0 << 1;
    QTest::newRow("text") << QByteArray("1,25 V") << QByteArray() << "file" << 0.0 << 1;
    // Qt's encoding of a binary value is text here, never decoded (Qt's own INI reading
    // asked for gigabytes on a damaged one and the program died at every start; more in
    // test_plain_ini).
    QTest::newRow("Qt variant") << QByteArray("@Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)") << QByteArray()
                                << "file" << 0.0 << 1;
    QTest::newRow("another device") << QByteArray() << QByteArray() << "file" << 0.0 << 0;
    QTest::newRow("read-only file") << QByteArray("1.25") << QByteArray() << "read-only" << 1.25 << 0;
    QTest::newRow("directory in its place") << QByteArray() << QByteArray() << "directory" << 0.0 << 1;
    // The size bound: a valid file whose one comment line brings it to 64 KiB is read; one
    // byte more and it is not read at all.
    const auto padded = [](qsizetype size) {
      const QByteArray text = "[capture/" + QUrl::toPercentEncoding(kSource) + "]\nyellow=1.25\n;";
      return text + QByteArray(size - text.size(), '-');
    };
    QTest::newRow("64 KiB") << QByteArray() << padded(65536) << "file" << 1.25 << 0;
    QTest::newRow("64 KiB and a byte") << QByteArray() << padded(65537) << "file" << 0.0 << 1;
  }
  void badSettingsFile() {
    QFETCH(QByteArray, yellow);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, place);
    QFETCH(double, used);
    QFETCH(int, said);
    const QString path = instrument::CalibrationSettings().fileName();
    // A valid file written by the program, then its yellow factor replaced.
    instrument::StoreFactor(instrument::Row::Yellow, yellow.isEmpty() ? QString("alsa_input.other") : kSource,
                            1.25);
    instrument::StoreFactor(instrument::Row::Source, "alsa_output.other", 2.0);
    WaitForSaves();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray content = file.readAll();
    file.close();
    if (!yellow.isEmpty()) content.replace("yellow=1.25", "yellow=" + yellow);
    if (!bytes.isEmpty()) content = bytes.trimmed();
    QVERIFY(QFile::remove(path));
    if (place == "directory") {
      QVERIFY(QDir().mkpath(path + "/x"));
    } else {
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write(content);
      file.close();
      if (place == "read-only") QVERIFY(file.setPermissions(QFile::ReadOwner));
    }

    double raw = 0, value = 0;
    int notes = 0;
    const QByteArray err = StandardError([&] {
      TForm1 form;
      Feed(form, kSilence, Sine(10000));
      form.Engine->ReloadCalibration();  // as when the sound server changes the device
      Feed(form, kSilence, Sine(10000));
      instrument::LoadCalibration(kSource, kSink);
      raw = form.Engine->Current().rows[instrument::Row::Yellow].rawMv;
      value = form.YellowValue;
      for (auto* box : form.findChildren<QMessageBox*>("CalibrationFileError"))
        notes += box->isVisible() && !box->isModal();
    });
    QCOMPARE(std::bit_cast<std::uint64_t>(value), std::bit_cast<std::uint64_t>(used ? raw * used : raw));
    QVERIFY2(err.count('\n') == said && (said == 0 || err.startsWith("kavolt: ")), err.constData());
    QCOMPARE(notes, said);
    if (place == "directory") {
      QVERIFY(QFileInfo(path).isDir());
      QVERIFY(QDir(path).removeRecursively());
    } else {
      QVERIFY(file.open(QIODevice::ReadOnly));
      QCOMPARE(file.readAll(), content);
      file.close();
      file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
  }
};

KAVOLT_TEST_MAIN(CalibrationTest)
#include "test_calibration.moc"
