// The instrument's rows, the one list of them (the table below): the two input channels
// and the generator.
// Everything that differs between rows and is not a widget lives in this table: how an
// input row is measured, the settings key and device of its calibration factor, its
// columns of the measurement log and its words in the text lines and in the calibration
// dialog. Per-row state is an array indexed by Row (RowValues).
//
// The window's own per-row parts (canvas, panels, menu) are the row table of ui/Rows.cpp,
// whose entries name their Row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>

#include "measure/Channel.h"

namespace instrument {

// Top to bottom as on screen; the log's columns, the text lines and the dialog's rows
// take this order.
enum class Row { Yellow, Blue, Source };
inline constexpr std::size_t kRowCount = 3;

// A value for each row, indexed by Row.
template <typename T>
struct RowValues {
  std::array<T, kRowCount> values{};
  T& operator[](Row row) { return values[static_cast<std::size_t>(row)]; }
  const T& operator[](Row row) const { return values[static_cast<std::size_t>(row)]; }
  bool operator==(const RowValues&) const = default;
};

// The user's calibration factors for the devices in use; empty where none is stored.
using Factors = RowValues<std::optional<double>>;
bool AnyFactor(const Factors& factors);

// Which device a row's factor belongs to: the capture source (input rows) or the output
// sink (the generator).
enum class Device { Capture, Playback };

struct RowSpec {
  Row row;
  const char* key;  // "yellow": the settings key of its factor

  // Measurement: the channel and its gain (value of a pass = R * gain, Channel.h);
  // channel is nullptr on the source row, whose value comes from the generator's setting.
  const measure::ChannelRow* channel;
  double gain;
  Device device;

  // The measurement log: the value's column, its unit (its name, and how many millivolts
  // make one) and its decimals (one more than the readout), and the over-range column
  // (input rows only). The tools' plots and statistics take the same unit and decimals.
  const char* column;
  const char* unit;
  long double millivoltsPerUnit;
  int decimals;
  const char* overColumn;
  // The colour of the row's line in the tools' plots, 0xRRGGBB: darker than the row's hue,
  // so that it stands out on white.
  std::uint32_t plotColour;

  // Words: the text line's name of the row ("žlutý"), and the calibration dialog's label,
  // the name a screen reader hears, and the name in its messages.
  const char* textName;
  const char* dialogLabel;
  const char* accessibleName;
  const char* calibratedName;
};

// Calibration gains of the two input channels.
inline constexpr double kYellowGain = 0.066752;
inline constexpr double kBlueGain = 1.62288;

// The table, one entry per row in the order of Row; one entry per line, so that it reads
// as a table.
// clang-format off
inline constexpr RowSpec kRowSpecs[] = {
    {Row::Yellow, "yellow", &measure::kYellowChannel, kYellowGain, Device::Capture,
     "yellow_mV", "mV", 1, 2, "yellow_over_range", 0xbe9600,
     "žlutý", "&levý kanál – žlutý", "žlutý kanál", "Žlutý kanál"},
    {Row::Blue, "blue", &measure::kBlueChannel, kBlueGain, Device::Capture,
     "blue_V", "V", 1000, 3, "blue_over_range", 0x0082aa,
     "modrý", "&pravý kanál – modrý", "modrý kanál", "Modrý kanál"},
    {Row::Source, "source", nullptr, 0, Device::Playback,
     "source_V", "V", 1000, 3, nullptr, 0x000000,
     "zdroj", "&zdroj – výstup LINE OUT", "zdroj", "Zdroj"},
};
// clang-format on
static_assert(std::size(kRowSpecs) == kRowCount);

std::span<const RowSpec> Rows();
const RowSpec& Entry(Row row);

}  // namespace instrument
