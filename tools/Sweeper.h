// Runs a sweep (measure/SweepRun.h) on a Feed: sets the generator as the steps say,
// hands them every buffer, and gives the slider's setting back when the sweep ends or
// is stopped. Window thread only.
#pragma once

#include <QObject>
#include <memory>

#include "measure/SweepRun.h"
#include "tools/Feed.h"

namespace tools {

// A buffer as the sweep measures it: the reading's flags, the capture's samples, and each
// input row's scale and factor (measure/Sweep.h says why an uncalibrated row takes the
// yellow row's scale).
measure::SweepBuffer SweepBufferOf(const instrument::Reading& reading, const Capture& capture);

class Sweeper : public QObject {
  Q_OBJECT
 public:
  explicit Sweeper(Feed& feed, QObject* parent = nullptr);
  ~Sweeper() override;

  // Settings that measure::CheckSweep accepts; false (and nothing started) otherwise.
  bool Start(const measure::SweepSettings& settings);
  void Stop();
  bool Running() const { return run_ && run_->Running(); }
  // The point being measured (0-based), the number of points and its frequency.
  int Index() const { return run_ ? run_->Index() : 0; }
  int Count() const { return run_ ? run_->Count() : 0; }
  int FrequencyHz() const { return run_ && run_->Running() ? run_->FrequencyHz() : 0; }

 signals:
  void Measuring(int index, int count, int frequencyHz);  // a point's setting was made
  void Point(const measure::SweepPoint& point);
  void Finished(bool complete);  // all points measured (true) or stopped (false)
  // The input delivers nothing during the sweep (true), or delivers again (false); the
  // sweep waits for it and goes on.
  void Waiting(bool waiting);

 private:
  void OnBuffer(const instrument::Reading& reading);
  void End(bool complete);
  Feed& feed_;
  std::unique_ptr<measure::SweepRun> run_;
  bool waiting_ = false;
};

}  // namespace tools
