// The spectrum of both input channels as the capture comes in: the feed's Live blocks
// (tools/Feed.h) go into a sliding history of the newest frames, and at most
// kUpdatesPerSecond times a second (counted in frames, so a block of any length gives the
// same pace) the newest Points() frames of each channel are analysed by measure::Analyser
// (measure/FftAnalysis.h), the one source of the spectrum's numbers; this class computes
// none of its own. Levels are volts by instrument::SampleVoltsPerCount under the factors
// of the newest block.
//
// While the input delivers nothing (a reading that is not live) there is no spectrum:
// the averages start again, and the history waits for Points() new frames; a block after
// a gap starts the history again, the averages go on.
//
// Live blocks are asked for while Running (Feed::WantLive, given up when stopped or
// destroyed). Window thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "instrument/Rows.h"
#include "measure/FftAnalysis.h"
#include "tools/Feed.h"

namespace tools {

struct SpectrumSettings {
  int points = 16384;
  measure::SpectrumWindow window = measure::SpectrumWindow::BlackmanHarris;
  measure::AveragingSettings averaging;
  bool operator==(const SpectrumSettings&) const = default;
};

class LiveSpectrum : public QObject {
  Q_OBJECT
 public:
  static constexpr int kUpdatesPerSecond = 10;

  explicit LiveSpectrum(Feed& feed, QObject* parent = nullptr);
  ~LiveSpectrum() override;

  void SetRunning(bool running);
  bool Running() const { return running_; }
  // New settings start the averages and the peak hold again (as Reset).
  void SetSettings(const SpectrumSettings& settings);
  const SpectrumSettings& Settings() const { return settings_; }
  void Reset();

  // A block as the feed hands it over (also the tests' way in).
  void Add(const LiveBlock& block);
  // A reading of the feed: one that is not live means no data.
  void OnBuffer(const instrument::Reading& reading);

  // There is a spectrum to show: analysed since the settings or the data last changed.
  bool HasSpectrum() const { return !noData_ && updates_ > 0; }
  bool NoData() const { return noData_; }
  long long Updates() const { return updates_; }
  // The frame after the newest analysed block, counted from the first frame handed in.
  long long AnalysedEnd() const { return lastEnd_; }
  // An input row's analysis (nullptr for the source row, or before the first block).
  const measure::Analyser* Analysis(instrument::Row row) const { return analysers_[row].get(); }
  double VoltsPerCount(instrument::Row row) const;
  // Some input row's factor was applied.
  bool Calibrated() const;
  // The CSV of the averaged spectra (measure::SpectrumCsv), the input rows in their order;
  // empty without a spectrum.
  std::string Csv() const;

 signals:
  // A new analysis of both channels.
  void Updated();
  // The input stopped delivering (true) or came back (false).
  void NoDataChanged(bool noData);

 private:
  void Make(int frameRate);
  void SetNoData(bool noData);

  QPointer<Feed> feed_;  // the window that owns both may delete the feed first
  bool running_ = false;
  SpectrumSettings settings_;
  int frameRate_ = 0;
  instrument::Factors factors_{};
  measure::FrameHistory history_;
  long long validFrom_ = 0, lastEnd_ = 0;
  long long updates_ = 0;
  bool noData_ = false;
  instrument::RowValues<std::unique_ptr<measure::Analyser>> analysers_;
  std::vector<float> block_;
};

}  // namespace tools
