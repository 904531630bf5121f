// A Feed over sound components of its own, for the runs without a window: the capture
// measured as the window measures it, and a generator that plays only the tool's setting.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include "audioio/TAudioIn.h"
#include "audioio/TAudioOut.h"
#include "measure/LogLine.h"
#include "tools/Feed.h"
#include "ui/MeasureLog.h"

namespace app {

class AudioFeed : public tools::Feed {
 public:
  AudioFeed();
  ~AudioFeed() override;
  // Opens the capture and the output; false with ErrorText() when either cannot be.
  bool Start();
  const std::string& ErrorText() const { return error_; }
  // Milliseconds since the input last delivered a buffer.
  long long SinceDataMs() const { return sinceData_.elapsed(); }

  int SliderAmplitude() const override { return 0; }
  void SetGenerator(int amplitude, int frequencyHz) override;
  void RestoreGenerator() override { SetGenerator(0, frequency_); }
  long long SettleMs() const override;

 private:
  bool OnCapture(void* buffer, int& size);
  std::unique_ptr<measure::Store> store_;
  std::unique_ptr<measure::ChannelSamples> yellowSamples_, blueSamples_;
  std::unique_ptr<measure::SquareSums> yellowSums_, blueSums_;
  measure::PassMemo yellowPass_, bluePass_;
  ui::CalibrationInUse calibrationInUse_;
  audioio::TAudioIn in_;
  audioio::TAudioOut out_;
  int amplitude_ = 0, frequency_ = 50;
  std::string error_;
  QElapsedTimer sinceData_;
};

}  // namespace app
