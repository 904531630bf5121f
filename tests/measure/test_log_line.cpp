// Lines of the measurement log: the numbers, their rounding and empty fields; the text
// form's captions; and the file that keeps them (header once, appended, failures said,
// whole lines only when the disk fills part-way through one).
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <limits>
#include <sstream>

#include "instrument/LogLine.h"
#include "measure/Calibration.h"
#include "measure/LogFile.h"
#include "tests/LogStorageInMemory.h"

using instrument::Reading;
using instrument::Row;

namespace {
const instrument::LocalTime kTime{2026, 3, 7, 9, 5, 2, 45};

// A reading with these values shown; no source and no frequency without a generator.
Reading Make(double yellow, double blue, std::optional<double> source, bool yellowOver, bool blueOver,
             bool calibrated) {
  Reading r;
  r.rows[Row::Yellow] = instrument::InputReading(Row::Yellow, yellow, std::nullopt, yellowOver);
  r.rows[Row::Blue] = instrument::InputReading(Row::Blue, blue, std::nullopt, blueOver);
  if (source) {
    r.generating = true;
    r.frequencyHz = 50;
    r.rows[Row::Source].mv = *source;
    r.rows[Row::Source].text = measure::SourceReadoutText(*source);
  }
  r.calibrated = calibrated;
  return r;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

class LogLineTest : public QObject {
  Q_OBJECT
 private slots:
  void csvLine_data() {
    QTest::addColumn<double>("yellow");
    QTest::addColumn<double>("blue");
    QTest::addColumn<bool>("generator");
    QTest::addColumn<bool>("yellowOver");
    QTest::addColumn<bool>("calibrated");
    QTest::addColumn<QString>("line");
    const QString t = "2026-03-07T09:05:02.045,";
    QTest::newRow("zeros, no generator")
        << 0.0 << 0.0 << false << false << false << t + "0.00,0.000,,,0,0,0\n";
    // Yellow 0.01 mV, blue 1 mV: one decimal more than "47.2 mV" and "0.04 V".
    QTest::newRow("store of 1000s") << 47.1994 << 44.4818 << true << false << false
                                    << t + "47.20,0.044,0.180,50,0,0,0\n";
    QTest::newRow("halves go to even")
        << 0.125 << 1.5 << true << false << false << t + "0.12,0.002,0.180,50,0,0,0\n";
    QTest::newRow("large values") << 12345.678 << 29999.5 << true << false << false
                                  << t + "12345.68,30.000,0.180,50,0,0,0\n";
    QTest::newRow("over range, calibrated")
        << 1.0 << 2.0 << true << true << true << t + "1.00,0.002,0.180,50,1,0,1\n";
  }
  void csvLine() {
    QFETCH(double, yellow);
    QFETCH(double, blue);
    QFETCH(bool, generator);
    QFETCH(bool, yellowOver);
    QFETCH(bool, calibrated);
    QFETCH(QString, line);
    const Reading r = Make(yellow, blue, generator ? std::optional<double>(180) : std::nullopt, yellowOver,
                           false, calibrated);
    QCOMPARE(QString::fromStdString(instrument::CsvLine(kTime, r)), line);
  }

  // A value that cannot be a reading leaves its own field empty; the rest of the line,
  // the time and the flags included, is written as always.
  void csvLineUnwritableValue_data() {
    QTest::addColumn<double>("yellow");
    QTest::addColumn<double>("blue");
    QTest::addColumn<double>("source");
    QTest::addColumn<QString>("fields");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN yellow") << nan << 2.0 << 180.0 << ",0.002,0.180,";
    QTest::newRow("NaN blue") << 1.0 << -nan << 180.0 << "1.00,,0.180,";
    QTest::newRow("infinite blue") << 1.0 << inf << 180.0 << "1.00,,0.180,";
    QTest::newRow("minus infinite source") << 1.0 << 2.0 << -inf << "1.00,0.002,,";
    QTest::newRow("1e300 yellow") << 1e300 << 2.0 << 180.0 << ",0.002,0.180,";
    QTest::newRow("-1e300 source") << 1.0 << 2.0 << -1e300 << "1.00,0.002,,";
    // The largest that still fits is written in full; one order more is not.
    QTest::newRow("1e16 mV yellow") << 1e16 << 2.0 << 180.0 << "10000000000000000.00,0.002,0.180,";
    QTest::newRow("1e17 mV yellow") << 1e17 << 2.0 << 180.0 << ",0.002,0.180,";
  }
  void csvLineUnwritableValue() {
    QFETCH(double, yellow);
    QFETCH(double, blue);
    QFETCH(double, source);
    QFETCH(QString, fields);
    const Reading r = Make(yellow, blue, source, true, false, true);
    QCOMPARE(QString::fromStdString(instrument::CsvLine(kTime, r)),
             "2026-03-07T09:05:02.045," + fields + "50,1,0,1\n");
  }

  void headerNamesEveryField() {
    const std::string header = instrument::CsvHeader();
    QCOMPARE(header,
             std::string("time,yellow_mV,blue_V,source_V,frequency_Hz,yellow_over_range,blue_over_range,"
                         "calibrated\n"));
    const Reading r = Make(1, 2, 180.0, false, false, false);
    const std::string line = instrument::CsvLine(kTime, r);
    QCOMPARE(std::count(header.begin(), header.end(), ','), std::count(line.begin(), line.end(), ','));
  }

  // The text form carries the window's own readout captions.
  void textLineShowsTheReadouts() {
    const Reading r = Make(47.1994, 44.4818, 180.0, false, true, false);
    QCOMPARE(QString::fromStdString(instrument::TextLine(kTime, r)),
             QString("2026-03-07T09:05:02.045  žlutý 47.2 mV  modrý 0.04 V  zdroj 0.18 V  50 Hz"
                     "  modrý přebuzen  nekalibrováno\n"));
  }

  // Asked for, the input's frequencies and phase end each line; a number that was not
  // measured leaves its field empty (the text form: "- - -"), never a zero. Not asked for,
  // the line is the meters' alone, whatever the reading carries.
  void frequencyColumns_data() {
    QTest::addColumn<std::optional<double>>("yellowHz");
    QTest::addColumn<std::optional<double>>("blueHz");
    QTest::addColumn<std::optional<double>>("phase");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("text");
    const std::nullopt_t none = std::nullopt;
    QTest::newRow("all measured") << std::optional(1000.00049) << std::optional(999.9996)
                                  << std::optional(-45.004) << ",1000.000,1000.000,-45.00"
                                  << "  žlutý 1000.000 Hz  modrý 1000.000 Hz  fáze -45.00°";
    QTest::newRow("halves to even") << std::optional(20.0005) << std::optional(20.0015)
                                    << std::optional(0.125) << ",20.000,20.002,0.12"
                                    << "  žlutý 20.000 Hz  modrý 20.002 Hz  fáze 0.12°";
    QTest::newRow("yellow silent") << std::optional<double>(none) << std::optional(50.0)
                                   << std::optional<double>(none) << ",,50.000,"
                                   << "  žlutý - - -  modrý 50.000 Hz  fáze - - -";
  }
  void frequencyColumns() {
    QFETCH(std::optional<double>, yellowHz);
    QFETCH(std::optional<double>, blueHz);
    QFETCH(std::optional<double>, phase);
    QFETCH(QString, csv);
    QFETCH(QString, text);
    Reading r = Make(47.1994, 44.4818, std::nullopt, false, false, false);
    const std::string csvBefore = instrument::CsvLine(kTime, r), textBefore = instrument::TextLine(kTime, r);
    r.waveform = measure::ScopeMeasures{};
    r.waveform->yellow.frequencyHz = yellowHz;
    r.waveform->blue.frequencyHz = blueHz;
    r.waveform->phase.degrees = phase;
    const auto with = instrument::Columns::WithFrequency;
    const auto chopped = [](const std::string& line) { return QString::fromStdString(line).chopped(1); };
    QCOMPARE(QString::fromStdString(instrument::CsvLine(kTime, r, with)), chopped(csvBefore) + csv + "\n");
    QCOMPARE(QString::fromStdString(instrument::TextLine(kTime, r, with)), chopped(textBefore) + text + "\n");
    QCOMPARE(instrument::CsvLine(kTime, r), csvBefore);
    QCOMPARE(instrument::TextLine(kTime, r), textBefore);
    // No measurement at all (the input delivers nothing): the fields are there, empty.
    r.waveform.reset();
    QCOMPARE(QString::fromStdString(instrument::CsvLine(kTime, r, with)), chopped(csvBefore) + ",,,\n");
  }
  void frequencyHeader() {
    const std::string header = instrument::CsvHeader(instrument::Columns::WithFrequency);
    QCOMPARE(header, instrument::CsvHeader().substr(0, instrument::CsvHeader().size() - 1) +
                         ",yellow_Hz,blue_Hz,phase_deg\n");
  }

  // A row's factor multiplies the measured value; the text shows the product.
  void inputReadingAppliesTheFactor() {
    const instrument::RowReading plain = instrument::InputReading(Row::Yellow, 47.1994, std::nullopt, false);
    const instrument::RowReading twice = instrument::InputReading(Row::Yellow, 47.1994, 2.0, true);
    QCOMPARE(plain.mv, 47.1994);
    QVERIFY(!plain.calibrated);
    QCOMPARE(twice.mv, 2 * 47.1994);
    QCOMPARE(twice.rawMv, 47.1994);
    QCOMPARE(twice.text, std::string("94.4 mV"));
    QVERIFY(twice.calibrated && twice.overRange);
  }

  void fileGetsItsHeaderOnceAndKeepsEarlierLines() {
    QTemporaryDir dir;
    const std::string path = dir.filePath("log.csv").toStdString();
    {
      measure::LogFile file;
      QVERIFY(file.Open(path, "header\n"));
      QVERIFY(file.Write("one\n"));
      QCOMPARE(Read(path), std::string("header\none\n"));  // on disk before the file is closed
    }
    measure::LogFile again;
    QVERIFY(again.Open(path, "header\n"));
    QVERIFY(again.Write("two\n"));
    QCOMPARE(Read(path), std::string("header\none\ntwo\n"));
  }

  // A file that holds lines under another header (another format, or more columns) is not
  // continued: its lines and ours would be read under one header. It stays as it was.
  void fileOfOtherColumnsRefused_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("more columns") << "header,yellow_Hz\none\n";
    QTest::newRow("fewer columns") << "head\none\n";
    QTest::newRow("no header") << "one\n";
  }
  void fileOfOtherColumnsRefused() {
    QFETCH(QString, before);
    auto owned = std::make_unique<LogStorageInMemory>();
    LogStorageInMemory& disk = *owned;
    disk.content = before.toStdString();
    measure::LogFile file(std::move(owned));
    QVERIFY(!file.Open("mem.csv", "header\n"));
    QVERIFY(!file.Write("two\n"));
    QCOMPARE(QString::fromStdString(disk.content), before);
    QVERIFY2(file.Error().find("mem.csv: its first line is not this log's header (header)") == 0,
             file.Error().c_str());
  }

  void failuresAreSaid() {
    measure::LogFile missing;
    QVERIFY(!missing.Open("/nonexistent-folder/log.csv", "header\n"));
    QVERIFY2(missing.Error().find("/nonexistent-folder/log.csv: No such file") == 0, missing.Error().c_str());
    measure::LogFile full;  // a device that takes no data
    QVERIFY(!full.Open("/dev/full", "header\n") || !full.Write("line\n"));
    QVERIFY2(full.Error().find("No space left") != std::string::npos, full.Error().c_str());
  }

  // Six records onto a file that already holds `before`; the disk fills after `room`
  // bytes (during the third record, or just before it) and takes data again for the
  // sixth. Each record starts on a line of its own, a line is in the file whole or not at
  // all, and the three missing lines are counted and handed over once, when writing
  // works again.
  void diskFillsAndEmpties_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("cutFails");
    QTest::addColumn<QString>("after");
    const QString kept = "header\nrecord 1\nrecord 2\n";
    QTest::newRow("full mid-line") << "" << 30 << false << kept + "record 6\n";
    QTest::newRow("full at a line's end") << "" << 25 << false << kept + "record 6\n";
    QTest::newRow("last line without newline")
        << "header\nprecious line" << 23 << false << "header\nprecious line\nrecord 1\nrecord 2\nrecord 6\n";
    // A fragment that cannot be cut off stays; the next record still starts a line.
    QTest::newRow("cut refused") << "" << 30 << true << kept + "recor\nrecord 6\n";
  }
  void diskFillsAndEmpties() {
    QFETCH(QString, before);
    QFETCH(int, room);
    QFETCH(bool, cutFails);
    QFETCH(QString, after);
    auto owned = std::make_unique<LogStorageInMemory>();
    LogStorageInMemory& disk = *owned;
    disk.content = before.toStdString();
    disk.room = room;
    disk.cutFails = cutFails;
    measure::LogFile file(std::move(owned));
    QVERIFY(file.Open("mem.csv", "header\n"));
    using Change = measure::LogFile::Change;
    const Change expected[] = {Change::None, Change::None, Change::Failing,
                               Change::None, Change::None, Change::Resumed};
    for (int i = 1; i <= 6; ++i) {
      if (i == 6) disk.room = -1;
      QCOMPARE(file.Write("record " + std::to_string(i) + "\n"), i < 3 || i == 6);
      QCOMPARE(file.LastChange(), expected[i - 1]);
    }
    QCOMPARE(QString::fromStdString(disk.content), after);
    QCOMPARE(file.Lost(), 3LL);
    QVERIFY2(file.Error() == "mem.csv: No space left on device", file.Error().c_str());
  }
};

QTEST_APPLESS_MAIN(LogLineTest)
#include "test_log_line.moc"
