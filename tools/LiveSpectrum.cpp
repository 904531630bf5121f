/*
 * Turns the feed's capture blocks into averaged spectra, one analyser for each row that has an
 * input channel. Add does the work: it appends a block to the shared history and, once enough
 * valid and new frames are there, analyses the newest stretch. OnBuffer only switches the no-data
 * state. validFrom_ marks where usable history begins, so older frames stay stored but are never
 * analysed together with newer ones.
 */
#include "tools/LiveSpectrum.h"

#include <cmath>

#include "instrument/Reading.h"

namespace tools {

using instrument::Row;

LiveSpectrum::LiveSpectrum(Feed& feed, QObject* parent)
    : QObject(parent), feed_(&feed), history_(measure::kMaxFftPoints) {
  connect(&feed, &Feed::Live, this, &LiveSpectrum::Add);
  connect(&feed, &Feed::Buffer, this, &LiveSpectrum::OnBuffer);
}

LiveSpectrum::~LiveSpectrum() { SetRunning(false); }

void LiveSpectrum::SetRunning(bool running) {
  // Keeps WantLive calls paired: stopping twice, as the destructor may, gives up only one wish.
  if (running == running_) return;
  running_ = running;
  if (feed_) feed_->WantLive(running);
  // What came while stopped is not there: the history and the averages start again.
  validFrom_ = history_.Total();
  if (running_) Reset();
}

void LiveSpectrum::SetSettings(const SpectrumSettings& settings) {
  settings_ = settings;
  if (!measure::FftPointsValid(settings_.points)) settings_.points = SpectrumSettings{}.points;
  // Before the first block the rate is 0, and Add makes the analysers instead.
  if (frameRate_ > 0) Make(frameRate_);
  Reset();
}

void LiveSpectrum::Reset() {
  for (auto& analyser : analysers_.values)
    if (analyser) analyser->Reset();
  updates_ = 0;
  // Sent although updates_ is now 0, so receivers must check HasSpectrum.
  emit Updated();
}

void LiveSpectrum::Make(int frameRate) {
  frameRate_ = frameRate;
  for (const instrument::RowSpec& row : instrument::Rows())
    analysers_[row.row] = row.channel
                              ? std::make_unique<measure::Analyser>(settings_.points, settings_.window,
                                                                    frameRate, settings_.averaging)
                              : nullptr;
}

void LiveSpectrum::SetNoData(bool noData) {
  if (noData == noData_) return;
  noData_ = noData;
  if (noData_) {
    // Nothing from before the spell is shown as current.
    validFrom_ = history_.Total();
    for (auto& analyser : analysers_.values)
      if (analyser) analyser->Reset();
    updates_ = 0;
  }
  emit NoDataChanged(noData_);
}

void LiveSpectrum::OnBuffer(const instrument::Reading& reading) {
  if (running_) SetNoData(!reading.live);
}

void LiveSpectrum::Add(const LiveBlock& block) {
  if (!running_ || block.samples.empty()) return;
  const int rate = static_cast<int>(std::lround(block.frameRate));
  if (rate <= 0) return;
  if (rate != frameRate_) {
    Make(rate);
    validFrom_ = history_.Total();
    updates_ = 0;
  }
  // Must precede Append, so that the block after the gap counts as the first valid frames.
  if (block.gap) validFrom_ = history_.Total();
  factors_ = block.factors;
  history_.Append(block.samples);
  SetNoData(false);
  const long long end = history_.Total();
  // With 16384 points at 44100 Hz, the first analysis waits for 16384 valid frames, later ones for
  // at least 4410 new frames.
  if (end - validFrom_ < settings_.points || end - lastEnd_ < frameRate_ / kUpdatesPerSecond) return;
  for (const instrument::RowSpec& row : instrument::Rows()) {
    if (!row.channel) continue;
    if (history_.Take(row.channel->firstPosition, end, settings_.points, block_))
      analysers_[row.row]->Add(block_);
  }
  lastEnd_ = end;
  ++updates_;
  emit Updated();
}

double LiveSpectrum::VoltsPerCount(Row row) const { return instrument::SampleVoltsPerCount(row, factors_); }

bool LiveSpectrum::Calibrated() const {
  for (const instrument::RowSpec& row : instrument::Rows())
    if (row.channel && factors_[row.row]) return true;
  return false;
}

std::string LiveSpectrum::Csv() const {
  if (!HasSpectrum()) return {};
  std::vector<measure::SpectrumColumn> columns;
  for (const instrument::RowSpec& row : instrument::Rows())
    if (row.channel && analysers_[row.row])
      columns.push_back({row.key, analysers_[row.row].get(), VoltsPerCount(row.row)});
  return measure::SpectrumCsv(columns);
}

}  // namespace tools
