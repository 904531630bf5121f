// The program run from the command line against the test sound server: `--measure`
// gives the numbers the window gives for the same sound, its generator loops back as
// the window's does, the window's log survives SIGKILL, and a Czech locale changes no
// number in the lines. Standard output that cannot be written ends a run with one
// message and its own exit status; SIGTERM, SIGINT and SIGHUP end it cleanly.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <complex>
#include <csignal>

#include "instrument/LogLine.h"
#include "tests/ExpectedReadings.h"
#include "tests/SoundServer.h"
#include "tests/TestMain.h"
#include "ui/D_L_R_G_Z_U_Up.h"

namespace {

bool Near(double actual, double expected, double tolerance) {
  return std::fabs(actual - expected) <= tolerance * expected;
}

// One CSV line of the log, checked field by field; false for anything malformed.
struct Line {
  double yellowMv = 0, blueV = 0;
  QString source, frequency;
};
const QRegularExpression kCsv(
    "^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3},(\\d+\\.\\d\\d),(\\d+\\.\\d{3}),(\\d+\\.\\d{3})?,("
    "\\d+)?,[01],[01],[01]$");
bool Parse(const QString& text, Line& line) {
  const auto m = kCsv.match(text);
  if (!m.hasMatch()) return false;
  line = {m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3), m.captured(4)};
  return true;
}

struct Run {
  int exitCode = -1;
  QStringList lines;  // standard output, header included
  QString errors;
};
Run Measure(const QStringList& arguments, const QString& locale = {}) {
  QProcess program;
  if (!locale.isEmpty()) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LC_ALL", locale);
    program.setProcessEnvironment(env);
  }
  program.start(KAVOLT_PROGRAM, QStringList{"--measure"} + arguments);
  if (!program.waitForFinished(30000)) program.kill();
  program.waitForFinished();
  return {program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1,
          QString::fromUtf8(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
          QString::fromUtf8(program.readAllStandardError())};
}

// The program on the offscreen platform (its window needs no display then).
void StartOffscreen(QProcess& program, const QStringList& arguments) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  program.setProcessEnvironment(env);
  program.start(KAVOLT_PROGRAM, arguments);
}

int LineCount(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().count('\n') : 0;
}

// A stereo sine played into the injection sink for the whole test, read from its monitor.
class Injected {
 public:
  // By default: first sample of each frame (left, yellow meter) 100 Hz at 1/2 of full
  // scale, second (right, blue meter) 300 Hz at 1/4. Both fit whole periods into a
  // buffer's 11025 frames, so every buffer of the steady sine reads the same. `remix`
  // (sox's) makes the left and the right channel from the 300 Hz (1) and 100 Hz (2) sines.
  explicit Injected(const QStringList& remix = {"2v0.5", "1v0.25"}) {
    const QString file = dir_.filePath("signal.raw");
    ok_ = testsound::Run("sox",
                         QStringList{"-n", "-r", "44100", "-c", "2", "-b", "16", "-e", "signed-integer", "-t",
                                     "raw", file, "synth", "40", "sine", "300", "sine", "100", "remix"} +
                             remix) == 0 &&
          testsound::SetDefaultSource("kavolt_inject_in");
    pacat_.start("pacat", {"--playback", "--device=kavolt_inject", "--raw", "--format=s16le", "--rate=44100",
                           "--channels=2", file});
  }
  ~Injected() {
    pacat_.kill();
    pacat_.waitForFinished();
    testsound::SetDefaultSource("kavolt_loop_in");
  }
  bool ok() const { return ok_; }

 private:
  QTemporaryDir dir_;
  QProcess pacat_;
  bool ok_ = false;
};

// A stereo pair of sines computed here, first sample of each frame (left, yellow)
// `degrees` ahead of the second (right, blue), played into the injection sink for the
// whole test and read from its monitor.
class InjectedPair {
 public:
  InjectedPair(double hz, double degrees)
      : pair_(30 * 44100, Sine(hz, degrees), Sine(hz, 0)),
        ok_(pair_.ok() && testsound::SetDefaultSource("kavolt_inject_in")) {}
  ~InjectedPair() { testsound::SetDefaultSource("kavolt_loop_in"); }
  bool ok() const { return ok_; }

 private:
  static testsound::Injection::Channel Sine(double hz, double degrees) {
    return [=](int n) {
      return static_cast<std::int16_t>(
          std::lrint(8000 * std::sin(2 * M_PI * hz * n / 44100 + degrees * M_PI / 180)));
    };
  }
  testsound::Injection pair_;
  bool ok_;
};

}  // namespace

class MeasureRunTest : public QObject {
  Q_OBJECT
 private slots:
  void init() { KAVOLT_REQUIRE_SOUND_SERVER(); }

  // The window measures the injected sine first; then `--measure --count 8` reads the
  // same steady sound, and every line carries the window's values to the log's digits.
  void measureGivesTheWindowsNumbers() {
    Injected signal;
    QVERIFY(signal.ok());
    double yellow = 0, blue = 0;
    QString yellowCaption, blueCaption;
    {
      TForm1 form;
      QVERIFY(testsound::WaitFor(
          [&] {
            return Near(form.YellowValue, expected::Yellow(16383.5, 100), 0.02) &&
                   Near(form.BlueValue, expected::Blue(8191.75, 300), 0.02);
          },
          15000));
      testsound::WaitFor([] { return false; }, 600);  // a further buffer of the steady sine
      yellow = form.YellowValue;
      blue = form.BlueValue;
      yellowCaption = form.Panel3->Caption();
      blueCaption = form.Panel2->Caption();
    }
    const Run run = Measure({"--count", "8"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), 9);
    QCOMPARE(run.lines[0] + "\n", QString::fromStdString(instrument::CsvHeader()));
    // The first buffer may still hold the moments before the stream reached the sine.
    for (int i = 2; i < run.lines.size(); ++i) {
      Line line;
      QVERIFY2(Parse(run.lines[i], line), qPrintable(run.lines[i]));
      QVERIFY2(std::fabs(line.yellowMv - yellow) <= 0.02,
               qPrintable(run.lines[i] + " vs " + QString::number(yellow)));
      QVERIFY2(std::fabs(line.blueV - blue / 1000) <= 0.001,
               qPrintable(run.lines[i] + " vs " + QString::number(blue)));
      QCOMPARE(line.source, QString());  // no generator: no set voltage pretends to be one
    }
    // The text form shows the window's captions.
    const Run text = Measure({"--count", "3", "--text"});
    QCOMPARE(text.exitCode, 0);
    QVERIFY2(text.lines.last().contains("žlutý " + yellowCaption.trimmed() + "  modrý " + blueCaption),
             qPrintable(text.lines.last() + " / " + yellowCaption + " / " + blueCaption));
    qInfo("window %.3f mV, %.3f mV; measure: %s", yellow, blue, qPrintable(run.lines.last()));
  }

  // --frequency: each line ends with the injected pair's frequencies and the phase of
  // yellow against blue, the sines' own values (the server's clock is exact: 0.01 %,
  // 0.5 degrees); the log gets the very lines standard output gets.
  void frequencyColumnsReadTheInput_data() {
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("degrees");
    QTest::newRow("997 Hz, yellow 45 degrees ahead") << 997.0 << 45.0;
    QTest::newRow("8000.5 Hz, yellow 120 degrees behind") << 8000.5 << -120.0;
    QTest::newRow("20.5 Hz, yellow 90 degrees ahead") << 20.5 << 90.0;
  }
  void frequencyColumnsReadTheInput() {
    QFETCH(double, hz);
    QFETCH(double, degrees);
    InjectedPair signal(hz, degrees);
    QVERIFY(signal.ok());
    QTemporaryDir dir;
    const QString log = dir.filePath("log.csv");
    const Run run = Measure({"--frequency", "--count", "6", "--log", log});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), 7);
    QCOMPARE(run.lines[0] + "\n",
             QString::fromStdString(instrument::CsvHeader(instrument::Columns::WithFrequency)));
    QFile file(log);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts), run.lines);
    // The first buffer may still hold the moments before the stream reached the sines.
    for (int i = 2; i < run.lines.size(); ++i) {
      const QStringList fields = run.lines[i].split(',');
      QCOMPARE(fields.size(), 11);
      bool yellowOk = false, blueOk = false, phaseOk = false;
      const double yellowHz = fields[8].toDouble(&yellowOk), blueHz = fields[9].toDouble(&blueOk),
                   phase = fields[10].toDouble(&phaseOk);
      QVERIFY2(yellowOk && blueOk && phaseOk, qPrintable(run.lines[i]));
      QVERIFY2(std::fabs(yellowHz / hz - 1) <= 1e-4 && std::fabs(blueHz / hz - 1) <= 1e-4,
               qPrintable(run.lines[i]));
      QVERIFY2(std::fabs(phase - degrees) <= 0.5, qPrintable(run.lines[i]));
    }
    qInfo("%s", qPrintable(run.lines.last()));
  }

  // A sine on one channel only reads on that channel's row, the other row at zero: the
  // left channel (a mono plug's tip) on the yellow row, the right one on the blue row;
  // in the window, in its log and in `--measure` alike.
  void oneChannelReadsOnItsOwnRow_data() {
    QTest::addColumn<QStringList>("remix");
    QTest::addColumn<bool>("left");
    QTest::newRow("left only") << QStringList{"2v0.5", "0"} << true;
    QTest::newRow("right only") << QStringList{"0", "2v0.5"} << false;
  }
  void oneChannelReadsOnItsOwnRow() {
    QFETCH(QStringList, remix);
    QFETCH(bool, left);
    Injected signal(remix);
    QVERIFY(signal.ok());
    const double yellowSine = expected::Yellow(16383.5, 100), blueSine = expected::Blue(16383.5, 100);
    QTemporaryDir dir;
    const QString path = dir.filePath("log.csv");
    {
      TForm1 form;
      QVERIFY(form.Engine->OpenLog(path.toStdString()));
      QVERIFY2(testsound::WaitFor(
                   [&] {
                     return left ? Near(form.YellowValue, yellowSine, 0.02) &&
                                       form.Panel2->Caption() == "0.00 V"
                                 : Near(form.BlueValue, blueSine, 0.02) && form.Panel3->Caption() == "0.0 mV";
                   },
                   15000),
               qPrintable(form.Panel3->Caption() + " / " + form.Panel2->Caption()));
      // The log's newest line is the same pass's numbers.
      QFile file(path);
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QString last = QString::fromUtf8(file.readAll()).trimmed().section('\n', -1);
      Line line;
      QVERIFY2(Parse(last, line), qPrintable(last));
      QCOMPARE(QString::number(line.yellowMv, 'f', 2), QString::number(form.YellowValue, 'f', 2));
      QCOMPARE(QString::number(line.blueV, 'f', 3), QString::number(form.BlueValue / 1000, 'f', 3));
      qInfo("window: yellow %s, blue %s; log: %s", qPrintable(form.Panel3->Caption()),
            qPrintable(form.Panel2->Caption()), qPrintable(last));
    }
    const Run run = Measure({"--count", "6"});
    QCOMPARE(run.exitCode, 0);
    for (int i = 2; i < run.lines.size(); ++i) {
      Line line;
      QVERIFY2(Parse(run.lines[i], line), qPrintable(run.lines[i]));
      if (left) {
        QVERIFY2(Near(line.yellowMv, yellowSine, 0.02), qPrintable(run.lines[i]));
        QVERIFY2(line.blueV < 0.005, qPrintable(run.lines[i]));  // the blue row's own zero reads 3.3 mV
      } else {
        QVERIFY2(Near(line.blueV * 1000, blueSine, 0.02), qPrintable(run.lines[i]));
        QCOMPARE(line.yellowMv, 0.0);
      }
    }
    qInfo("--measure: %s", qPrintable(run.lines.last()));
  }

  // The program's own sine looped back, as in the window's loopback test.
  void generateLoopsBack() {
    const Run run = Measure({"--count", "16", "--generate", "3000,50"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.lines.size(), 17);
    // Silence comes first; the last lines carry the sine from end to end.
    for (int i = 14; i < run.lines.size(); ++i) {
      Line line;
      QVERIFY2(Parse(run.lines[i], line), qPrintable(run.lines[i]));
      QVERIFY2(Near(line.yellowMv, expected::Yellow(3000, 50), 0.02), qPrintable(run.lines[i]));
      QVERIFY2(Near(line.blueV * 1000, expected::Blue(3000, 50), 0.03), qPrintable(run.lines[i]));
      QCOMPARE(line.source, QString("0.180"));
      QCOMPARE(line.frequency, QString("50"));
    }
    qInfo("loopback: %s (expected %.3f mV, %.3f mV)", qPrintable(run.lines.last()),
          expected::Yellow(3000, 50), expected::Blue(3000, 50));
  }

  // The window with --log killed mid-run: every complete line parses, at most the last
  // is cut short. A second run appends without a second header.
  void logSurvivesSigkill() {
    QTemporaryDir dir;
    const QString path = dir.filePath("mereni.csv");
    QProcess window;
    StartOffscreen(window, {"--log", path});
    QVERIFY(testsound::WaitFor([&] { return LineCount(path) >= 6; }, 20000));
    ::kill(static_cast<pid_t>(window.processId()), SIGKILL);
    window.waitForFinished();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QStringList lines = text.split('\n');
    const QString last = lines.takeLast();  // after the final newline: empty, or a cut line
    Line cut;
    QVERIFY2(last.isEmpty() || !Parse(last, cut), qPrintable(last));
    QCOMPARE(lines[0] + "\n", QString::fromStdString(instrument::CsvHeader()));
    for (int i = 1; i < lines.size(); ++i) {
      Line line;
      QVERIFY2(Parse(lines[i], line), qPrintable(lines[i]));
      QCOMPARE(line.source, QString("0.180"));  // the window's generator at its start setting
    }
    const Run again = Measure({"--count", "2", "--log", path});
    QCOMPARE(again.exitCode, 0);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()).count("time,"), 1);
  }

  // Under a Czech locale (decimal comma) the lines keep "." and the same digits.
  void czechLocaleChangesNoNumber() {
    QProcess locales;
    locales.start("locale", {"-a"});
    locales.waitForFinished();
    if (!QString::fromUtf8(locales.readAllStandardOutput())
             .contains(QRegularExpression("(?im)^cs_CZ\\.utf-?8$")))
      QSKIP("the cs_CZ.UTF-8 locale is not generated here (scripts/test generates it with localedef)");
    const Run czech = Measure({"--count", "12", "--generate", "3000,50"}, "cs_CZ.UTF-8");
    QCOMPARE(czech.exitCode, 0);
    for (int i = 1; i < czech.lines.size(); ++i) {
      Line line;
      QVERIFY2(Parse(czech.lines[i], line), qPrintable(czech.lines[i]));
      QCOMPARE(line.source, QString("0.180"));
    }
    const Run text = Measure({"--count", "1", "--text", "--generate", "3000,50"}, "cs_CZ.UTF-8");
    QVERIFY2(text.lines.value(0).contains("zdroj 0.18 V  50 Hz"), qPrintable(text.lines.value(0)));
  }

  // Standard output redirected by a shell as a user would. A reader that has gone ends
  // the run quietly (status 0, long before its count); any other error is said once and
  // ends it with status 4 (app/Output.h).
  void outputFailures_data() {
    QTest::addColumn<QString>("command");  // $0 is the program
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QString full = "kavolt: standard output cannot be written: No space left on device\n";
    const QString closed = "kavolt: standard output cannot be written: Bad file descriptor\n";
    QTest::newRow("measure, full disk") << "\"$0\" --measure --count 3 >/dev/full" << 4 << full;
    QTest::newRow("measure --text, full disk") << "\"$0\" --measure --count 3 --text >/dev/full" << 4 << full;
    QTest::newRow("measure, closed") << "\"$0\" --measure --count 3 >&-" << 4 << closed;
    QTest::newRow("measure, closed pipe")
        << "\"$0\" --measure --count 400 | head -1 >/dev/null; exit ${PIPESTATUS[0]}" << 0 << "";
    QTest::newRow("help, full disk") << "\"$0\" --help >/dev/full" << 4 << full;
    QTest::newRow("version, closed") << "\"$0\" --version >&-" << 4 << closed;
  }
  void outputFailures() {
    QFETCH(QString, command);
    QFETCH(int, status);
    QFETCH(QString, message);
    QProcess shell;
    shell.start("bash", {"-c", command, KAVOLT_PROGRAM});
    QVERIFY(shell.waitForFinished(30000));  // 400 buffers would take 100 s
    QCOMPARE(shell.exitStatus(), QProcess::NormalExit);
    QCOMPARE(QString::fromUtf8(shell.readAllStandardError()), message);
    QCOMPARE(shell.exitCode(), status);
  }

  // Two windows playing into one output: both generators add up there, so each says the
  // other's PID on standard error; the second one's log on the first one's file is refused,
  // naming the file, and the file keeps one header.
  void twoWindowsOnOneOutput() {
    QTemporaryDir dir, runtime;
    const QString path = dir.filePath("mereni.csv");
    QProcess first, second;
    for (QProcess* program : {&first, &second}) {
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("QT_QPA_PLATFORM", "offscreen");
      env.insert("XDG_RUNTIME_DIR", runtime.path());
      program->setProcessEnvironment(env);
      program->start(KAVOLT_PROGRAM, {"--log", path});
      QVERIFY(program->waitForStarted());
      if (program == &first) QVERIFY(testsound::WaitFor([&] { return LineCount(path) >= 2; }, 20000));
    }
    const QString firstPid = QString::number(first.processId()),
                  secondPid = QString::number(second.processId());
    QString firstSaid, secondSaid;
    QVERIFY(testsound::WaitFor(
        [&] {
          firstSaid += QString::fromUtf8(first.readAllStandardError());
          secondSaid += QString::fromUtf8(second.readAllStandardError());
          return secondSaid.contains("(PID " + firstPid + ") plays into the same output") &&
                 firstSaid.contains("(PID " + secondPid + ") plays into the same output");
        },
        20000));
    QVERIFY2(secondSaid.contains("the measurement log cannot be written: " + path +
                                 ": another running KAVOLT (PID " + firstPid + ") writes it"),
             qPrintable(secondSaid));
    for (QProcess* program : {&second, &first}) {
      program->terminate();
      QVERIFY(program->waitForFinished(10000));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("time,"), 1);
  }

  // A signal ends a run as its own end does: the streams closed, the log's lines whole
  // (each parses, the last ends with its newline), no fault said, and the exit status
  // 128 + the signal's number.
  void signalEndsCleanly_data() {
    QTest::addColumn<bool>("window");
    QTest::addColumn<int>("signal");
    QTest::newRow("measure, SIGTERM") << false << SIGTERM;
    QTest::newRow("measure, SIGINT") << false << SIGINT;
    QTest::newRow("window, SIGTERM") << true << SIGTERM;
    QTest::newRow("window, SIGHUP") << true << SIGHUP;
  }
  void signalEndsCleanly() {
    QFETCH(bool, window);
    QFETCH(int, signal);
    QTemporaryDir dir;
    const QString path = dir.filePath("mereni.csv");
    QProcess program;
    StartOffscreen(program, window ? QStringList{"--log", path} : QStringList{"--measure", "--log", path});
    QVERIFY(testsound::WaitFor([&] { return LineCount(path) >= 4; }, 20000));
    ::kill(static_cast<pid_t>(program.processId()), signal);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 128 + signal);
    QFile file(path);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(!errors.contains("kavolt:"), qPrintable(errors));  // the offscreen platform's own notes aside
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY(text.endsWith('\n'));
    const QStringList lines = text.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines[0] + "\n", QString::fromStdString(instrument::CsvHeader()));
    for (int i = 1; i < lines.size(); ++i) {
      Line line;
      QVERIFY2(Parse(lines[i], line), qPrintable(lines[i]));
    }
  }
};

KAVOLT_TEST_MAIN(MeasureRunTest)
#include "test_measure_run.moc"
