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

long long EngineFeed::SettleMs() const {
  const audioio::TAudioOut& out = engine_.Out();
  return tools::SettleMs(out.NumBuffers(), out.BufferSize(), out.FrameRate());
}

}  // namespace tools
