// Rounding and fixed-point texts used wherever the program turns a value into a
// needle position or a readout. "Extended precision" is long double (64-bit
// significand on x86-64); every decimal constant is written as a long double literal.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <string>

namespace kavolt {

// Round to nearest, halves to the even neighbour (the default FE_TONEAREST mode).
inline std::int64_t Round(long double z) { return std::llrint(z); }

// Text of value / 10^decimals with exactly `decimals` digits after a "." (never the
// locale's separator), no thousands separators, right-aligned with spaces to at
// least `width` characters. Built from integers so no locale can touch it.
inline std::string FixedText(std::int64_t scaled, int decimals, int width) {
  const bool negative = scaled < 0;
  std::uint64_t magnitude =
      negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
  std::string digits = std::to_string(magnitude);
  if (decimals > 0) {
    if (digits.size() <= static_cast<std::size_t>(decimals))
      digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
    digits.insert(digits.size() - static_cast<std::size_t>(decimals), 1, '.');
  }
  if (negative) digits.insert(0, 1, '-');
  if (digits.size() < static_cast<std::size_t>(width))
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
  return digits;
}

// The one writer of numbers in CSV files (the measurement log, --measure, the sweep and
// the tools' exports): a value given in some unit (millivolts, say) written in another,
// `perUnit` of the first to one of the second (1000 for volts from millivolts), with
// `decimals` digits after a "." and halves to even, built from integers. The factor to the
// last digit is taken first (10^decimals / perUnit), so that a value on a half is not moved
// off it by a division. A value that is not a number, infinite, or beyond the 64-bit count
// of last digits (a fault before the writer, never a reading) gives an empty field:
// rounding it would give digits that look like a measurement.
inline std::string CsvNumber(long double value, long double perUnit, int decimals) {
  long double factor = 1;
  for (int i = 0; i < decimals; ++i) factor *= 10;
  factor /= perUnit;
  const long double digits = value * factor;
  if (!(std::fabs(digits) < 0x1p62L)) return {};
  return FixedText(Round(digits), decimals, 0);
}

}  // namespace kavolt
