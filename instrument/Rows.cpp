#include "instrument/Rows.h"

#include <algorithm>

namespace instrument {

namespace {

// Calibration gains of the two input channels.
constexpr double kYellowGain = 0.066752;
constexpr double kBlueGain = 1.62288;

// One entry per line, so that the table reads as a table.
// clang-format off
constexpr RowSpec kRows[] = {
    {Row::Yellow, "yellow", &measure::kYellowChannel, kYellowGain, Device::Capture,
     "yellow_mV", 1, 2, "yellow_over_range",
     "žlutý", "&levý kanál – žlutý", "žlutý kanál", "Žlutý kanál"},
    {Row::Blue, "blue", &measure::kBlueChannel, kBlueGain, Device::Capture,
     "blue_V", 1000, 3, "blue_over_range",
     "modrý", "&pravý kanál – modrý", "modrý kanál", "Modrý kanál"},
    {Row::Source, "source", nullptr, 0, Device::Playback,
     "source_V", 1000, 3, nullptr,
     "zdroj", "&zdroj – výstup LINE OUT", "zdroj", "Zdroj"},
};
// clang-format on
static_assert(std::size(kRows) == kRowCount);

}  // namespace

std::span<const RowSpec> Rows() { return kRows; }

const RowSpec& Spec(Row row) { return kRows[static_cast<std::size_t>(row)]; }

bool AnyFactor(const Factors& factors) {
  return std::any_of(factors.values.begin(), factors.values.end(), [](const auto& f) { return f.has_value(); });
}

}  // namespace instrument
