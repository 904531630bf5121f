// Arbitrary bytes and sizes into the capture copy and a measuring pass of both
// channels; arbitrary amplitude, frequency, frame rate and filled count into the
// generator fill and the source's readout. Values must stay finite and never negative.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "generator/Sine.h"
#include "instrument/Reading.h"
#include "measure/Channel.h"

namespace {

measure::Store gStore;
measure::ChannelSamples gYellow{}, gBlue{};
measure::PassMemo gYellowMemo, gBlueMemo;

void Check(double value) {
  if (!std::isfinite(value) || value < 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  // Capture: a buffer of `captureSize` bytes (up to 3 x the store), filled by repeating
  // the rest of the input.
  const int captureSize = static_cast<int>(in.Take<std::uint32_t>() % 264601) - 1;
  const int bufferSizeSetting = in.Take<std::int32_t>();
  std::vector<std::uint8_t> capture(static_cast<std::size_t>(captureSize > 0 ? captureSize : 0));
  for (std::size_t i = 0; i < capture.size() && in.size > 0; ++i) capture[i] = in.data[i % in.size];
  measure::CopyCapture(gStore, capture.data(), captureSize);
  Check(measure::MeasureChannel(measure::kYellowChannel, gStore, bufferSizeSetting, 0.066752, gYellow,
                                gYellowMemo));
  Check(measure::MeasureChannel(measure::kBlueChannel, gStore, bufferSizeSetting, 1.62288, gBlue, gBlueMemo));
  for (const auto readout : {measure::Readout::Millivolts, measure::Readout::Volts})
    if (measure::ReadoutText(readout, gYellow[0] < 0 ? 1e300 : 12.5).empty()) std::abort();

  // Generator: any settings, a buffer of up to 8192 bytes.
  const int amplitude = in.Take<std::int32_t>();
  const int frequency = in.Take<std::int32_t>();
  const int frameRate = in.Take<std::int32_t>();
  const std::int64_t filled = in.Take<std::int64_t>();
  const int outSize = static_cast<int>(in.Take<std::uint16_t>() % 8193);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(outSize));
  generator::FillBuffer(out.data(), outSize, filled, frameRate, frequency, amplitude);
  if (instrument::SourceReading(amplitude, std::nullopt).text.empty()) std::abort();
  return 0;
}
