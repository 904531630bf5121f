#include "tools/EngineFeed.h"

#include <algorithm>

#include "generator/HeldSignal.h"

namespace tools {

EngineFeed::EngineFeed(instrument::Instrument& engine, QObject* parent) : Feed(parent), engine_(engine) {
  connect(&engine_, &instrument::Instrument::Measured, this, &Feed::Buffer);
  connect(&engine_, &instrument::Instrument::LiveCaptured, this,
          [this](std::span<const std::int16_t> samples, bool gap) {
            emit Live({samples, static_cast<double>(engine_.In().FrameRate()), engine_.FactorsInUse(), gap});
          });
  // The window's engine goes before the feed, its child: nothing is given back to it then
  // (a view closing later gives up nothing).
  connect(&engine_, &QObject::destroyed, this, [this] { liveViews_ = 0; });
}

EngineFeed::~EngineFeed() {
  if (liveViews_ > 0) engine_.WantLive(false);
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

// The engine hears the first wish and the last give-up only.
void EngineFeed::WantLive(bool want) {
  if (!want && liveViews_ == 0) return;
  liveViews_ += want ? 1 : -1;
  if (liveViews_ == (want ? 1 : 0)) engine_.WantLive(want);
}

}  // namespace tools
