// A readout as a Czech speaker says it, for a voice: the decimal comma and the unit in
// words, in the form the number asks for ("321.6 mV" → "321,6 milivoltu", "1 V" →
// "1 volt", "1000 Hz" → "1000 hertzů"); the no-data mark "- - -" → "žádná data". A text
// that is no number with a known unit is handed on as it is.
#pragma once

#include <string>
#include <string_view>

#include "common/CzechPlural.h"

namespace kavolt {

struct SpokenUnit {
  std::string_view symbol;
  CzechNoun word;
};

// clang-format off
inline constexpr SpokenUnit kSpokenUnits[] = {
    {"mV", {"milivolt", "milivolty", "milivoltů", "milivoltu"}},
    {"V",  {"volt",     "volty",     "voltů",     "voltu"}},
    {"Hz", {"hertz",    "hertzy",    "hertzů",    "hertzu"}},
};
// clang-format on

inline constexpr std::string_view kNoDataMark = "- - -";
inline constexpr std::string_view kNoDataSpoken = "žádná data";

inline std::string SpokenCzech(std::string_view readout) {
  const auto trim = [](std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return t;
  };
  const std::string_view text = trim(readout);
  if (text == kNoDataMark) return std::string(kNoDataSpoken);
  const std::size_t space = text.rfind(' ');
  if (space == std::string_view::npos) return std::string(text);
  const std::string_view number = trim(text.substr(0, space)), symbol = text.substr(space + 1);
  const SpokenUnit* unit = nullptr;
  for (const SpokenUnit& u : kSpokenUnits)
    if (u.symbol == symbol) unit = &u;
  const std::size_t point = number.find('.');
  const std::string_view whole = number.substr(0, point);
  const bool digits = !whole.empty() && whole.find_first_not_of("0123456789") == std::string_view::npos &&
                      (point == std::string_view::npos ||
                       (point + 1 < number.size() &&
                        number.find_first_not_of("0123456789", point + 1) == std::string_view::npos));
  if (!unit || !digits) return std::string(text);
  if (point != std::string_view::npos)
    return std::string(whole) + "," + std::string(number.substr(point + 1)) + " " + unit->word.fraction;
  // A whole number of up to 18 digits: its value decides the form.
  long long count = 0;
  for (char c : whole) count = whole.size() > 18 ? 5 : count * 10 + (c - '0');
  return std::string(whole) + " " + CzechForm(count, unit->word);
}

}  // namespace kavolt
