#include "tools/EngineFeed.h"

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

// The engine refills the output's queue at each change of what plays (HoldGenerator).
long long EngineFeed::SettleMs() const { return tools::SettleMs(audioio::kPlaybackQueueMs); }

}  // namespace tools
