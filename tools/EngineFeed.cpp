#include "tools/EngineFeed.h"

#include <algorithm>

#include "generator/HeldSignal.h"

namespace tools {

EngineFeed::EngineFeed(instrument::Instrument& engine, QObject* parent) : Feed(parent), engine_(engine) {
  connect(&engine_, &instrument::Instrument::Measured, this, &Feed::Buffer);
  connect(&engine_, &instrument::Instrument::Measured, this, &EngineFeed::HandOverBuffer);
}

void EngineFeed::SetGenerator(int amplitude, int frequencyHz) {
  engine_.HoldGenerator(amplitude, frequencyHz);
  emit GeneratorChanged();
}

void EngineFeed::HoldSignal(int amplitude, int frequencyHz,
                            std::unique_ptr<const generator::HeldSignal> signal) {
  engine_.HoldGenerator(amplitude, frequencyHz, std::move(signal));
  emit GeneratorChanged();
}

void EngineFeed::RestoreGenerator() {
  if (!engine_.Held()) return;
  engine_.ReleaseGenerator();
  emit GeneratorChanged();
}

// The capture store holds the newest buffer's samples from position 0 on.
Capture EngineFeed::LastCapture() const {
  const auto positions =
      static_cast<std::size_t>(std::clamp(engine_.In().BufferSize() / 2, 0, measure::kStorePositions));
  return {std::span<const std::int32_t>(engine_.Store().values.data(), positions & ~std::size_t{1}),
          static_cast<double>(engine_.In().FrameRate()), engine_.FactorsInUse()};
}

void EngineFeed::WantLive(bool want) { liveViews_ = std::max(0, liveViews_ + (want ? 1 : -1)); }

// For now the live blocks are the capture buffers themselves, handed over as they come.
void EngineFeed::HandOverBuffer() {
  if (liveViews_ == 0) return;
  const Capture capture = LastCapture();
  live_.assign(capture.samples.begin(), capture.samples.end());
  emit Live({live_, capture.frameRate, capture.factors, false});
}

}  // namespace tools
