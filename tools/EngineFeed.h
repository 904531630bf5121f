// The instrument (instrument/Instrument.h) as a tools::Feed: its readings, and its
// generator held at a tool's setting (HoldGenerator ... ReleaseGenerator). The window's
// tools and `kavolt --sweep` read the same engine through it. Thread of the engine.
#pragma once

#include "instrument/Instrument.h"
#include "tools/Feed.h"

namespace tools {

class EngineFeed : public Feed {
  Q_OBJECT
 public:
  explicit EngineFeed(instrument::Instrument& engine, QObject* parent = nullptr);
  int SliderAmplitude() const override { return engine_.Amplitude(); }
  void SetGenerator(int amplitude, int frequencyHz) override;
  void RestoreGenerator() override;
  Capture LastCapture() const override;

 signals:
  // The generator's setting changed (held or given back): views show what plays.
  void GeneratorChanged();

 private:
  instrument::Instrument& engine_;
};

}  // namespace tools
