#include "app/SweepCommand.h"

#include <QCoreApplication>

#include "app/Headless.h"
#include "common/Messages.h"
#include "generator/Sine.h"
#include "instrument/Instrument.h"
#include "measure/Sweep.h"
#include "tools/EngineFeed.h"
#include "tools/Sweeper.h"

namespace app {

int RunSweep(const Plan& plan, int& argc, char** argv) {
  QCoreApplication application(argc, argv);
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
    Print(plan.format == Format::Text ? measure::SweepTextLine(point) : measure::SweepCsvLine(point));
  });
  QObject::connect(&sweeper, &tools::Sweeper::Finished, [](bool) { QCoreApplication::exit(0); });
  if (plan.format == Format::Csv) Print(measure::SweepCsvHeader());
  sweeper.Start(plan.sweep);
  return RunUntilExit(engine);
}

}  // namespace app
