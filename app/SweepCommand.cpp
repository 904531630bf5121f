#include "app/SweepCommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

#include "generator/Sine.h"
#include "instrument/Instrument.h"
#include "measure/Sweep.h"
#include "tools/EngineFeed.h"
#include "tools/Sweeper.h"

namespace app {

namespace {

// As --measure: an input that opened but delivers nothing is reported, not waited on.
constexpr int kSilentInputMs = 8000;

void Print(const std::string& line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void Say(const std::string& text) {
  std::fprintf(stderr, "kavolt: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace

int RunSweep(const Plan& plan, int& argc, char** argv) {
  QCoreApplication application(argc, argv);
  // The window's engine, without the window: the same readings, the same held generator.
  instrument::Instrument engine;
  engine.SetGenerating(true);
  engine.SetGenerator(0, generator::kMinFrequency);  // silence until the sweep holds it
  tools::EngineFeed feed(engine);
  QElapsedTimer sinceData;
  sinceData.start();
  QObject::connect(&engine, &instrument::Instrument::Measured, [&](const instrument::Reading& reading) {
    if (reading.live) sinceData.restart();
  });
  if (!engine.Out().Start()) {
    Say("the sound output cannot be opened: " + engine.Out().ErrorText());
    return kExitNoSound;
  }
  if (!engine.In().Start()) {
    Say("no sound input: " + engine.In().ErrorText());
    return kExitNoSound;
  }
  engine.ReloadCalibration();
  tools::Sweeper sweeper(feed);
  QObject::connect(&sweeper, &tools::Sweeper::Point, [&](const measure::SweepPoint& point) {
    Print(plan.format == Format::Text ? measure::SweepTextLine(point) : measure::SweepCsvLine(point));
  });
  QObject::connect(&sweeper, &tools::Sweeper::Finished, [](bool) { QCoreApplication::exit(0); });
  if (plan.format == Format::Csv) Print(measure::SweepCsvHeader());
  sweeper.Start(plan.sweep);

  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (sinceData.elapsed() < kSilentInputMs) return;
    Say("the sound input has delivered nothing for " + std::to_string(kSilentInputMs / 1000) + " s");
    QCoreApplication::exit(kExitNoSound);
  });
  watch.start(250);
  const int status = QCoreApplication::exec();
  engine.In().Stop();
  engine.Out().Stop();
  return status;
}

}  // namespace app
