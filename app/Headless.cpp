/*
 * Runs a measurement on the Qt event loop, turning each live reading the engine signals into one
 * line on standard output. RunMeasure builds the application and engine, starts the generator if
 * asked, connects the printing and only then opens the input, so the first reading already has a
 * consumer. A stream that cannot be opened returns before the loop. Within RunUntilExit the
 * planned count, a failed write, a signal or a silent input ends the loop through
 * QCoreApplication::exit, and both streams are stopped before the status is returned.
 */
#include "app/Headless.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <optional>

#include "app/Output.h"
#include "app/Signals.h"
#include "common/Messages.h"
#include "generator/Sine.h"
#include "generator/Waveform.h"
#include "instrument/Instrument.h"
#include "instrument/LogLine.h"
#include "tools/TalkingMeter.h"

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

int RunUntilExit(instrument::Instrument& engine, std::optional<int> outputEnd) {
  QElapsedTimer sinceData;
  // Timing begins before the first reading, so an input that never delivers also runs out;
  // readings that are not live do not restart it.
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
  // exit() has no effect before exec() runs, so an output that has already failed must arrive here
  // as a value rather than as a request to quit.
  const int status = outputEnd ? *outputEnd : QCoreApplication::exec();
  engine.In().Stop();
  engine.Out().Stop();
  return status;
}

void Play(instrument::Instrument& engine, const Generate& g) {
  if (!g.Held()) {
    engine.SetGenerator(g.amplitude, g.frequency);
    return;
  }
  engine.SetGenerator(0, generator::kMinFrequency);  // what the release would give back
  auto signal = std::make_unique<generator::HeldWaveform>(
      g.waveform.value_or(generator::Waveform::Sine), g.frequency, g.amplitude,
      g.rms ? generator::Level::Rms : generator::Level::Peak);
  const double rms = signal->Rms(audioio::TAudioIO::kAssumedDeviceRate);
  // The engine is given the peak of a sine with the same RMS: an RMS of 1000 becomes
  // lround(1414.2) = 1414. The RMS is taken first, because the move gives the signal away.
  engine.HoldGenerator(static_cast<int>(std::lround(rms * std::numbers::sqrt2)), g.frequency,
                       std::move(signal));
}

bool StartGenerating(instrument::Instrument& engine, const std::optional<Generate>& generate) {
  engine.SetGenerating(generate.has_value());
  if (!generate) return true;
  Play(engine, *generate);
  if (engine.Out().Start()) return true;
  Say(kavolt::Say("zvukový výstup nelze otevřít: ", "the sound output cannot be opened: ") +
      Reason(engine.Out()));
  return false;
}

bool StartInput(instrument::Instrument& engine) {
  if (engine.In().Start()) return true;
  Say(kavolt::Say("žádný zvukový vstup: ", "no sound input: ") + Reason(engine.In()));
  return false;
}

int RunMeasure(const Plan& plan, int& argc, char** argv) {
  QCoreApplication application(argc, argv);
  EndOnSignals endOnSignals([](int signal) { QCoreApplication::exit(kExitSignalBase + signal); });
  instrument::Instrument engine;
  engine.SetWaveformMeasured(plan.frequency);
  const instrument::Columns columns = engine.LogColumns();
  if (!plan.logPath.empty()) engine.OpenLog(plan.logPath);

  if (!StartGenerating(engine, plan.generate)) return kExitNoSound;

  tools::TalkingMeter talking;
  if (plan.speak && !talking.Speak(plan.speak, tools::TalkingMeter::kOnChange))
    Say(kavolt::Say("hlasový výstup nejde: ", "no speech: ") + talking.Error().toStdString());
  QObject::connect(&engine, &instrument::Instrument::Measured, &talking, &tools::TalkingMeter::Take);

  long long taken = 0;
  QObject::connect(&engine, &instrument::Instrument::Measured, [&](const instrument::Reading& reading) {
    if (!reading.live) return;
    // exit() only asks the loop to stop, so further readings can still arrive; with 4 buffers
    // planned, a fifth is neither printed nor counted.
    if (plan.buffers && taken >= *plan.buffers) return;  // the loop is about to end
    if (const auto end =
            Print(plan.format == Format::Text ? instrument::TextLine(reading.time, reading, columns)
                                              : instrument::CsvLine(reading.time, reading, columns))) {
      QCoreApplication::exit(*end);
      return;
    }
    // Counted only after a successful print; without a planned number the short circuit leaves
    // taken at 0 and the run goes on.
    if (plan.buffers && ++taken >= *plan.buffers) {
      engine.CloseLog();  // the log holds what standard output got
      QCoreApplication::exit(0);
    }
  });
  if (!StartInput(engine)) return kExitNoSound;
  engine.ReloadCalibration();
  std::optional<int> outputEnd;
  // Printed once the input has opened, so a failed start leaves no lone header; the text format
  // gets none.
  if (plan.format == Format::Csv) outputEnd = Print(instrument::CsvHeader(columns));
  return RunUntilExit(engine, outputEnd);
}

}  // namespace app
