/*
 * Runs a frequency sweep without a window: the engine plays and captures sound, a feed hands it to
 * the sweeper, and each point is printed as it arrives. Both streams have to start before the
 * sweep does. A signal, a print that ends the run or the end of the sweep sets the event loop's
 * exit status.
 */
#include "app/SweepCommand.h"

#include <QCoreApplication>

#include "app/Headless.h"
#include "app/Output.h"
#include "app/Signals.h"
#include "common/Messages.h"
#include "generator/Sine.h"
#include "instrument/Instrument.h"
#include "measure/Sweep.h"
#include "tools/EngineFeed.h"
#include "tools/Sweeper.h"

namespace app {

int RunSweep(const Plan& plan, int& argc, char** argv) {
  QCoreApplication application(argc, argv);
  EndOnSignals endOnSignals([](int signal) { QCoreApplication::exit(kExitSignalBase + signal); });
  // The window's engine, without the window: the same readings, the same held generator.
  instrument::Instrument engine;
  engine.SetGenerating(true);
  engine.SetGenerator(0, generator::kMinFrequency);  // silence until the sweep holds it
  tools::EngineFeed feed(engine);
  if (!engine.Out().Start()) {
    Say(kavolt::Say("zvukový výstup nelze otevřít: ", "the sound output cannot be opened: ") +
        Reason(engine.Out()));
    return kExitNoSound;
  }
  if (!engine.In().Start()) {
    Say(kavolt::Say("žádný zvukový vstup: ", "no sound input: ") + Reason(engine.In()));
    return kExitNoSound;
  }
  engine.ReloadCalibration();
  tools::Sweeper sweeper(feed);
  QObject::connect(&sweeper, &tools::Sweeper::Point, [&](const measure::SweepPoint& point) {
    // An empty result from Print lets the sweep go on; a value ends the loop with that status.
    if (const auto end =
            Print(plan.format == Format::Text ? measure::SweepTextLine(point) : measure::SweepCsvLine(point)))
      QCoreApplication::exit(*end);
  });
  QObject::connect(&sweeper, &tools::Sweeper::Finished, [](bool) { QCoreApplication::exit(0); });
  // Kept for RunUntilExit, because QCoreApplication::exit has no effect before the loop runs.
  std::optional<int> outputEnd;
  if (plan.format == Format::Csv) outputEnd = Print(measure::SweepCsvHeader());
  if (!outputEnd) sweeper.Start(plan.sweep);
  return RunUntilExit(engine, outputEnd);
}

}  // namespace app
