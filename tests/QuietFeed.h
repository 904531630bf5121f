// A tools::Feed that does nothing by itself: no readings, no samples, the generator's
// settings taken and dropped. Tests and benchmarks derive from it and script only what
// their window reads.
#pragma once

#include <memory>

#include "generator/HeldSignal.h"
#include "tools/Feed.h"

namespace testfeed {

class QuietFeed : public tools::Feed {
 public:
  int SliderAmplitude() const override { return 0; }
  void SetGenerator(int, int) override {}
  void HoldSignal(int, int, std::unique_ptr<const generator::HeldSignal>) override {}
  void RestoreGenerator() override {}
  tools::Capture LastCapture() const override { return {}; }
  void WantLive(bool) override {}
};

}  // namespace testfeed
