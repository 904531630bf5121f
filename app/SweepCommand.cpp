#include "app/SweepCommand.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

#include "app/AudioFeed.h"
#include "measure/Sweep.h"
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
  AudioFeed feed;
  if (!feed.Start()) {
    Say(feed.ErrorText());
    return kExitNoSound;
  }
  tools::Sweeper sweeper(feed);
  QObject::connect(&sweeper, &tools::Sweeper::Point, [&](const measure::SweepPoint& point) {
    Print(plan.format == Format::Text ? measure::SweepTextLine(point) : measure::SweepCsvLine(point));
  });
  QObject::connect(&sweeper, &tools::Sweeper::Finished, [](bool) { QCoreApplication::exit(0); });
  if (plan.format == Format::Csv) Print(measure::SweepCsvHeader());
  sweeper.Start(plan.sweep);

  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (feed.SinceDataMs() < kSilentInputMs) return;
    Say("the sound input has delivered nothing for " + std::to_string(kSilentInputMs / 1000) + " s");
    QCoreApplication::exit(kExitNoSound);
  });
  watch.start(250);
  return QCoreApplication::exec();
}

}  // namespace app
