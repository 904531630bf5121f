/*
 * Turns the argument list into a Plan, or into a one-line refusal in the locale's language, and
 * builds the help and version texts. Parsing goes in two passes: a loop reads each option and
 * checks its value by itself, then the combination is checked mode by mode, which also makes the
 * order of the options irrelevant. The mode checks run from spectrum through sweep and calibration
 * to measuring, and what remains is the window. Bounds and name lists quoted in refusals are built
 * from the same constants the checks use, and the help shares several of them.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "audioio/TAudioIO.h"
#include "common/CzechPlural.h"
#include "common/Messages.h"
#include "common/Numeric.h"
#include "generator/Sine.h"

namespace app {

namespace {

// Takes the text only if the whole of it is a number: "12a", " 12", "+12" and an empty string are
// refused, and so is "3.5" for an integer type. A value too large for T is refused as well.
// from_chars ignores the locale, so the decimal mark is a point. For a double it also accepts
// "inf" and "nan", which is why callers test isfinite. On a refusal the value may already be
// overwritten, as "12a" leaves 12 behind.
template <typename T>
bool Number(const std::string& text, T& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end && !text.empty();
}

// The user's argument quoted in a refusal, kept to the one line the refusal promises:
// control characters are written as escapes (\n, \t, \r, other ones as \xNN); other
// bytes, UTF-8 letters included, stay as typed.
std::string Quoted(const std::string& argument) {
  std::string quoted = "'";
  for (const char c : argument) {
    // The unsigned copy matters for the comparison and the shifts: where char is signed, a UTF-8
    // byte such as 0xC5 would be negative, count as below 0x20 and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (byte < 0x20 || byte == 0x7f) {
      const char* const hex = "0123456789abcdef";
      // The two hex digits are the byte's high and low half: the escape character 0x1b gives
      // hex[1] and hex[11], written as \x1b.
      quoted += {'\\', 'x', hex[byte >> 4], hex[byte & 15]};
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// "20..999": the bounds of what an option takes.
std::string Between(int low, int high) { return std::to_string(low) + ".." + std::to_string(high); }
// These strings are built once at program start and serve both the refusals and the help, so a
// changed generator limit shows in both.
const std::string kAmplitudes = Between(generator::kMinAmplitude, generator::kMaxAmplitude);
const std::string kWaveformFrequencies =
    Between(generator::kMinWaveformFrequency, generator::kMaxWaveformFrequency) + " Hz";

// A refusal in the locale's language, from its Czech and its English form.
Parsed Refuse(const std::string& czech, const std::string& english) {
  // A refusal is a Parsed with no plan and a text; success has an empty text. Callers inside this
  // file tell the two apart by the text.
  return {std::nullopt, kavolt::Say(czech, english)};
}

// A message in both languages.
struct Words {
  // Both forms are kept until the caller picks one through Refuse. An empty english means there is
  // nothing to refuse, so a real refusal must fill it.
  std::string czech, english;
};

// --sweep FROM,TO,POINTS and --amplitude A: the value named in the refusal is the one
// that is wrong; empty when the settings are good.
Words SweepRefusal(const measure::SweepSettings& s) {
  using measure::SweepFault;
  const std::string band =
      std::to_string(measure::kSweepMinHz) + ".." + std::to_string(measure::kSweepMaxHz) + " Hz";
  const std::string from = std::to_string(s.fromHz) + " Hz", to = std::to_string(s.toHz) + " Hz";
  // CheckSweep decides and this switch only words its answer. A fault without a case of its own
  // would drop to the empty result at the end and pass as good settings, so a new SweepFault value
  // needs a case here.
  switch (measure::CheckSweep(s)) {
    case SweepFault::None:
      return {};
    case SweepFault::FromOutside:
      return {"--sweep: počáteční kmitočet " + from + " je mimo " + band,
              "--sweep: from-frequency " + from + " is outside " + band};
    case SweepFault::ToOutside:
      return {"--sweep: koncový kmitočet " + to + " je mimo " + band,
              "--sweep: to-frequency " + to + " is outside " + band};
    case SweepFault::FromNotBelowTo:
      return {"--sweep: počáteční kmitočet " + from + " není nižší než koncový kmitočet " + to,
              "--sweep: from-frequency " + from + " is not below to-frequency " + to};
    case SweepFault::PointsOutside: {
      const std::string range =
          std::to_string(measure::kSweepMinPoints) + ".." + std::to_string(measure::kSweepMaxPoints);
      return {"--sweep: počet bodů " + std::to_string(s.points) + " je mimo " + range,
              "--sweep: " + std::to_string(s.points) + " points is outside " + range};
    }
    case SweepFault::PointsCoincide: {
      // The limit depends on the band: sweep frequencies are whole hertz, so a narrow band has
      // room for few different ones. The message names the largest count that fits, and the Czech
      // form goes through CzechCount because the noun changes with the number.
      const std::string most = std::to_string(measure::MostDistinctPoints(s.fromHz, s.toHz));
      return {"--sweep: při " + std::to_string(s.points) + " bodech by se kmitočty opakovaly; od " + from +
                  " do " + to + " je místo nejvýše pro " +
                  kavolt::CzechCount(measure::MostDistinctPoints(s.fromHz, s.toHz), kavolt::kPoints),
              "--sweep: " + std::to_string(s.points) + " points would repeat frequencies; at most " + most +
                  " points fit from " + from + " to " + to};
    }
    case SweepFault::AmplitudeOutside: {
      const std::string range =
          std::to_string(measure::kSweepMinAmplitude) + ".." + std::to_string(measure::kSweepMaxAmplitude);
      return {"--amplitude: amplituda " + std::to_string(s.amplitude) + " je mimo " + range,
              "--amplitude: " + std::to_string(s.amplitude) + " is outside " + range};
    }
    case SweepFault::AveragingOutside:
      return {};  // the command line has no averaging of its own: always 1
  }
  return {};
}

// The comma-separated fields of an option's value.
std::vector<std::string> Fields(const std::string& value) {
  // Empty fields are kept, so a misplaced comma shows up in the count or as a field that Number
  // refuses: "3000," gives "3000" and "", and an empty value gives one empty field.
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto comma = value.find(',', start);
    // Without a further comma the rest of the text is the last field. With one, the length is the
    // distance to it: in "3000,50" the first field is 4 characters from position 0 and the next
    // search starts at 5.
    fields.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

// Gives only the span. That the number must also be a power of two is tested by FftPointsValid and
// said in the words around this string.
const std::string kFftPoints = Between(measure::kMinFftPoints, measure::kMaxFftPoints);

// The names come in the order of kSpectrumWindows, so a window added there appears in the refusal
// and in both help texts without a change here.
std::string WindowNames() {
  std::string names;
  for (const measure::SpectrumWindow w : measure::kSpectrumWindows)
    names += (names.empty() ? "" : ", ") + std::string(measure::WindowName(w));
  return names;
}

// Works as WindowNames does, over the generator's own list, and so names what WaveformNamed is
// asked about when a --generate value is read.
std::string WaveformNames() {
  std::string names;
  for (const generator::Waveform w : generator::kWaveforms)
    names += (names.empty() ? "" : ", ") + std::string(generator::WaveformName(w));
  return names;
}

// A, F, and optionally the waveform and "peak" or "rms". A refusal in `error`.
Parsed GenerateValue(const std::string& value, Generate& g) {
  // The shape is checked first, then the names, then the ranges, so the refusal names the first
  // thing wrong. "3000,50" and "3000,1000,square,rms" have the right shape; "3000" has too few
  // fields and a fifth field is too many.
  const std::vector<std::string> f = Fields(value);
  if (f.size() < 2 || f.size() > 4 || !Number(f[0], g.amplitude) || !Number(f[1], g.frequency))
    return Refuse(
        "--generate: " + Quoted(value) +
            " není AMPLITUDA,KMITOČET[,PRŮBĚH[,rms]] v celých číslech (např. 3000,50 nebo 3000,1000,square)",
        "--generate: " + Quoted(value) +
            " is not AMPLITUDE,FREQUENCY[,WAVEFORM[,rms]] in whole numbers (e.g. 3000,50 or "
            "3000,1000,square)");
  if (f.size() >= 3) {
    // With two fields the waveform stays unset. An unknown name also gives an empty result, which
    // is why it is tested at once.
    g.waveform = generator::WaveformNamed(f[2]);
    if (!g.waveform)
      return Refuse("--generate: průběh " + Quoted(f[2]) + " není jeden z " + WaveformNames(),
                    "--generate: waveform " + Quoted(f[2]) + " is not one of " + WaveformNames());
  }
  if (f.size() == 4) {
    if (f[3] != "rms" && f[3] != "peak")
      return Refuse("--generate: " + Quoted(f[3]) + " není peak ani rms",
                    "--generate: " + Quoted(f[3]) + " is neither peak nor rms");
    // The word peak is accepted though it only states the default, so a script can name the level
    // in either case.
    g.rms = f[3] == "rms";
  }
  if (g.amplitude < generator::kMinAmplitude || g.amplitude > generator::kMaxAmplitude)
    return Refuse("--generate: amplituda " + std::to_string(g.amplitude) + " je mimo " + kAmplitudes,
                  "--generate: amplitude " + std::to_string(g.amplitude) + " is outside " + kAmplitudes);
  // The wide span of the waveform generator is the limit here even when no waveform is named; the
  // slider's narrower one is not tested.
  if (g.frequency < generator::kMinWaveformFrequency || g.frequency > generator::kMaxWaveformFrequency)
    return Refuse(
        "--generate: kmitočet " + std::to_string(g.frequency) + " Hz je mimo " + kWaveformFrequencies,
        "--generate: frequency " + std::to_string(g.frequency) + " Hz is outside " + kWaveformFrequencies);
  // rms comes from the fourth field, which can follow only a waveform that was recognised, so
  // *g.waveform holds a value here.
  if (g.Held() && g.rms) {
    // An RMS whose peak would pass full scale is refused, not played clipped or smaller.
    const generator::HeldWaveform signal(*g.waveform, g.frequency, g.amplitude, generator::Level::Rms);
    // The same signal at an RMS of 1 has a peak equal to its crest factor, and full scale divided
    // by that is the largest RMS that fits. A pure sine has a crest factor of about 1.4142, so
    // 32767 / 1.4142 gives at most 23169. The cast cuts the fraction off, so the number offered
    // does not itself pass full scale.
    const generator::HeldWaveform unit(*g.waveform, g.frequency, 1, generator::Level::Rms);
    const int rate = audioio::TAudioIO::kAssumedDeviceRate;  // 44100 holds the same harmonics
    // A signal that cannot reach the level asked for comes out with a lower RMS, and that
    // shortfall is the test. The half count of slack keeps rounding in the computed RMS from being
    // taken for clipping.
    if (signal.Rms(rate) < g.amplitude - 0.5) {
      const std::string most = std::to_string(static_cast<int>(32767 / unit.Peak(rate)));
      return Refuse("--generate: efektivní hodnota " + std::to_string(g.amplitude) +
                        " by přebudila výstup (nejvýše " + most + ")",
                    "--generate: an RMS of " + std::to_string(g.amplitude) +
                        " would clip the output (at most " + most + ")");
    }
  }
  // The empty Parsed carries no plan, because the result went into g. The caller must therefore
  // test the error text and not the plan.
  return {};
}

}  // namespace

// ROW=VOLTS: a row's key and a voltage above zero, with a decimal point or comma.
bool CalibrateValue(const std::string& value, Calibrate& c) {
  // Only the first equals sign divides the value, so a second one ends up in the voltage and makes
  // Number refuse it.
  const auto equals = value.find('=');
  if (equals == std::string::npos) return false;
  const std::string key = value.substr(0, equals);
  std::string volts = value.substr(equals + 1);
  // The comma is a decimal mark and not a thousands separator: "0,5" is half a volt and "1,000" is
  // one volt. Two marks, as in "1,2,3", leave text after the number and are refused.
  for (char& ch : volts)
    if (ch == ',') ch = '.';
  bool found = false;
  // The key must match exactly, capitals included. c.row may be set although the voltage turns out
  // to be wrong; the caller then refuses the whole command line and drops the plan.
  for (const instrument::RowSpec& row : instrument::Rows())
    if (key == row.key) c.row = row.row, found = true;
  return found && Number(volts, c.volts) && std::isfinite(c.volts) && c.volts > 0;
}

// Lists the same table CalibrateValue searches, so the refusal names the keys that would have been
// accepted.
std::string RowKeys() {
  std::string keys;
  for (const instrument::RowSpec& row : instrument::Rows())
    keys += (keys.empty() ? "" : ", ") + std::string(row.key);
  return keys;
}

Parsed ParseCommandLine(const std::vector<std::string>& arguments) {
  Plan plan;
  // These flags record that an option was given, which the plan cannot show where a field has a
  // default: --points 16384 must still be refused without --spectrum.
  bool help = false, version = false, measure = false, sweep = false, amplitude = false, calibrate = false;
  bool csv = false, text = false, seconds = false, spectrum = false, points = false, window = false;
  // A wrong option or value ends the parsing at once, so the first mistake from the left is the
  // one reported. An option given twice keeps its last value.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& option = arguments[i];
    // The option's value: the next argument.
    std::string value;
    // Moves the index past the value, so the loop does not read it as an option. The value is
    // taken as it stands, even when it begins with dashes. The reference called option stays bound
    // to the option's own text, since it refers to the element and not to the index.
    const auto needsValue = [&] {
      if (i + 1 >= arguments.size()) return false;
      value = arguments[++i];
      return true;
    };
    if (option == "--help" || option == "-h") {
      help = true;
    } else if (option == "--version") {
      version = true;
    } else if (option == "--measure") {
      measure = true;
    } else if (option == "--spectrum") {
      spectrum = true;
    } else if (option == "--points") {
      if (!needsValue())
        return Refuse("--points potřebuje počet bodů FFT", "--points needs a number of FFT points");
      // Number writes straight into the plan, which does no harm when the value is bad, because a
      // refusal carries no plan.
      if (!Number(value, plan.spectrum.points) || !measure::FftPointsValid(plan.spectrum.points))
        return Refuse("--points: " + Quoted(value) + " není mocnina dvou od " + kFftPoints,
                      "--points: " + Quoted(value) + " is not a power of two of " + kFftPoints);
      points = true;
    } else if (option == "--window") {
      if (!needsValue()) return Refuse("--window potřebuje název okna", "--window needs a window's name");
      const auto w = measure::WindowNamed(value);
      if (!w)
        return Refuse("--window: " + Quoted(value) + " není jedno z " + WindowNames(),
                      "--window: " + Quoted(value) + " is not one of " + WindowNames());
      plan.spectrum.window = *w;
      window = true;
    } else if (option == "--csv") {
      csv = true;
    } else if (option == "--text") {
      text = true;
    } else if (option == "--frequency") {
      plan.frequency = true;
    } else if (option == "--log") {
      if (!needsValue()) return Refuse("--log potřebuje název souboru", "--log needs a file name");
      if (value.empty())
        return Refuse("--log potřebuje název souboru, ne prázdný",
                      "--log needs a file name, not an empty one");
      plan.logPath = value;
    } else if (option == "--count") {
      if (!needsValue()) return Refuse("--count potřebuje počet bloků", "--count needs a number of buffers");
      long long n = 0;
      // Read as a long long, so a measurement may run for more buffers than an int can count. The
      // number reaches plan.buffers only at the end, when the mode is known to be measuring.
      if (!Number(value, n) || n < 1)
        return Refuse("--count: " + Quoted(value) + " není celé číslo od 1 výše",
                      "--count: " + Quoted(value) + " is not a whole number of 1 or more");
      plan.count = n;
    } else if (option == "--seconds") {
      if (!needsValue())
        return Refuse("--seconds potřebuje počet sekund", "--seconds needs a number of seconds");
      double s = 0;
      // The upper limit keeps the conversion to buffers far inside a long long: 1e9 seconds are
      // 4e9 buffers.
      if (!Number(value, s) || !std::isfinite(s) || s <= 0 || s > 1e9)
        return Refuse("--seconds: " + Quoted(value) + " není počet sekund větší než 0",
                      "--seconds: " + Quoted(value) + " is not a number of seconds above 0");
      seconds = true;
      // Part of a buffer counts as a whole one: 0.3 s is 1.2 buffers and becomes 2, while 60 s is
      // exactly 240. The small subtraction keeps a product that rounding left just above a whole
      // number from costing one more buffer, and the max keeps a tiny duration from becoming none.
      plan.buffers = std::max(1LL, static_cast<long long>(std::ceil(s * 4 - 1e-9)));
    } else if (option == "--generate") {
      if (!needsValue())
        return Refuse("--generate potřebuje AMPLITUDA,KMITOČET", "--generate needs AMPLITUDE,FREQUENCY");
      Generate g;
      // The refusal is passed on unchanged. g is local, so the plan's generator is set only from a
      // value that passed every check.
      if (const Parsed refused = GenerateValue(value, g); !refused.error.empty()) return refused;
      plan.generate = g;
    } else if (option == "--sweep") {
      if (!needsValue()) return Refuse("--sweep potřebuje OD,DO,BODY", "--sweep needs FROM,TO,POINTS");
      // For "20,10000,20" the commas are at 2 and 8, so the middle field is 8 - 2 - 1 = 5
      // characters from position 3. A fourth field would stay attached to the points, "20,5", and
      // Number refuses that.
      const auto first = value.find(','),
                 second = value.find(',', first == std::string::npos ? 0 : first + 1);
      if (first == std::string::npos || second == std::string::npos ||
          !Number(value.substr(0, first), plan.sweep.fromHz) ||
          !Number(value.substr(first + 1, second - first - 1), plan.sweep.toHz) ||
          !Number(value.substr(second + 1), plan.sweep.points))
        return Refuse(
            "--sweep: " + Quoted(value) + " nejsou OD,DO,BODY v celých číslech (např. 20,10000,20)",
            "--sweep: " + Quoted(value) + " is not FROM,TO,POINTS in whole numbers (e.g. 20,10000,20)");
      // Only the form is checked so far. The ranges wait until all options are read, because the
      // amplitude is judged together with them and may come later on the line.
      sweep = true;
    } else if (option == "--speak") {
      if (!needsValue()) return Refuse("--speak potřebuje yellow nebo blue", "--speak needs yellow or blue");
      if (value == "yellow")
        plan.speak = instrument::Row::Yellow;
      else if (value == "blue")
        plan.speak = instrument::Row::Blue;
      else
        return Refuse("--speak: " + Quoted(value) + " není yellow ani blue",
                      "--speak: " + Quoted(value) + " is neither yellow nor blue");
    } else if (option == "--calibrate") {
      if (!needsValue()) return Refuse("--calibrate potřebuje ŘÁDEK=VOLTY", "--calibrate needs ROW=VOLTS");
      if (!CalibrateValue(value, plan.calibrate))
        return Refuse("--calibrate: " + Quoted(value) + " není ŘÁDEK=VOLTY s řádkem " + RowKeys() +
                          " a napětím nad 0 (např. yellow=0.5)",
                      "--calibrate: " + Quoted(value) + " is not ROW=VOLTS with a row of " + RowKeys() +
                          " and a voltage above 0 (e.g. yellow=0.5)");
      calibrate = true;
    } else if (option == "--force") {
      // Stored in the plan without a flag of its own; whether it fits the mode is decided after
      // the loop, since --calibrate may follow it.
      plan.calibrate.force = true;
    } else if (option == "--amplitude") {
      if (!needsValue()) return Refuse("--amplitude potřebuje číslo", "--amplitude needs a number");
      if (!Number(value, plan.sweep.amplitude))
        return Refuse("--amplitude: " + Quoted(value) + " není celé číslo (např. 3000)",
                      "--amplitude: " + Quoted(value) + " is not a whole number (e.g. 3000)");
      amplitude = true;
    } else {
      return Refuse("neznámá volba " + Quoted(option) + " (viz kavolt --help)",
                    "unknown option " + Quoted(option) + " (see kavolt --help)");
    }
  }
  // Help comes before the checks on combinations, so "--csv --text --help" prints the help, and it
  // wins over --version. An unknown option or a bad value has already been refused in the loop.
  // The fresh plan keeps the other options from reaching the caller.
  if (help || version) {
    Plan only;
    only.mode = help ? Mode::Help : Mode::Version;
    return {only, {}};
  }
  if (csv && text)
    return Refuse("--csv a --text se navzájem vylučují", "--csv and --text exclude each other");
  // Both set the number of buffers to measure, so with the two given neither could be honoured
  // without ignoring the other.
  if (plan.count && seconds)
    return Refuse("--count a --seconds se navzájem vylučují", "--count and --seconds exclude each other");
  if ((points || window) && !spectrum)
    return Refuse(std::string(points ? "--points" : "--window") + " platí jen s --spectrum",
                  std::string(points ? "--points" : "--window") + " works only with --spectrum");
  if (spectrum) {
    // This test must stay ahead of the next one, which reads *plan.buffers: the value is set only
    // by --seconds at this stage.
    if (!seconds) return Refuse("--spectrum potřebuje --seconds S", "--spectrum needs --seconds S");
    // Four capture buffers a second, 11025 frames each: at least one block.
    if (*plan.buffers * 11025 < plan.spectrum.points) {
      // The smallest duration is rounded up to whole buffers: 16384 points need (16384 + 11024) /
      // 11025 = 2 buffers in integer division, and 2 / 4 gives 0.50 s.
      const std::string least = kavolt::CsvNumber((plan.spectrum.points + 11024) / 11025 / 4.0L, 1, 2);
      return Refuse(
          "--seconds: " + std::to_string(plan.spectrum.points) + " bodů FFT potřebuje aspoň " + least + " s",
          "--seconds: " + std::to_string(plan.spectrum.points) + " FFT points need at least " + least + " s");
    }
    // Each pair holds whether an option was given and its name, and the first one given, in the
    // list's order, is the one refused. --generate is not among them, as the spectrum may be taken
    // of the generator's own tone.
    for (const auto& [given, name] :
         {std::pair{measure, "--measure"}, std::pair{sweep, "--sweep"}, std::pair{calibrate, "--calibrate"},
          std::pair{amplitude, "--amplitude"}, std::pair{plan.count.has_value(), "--count"},
          std::pair{!plan.logPath.empty(), "--log"}})
      if (given)
        return Refuse(std::string(name) + " nejde s --spectrum",
                      std::string(name) + " does not go with --spectrum");
    plan.mode = Mode::Spectrum;
    plan.format = text ? Format::Text : Format::Csv;
    return {plan, {}};
  }
  if (sweep) {
    // An amplitude or band out of range is reported before any option that does not belong to a
    // sweep.
    if (const Words why = SweepRefusal(plan.sweep); !why.english.empty())
      return Refuse(why.czech, why.english);
    if (measure)
      return Refuse("--sweep a --measure se navzájem vylučují", "--sweep and --measure exclude each other");
    // --generate is refused because a sweep sets the generator itself, with its own frequencies
    // and the level from --amplitude.
    for (const auto& [given, name] :
         {std::pair{plan.count.has_value(), "--count"}, std::pair{seconds, "--seconds"},
          std::pair{plan.generate.has_value(), "--generate"}, std::pair{!plan.logPath.empty(), "--log"},
          std::pair{plan.speak.has_value(), "--speak"}, std::pair{calibrate, "--calibrate"},
          std::pair{plan.frequency, "--frequency"}, std::pair{plan.calibrate.force, "--force"}})
      if (given)
        return Refuse(std::string(name) + " nejde s --sweep",
                      std::string(name) + " does not go with --sweep");
    plan.mode = Mode::Sweep;
    plan.format = text ? Format::Text : Format::Csv;
    return {plan, {}};
  }
  // A run with --sweep has returned by now, so an amplitude still set belongs to nothing.
  // --generate carries its own amplitude in its value.
  if (amplitude) return Refuse("--amplitude platí jen s --sweep", "--amplitude works only with --sweep");
  if (plan.calibrate.force && !calibrate)
    return Refuse("--force platí jen s --calibrate", "--force works only with --calibrate");
  // --generate is left out of this list on purpose of the mode: an input row can be calibrated on
  // the played tone, and for the source it sets the amplitude the voltage belongs to.
  if (calibrate) {
    for (const auto& [given, name] :
         {std::pair{measure, "--measure"}, std::pair{plan.count.has_value(), "--count"},
          std::pair{seconds, "--seconds"}, std::pair{csv, "--csv"}, std::pair{text, "--text"},
          std::pair{!plan.logPath.empty(), "--log"}, std::pair{plan.speak.has_value(), "--speak"}})
      if (given)
        return Refuse(std::string(name) + " nejde s --calibrate",
                      std::string(name) + " does not go with --calibrate");
    plan.mode = Mode::Calibrate;
    return {plan, {}};
  }
  if (!measure) {
    // Without a mode option the program opens its window, where only the log applies, with the
    // frequencies as additional fields of its lines. Options that shape a measurement on standard
    // output are refused instead of being ignored.
    for (const auto& [given, name] :
         {std::pair{plan.count.has_value(), "--count"}, std::pair{seconds, "--seconds"},
          std::pair{csv, "--csv"}, std::pair{text, "--text"},
          std::pair{plan.generate.has_value(), "--generate"}, std::pair{plan.speak.has_value(), "--speak"}})
      if (given)
        return Refuse(std::string(name) + " platí jen s --measure",
                      std::string(name) + " works only with --measure");
    if (plan.frequency && plan.logPath.empty())
      return Refuse("--frequency platí jen s --measure nebo --log",
                    "--frequency works only with --measure or --log");
    // The mode is left as the Plan sets it by default, which stands for the window.
    return {plan, {}};
  }
  plan.mode = Mode::Measure;
  // --count and --seconds meet in plan.buffers here; --seconds has already written it in the loop.
  // With neither given it stays unset, so code that reads it in this mode must allow for that.
  if (plan.count) plan.buffers = plan.count;
  // --csv only confirms the default, so its flag matters for the conflicts above and not for the
  // format.
  plan.format = text ? Format::Text : Format::Csv;
  return {plan, {}};
}

bool CzechMessages() { return kavolt::CzechLocale(); }

// The first part is made a std::string so that the plus signs join strings; two plain literals
// could not be added.
std::string VersionText() { return std::string("kavolt ") + KAVOLT_VERSION + "\n"; }

// The language is the caller's choice, so either text can be had whatever the locale. Some limits
// are inserted from constants, but others are typed into the text, such as 2..200 points,
// 20..10000 Hz, the default of 16384 and the factor span 0.2..5. Those, and the list of exit
// statuses, must be changed by hand in both languages when the code changes.
std::string HelpText(bool czech) {
  if (czech) {
    return "Použití: kavolt [VOLBY]\n"
           "Zvuková karta jako dva střídavé voltmetry a generátor sinusovky.\n"
           "\n"
           "Bez voleb otevře okno přístrojů. Levý kanál linkového vstupu měří žlutý\n"
           "voltmetr, pravý kanál modrý voltmetr.\n"
           "  --log SOUBOR          připisuje do SOUBORU jeden řádek CSV na každý zachycený\n"
           "                        blok (0,25 s), k oknu i s --measure\n"
           "  --measure             měří bez okna a řádky vypisuje na standardní výstup\n"
           "    --count N           změří N bloků a skončí\n"
           "    --seconds S         měří S sekund zvuku (4 bloky za sekundu) a skončí\n"
           "    --csv               řádky CSV (výchozí)\n"
           "    --text              řádky s údaji, jak je ukazuje okno\n"
           "    --generate A,F      zároveň hraje sinusovku s amplitudou A v jednotkách\n"
           "                        posuvníku amplitudy (" +
           kAmplitudes +
           "; 3000 je asi 0,18 V) a kmitočtem F Hz:\n"
           "                        " +
           Between(generator::kMinFrequency, generator::kMaxFrequency) + " jako posuvník, " +
           Between(generator::kMinWaveformFrequency, generator::kMaxWaveformFrequency) +
           " v kmitočtu vzorkování zařízení\n"
           "    --generate A,F,PRŮBĚH[,rms]\n"
           "                        průběh (" +
           WaveformNames() +
           ")\n"
           "                        v kmitočtu zařízení, bez aliasů; A je špička,\n"
           "                        s rms efektivní hodnota\n"
           "    --speak yellow|blue říká údaj žlutého nebo modrého voltmetru nahlas, když\n"
           "                        se změní (speech-dispatcher, český hlas)\n"
           "  --frequency           s --measure nebo --log: na konci řádku kmitočty vstupů\n"
           "                        a fáze žlutého proti modrému (yellow_Hz,blue_Hz,phase_deg)\n"
           "  --sweep OD,DO,BODY    změří frekvenční charakteristiku bez okna: BODY kmitočtů\n"
           "                        (2..200) od OD do DO Hz (20..10000), řádek na bod\n"
           "    --amplitude A       amplituda generátoru (1..32767, výchozí 3000)\n"
           "    --csv | --text      řádky CSV (výchozí) nebo s údaji\n"
           "  --spectrum --seconds S  spektrum obou kanálů bez okna, průměr za S sekund, jako CSV\n"
           "                        frequency_Hz,yellow_dBV,blue_dBV; zkreslení (THD, THD+N, SINAD,\n"
           "                        šum na Hz) na standardní chybový výstup, s --text místo CSV;\n"
           "                        s --generate se první sekunda nepočítá\n"
           "    --points N          bodů FFT (" +
           kFftPoints +
           ", mocnina dvou; výchozí 16384)\n"
           "    --window OKNO       " +
           WindowNames() +
           " (výchozí blackman-harris)\n"
           "  --calibrate ŘÁDEK=VOLTY  kalibruje bez okna řádek yellow, blue nebo source podle\n"
           "                        efektivního napětí z multimetru (ve voltech) a vypíše\n"
           "                        ŘÁDEK ČINITEL ZAŘÍZENÍ; s --generate A,F zároveň hraje\n"
           "                        (zdroj: jeho amplituda, bez ní 3000 a 50 Hz jako okno)\n"
           "    --force             přijme i činitel mimo 0,2..5 (jinak odmítnut, kód 5:\n"
           "                        takový činitel bývá omyl v zapojení, kanálu či rozsahu)\n"
           "  --help                tato nápověda\n"
           "  --version             verze programu\n"
           "\n"
           "Jiná zvuková karta: PULSE_SOURCE=vstup PULSE_SINK=výstup kavolt (názvy vypíše\n"
           "pactl list short sources / sinks), nebo přesun proudů v pavucontrol.\n"
           "\n"
           "Návratový kód: 0 v pořádku, 1 bez displeje (okno), 2 chybná volba,\n"
           "3 bez zvukového vstupu, 4 standardní výstup nelze zapsat, 5 kalibrace odmítnuta,\n"
           "128 + číslo signálu po SIGTERM, SIGINT nebo SIGHUP (program skončí čistě,\n"
           "záznam má jen celé řádky).\n"
           "Příklad: kavolt --measure --seconds 60 > mereni.csv\n";
  }
  // Must offer the same options as the Czech text above. The inserted pieces, from the amplitudes
  // to the window names, are the same strings in both, so only the wording and the typed numbers
  // can drift apart.
  return "Usage: kavolt [OPTIONS]\n"
         "A sound card as two AC voltmeters and a sine generator.\n"
         "\n"
         "Without options it opens the instruments' window. The left channel of the line\n"
         "input drives the yellow voltmeter, the right channel the blue voltmeter.\n"
         "  --log FILE            append one CSV line per capture buffer (0.25 s) to FILE,\n"
         "                        with the window or with --measure\n"
         "  --measure             measure without a window, lines on standard output\n"
         "    --count N           measure N buffers, then exit\n"
         "    --seconds S         measure S seconds of sound (4 buffers a second), then exit\n"
         "    --csv               CSV lines (default)\n"
         "    --text              lines with the readouts as the window shows them\n"
         "    --generate A,F      also play a sine of amplitude A in the amplitude slider's\n"
         "                        units (" +
         kAmplitudes +
         "; 3000 gives about 0.18 V) and frequency F Hz:\n"
         "                        " +
         Between(generator::kMinFrequency, generator::kMaxFrequency) + " as the slider plays it, " +
         Between(generator::kMinWaveformFrequency, generator::kMaxWaveformFrequency) +
         " at the device's rate\n"
         "    --generate A,F,WAVEFORM[,rms]\n"
         "                        a waveform (" +
         WaveformNames() +
         ")\n"
         "                        at the device's rate, free of aliases; A is its peak,\n"
         "                        with rms its RMS\n"
         "    --speak yellow|blue say the yellow or blue voltmeter's reading aloud when it\n"
         "                        changes (speech-dispatcher, in Czech)\n"
         "  --frequency           with --measure or --log: each line ends with the inputs'\n"
         "                        frequencies and yellow's phase against blue's\n"
         "                        (yellow_Hz,blue_Hz,phase_deg)\n"
         "  --sweep FROM,TO,POINTS  measure a frequency response without a window: POINTS\n"
         "                        frequencies (2..200) from FROM to TO Hz (20..10000), a line each\n"
         "    --amplitude A       the generator's amplitude (1..32767, default 3000)\n"
         "    --csv | --text      CSV lines (default) or lines with the readings\n"
         "  --spectrum --seconds S  the spectrum of both channels without a window, averaged\n"
         "                        over S seconds, as CSV frequency_Hz,yellow_dBV,blue_dBV; the\n"
         "                        distortion (THD, THD+N, SINAD, noise per Hz) on standard error,\n"
         "                        with --text instead of the CSV; with --generate the first second\n"
         "                        is left out\n"
         "    --points N          FFT points (" +
         kFftPoints +
         ", a power of two; default 16384)\n"
         "    --window W          " +
         WindowNames() +
         " (default blackman-harris)\n"
         "  --calibrate ROW=VOLTS  calibrate the row yellow, blue or source without a window\n"
         "                        against the RMS volts a multimeter shows, and print\n"
         "                        ROW FACTOR DEVICE; with --generate A,F it also plays\n"
         "                        (the source: that amplitude; without, 3000 at 50 Hz as the window)\n"
         "    --force             take a factor outside 0.2..5 too (else refused with\n"
         "                        status 5: such a factor is mostly a wrong wire,\n"
         "                        channel or range)\n"
         "  --help                this help\n"
         "  --version             the program's version\n"
         "\n"
         "Another sound card: PULSE_SOURCE=input PULSE_SINK=output kavolt (names from\n"
         "pactl list short sources / sinks), or move the streams in pavucontrol.\n"
         "\n"
         "Exit status: 0 success, 1 no display (the window), 2 bad command line,\n"
         "3 no sound input, 4 standard output cannot be written, 5 calibration refused,\n"
         "128 + the signal's number after SIGTERM, SIGINT or SIGHUP (the program ends cleanly,\n"
         "the log keeps whole lines).\n"
         "Example: kavolt --measure --seconds 60 > mereni.csv\n";
}

}  // namespace app
