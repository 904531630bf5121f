#include "measure/Sweep.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/Numeric.h"
#include "measure/Calibration.h"

namespace measure {

namespace {

std::string Fixed(double value, int decimals) { return kavolt::CsvNumber(value, 1, decimals); }

// The points' frequencies, without a look at the settings.
std::vector<int> Frequencies(int fromHz, int toHz, int points) {
  std::vector<int> frequencies;
  const double ratio = static_cast<double>(toHz) / fromHz;
  for (int i = 0; i < points; ++i) {
    const double f = fromHz * std::pow(ratio, static_cast<double>(i) / (points - 1));
    frequencies.push_back(static_cast<int>(std::lround(f)));
  }
  frequencies.back() = toHz;  // exactly the end asked for, whatever pow rounded
  return frequencies;
}

bool Distinct(const std::vector<int>& ascending) {
  return std::adjacent_find(ascending.begin(), ascending.end()) == ascending.end();
}

}  // namespace

int MostDistinctPoints(int fromHz, int toHz) {
  // The largest count that works, from the most the span could hold down.
  for (int n = std::min(kSweepMaxPoints, toHz - fromHz + 1); n > kSweepMinPoints; --n)
    if (Distinct(Frequencies(fromHz, toHz, n))) return n;
  return kSweepMinPoints;
}

SweepFault CheckSweep(const SweepSettings& s) {
  if (s.fromHz < kSweepMinHz || s.fromHz > kSweepMaxHz) return SweepFault::FromOutside;
  if (s.toHz < kSweepMinHz || s.toHz > kSweepMaxHz) return SweepFault::ToOutside;
  if (s.fromHz >= s.toHz) return SweepFault::FromNotBelowTo;
  if (s.points < kSweepMinPoints || s.points > kSweepMaxPoints) return SweepFault::PointsOutside;
  if (!Distinct(Frequencies(s.fromHz, s.toHz, s.points))) return SweepFault::PointsCoincide;
  if (s.amplitude < kSweepMinAmplitude || s.amplitude > kSweepMaxAmplitude)
    return SweepFault::AmplitudeOutside;
  if (s.averaging < kSweepMinAveraging || s.averaging > kSweepMaxAveraging) return SweepFault::AveragingOutside;
  return SweepFault::None;
}

std::vector<int> SweepFrequencies(const SweepSettings& s) {
  if (CheckSweep(s) != SweepFault::None) return {};
  return Frequencies(s.fromHz, s.toHz, s.points);
}

double MillivoltsPerPeak(const ChannelRow& row, double gain) {
  return gain / (2 * static_cast<double>(row.scale));
}

namespace {

bool Carries(const ToneFit& yellow, const ToneFit& blue) {
  return blue.frames > 0 && blue.peak >= kReferenceFloorPeak && blue.residualRms <= kDriveResidualShare * blue.rms &&
         yellow.residualRms <= kOutputResidualShare * blue.rms;
}

double Volts(const ToneFit& fit, const SweepScale& scale) {
  return Calibrated(fit.peak * scale.mvPerPeak, scale.factor) / 1000;
}

// The phase of yellow against blue in degrees, -180 .. 180.
double PhaseDeg(const SweepLook& look) {
  const double d = std::remainder(look.yellow.phaseRad - look.blue.phaseRad, 2 * std::numbers::pi);
  return d * 180 / std::numbers::pi;
}

}  // namespace

SweepLook LookAt(const SweepBuffer& buffer, int frequencyHz, int previousHz) {
  constexpr int kStride = 2;
  const auto frames = static_cast<int>(buffer.samples.size() / kStride);
  const double apart = previousHz > 0 && previousHz != frequencyHz ? std::abs(frequencyHz - previousHz) : 0;
  const double minSeconds = apart > 0 ? std::max({kMinFitSeconds, kMinFitPeriods / frequencyHz, 1 / apart})
                                      : static_cast<double>(frames) / buffer.frameRate;
  const auto minFrames = static_cast<int>(std::ceil(minSeconds * buffer.frameRate - 1e-9));
  const auto fitFrom = [&](int first) {
    SweepLook look;
    const auto span = buffer.samples.subspan(static_cast<std::size_t>(first) * kStride);
    look.yellow = FitTone(span, kStride, kYellowChannel.firstPosition, buffer.frameRate, frequencyHz);
    look.blue = FitTone(span, kStride, kBlueChannel.firstPosition, buffer.frameRate, frequencyHz);
    look.yellowV = Volts(look.yellow, buffer.yellow);
    look.blueV = Volts(look.blue, buffer.blue);
    look.carries = Carries(look.yellow, look.blue);
    for (std::size_t i = 0; i < span.size(); ++i)
      if (AtFullScale(span[i])) (static_cast<int>(i % kStride) == kYellowChannel.firstPosition ? look.yellowOver : look.blueOver) = true;
    look.firstFrame = first;
    return look;
  };
  for (int step = 0; step < kFitStarts; ++step) {
    const int first = static_cast<int>(static_cast<long long>(frames) * step / kFitStarts);
    if (frames - first < minFrames) break;
    const SweepLook look = fitFrom(first);
    if (look.carries) return look;
  }
  return fitFrom(0);
}

SweepPoint MakeSweepPoint(int frequencyHz, const std::vector<SweepLook>& looks, PointFault fault,
                          const SweepBuffer& last) {
  SweepPoint p;
  p.frequencyHz = frequencyHz;
  p.calibrated = last.calibrated;
  if (looks.empty()) {
    p.fault = PointFault::NoData;
    return p;
  }
  // The buffers' voltages averaged; their phases as unit vectors, so that -179 and 179
  // average to 180, not 0.
  double yellow = 0, blue = 0, x = 0, y = 0;
  bool phase = true;
  for (const SweepLook& look : looks) {
    p.yellowOver = p.yellowOver || look.yellowOver;
    p.blueOver = p.blueOver || look.blueOver;
    yellow += look.yellowV;
    blue += look.blueV;
    const double d = PhaseDeg(look) * std::numbers::pi / 180;
    x += std::cos(d);
    y += std::sin(d);
    phase = phase && look.yellow.peak >= kOutputFloorPeak && look.blue.peak > 0;
  }
  const auto count = static_cast<double>(looks.size());
  p.yellowV = yellow / count;
  p.blueV = blue / count;
  if (p.yellowV > 0 && p.blueV > 0) p.ratioDb = 20 * std::log10(p.yellowV / p.blueV);
  if (phase) p.phaseDeg = std::atan2(y, x) * 180 / std::numbers::pi;
  if (p.yellowOver)
    p.fault = PointFault::YellowOverRange;
  else if (p.blueOver)
    p.fault = PointFault::BlueOverRange;
  else if (std::any_of(looks.begin(), looks.end(), [](const SweepLook& l) { return l.blue.peak < kReferenceFloorPeak; }))
    p.fault = PointFault::BlueBelowFloor;
  else
    p.fault = fault;
  p.valid = p.fault == PointFault::None && p.ratioDb.has_value();
  return p;
}

std::string FaultText(PointFault fault) {
  switch (fault) {
    case PointFault::None:
      return {};
    case PointFault::NoData:
      return "žádná data";
    case PointFault::BlueBelowFloor:
      return "modrý pod prahem";
    case PointFault::YellowOverRange:
      return "žlutý přebuzen";
    case PointFault::BlueOverRange:
      return "modrý přebuzen";
    case PointFault::WrongFrequency:
      return "jiný kmitočet";
  }
  return {};
}

std::string SweepCsvHeader() {
  return "frequency_Hz,yellow_V,blue_V,ratio_dB,phase_deg,valid,yellow_over_range,blue_over_range,calibrated\n";
}

namespace {

// Volts to kVoltDigits significant digits, in microvolts at least (0.000000 for nothing).
constexpr int kVoltDigits = 6;
std::string VoltsText(double volts) {
  int decimals = 6;
  if (volts > 0) decimals = std::max(decimals, kVoltDigits - 1 - static_cast<int>(std::floor(std::log10(volts))));
  return Fixed(volts, std::min(decimals, 15));
}

struct Fields {
  std::string frequency, yellow, blue, ratio, phase;
};
Fields FieldsOf(const SweepPoint& p) {
  return {std::to_string(p.frequencyHz), VoltsText(p.yellowV), VoltsText(p.blueV),
          p.ratioDb ? Fixed(*p.ratioDb, 3) : std::string(), p.phaseDeg ? Fixed(*p.phaseDeg, 2) : std::string()};
}

}  // namespace

std::string SweepCsvLine(const SweepPoint& p) {
  const Fields f = FieldsOf(p);
  std::string line = f.frequency + ',' + f.yellow + ',' + f.blue + ',' + f.ratio + ',' + f.phase;
  for (bool flag : {p.valid, p.yellowOver, p.blueOver, p.calibrated}) line += flag ? ",1" : ",0";
  return line + '\n';
}

std::string SweepTextLine(const SweepPoint& p) {
  const Fields f = FieldsOf(p);
  std::string line = f.frequency + " Hz";
  line.insert(0, line.size() < 8 ? 8 - line.size() : 0, ' ');
  line += "  žlutý " + f.yellow + " V";
  line += "  modrý " + f.blue + " V";
  line += "  " + (p.ratioDb ? f.ratio : std::string("--")) + " dB";
  line += "  " + (p.phaseDeg ? f.phase : std::string("--")) + "°";
  line += p.valid ? "  platný" : "  neplatný: " + FaultText(p.fault);
  if (p.yellowOver && p.fault != PointFault::YellowOverRange) line += ", žlutý přebuzen";
  if (p.blueOver && p.fault != PointFault::BlueOverRange) line += ", modrý přebuzen";
  line += p.calibrated ? "  kalibrováno\n" : "  nekalibrováno\n";
  return line;
}

}  // namespace measure
