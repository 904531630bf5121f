// Any argument vector into the command-line parser: it either refuses with one line
// that names what is wrong, or gives a run plan that keeps every promise of the plan
// (values in their ranges, options only where their mode takes them).
//
// The input is split into arguments at each 0 byte. Byte 0xff followed by k stands
// for kWords[k % size] (0xff twice for the byte itself), so that the fuzzer reaches
// options, their combinations and the edges of every range quickly, e.g.
// "--generate" "32768" "," "50".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "generator/Sine.h"
#include "generator/Waveform.h"

namespace {

const char* const kWords[] = {"--help",
                              "-h",
                              "--version",
                              "--measure",
                              "--csv",
                              "--text",
                              "--log",
                              "--count",
                              "--seconds",
                              "--generate",
                              ",",
                              "0",
                              "1",
                              "-1",
                              "19",
                              "20",
                              "50",
                              "999",
                              "1000",
                              "32767",
                              "32768",
                              "0.25",
                              "1e9",
                              "1e10",
                              "1e-300",
                              "nan",
                              "inf",
                              "9223372036854775807",
                              "9223372036854775808"};
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

void Require(bool promise) {
  if (!promise) std::abort();
}

bool Given(const std::vector<std::string>& arguments, const char* word) {
  for (const auto& a : arguments)
    if (a == word) return true;
  return false;
}

// --generate: the sliders' sine within the sliders' ranges, or a tone held at the device's
// rate within the waveforms' range.
void RequireGenerate(const app::Plan& p) {
  if (!p.generate) return;
  const app::Generate& g = *p.generate;
  Require(g.amplitude >= 0 && g.amplitude <= 32767);
  if (g.Held())
    Require(g.frequency >= generator::kMinWaveformFrequency &&
            g.frequency <= generator::kMaxWaveformFrequency);
  else
    Require(g.frequency >= generator::kMinFrequency && g.frequency <= generator::kMaxFrequency);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      arguments.emplace_back();
    } else if (data[i] == 0xff && i + 1 < size && data[i + 1] != 0xff) {
      arguments.back() += kWords[data[++i] % kWordCount];
    } else {
      arguments.back() += static_cast<char>(data[i]);
      if (data[i] == 0xff) ++i;
    }
  }
  if (size == 0) arguments.clear();

  const app::Parsed parsed = app::ParseCommandLine(arguments);
  if (!parsed.plan) {
    // A refusal is exactly one line that names the option at fault: an argument it quotes
    // has its control characters escaped.
    const std::string& e = parsed.error;
    Require(!e.empty());
    for (const char c : e) Require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
    Require(e.starts_with("--") || e.starts_with("unknown option '") || e.starts_with("neznámá volba '"));
    return 0;
  }
  Require(parsed.error.empty());
  const app::Plan& p = *parsed.plan;
  switch (p.mode) {
    case app::Mode::Help:
    case app::Mode::Version:
      Require(Given(arguments, p.mode == app::Mode::Help ? "--help" : "--version") ||
              (p.mode == app::Mode::Help && Given(arguments, "-h")));
      Require(p.logPath.empty() && !p.count && !p.buffers && !p.generate && p.format == app::Format::Csv);
      break;
    case app::Mode::Window:
      Require(!p.count && !p.buffers && !p.generate && p.format == app::Format::Csv);
      break;
    case app::Mode::Measure:
      Require(Given(arguments, "--measure"));
      Require(!p.count || p.buffers == p.count);
      Require(!p.buffers || *p.buffers >= 1);
      Require(p.format == app::Format::Csv || Given(arguments, "--text"));
      RequireGenerate(p);
      break;
    case app::Mode::Calibrate:
      Require(Given(arguments, "--calibrate"));
      RequireGenerate(p);
      break;
    case app::Mode::Spectrum:
      Require(Given(arguments, "--spectrum"));
      RequireGenerate(p);
      break;
    case app::Mode::Sweep:
      Require(Given(arguments, "--sweep"));
      Require(measure::CheckSweep(p.sweep) == measure::SweepFault::None);
      Require(!p.count && !p.buffers && !p.generate && p.logPath.empty());
      Require(p.format == app::Format::Csv || Given(arguments, "--text"));
      break;
  }
  Require(p.logPath.empty() || Given(arguments, "--log"));
  return 0;
}
