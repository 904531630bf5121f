// Which calibration factors a real line input or output needs, and the question put to
// the user about one outside them.
//
// Uncalibrated, a full-scale sine reads about 1.5 V on the input rows. Real line inputs
// reach full scale between about 0.3 V (some built-in inputs, a capture volume turned
// up) and about 7.5 V (studio interfaces at +4 dBu with 18 dB of headroom): factors of
// 0.2 to 5. Consumer (-10 dBV) and studio (+4 dBu) levels differ by a factor of 4, and
// the mixer's capture volume adds a little either way; the same span holds for the
// output. A factor outside it is far more often a mistake (the probe on another channel
// or the microphone input, the multimeter on another range, a wrong unit) than a card,
// so it is taken only once the user confirms it. Factors beyond measure::kMaxFactor are
// refused whatever the user says.
// Thread: any.
#pragma once

#include <QString>

namespace instrument {

constexpr double kLowestPlausibleFactor = 0.2;
constexpr double kHighestPlausibleFactor = 5;

inline bool PlausibleFactor(double factor) {
  return factor >= kLowestPlausibleFactor && factor <= kHighestPlausibleFactor;
}

// The question for a factor outside the plausible span, from what the user typed (volts)
// and what the instrument reads (volts): "Zadali jste 5 V, přístroj ukazuje 0,29 V: …".
// The numbers of that question with `decimal` for the decimal separator: volts up to three
// significant decimals ("0.29"), a factor with four decimals.
QString QuestionVolts(double volts, QChar decimal = ',');
QString QuestionFactor(double factor, QChar decimal = ',');

QString ImplausibleFactorQuestion(double typedVolts, double readingVolts, double factor);

}  // namespace instrument
