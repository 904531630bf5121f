// The command line: what each good one plans, and that a bad one is refused by the
// program itself with one line on standard error naming what is wrong, exit status 2,
// and nothing started or written.
#include <signal.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/CommandLine.h"

using app::Mode;

namespace {
// Breaks a test line into the argument list the parser takes. Only spaces separate and runs of
// them count as one, so an empty line gives no arguments at all, a tab or line break stays inside
// its word, and an argument holding a space can't be written this way.
std::vector<std::string> Split(const QString& line) {
  std::vector<std::string> words;
  for (const QString& w : line.split(' ', Qt::SkipEmptyParts)) words.push_back(w.toStdString());
  return words;
}
// The environment with LANG alone choosing the language of messages.
QProcessEnvironment WithLang(const QString& lang) {
  // LC_ALL and LC_MESSAGES take precedence over LANG, and LANGUAGE can redirect message lookup, so
  // a value inherited from the caller's shell would decide the language instead of the row. An
  // empty lang sets LANG to an empty string rather than removing it.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) env.remove(name);
  env.insert("LANG", lang);
  return env;
}
}  // namespace

// Works at two levels. Accepted lines mostly go straight to app::ParseCommandLine and the
// resulting plan is compared field by field, which needs no process and no sound. Refusals,
// locale, exit status and signals are checked on the built program, KAVOLT_PROGRAM, run through
// QProcess. Each slot whose name ends in _data fills the table for the slot of the same name
// without it, and Qt Test runs that slot once per row.
class CommandLineTest : public QObject {
  Q_OBJECT
 private slots:
  // Columns are matched by name and type with the QFETCH lines of goodLines, so a column renamed
  // or retyped here must change there too. Enumerations travel as int. Where amplitude is -1 the
  // frequency column is only a filler, since goodLines compares it only for a generator that is
  // there.
  void goodLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("mode");
    QTest::addColumn<qlonglong>("buffers");  // -1: until stopped
    QTest::addColumn<bool>("text");
    QTest::addColumn<int>("amplitude");  // -1: no generator
    QTest::addColumn<int>("frequency");
    QTest::addColumn<QString>("log");
    QTest::newRow("nothing: the window") << "" << int(Mode::Window) << -1LL << false << -1 << 0 << "";
    QTest::newRow("window with a log")
        << "--log a.csv" << int(Mode::Window) << -1LL << false << -1 << 0 << "a.csv";
    QTest::newRow("measure until stopped")
        << "--measure" << int(Mode::Measure) << -1LL << false << -1 << 0 << "";
    QTest::newRow("count") << "--measure --count 8" << int(Mode::Measure) << 8LL << false << -1 << 0 << "";
    // Seconds become buffers at four a second: 60 s gives 240. The option also stands before the
    // --measure it depends on, so whether options fit together can't be judged until the whole
    // line has been read.
    QTest::newRow("seconds as buffers")
        << "--seconds 60 --measure" << int(Mode::Measure) << 240LL << false << -1 << 0 << "";
    // A part of a buffer counts as a whole one: 0.3 s is 1.2 buffers of 0.25 s, and the plan asks
    // for 2, so the measurement is never shorter than requested.
    QTest::newRow("part of a second")
        << "--measure --seconds 0.3" << int(Mode::Measure) << 2LL << false << -1 << 0 << "";
    QTest::newRow("text") << "--measure --text" << int(Mode::Measure) << -1LL << true << -1 << 0 << "";
    // 32767 is the highest amplitude taken; badLines has the refusal of 32768. The --csv here asks
    // for the format that is also the default, so text stays false.
    QTest::newRow("generator at its limits") << "--measure --generate 32767,999 --csv" << int(Mode::Measure)
                                             << -1LL << false << 32767 << 999 << "";
    // Amplitude 0 is still a generator that was asked for, unlike the -1 that stands for none. The
    // plan must keep the two apart.
    QTest::newRow("generator low limits")
        << "--measure --generate 0,20" << int(Mode::Measure) << -1LL << false << 0 << 20 << "";
    QTest::newRow("measure and log") << "--measure --log b.csv --count 1" << int(Mode::Measure) << 1LL
                                     << false << -1 << 0 << "b.csv";
    // --help decides the mode even after --measure, so the plan is Help and nothing is measured.
    QTest::newRow("help wins") << "--measure --help" << int(Mode::Help) << -1LL << false << -1 << 0 << "";
    QTest::newRow("version") << "--version" << int(Mode::Version) << -1LL << false << -1 << 0 << "";
  }
  // --speak names the voltmeter the talking meter says.
  void speak() {
    // Both pairs must deduce to the same type for the braced list to work; the words decay to
    // const char pointers, and so they do.
    for (const auto& [word, row] :
         {std::pair{"yellow", instrument::Row::Yellow}, std::pair{"blue", instrument::Row::Blue}}) {
      const app::Parsed parsed = app::ParseCommandLine({"--measure", "--speak", word});
      QVERIFY2(parsed.plan, parsed.error.c_str());
      // QCOMPARE wants the same type on both sides, so the expected row is wrapped in an optional.
      // An empty speak then fails the comparison instead of being dereferenced.
      QCOMPARE(parsed.plan->speak, std::optional<instrument::Row>(row));
    }
    // Without the option speak stays empty, which shows that the rows found above come from the
    // option and not from a default.
    QVERIFY(!app::ParseCommandLine({"--measure"}).plan->speak);
  }
  // Parses the row's line in this process and compares the plan. Optional parts are flattened to
  // the table's -1 first, so an absent value and a wrong one both show up as a plain difference of
  // numbers.
  void goodLines() {
    QFETCH(QString, line);
    QFETCH(int, mode);
    QFETCH(qlonglong, buffers);
    QFETCH(bool, text);
    QFETCH(int, amplitude);
    QFETCH(int, frequency);
    QFETCH(QString, log);
    const app::Parsed parsed = app::ParseCommandLine(Split(line));
    // Has to come before the plan is dereferenced: a failed QVERIFY2 leaves the slot at once and
    // prints the parser's own message as the reason.
    QVERIFY2(parsed.plan, parsed.error.c_str());
    QCOMPARE(int(parsed.plan->mode), mode);
    // Window, Help and Version rows are compared by mode alone; their other columns just complete
    // the row.
    if (mode != int(Mode::Measure)) return;
    QCOMPARE(parsed.plan->buffers.value_or(-1), buffers);
    QCOMPARE(parsed.plan->format == app::Format::Text, text);
    QCOMPARE(parsed.plan->generate ? parsed.plan->generate->amplitude : -1, amplitude);
    // generate is dereferenced safely here: the comparison above has already left the slot if the
    // plan had no generator while the row expects one.
    if (amplitude >= 0) QCOMPARE(parsed.plan->generate->frequency, frequency);
    QCOMPARE(QString::fromStdString(parsed.plan->logPath), log);
  }

  // --frequency asks for the frequency columns wherever lines are written, and only there
  // (badLines names a log first, so its refusals are here).
  void frequencyColumns_data() {
    // An empty error column means the line is accepted. The texts lack the "kavolt: " seen in
    // badLines, because they are the parser's own; the prefix belongs to what the program prints.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("frequency");
    QTest::addColumn<QString>("error");
    QTest::newRow("measure") << "--measure --frequency --text" << true << "";
    // No --measure is needed here: the window writes lines too once it has a log, so the extra
    // columns have somewhere to go.
    QTest::newRow("the window's log") << "--frequency --log a.csv" << true << "";
    QTest::newRow("not asked") << "--measure --log a.csv" << false << "";
    QTest::newRow("no lines to end") << "--frequency" << false
                                     << "--frequency works only with --measure or --log";
    QTest::newRow("sweep") << "--sweep 20,10000,20 --frequency" << false
                           << "--frequency does not go with --sweep";
  }
  // The error is compared first, for accepted lines as well. The plan is read only when no error
  // is expected, and by then the parser is known to have reported none; a refused line has no plan
  // to look into.
  void frequencyColumns() {
    QFETCH(QString, line);
    QFETCH(bool, frequency);
    QFETCH(QString, error);
    const app::Parsed parsed = app::ParseCommandLine(Split(line));
    QCOMPARE(QString::fromStdString(parsed.error), error);
    if (error.isEmpty()) QCOMPARE(parsed.plan->frequency, frequency);
  }

  // --generate's forms: the sliders' sine as before, or a waveform held at the device's
  // rate (a waveform named, or a frequency beyond the slider's).
  void generateLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<int>("frequency");
    QTest::addColumn<int>("waveform");  // -1: none named
    QTest::addColumn<bool>("rms");
    QTest::addColumn<bool>("held");
    // The one row that is not held: no waveform is named and 50 Hz lies within the slider's range.
    // The calibrating row further down asks for the same 3000,50 but names sine, and that alone
    // makes it held.
    QTest::newRow("the sliders' sine")
        << "--measure --generate 3000,50" << 3000 << 50 << -1 << false << false;
    // 19 Hz is one below the lowest frequency that the slider's sine takes, 20 Hz. It is not
    // refused but moves to the held signal, whose range is 1 to 20000 Hz.
    QTest::newRow("a sine below the slider")
        << "--measure --generate 3000,19" << 3000 << 19 << -1 << false << true;
    QTest::newRow("a sine above the slider")
        << "--measure --generate 3000,20000" << 3000 << 20000 << -1 << false << true;
    QTest::newRow("a square, its peak") << "--measure --generate 8000,1000,square" << 8000 << 1000
                                        << int(generator::Waveform::Square) << false << true;
    // An RMS is accepted only while the peak it implies fits the output. A triangle's peak is the
    // square root of 3 times its RMS, so 5000 means about 8660, well below 32767. A sine of 30000
    // RMS would need about 42426 and is refused in badLines.
    QTest::newRow("a triangle's RMS, for the spectrum")
        << "--spectrum --seconds 2 --generate 5000,440,triangle,rms" << 5000 << 440
        << int(generator::Waveform::Triangle) << true << true;
    QTest::newRow("a named sine in the slider's range, to calibrate")
        << "--calibrate source=0.5 --generate 3000,50,sine" << 3000 << 50 << int(generator::Waveform::Sine)
        << false << true;
    // Naming peak gives the same plan as leaving the fourth field out: rms stays false. 1 Hz is
    // the lowest frequency accepted.
    QTest::newRow("pink noise at 1 Hz, peak") << "--measure --generate 1000,1,pink,peak" << 1000 << 1
                                              << int(generator::Waveform::PinkNoise) << false << true;
  }
  // QTEST compares a value with the column of the given name, and the value must have exactly the
  // column's type; hence the casts of enumerations to int. The waveform is optional, and -1 stands
  // for a line that names none.
  void generateLines() {
    QFETCH(QString, line);
    const app::Parsed parsed = app::ParseCommandLine(Split(line));
    QVERIFY2(parsed.plan, parsed.error.c_str());
    // An accepted line could still have lost its generator, so this is checked before the
    // reference below is bound to it.
    QVERIFY(parsed.plan->generate);
    const app::Generate& g = *parsed.plan->generate;
    QTEST(g.amplitude, "amplitude");
    QTEST(g.frequency, "frequency");
    QTEST(g.waveform ? int(*g.waveform) : -1, "waveform");
    QTEST(g.rms, "rms");
    QTEST(g.Held(), "held");
  }

  void spectrumLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<qlonglong>("buffers");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("text");
    // Only the required --seconds is given, so the row fixes the defaults: 16384 points, the
    // Blackman-Harris window and CSV. 2 s are 8 buffers of 0.25 s.
    QTest::newRow("defaults") << "--spectrum --seconds 2" << 8LL << 16384
                              << int(measure::SpectrumWindow::BlackmanHarris) << false;
    // 1.5 s is just long enough for the longest block: at 44100 frames/s 65536 points last about
    // 1.486 s, and 6 buffers of 0.25 s cover that where 5 would not. --window also precedes the
    // --spectrum it needs.
    QTest::newRow("longest, flat-top, text")
        << "--window flat-top --spectrum --points 65536 --seconds 1.5 --text" << 6LL << 65536
        << int(measure::SpectrumWindow::FlatTop) << true;
    // The shortest spectrum is a single buffer: 4096 points last about 0.093 s at 44100 frames/s
    // and fit into 0.25 s. The default 16384 would not, as badLines shows.
    QTest::newRow("shortest, hann") << "--spectrum --seconds 0.25 --points 4096 --window hann --csv" << 1LL
                                    << 4096 << int(measure::SpectrumWindow::Hann) << false;
  }
  void spectrumLines() {
    QFETCH(QString, line);
    const app::Parsed parsed = app::ParseCommandLine(Split(line));
    QVERIFY2(parsed.plan, parsed.error.c_str());
    QCOMPARE(int(parsed.plan->mode), int(Mode::Spectrum));
    // The cast matches the column's qlonglong, which QTEST requires. A missing buffer count
    // becomes -1 and so can't pass for one of the expected counts.
    QTEST(static_cast<qlonglong>(parsed.plan->buffers.value_or(-1)), "buffers");
    QTEST(parsed.plan->spectrum.points, "points");
    QTEST(int(parsed.plan->spectrum.window), "window");
    QTEST(parsed.plan->format == app::Format::Text, "text");
  }

  void sweepLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<bool>("text");
    // No --amplitude is given, so 3000 is the default the plan must carry.
    QTest::newRow("the whole band, slider's start amplitude")
        << "--sweep 20,10000,20" << 20 << 10000 << 20 << 3000 << false;
    // The narrowest sweep at the top of the band: two points on two neighbouring frequencies. The
    // same band with 200 points is refused in badLines, since points must not share a whole hertz.
    QTest::newRow("limits, text") << "--sweep 9999,10000,2 --amplitude 32767 --text" << 9999 << 10000 << 2
                                  << 32767 << true;
    // Again an option before the mode it belongs to. 1 is the lowest amplitude of a sweep; 0 is
    // refused, although --generate takes it.
    QTest::newRow("amplitude first, csv")
        << "--amplitude 1 --csv --sweep 20,21,2" << 20 << 21 << 2 << 1 << false;
  }
  void sweepLines() {
    QFETCH(QString, line);
    const app::Parsed parsed = app::ParseCommandLine(Split(line));
    QVERIFY2(parsed.plan, parsed.error.c_str());
    QCOMPARE(int(parsed.plan->mode), int(Mode::Sweep));
    QTEST(parsed.plan->sweep.fromHz, "from");
    QTEST(parsed.plan->sweep.toHz, "to");
    QTEST(parsed.plan->sweep.points, "points");
    QTEST(parsed.plan->sweep.amplitude, "amplitude");
    QTEST(parsed.plan->format == app::Format::Text, "text");
  }

  void calibrateLines_data() {
    // Volts are compared as doubles, which QCOMPARE does with a small relative tolerance, so 0.18
    // needn't match to the last bit.
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("volts");
    QTest::addColumn<int>("amplitude");  // -1: no generator
    QTest::addColumn<bool>("force");
    QTest::newRow("yellow") << "--calibrate yellow=0.5" << int(instrument::Row::Yellow) << 0.5 << -1 << false;
    // A calibration voltage may be written with a decimal comma: 0,18 is read as 0.18. --seconds
    // doesn't allow this; badLines has its refusal of 1,5.
    QTest::newRow("decimal comma") << "--calibrate blue=0,18" << int(instrument::Row::Blue) << 0.18 << -1
                                   << false;
    // --generate goes with a calibration as well as with --measure, and here it comes first. The
    // row compares its amplitude, 6000, to show that the generator reached the plan.
    QTest::newRow("source with the generator") << "--generate 6000,100 --calibrate source=0.36"
                                               << int(instrument::Row::Source) << 0.36 << 6000 << false;
    QTest::newRow("forced") << "--force --calibrate blue=5" << int(instrument::Row::Blue) << 5.0 << -1
                            << true;
  }
  void calibrateLines() {
    QFETCH(QString, line);
    const app::Parsed parsed = app::ParseCommandLine(Split(line));
    QVERIFY2(parsed.plan, parsed.error.c_str());
    QCOMPARE(int(parsed.plan->mode), int(Mode::Calibrate));
    QTEST(int(parsed.plan->calibrate.row), "row");
    QTEST(parsed.plan->calibrate.volts, "volts");
    QTEST(parsed.plan->generate ? parsed.plan->generate->amplitude : -1, "amplitude");
    QTEST(parsed.plan->calibrate.force, "force");
  }

  // A calibration with no sound server: --measure's exit status 3, one line why, no output.
  void calibrateWithoutSound() {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A socket that doesn't exist replaces an inherited PULSE_SERVER, so the outcome doesn't
    // depend on a sound server running on the machine or started for other tests.
    env.insert("PULSE_SERVER", "unix:/nonexistent/kavolt-no-server");
    program.setProcessEnvironment(env);
    program.start(KAVOLT_PROGRAM, {"--calibrate", "yellow=0.5"});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), app::kExitNoSound);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    // Exactly one line break together with the prefix means one line in all: a second message
    // would add a break, and a message cut short would have none.
    QVERIFY2(errors.startsWith("kavolt: ") && errors.count('\n') == 1, qPrintable(errors));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
  }

  // A good sweep with no sound server: --measure's exit status 3, one line why, no output.
  void sweepWithoutSound() {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", "unix:/nonexistent/kavolt-no-server");
    program.setProcessEnvironment(env);
    // The sweep itself is valid, so the program gets past the parser and the failure comes from
    // the missing sound. The exit status tells the two apart: a refused line would end with
    // kExitUsage.
    program.start(KAVOLT_PROGRAM, {"--sweep", "100,1000,3"});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), app::kExitNoSound);
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QVERIFY2(errors.startsWith("kavolt: ") && errors.count('\n') == 1, qPrintable(errors));
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
  }

  // Each message is the complete standard error without its final line break. badLines puts --log
  // and a file name before every line, so "--count 2" is really run as "--log FILE --count 2".
  // Rows about a missing value or mode must therefore be refused for their own reason, ahead of a
  // possible clash with the log.
  void badLines_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("message");
    QTest::newRow("calibrate: no such row") << "--calibrate green=0.5"
                                            << "kavolt: --calibrate: 'green=0.5' is not ROW=VOLTS with a row "
                                               "of yellow, blue, source and a voltage "
                                               "above 0 (e.g. yellow=0.5)";
    QTest::newRow("calibrate: no voltage")
        << "--calibrate yellow"
        << "kavolt: --calibrate: 'yellow' is not ROW=VOLTS with a row of yellow, blue, source and a voltage "
           "above 0 (e.g. yellow=0.5)";
    QTest::newRow("calibrate: zero volts") << "--calibrate yellow=0"
                                           << "kavolt: --calibrate: 'yellow=0' is not ROW=VOLTS with a row "
                                              "of yellow, blue, source and a voltage "
                                              "above 0 (e.g. yellow=0.5)";
    QTest::newRow("calibrate without its value") << "--calibrate"
                                                 << "kavolt: --calibrate needs ROW=VOLTS";
    // Nothing is wrong with the calibration itself; the log that badLines adds is what is refused.
    // The sweep and spectrum modes have a row of this kind too.
    QTest::newRow("calibrate and log") << "--calibrate blue=1"
                                       << "kavolt: --log does not go with --calibrate";
    QTest::newRow("force alone") << "--force"
                                 << "kavolt: --force works only with --calibrate";
    QTest::newRow("force with a measurement") << "--measure --force"
                                              << "kavolt: --force works only with --calibrate";
    QTest::newRow("unknown option") << "--bogus"
                                    << "kavolt: unknown option '--bogus' (see kavolt --help)";
    QTest::newRow("a plain word") << "mereni.csv"
                                  << "kavolt: unknown option 'mereni.csv' (see kavolt --help)";
    QTest::newRow("log without a file") << "--log"
                                        << "kavolt: --log needs a file name";
    QTest::newRow("count without a number") << "--measure --count"
                                            << "kavolt: --count needs a number of buffers";
    // The whole word has to be a number: a leading 8 followed by other characters is refused, not
    // read as 8.
    QTest::newRow("count not a number") << "--measure --count 8x"
                                        << "kavolt: --count: '8x' is not a whole number of 1 or more";
    QTest::newRow("count zero") << "--measure --count 0"
                                << "kavolt: --count: '0' is not a whole number of 1 or more";
    QTest::newRow("seconds with a comma") << "--measure --seconds 1,5"
                                          << "kavolt: --seconds: '1,5' is not a number of seconds above 0";
    // The word after --seconds is taken as its value even when it starts with a dash, so the
    // message speaks of a bad number and not of an unknown option.
    QTest::newRow("seconds negative") << "--measure --seconds -1"
                                      << "kavolt: --seconds: '-1' is not a number of seconds above 0";
    QTest::newRow("amplitude too high") << "--measure --generate 32768,50"
                                        << "kavolt: --generate: amplitude 32768 is outside 0..32767";
    QTest::newRow("amplitude negative") << "--measure --generate -1,50"
                                        << "kavolt: --generate: amplitude -1 is outside 0..32767";
    QTest::newRow("frequency too low") << "--measure --generate 3000,0"
                                       << "kavolt: --generate: frequency 0 Hz is outside 1..20000 Hz";
    // The upper limit holds for a named waveform too; 20000 Hz itself is accepted in
    // generateLines.
    QTest::newRow("frequency too high") << "--measure --generate 3000,20001,square"
                                        << "kavolt: --generate: frequency 20001 Hz is outside 1..20000 Hz";
    QTest::newRow("generate malformed")
        << "--measure --generate 3000"
        << "kavolt: --generate: '3000' is not AMPLITUDE,FREQUENCY[,WAVEFORM[,rms]] in whole numbers (e.g. "
           "3000,50 or 3000,1000,square)";
    QTest::newRow("generate with five fields")
        << "--measure --generate 3000,50,sine,rms,x"
        << "kavolt: --generate: '3000,50,sine,rms,x' is not AMPLITUDE,FREQUENCY[,WAVEFORM[,rms]] in whole "
           "numbers (e.g. 3000,50 or 3000,1000,square)";
    // Waveform names are matched with their case: square is accepted, Square is not.
    QTest::newRow("unknown waveform") << "--measure --generate 3000,50,Square"
                                      << "kavolt: --generate: waveform 'Square' is not one of sine, square, "
                                         "triangle, sawtooth, white, pink";
    QTest::newRow("neither peak nor rms") << "--measure --generate 3000,50,sine,avg"
                                          << "kavolt: --generate: 'avg' is neither peak nor rms";
    // An RMS whose peak would pass full scale: refused with the most it may be.
    QTest::newRow("rms that would clip")
        << "--measure --generate 30000,1000,sine,rms"
        << "kavolt: --generate: an RMS of 30000 would clip the output (at most 23169)";
    // The added --log doesn't go with --spectrum either, yet the missing --seconds is what gets
    // reported. The row thus fixes the order of the two checks.
    QTest::newRow("spectrum without seconds") << "--spectrum"
                                              << "kavolt: --spectrum needs --seconds S";
    // The minimum is given in whole buffers: at 44100 frames/s 16384 points last about 0.372 s,
    // more than one buffer of 0.25 s, so two are needed and the message says 0.50 s.
    QTest::newRow("spectrum shorter than a block")
        << "--spectrum --seconds 0.25"
        << "kavolt: --seconds: 16384 FFT points need at least 0.50 s";
    // 10000 lies inside the permitted range, so only the power-of-two rule can refuse it.
    QTest::newRow("points not a power of two")
        << "--spectrum --seconds 2 --points 10000"
        << "kavolt: --points: '10000' is not a power of two of 4096..65536";
    QTest::newRow("unknown window")
        << "--spectrum --seconds 2 --window kaiser"
        << "kavolt: --window: 'kaiser' is not one of hann, blackman-harris, flat-top";
    QTest::newRow("points without spectrum") << "--measure --points 4096"
                                             << "kavolt: --points works only with --spectrum";
    QTest::newRow("spectrum and measure") << "--spectrum --seconds 2 --measure"
                                          << "kavolt: --measure does not go with --spectrum";
    QTest::newRow("spectrum and log") << "--spectrum --seconds 2 --log a.csv"
                                      << "kavolt: --log does not go with --spectrum";
    QTest::newRow("both formats") << "--measure --csv --text"
                                  << "kavolt: --csv and --text exclude each other";
    QTest::newRow("both ends") << "--measure --count 2 --seconds 1"
                               << "kavolt: --count and --seconds exclude each other";
    QTest::newRow("count without measure") << "--count 2"
                                           << "kavolt: --count works only with --measure";
    QTest::newRow("generate without measure") << "--generate 3000,50"
                                              << "kavolt: --generate works only with --measure";

    // --sweep: the refusal names the value that is wrong.
    QTest::newRow("sweep from below the band")
        << "--sweep 19,10000,20"
        << "kavolt: --sweep: from-frequency 19 Hz is outside 20..10000 Hz";
    QTest::newRow("sweep to above the band")
        << "--sweep 20,10001,20"
        << "kavolt: --sweep: to-frequency 10001 Hz is outside 20..10000 Hz";
    QTest::newRow("sweep downwards")
        << "--sweep 1000,100,5"
        << "kavolt: --sweep: from-frequency 1000 Hz is not below to-frequency 100 Hz";
    // Equal ends are refused like reversed ones, because the start must lie strictly below the
    // end.
    QTest::newRow("sweep of one frequency")
        << "--sweep 100,100,5"
        << "kavolt: --sweep: from-frequency 100 Hz is not below to-frequency 100 Hz";
    QTest::newRow("sweep of one point") << "--sweep 20,10000,1"
                                        << "kavolt: --sweep: 1 points is outside 2..200";
    QTest::newRow("sweep of too many points") << "--sweep 20,10000,201"
                                              << "kavolt: --sweep: 201 points is outside 2..200";
    // From 9999 to 10000 Hz there are only two whole frequencies. 200 is within the limit on
    // points, so the refusal comes from repetition, and it names the number that would fit.
    QTest::newRow("sweep of points on the same hertz")
        << "--sweep 9999,10000,200"
        << "kavolt: --sweep: 200 points would repeat frequencies; at most 2 points fit from 9999 Hz to 10000 "
           "Hz";
    QTest::newRow("sweep amplitude zero") << "--sweep 20,10000,20 --amplitude 0"
                                          << "kavolt: --amplitude: 0 is outside 1..32767";
    QTest::newRow("sweep amplitude too high") << "--sweep 20,10000,20 --amplitude 32768"
                                              << "kavolt: --amplitude: 32768 is outside 1..32767";
    QTest::newRow("sweep amplitude not a number")
        << "--sweep 20,10000,20 --amplitude 3e3"
        << "kavolt: --amplitude: '3e3' is not a whole number (e.g. 3000)";
    QTest::newRow("sweep of two values")
        << "--sweep 20,10000"
        << "kavolt: --sweep: '20,10000' is not FROM,TO,POINTS in whole numbers (e.g. 20,10000,20)";
    QTest::newRow("sweep with decimals")
        << "--sweep 20.5,10000,20"
        << "kavolt: --sweep: '20.5,10000,20' is not FROM,TO,POINTS in whole numbers (e.g. 20,10000,20)";
    QTest::newRow("sweep with a log") << "--sweep 20,10000,20"
                                      << "kavolt: --log does not go with --sweep";
    QTest::newRow("amplitude without sweep") << "--amplitude 3000"
                                             << "kavolt: --amplitude works only with --sweep";
    // source is a row that --calibrate knows, but the talking meter takes only the two voltmeters.
    QTest::newRow("speak a row it cannot") << "--measure --speak source"
                                           << "kavolt: --speak: 'source' is neither yellow nor blue";
    QTest::newRow("speak without a row") << "--measure --speak"
                                         << "kavolt: --speak needs yellow or blue";
    QTest::newRow("speak without measure") << "--speak yellow"
                                           << "kavolt: --speak works only with --measure";
    // The refusal stays one line whatever the argument holds.
    QTest::newRow("line break in a value") << "--measure --count 1\n2"
                                           << "kavolt: --count: '1\\n2' is not a whole number of 1 or more";
    // Split cuts at spaces only, so these bytes reach the program inside one word. Tab and
    // carriage return are shown by their short escapes and the others as \x with two hexadecimal
    // digits, so a terminal receives no raw control bytes.
    QTest::newRow("control bytes in an option")
        << "--bad\x01\t\r\x7f"
        << "kavolt: unknown option '--bad\\x01\\t\\r\\x7f' (see kavolt --help)";
    // Letters outside ASCII are not control characters and are printed unchanged, unlike the bytes
    // in the row above.
    QTest::newRow("Czech letters stay") << "--měření"
                                        << "kavolt: unknown option '--měření' (see kavolt --help)";
  }
  // The program itself, with a log file named first: nothing may be written or started.
  void badLines() {
    QFETCH(QString, line);
    QFETCH(QString, message);
    // A new directory for each row, so a log left by an earlier row can't be mistaken for one
    // written by this run.
    QTemporaryDir dir;
    const QString log = dir.filePath("log.csv");
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", "unix:/nonexistent/kavolt-no-server");  // nothing to start against
    program.setProcessEnvironment(env);
    // QProcess hands the list over without a shell, so control bytes and quotes in a row arrive
    // unaltered.
    program.start(KAVOLT_PROGRAM, QStringList{"--log", log} + line.split(' ', Qt::SkipEmptyParts));
    QVERIFY(program.waitForFinished(10000));
    // An exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), app::kExitUsage);
    // Equality with the whole output, not a search within it: a second line or an extra warning
    // fails the row as well.
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), message + "\n");
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    // The log is named correctly and could have been created, so its absence shows that the line
    // is judged before the file is opened.
    QVERIFY(!QFile::exists(log));
  }

  void helpFollowsTheLocale_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("Czech") << "cs_CZ.UTF-8"
                           << "Použití: kavolt [VOLBY]";
    QTest::newRow("English") << "en_GB.UTF-8"
                             << "Usage: kavolt [OPTIONS]";
    QTest::newRow("unset") << ""
                           << "Usage: kavolt [OPTIONS]";
  }
  void helpFollowsTheLocale() {
    QFETCH(QString, lang);
    QFETCH(QString, firstLine);
    QProcess program;
    program.setProcessEnvironment(WithLang(lang));
    program.start(KAVOLT_PROGRAM, {"--help"});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    // Only the first line is compared, enough to tell the language without tying the test to the
    // rest of the help text.
    QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()).section('\n', 0, 0), firstLine);
  }

  // Every message in one language: Czech under a Czech locale, English otherwise; the
  // audio layer's reasons included.
  void messagesFollowTheLocale_data() {
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // A valid line, so the message comes from the audio layer and not from the parser. Both kinds
    // of message have to follow the locale.
    const QStringList noSound{"--measure", "--count", "1"};
    QTest::newRow("refusal, Czech") << "cs_CZ.UTF-8" << QStringList{"--bogus"}
                                    << "kavolt: neznámá volba '--bogus' (viz kavolt --help)\n";
    QTest::newRow("refusal, English") << "en_US.UTF-8" << QStringList{"--bogus"}
                                      << "kavolt: unknown option '--bogus' (see kavolt --help)\n";
    QTest::newRow("out of range, Czech") << "cs_CZ.UTF-8" << QStringList{"--measure", "--generate", "1,0"}
                                         << "kavolt: --generate: kmitočet 0 Hz je mimo 1..20000 Hz\n";
    QTest::newRow("no sound, Czech") << "cs_CZ.UTF-8" << noSound
                                     << "kavolt: žádný zvukový vstup: zvukový server neběží\n";
    QTest::newRow("no sound, English")
        << "C.UTF-8" << noSound << "kavolt: no sound input: the sound server is not running\n";
    QTest::newRow("no sound, unset") << "" << noSound
                                     << "kavolt: no sound input: the sound server is not running\n";
  }
  void messagesFollowTheLocale() {
    QFETCH(QString, lang);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess program;
    QProcessEnvironment env = WithLang(lang);
    // Added to the result of WithLang, so language and sound server are both fixed. The refusal
    // rows never get as far as using the server.
    env.insert("PULSE_SERVER", "unix:/nonexistent/kavolt-no-server");
    program.setProcessEnvironment(env);
    program.start(KAVOLT_PROGRAM, arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(QString::fromUtf8(program.readAllStandardError()), message);
  }

  void version() {
    QProcess program;
    program.start(KAVOLT_PROGRAM, {"--version"});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    // The output must be a single line such as "kavolt 1.2": the name, two numbers joined by a dot
    // and a line break. The numbers themselves are left open so that a new version doesn't break
    // the test.
    QVERIFY(QString::fromUtf8(program.readAllStandardOutput())
                .contains(QRegularExpression("^kavolt \\d+\\.\\d+\n$")));
  }

  // No sound server at all: said plainly, exit status 3, not a column of zeros.
  void measureWithoutSoundSaysSo() {
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PULSE_SERVER", "unix:/nonexistent/kavolt-no-server");
    program.setProcessEnvironment(env);
    program.start(KAVOLT_PROGRAM, {"--measure", "--count", "1"});
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), app::kExitNoSound);
    // Only the beginning is fixed here, as the reason after it depends on the language;
    // messagesFollowTheLocale compares the complete text.
    QVERIFY(QString::fromUtf8(program.readAllStandardError()).startsWith("kavolt: no sound input: "));
    // Output must be completely empty, so not even a CSV header may be printed before the sound
    // input is known to work.
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
  }

  // A signal at any moment of a start ends the program within a second, with the status
  // of a signal's end, also with a FIFO in the settings file's place (read without
  // waiting, and refused) and no sound server.
  void signalAtEveryStageOfStart_data() {
    QTest::addColumn<bool>("window");
    QTest::addColumn<int>("afterMs");
    // The delays are spread from 2 ms, when the program may still be loading, to 1 s, when the
    // start is normally over. Each is tried with the window and with --measure.
    for (const int ms : {2, 10, 30, 60, 100, 200, 400, 1000}) {
      QTest::addRow("window, %d ms", ms) << true << ms;
      QTest::addRow("measure, %d ms", ms) << false << ms;
    }
  }
  // Three ends are accepted: by the signal itself, which QProcess reports as CrashExit; by the
  // program's own handling, with 128 + 15 = 143; and, for --measure only, with kExitNoSound,
  // because without a server it may already have given up before the signal comes.
  void signalAtEveryStageOfStart() {
    QFETCH(bool, window);
    QFETCH(int, afterMs);
    QTemporaryDir config;
    QVERIFY(QDir().mkpath(config.filePath("kavolt")));
    // An ordinary open for reading waits until somebody opens the FIFO for writing, and nobody
    // does here. A program that read its settings that way would hang at this point of its start.
    QCOMPARE(mkfifo(QFile::encodeName(config.filePath("kavolt/kavolt.ini")).constData(), 0600), 0);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    // Qt's offscreen platform lets the window rows run on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("PULSE_SERVER", "unix:/nonexistent/kavolt-no-server");
    program.setProcessEnvironment(env);
    program.start(KAVOLT_PROGRAM, window ? QStringList() : QStringList{"--measure"});
    // The delay is counted from the moment the process exists, so the time taken to launch it
    // doesn't shift the stage that a row aims at.
    QVERIFY(program.waitForStarted());
    QTest::qSleep(afterMs);
    QElapsedTimer ending;
    ending.start();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    // The wait allows more than the one second demanded below, so a slow ending is reported with
    // its measured time instead of as a bare timeout.
    QVERIFY(program.waitForFinished(5000));
    QVERIFY2(ending.elapsed() < 1000, qPrintable(QString::number(ending.elapsed())));
    // Before main() runs, the signal's own default action ends it.
    QVERIFY2(program.exitStatus() == QProcess::CrashExit || program.exitCode() == 128 + SIGTERM ||
                 (!window && program.exitCode() == app::kExitNoSound),
             qPrintable(QString::number(program.exitCode())));
  }
};

// No application object is created: the parser needs none, and QProcess's waitFor functions work
// without a running event loop.
QTEST_APPLESS_MAIN(CommandLineTest)
#include "test_command_line.moc"
