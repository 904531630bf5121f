/*
 * Averages the spectrum of both input channels over a planned number of capture buffers and prints
 * it with each tone's level, distortion and noise. Every buffer that counts is appended to a frame
 * history, from which half-overlapping blocks are cut and added to one analyser per channel. Once
 * enough buffers are taken, the counts are scaled to volts with the factors then in use, the
 * results are printed, and the event loop ends with the print's status.
 */
#include "app/AnalyseCommand.h"

#include <QCoreApplication>
#include <cmath>
#include <memory>
#include <vector>

#include "app/Headless.h"
#include "app/Output.h"
#include "app/Signals.h"
#include "common/Messages.h"
#include "common/Numeric.h"
#include "instrument/Instrument.h"
#include "instrument/Reading.h"
#include "measure/FftAnalysis.h"
#include "measure/Sweep.h"

namespace app {

namespace {

constexpr int kCaptureRate = 44100;  // the capture's frames per second (instrument/Instrument.h)
constexpr int kSettleBuffers = 4;    // one second, with --generate

struct Channel {
  const instrument::RowSpec* row;
  std::unique_ptr<measure::Analyser> analyser;
  // Stays 0 while blocks are collected and is set when the run finishes, so the analysers work in
  // raw counts and calibration enters only as the results are written.
  double voltsPerCount = 0;
};

std::string Decimals(double value, int decimals) { return kavolt::CsvNumber(value, 1, decimals); }

// "yellow: 997.003 Hz -12.31 dBV (-10.09 dBu, -3.02 dBFS); THD 0.0123 % (-78.20 dB); ..."
std::string FiguresLine(const Channel& c) {
  const measure::Distortion d = c.analyser->Distortions();
  const std::string name = kavolt::Say(c.row->textName, c.row->key);
  if (!d.valid) return name + ": " + kavolt::Say("žádný tón", "no tone");
  const double volts = d.fundamental.rmsCounts * c.voltsPerCount;
  const auto ratio = [](double r) {
    return Decimals(100 * r, 4) + " % (" + Decimals(measure::RatioDb(r), 2) + " dB)";
  };
  // noisePerHz is a power in squared counts, so it takes the factor squared and 10, not 20, times
  // the logarithm. A noise of 0 gives minus infinity, which is printed as a dash.
  const double noiseDb = 10 * std::log10(d.noisePerHz * c.voltsPerCount * c.voltsPerCount);
  return name + ": " + Decimals(d.fundamental.frequencyHz, 3) + " Hz " + Decimals(measure::DbV(volts), 2) +
         " dBV (" + Decimals(measure::DbU(volts), 2) + " dBu, " +
         Decimals(measure::DbFs(d.fundamental.rmsCounts), 2) + " dBFS); THD " +
         (d.harmonics > 0 ? ratio(d.thd)
                          : kavolt::Say("- (žádná harmonická pod polovinou vzorkovacího kmitočtu)",
                                        "- (no harmonic below half the rate)")) +
         "; THD+N " + ratio(d.thdN) + "; SINAD " + Decimals(d.sinadDb, 2) + " dB; " +
         kavolt::Say("šum ", "noise ") + (std::isfinite(noiseDb) ? Decimals(noiseDb, 1) : "-") + " dBV/√Hz";
}

}  // namespace

int RunSpectrum(const Plan& plan, int& argc, char** argv) {
  QCoreApplication application(argc, argv);
  EndOnSignals endOnSignals([](int signal) { QCoreApplication::exit(kExitSignalBase + signal); });
  instrument::Instrument engine;
  if (!StartGenerating(engine, plan.generate)) return kExitNoSound;
  const int points = plan.spectrum.points;
  // The blocks are averaged all alike: an exponential weight of 1 / n is the mean of the
  // n blocks so far, with no block kept.
  const long long blocksExpected = *plan.buffers * 11025 / (points / 2) + 2;
  // With 40 buffers and 16384 points the estimate is 441000 / 8192 + 2 = 55, a little above the 52
  // blocks that really fit. The cap at 1 << 30 keeps the cast to int in range.
  std::vector<Channel> channels;
  for (const instrument::RowSpec& row : instrument::Rows())
    if (row.channel)
      channels.push_back(
          {&row,
           std::make_unique<measure::Analyser>(
               points, plan.spectrum.window, kCaptureRate,
               measure::AveragingSettings{measure::Averaging::Exponential,
                                          static_cast<int>(std::min<long long>(blocksExpected, 1 << 30))}),
           0});
  // A block may end some way before the newest frame appended, so the history holds more than one
  // block's length; otherwise the block's start could already be gone.
  measure::FrameHistory history(points + measure::kStorePositions);
  std::vector<float> block;
  long long nextEnd = points, live = 0, taken = 0;
  const long long skip = plan.generate ? kSettleBuffers : 0;

  const auto finish = [&]() -> int {
    for (Channel& c : channels)
      c.voltsPerCount = instrument::SampleVoltsPerCount(c.row->row, engine.FactorsInUse());
    bool calibrated = false;
    for (const Channel& c : channels)
      calibrated = calibrated || engine.FactorsInUse()[c.row->row].has_value();
    const std::string settings = kavolt::Say("spektrum: ", "spectrum: ") + std::to_string(points) +
                                 kavolt::Say(" bodů, okno ", " points, window ") +
                                 std::string(measure::WindowName(plan.spectrum.window)) + ", " +
                                 std::to_string(channels[0].analyser->Blocks()) +
                                 kavolt::Say(" bloků v průměru, ", " blocks averaged, ") +
                                 (calibrated ? kavolt::Say("kalibrováno", "calibrated")
                                             : kavolt::Say("bez kalibrace", "uncalibrated"));
    std::vector<std::string> figures{settings};
    for (const Channel& c : channels) figures.push_back(FiguresLine(c));
    if (plan.format == Format::Text) {
      std::string text;
      for (const std::string& line : figures) text += line + '\n';
      return Print(text).value_or(0);
    }
    for (const std::string& line : figures) Say(line);
    std::vector<measure::SpectrumColumn> columns;
    for (const Channel& c : channels) columns.push_back({c.row->key, c.analyser.get(), c.voltsPerCount});
    const std::string csv = measure::SpectrumCsv(columns);
    return Print(csv).value_or(0);
  };

  QObject::connect(&engine, &instrument::Instrument::Measured, [&](const instrument::Reading& reading) {
    if (!reading.live || taken >= *plan.buffers) return;
    // Skipped buffers are neither appended nor counted: with --generate and 8 buffers planned,
    // live buffers 5 to 12 are analysed.
    if (++live <= skip) return;
    history.Append(engine.Captured(), engine.CapturedBytes());
    // One buffer may complete no block or several. At 16384 points the second buffer (22050
    // frames) completes the block ending at 16384, and the third (33075) those ending at 24576 and
    // 32768.
    for (; history.Total() >= nextEnd; nextEnd += points / 2)
      for (Channel& c : channels) {
        const int channel = c.row->channel->firstPosition;
        if (history.Take(channel, nextEnd, points, block)) c.analyser->Add(block);
      }
    // Buffers that still arrive before the loop has ended are turned away by the test on taken
    // above, so the results are printed once.
    if (++taken >= *plan.buffers) QCoreApplication::exit(finish());
  });
  if (!StartInput(engine)) return kExitNoSound;
  engine.ReloadCalibration();
  return RunUntilExit(engine);
}

}  // namespace app
