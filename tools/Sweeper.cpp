/*
 * Steps a generator through a sweep, driven by the buffers that arrive from the feed. Start makes
 * the first setting; after that each Buffer signal goes to the SweepRun, whose answer may carry a
 * new setting, a measured point or the end. Completion and Stop both pass through End, which gives
 * the generator back.
 */
#include "tools/Sweeper.h"

namespace tools {

Sweeper::Sweeper(Feed& feed, QObject* parent) : QObject(parent), feed_(feed) {
  connect(&feed_, &Feed::Buffer, this, &Sweeper::OnBuffer);
}

Sweeper::~Sweeper() {
  if (Running()) feed_.RestoreGenerator();
}

bool Sweeper::Start(const measure::SweepSettings& settings) {
  if (Running() || measure::CheckSweep(settings) != measure::SweepFault::None) return false;
  run_ = std::make_unique<measure::SweepRun>(settings);
  waiting_ = false;
  const measure::SweepRun::Setting first = run_->Start();
  feed_.SetGenerator(first.amplitude, first.frequencyHz);
  emit Measuring(0, run_->Count(), first.frequencyHz);
  return true;
}

void Sweeper::Stop() {
  if (Running()) End(false);
}

measure::SweepBuffer SweepBufferOf(const instrument::Reading& reading, const Capture& capture) {
  using instrument::Row;
  const auto scale = [&](Row row) {
    // The row that gives the scale may differ from `row`, but the factor below is always that of
    // `row` itself.
    const instrument::RowSpec& scaleRow = instrument::SampleScaleRow(row, capture.factors);
    return measure::SweepScale{measure::MillivoltsPerPeak(*scaleRow.channel, scaleRow.gain),
                               capture.factors[row]};
  };
  measure::SweepBuffer buffer;
  buffer.live = reading.live;
  // Without live input the samples stay empty, while rate and scales are still filled in.
  if (reading.live) buffer.samples = capture.samples;
  buffer.frameRate = capture.frameRate;
  buffer.yellow = scale(Row::Yellow);
  buffer.blue = scale(Row::Blue);
  buffer.calibrated = reading.calibrated;
  return buffer;
}

void Sweeper::OnBuffer(const instrument::Reading& reading) {
  if (!Running()) return;
  // Equality means that waiting_ is out of date, since it should be the opposite of live; the
  // signal thus goes out only on a change.
  if (waiting_ == reading.live) {
    waiting_ = !reading.live;
    emit Waiting(waiting_);
  }
  const measure::SweepRun::Step step = run_->OnBuffer(SweepBufferOf(reading, feed_.LastCapture()));
  if (step.next) feed_.SetGenerator(step.next->amplitude, step.next->frequencyHz);
  if (step.point) emit Point(*step.point);
  if (step.finished) {
    End(true);
  } else if (step.next) {
    emit Measuring(run_->Index(), run_->Count(), step.next->frequencyHz);
  }
}

void Sweeper::End(bool complete) {
  run_->Stop();
  feed_.RestoreGenerator();
  // A wait still announced is withdrawn before Finished, so listeners are not left showing it.
  if (waiting_) {
    waiting_ = false;
    emit Waiting(false);
  }
  emit Finished(complete);
}

}  // namespace tools
