// The instrument (instrument/Instrument.h) as a tools::Feed: its readings, and its
// generator held at a tool's setting (HoldGenerator ... ReleaseGenerator). The window's
// tools and `kavolt --sweep` read the same engine through it. Its views' wishes for live
// blocks are counted and handed to the engine as one (Instrument::WantLive), and given
// back when the feed goes. Thread of the engine.
#pragma once

#include "instrument/Instrument.h"
#include "tools/Feed.h"

namespace tools {

class EngineFeed : public Feed {
  Q_OBJECT
 public:
  explicit EngineFeed(instrument::Instrument& engine, QObject* parent = nullptr);
  ~EngineFeed() override;
  int SliderAmplitude() const override { return engine_.Amplitude(); }
  void SetGenerator(int amplitude, int frequencyHz) override;
  void RestoreGenerator() override;
  void HoldSignal(int amplitude, int frequencyHz,
                  std::unique_ptr<const generator::HeldSignal> signal) override;
  Capture LastCapture() const override;
  void WantLive(bool want) override;

 signals:
  // The generator's setting changed (held or given back): views show what plays.
  void GeneratorChanged();

 private:
  instrument::Instrument& engine_;
  int liveViews_ = 0;
};

}  // namespace tools
