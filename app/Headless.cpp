#include "app/Headless.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/Output.h"
#include "app/Signals.h"
#include "generator/Sine.h"
#include "measure/LogLine.h"
#include "ui/MeasureLog.h"

namespace app {

namespace {

// An input that has opened but delivers nothing for this long is reported, not waited
// on for ever (the first data of a stream is seen up to ~2.3 s after its start).
constexpr int kSilentInputMs = 8000;

void Say(const std::string& text) {
  std::fprintf(stderr, "kavolt: %s\n", text.c_str());
  std::fflush(stderr);
}

}  // namespace

int RunMeasure(const Plan& plan, int& argc, char** argv) {
  QCoreApplication application(argc, argv);
  EndOnSignals endOnSignals([](int signal) { QCoreApplication::exit(kExitSignalBase + signal); });
  ui::CalibrationInUse calibrationInUse;

  // The same kinds of state the window keeps for its two rows.
  auto store = std::make_unique<measure::Store>();
  auto yellowSamples = std::make_unique<measure::ChannelSamples>();
  auto blueSamples = std::make_unique<measure::ChannelSamples>();
  auto yellowSums = std::make_unique<measure::SquareSums>();
  auto blueSums = std::make_unique<measure::SquareSums>();
  measure::PassMemo yellowPass, bluePass;

  std::unique_ptr<ui::MeasureLog> log;
  if (!plan.logPath.empty()) log = std::make_unique<ui::MeasureLog>(plan.logPath, nullptr);

  std::unique_ptr<audioio::TAudioOut> out;
  if (plan.generate) {
    out = std::make_unique<audioio::TAudioOut>();
    ui::SetUpOutput(*out);
    const Generate g = *plan.generate;
    audioio::TAudioOut* o = out.get();
    out->OnFillBuffer = [o, g](void* buffer, int& size) {
      generator::FillBuffer(buffer, size, o->FilledCount(), o->FrameRate(), g.frequency, g.amplitude);
      return true;
    };
    if (!out->Start()) {
      Say("the sound output cannot be opened: " + out->ErrorText());
      return kExitNoSound;
    }
  }

  audioio::TAudioIn in;
  ui::SetUpCapture(in);
  long long taken = 0;
  QElapsedTimer sinceData;
  sinceData.start();
  in.OnBufferFilled = [&](void* buffer, int& size) {
    sinceData.restart();
    if (plan.buffers && taken >= *plan.buffers) return true;  // the loop is about to end
    measure::CopyCapture(*store, buffer, size);
    const measure::Calibration& calibration = calibrationInUse.For(in, out.get());
    measure::Reading reading =
        measure::MeasureBuffer(*store, in.BufferSize(), {*yellowSamples, *yellowSums, yellowPass},
                               {*blueSamples, *blueSums, bluePass}, calibration);
    if (plan.generate) {
      reading.sourceMv = measure::Calibrated(
          static_cast<double>(generator::SetMillivolts(plan.generate->amplitude)), calibration.source);
      reading.frequencyHz = plan.generate->frequency;
    }
    const measure::LocalTime now = measure::Now();
    const std::string csv = measure::CsvLine(now, reading);
    if (log) log->Append(csv);
    if (const auto end = Print(plan.format == Format::Text ? measure::TextLine(now, reading) : csv)) {
      QCoreApplication::exit(*end);
      return true;
    }
    if (plan.buffers && ++taken >= *plan.buffers) QCoreApplication::exit(0);
    return true;
  };
  if (!in.Start()) {
    Say("no sound input: " + in.ErrorText());
    return kExitNoSound;
  }
  std::optional<int> outputEnd;
  if (plan.format == Format::Csv) outputEnd = Print(measure::CsvHeader());

  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (sinceData.elapsed() < kSilentInputMs) return;
    const std::string why = in.ErrorText().empty() ? std::string() : " (" + in.ErrorText() + ")";
    Say("the sound input has delivered nothing for " + std::to_string(kSilentInputMs / 1000) + " s" + why);
    QCoreApplication::exit(kExitNoSound);
  });
  watch.start(250);
  const int status = outputEnd ? *outputEnd : QCoreApplication::exec();
  in.Stop();
  if (out) out->Stop();
  return status;
}

}  // namespace app
