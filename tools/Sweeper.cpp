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
  run_ = std::make_unique<measure::SweepRun>(settings, feed_.SettleMs());
  clock_.start();
  waiting_ = false;
  const measure::SweepRun::Setting first = run_->Start(clock_.elapsed());
  feed_.SetGenerator(first.amplitude, first.frequencyHz);
  emit Measuring(0, run_->Count(), first.frequencyHz);
  return true;
}

void Sweeper::Stop() {
  if (Running()) End(false);
}

measure::SweepInput SweepInputOf(const instrument::Reading& reading) {
  const auto channel = [&](instrument::Row row) {
    const instrument::RowReading& r = reading.rows[row];
    // The factor applied: shown = pass * factor (none stored: shown = pass).
    const std::optional<double> factor =
        r.calibrated && r.rawMv > 0 ? std::optional<double>(r.mv / r.rawMv) : std::nullopt;
    return measure::SweepChannel{r.rawMv, factor, r.overRange};
  };
  return {channel(instrument::Row::Yellow), channel(instrument::Row::Blue), reading.calibrated, reading.live};
}

void Sweeper::OnBuffer(const instrument::Reading& reading) {
  if (!Running()) return;
  if (waiting_ == reading.live) {
    waiting_ = !reading.live;
    emit Waiting(waiting_);
  }
  const measure::SweepRun::Step step = run_->OnBuffer(SweepInputOf(reading), clock_.elapsed());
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
  if (waiting_) {
    waiting_ = false;
    emit Waiting(false);
  }
  emit Finished(complete);
}

}  // namespace tools
