#include "app/Headless.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "common/Messages.h"
#include "instrument/Instrument.h"
#include "instrument/LogLine.h"

namespace app {

namespace {

// An input that has opened but delivers nothing for this long is reported, not waited
// on for ever (the first data of a stream is seen up to ~2.3 s after its start).
constexpr int kSilentInputMs = 8000;

}  // namespace

std::string Reason(const audioio::TAudioIO& stream) {
  return kavolt::AudioReason(stream.ErrorText(), kavolt::CzechLocale());
}

void Say(const std::string& text) {
  std::fprintf(stderr, "kavolt: %s\n", text.c_str());
  std::fflush(stderr);
}

// Standard output takes each line whole and at once, so that a reader of a pipe sees
// every reading as soon as it is made.
void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

int RunUntilExit(instrument::Instrument& engine) {
  QElapsedTimer sinceData;
  sinceData.start();
  QObject::connect(&engine, &instrument::Instrument::Measured, [&](const instrument::Reading& reading) {
    if (reading.live) sinceData.restart();
  });
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (sinceData.elapsed() < kSilentInputMs) return;
    const std::string why =
        engine.In().ErrorText().empty() ? std::string() : " (" + Reason(engine.In()) + ")";
    Say(kavolt::Say(kavolt::Message{"zvukový vstup nedodal žádná data už %1 s",
                                    "the sound input has delivered nothing for %1 s"},
                    std::to_string(kSilentInputMs / 1000)) +
        why);
    QCoreApplication::exit(kExitNoSound);
  });
  watch.start(250);
  const int status = QCoreApplication::exec();
  engine.In().Stop();
  engine.Out().Stop();
  return status;
}

int RunMeasure(const Plan& plan, int& argc, char** argv) {
  QCoreApplication application(argc, argv);
  instrument::Instrument engine;
  if (!plan.logPath.empty()) engine.OpenLog(plan.logPath);

  engine.SetGenerating(plan.generate.has_value());
  if (plan.generate) {
    engine.SetGenerator(plan.generate->amplitude, plan.generate->frequency);
    if (!engine.Out().Start()) {
      Say(kavolt::Say("zvukový výstup nelze otevřít: ", "the sound output cannot be opened: ") +
          Reason(engine.Out()));
      return kExitNoSound;
    }
  }

  long long taken = 0;
  QObject::connect(&engine, &instrument::Instrument::Measured, [&](const instrument::Reading& reading) {
    if (!reading.live) return;
    if (plan.buffers && taken >= *plan.buffers) return;  // the loop is about to end
    Print(plan.format == Format::Text ? instrument::TextLine(reading.time, reading)
                                      : instrument::CsvLine(reading.time, reading));
    if (plan.buffers && ++taken >= *plan.buffers) {
      engine.CloseLog();  // the log holds what standard output got
      QCoreApplication::exit(0);
    }
  });
  if (!engine.In().Start()) {
    Say(kavolt::Say("žádný zvukový vstup: ", "no sound input: ") + Reason(engine.In()));
    return kExitNoSound;
  }
  engine.ReloadCalibration();
  if (plan.format == Format::Csv) Print(instrument::CsvHeader());
  return RunUntilExit(engine);
}

}  // namespace app
