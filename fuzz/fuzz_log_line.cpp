// Any reading (values of any bits: NaN, infinities, subnormals, huge ones; any flags)
// into the log's CSV line: the line always has the header's fields, each number reads
// back as the value to within half its last digit with "." as the decimal point, and a
// value that cannot be written leaves its field empty instead of digits that would
// look like a reading. The text form must not crash on the same values.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzInput.h"
#include "instrument/LogLine.h"

namespace {

void Require(bool promise) {
  if (!promise) std::abort();
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == ',')
      fields.emplace_back();
    else
      fields.back() += c;
  }
  return fields;
}

// `field` holds `value` (millivolts) in units of `perUnit` millivolts with `decimals`
// digits after the point, or is empty because the value cannot be written.
void CheckNumber(const std::string& field, double value, double perUnit, int decimals) {
  const long double scaled = static_cast<long double>(value) / perUnit * std::pow(10.0L, decimals);
  if (field.empty()) {
    Require(!std::isfinite(value) || std::fabs(scaled) >= 4e18L);
    return;
  }
  Require(std::isfinite(value));
  const auto point = field.find('.');
  Require(point != std::string::npos && field.size() - point - 1 == static_cast<std::size_t>(decimals));
  Require(field.find_first_not_of("-0123456789.") == std::string::npos);
  double parsed = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), parsed);
  Require(error == std::errc() && end == field.data() + field.size());
  const long double back = static_cast<long double>(parsed) * std::pow(10.0L, decimals);
  Require(std::fabs(back - scaled) <= 0.5L + std::fabs(scaled) * 1e-15L);
}

bool IsDigits(const std::string& text, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input in{data, size};
  // The time comes from the system clock, so it is always a real local time.
  using instrument::Row;
  instrument::LocalTime time;
  time.year = in.Take<std::uint16_t>() % 10000;
  time.month = 1 + in.Take<std::uint8_t>() % 12;
  time.day = 1 + in.Take<std::uint8_t>() % 31;
  time.hour = in.Take<std::uint8_t>() % 24;
  time.minute = in.Take<std::uint8_t>() % 60;
  time.second = in.Take<std::uint8_t>() % 61;
  time.millisecond = in.Take<std::uint16_t>() % 1000;
  instrument::Reading r;
  r.rows[Row::Yellow].mv = in.Take<double>();
  r.rows[Row::Blue].mv = in.Take<double>();
  const auto flags = in.Take<std::uint8_t>();
  r.rows[Row::Source].mv = in.Take<double>();
  r.frequencyHz = in.Take<std::int32_t>();
  r.generating = flags & 1;
  r.rows[Row::Yellow].overRange = flags & 4;
  r.rows[Row::Blue].overRange = flags & 8;
  r.calibrated = flags & 16;

  const std::string line = instrument::CsvLine(time, r);
  Require(!line.empty() && line.back() == '\n' && line.find('\n') == line.size() - 1);
  const std::vector<std::string> fields = Fields(line.substr(0, line.size() - 1));
  Require(fields.size() == Fields(instrument::CsvHeader()).size());
  // 2026-12-15T21:40:01.250
  const std::string& t = fields[0];
  Require(t.size() == 23 && IsDigits(t, 0, 4) && t[4] == '-' && IsDigits(t, 5, 2) && t[7] == '-' &&
          IsDigits(t, 8, 2) && t[10] == 'T' && IsDigits(t, 11, 2) && t[13] == ':' && IsDigits(t, 14, 2) &&
          t[16] == ':' && IsDigits(t, 17, 2) && t[19] == '.' && IsDigits(t, 20, 3));
  CheckNumber(fields[1], r.rows[Row::Yellow].mv, 1, 2);
  CheckNumber(fields[2], r.rows[Row::Blue].mv, 1000, 3);
  if (r.generating)
    CheckNumber(fields[3], r.rows[Row::Source].mv, 1000, 3);
  else
    Require(fields[3].empty());
  Require(fields[4] == (r.generating ? std::to_string(r.frequencyHz) : std::string()));
  Require(fields[5] == (r.rows[Row::Yellow].overRange ? "1" : "0"));
  Require(fields[6] == (r.rows[Row::Blue].overRange ? "1" : "0"));
  Require(fields[7] == (r.calibrated ? "1" : "0"));

  const std::string text = instrument::TextLine(time, r);
  Require(!text.empty() && text.back() == '\n');
  return 0;
}
