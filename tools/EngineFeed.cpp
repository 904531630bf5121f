#include "tools/EngineFeed.h"

#include <algorithm>

namespace tools {

EngineFeed::EngineFeed(instrument::Instrument& engine, QObject* parent) : Feed(parent), engine_(engine) {
  connect(&engine_, &instrument::Instrument::Measured, this, &Feed::Buffer);
}

void EngineFeed::SetGenerator(int amplitude, int frequencyHz) {
  engine_.HoldGenerator(amplitude, frequencyHz);
  emit GeneratorChanged();
}

void EngineFeed::RestoreGenerator() {
  if (!engine_.Held()) return;
  engine_.ReleaseGenerator();
  emit GeneratorChanged();
}

// The capture store holds the newest buffer's samples from position 0 on.
Capture EngineFeed::LastCapture() const {
  const auto positions = static_cast<std::size_t>(std::clamp(engine_.In().BufferSize() / 2, 0, measure::kStorePositions));
  return {std::span<const std::int32_t>(engine_.Store().values.data(), positions & ~std::size_t{1}),
          static_cast<double>(engine_.In().FrameRate()), engine_.FactorsInUse()};
}

}  // namespace tools
