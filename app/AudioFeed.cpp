/*
 * Plays the generator and measures the capture for runs without a window. The output asks for
 * buffers, filled from the current frequency and amplitude; each captured buffer is copied into
 * the store, measured on both channels with the calibration in use, and emitted as a Sample. Start
 * opens the output before the input, and a failure of either leaves its text for ErrorText().
 */
#include "app/AudioFeed.h"

#include "generator/Sine.h"

using tools::Sample;

namespace app {

AudioFeed::AudioFeed()
    : store_(std::make_unique<measure::Store>()),
      yellowSamples_(std::make_unique<measure::ChannelSamples>()),
      blueSamples_(std::make_unique<measure::ChannelSamples>()),
      yellowSums_(std::make_unique<measure::SquareSums>()),
      blueSums_(std::make_unique<measure::SquareSums>()) {
  ui::SetUpCapture(in_);
  ui::SetUpOutput(out_);
  out_.OnFillBuffer = [this](void* buffer, int& size) {
    generator::FillBuffer(buffer, size, out_.FilledCount(), out_.FrameRate(), frequency_, amplitude_);
    return true;
  };
  in_.OnBufferFilled = std::bind_front(&AudioFeed::OnCapture, this);
  sinceData_.start();
}

// Both streams stop before the members are destroyed, because their callbacks use this object.
AudioFeed::~AudioFeed() {
  in_.Stop();
  out_.Stop();
}

bool AudioFeed::Start() {
  if (!out_.Start()) {
    error_ = "the sound output cannot be opened: " + out_.ErrorText();
    return false;
  }
  if (!in_.Start()) {
    error_ = "no sound input: " + in_.ErrorText();
    return false;
  }
  // Silence counts from here, not from construction, so time spent opening the streams is left
  // out.
  sinceData_.restart();
  return true;
}

void AudioFeed::SetGenerator(int amplitude, int frequencyHz) {
  amplitude_ = amplitude;
  frequency_ = frequencyHz;
}

long long AudioFeed::SettleMs() const {
  return tools::SettleMs(out_.NumBuffers(), out_.BufferSize(), out_.FrameRate());
}

bool AudioFeed::OnCapture(void* buffer, int& size) {
  sinceData_.restart();
  measure::CopyCapture(*store_, buffer, size);
  const measure::Calibration& calibration = calibrationInUse_.For(in_, &out_);
  Sample sample;
  sample.reading =
      measure::MeasureBuffer(*store_, in_.BufferSize(), {*yellowSamples_, *yellowSums_, yellowPass_},
                             {*blueSamples_, *blueSums_, bluePass_}, calibration);
  sample.time = measure::Now();
  // The pass's values before the factors: MeasureBuffer applied them last.
  const auto pass = [](double shown, const std::optional<double>& factor) {
    // Dividing takes the factor back out: 220 shown with a factor of 1.1 gives 200. Without a
    // factor the reading already is the pass's value.
    return factor ? shown / *factor : shown;
  };
  sample.sweep = {{pass(sample.reading.yellowMv, calibration.yellow), calibration.yellow, sample.reading.yellowOver},
                  {pass(sample.reading.blueMv, calibration.blue), calibration.blue, sample.reading.blueOver},
                  sample.reading.calibrated,
                  true};
  emit Buffer(sample);
  return true;
}

}  // namespace app
