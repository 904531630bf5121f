// A readout as a Czech speaker says it, for a voice: a decimal number with "celá" in the
// form its whole part asks for and the unit in the singular genitive ("321.6 mV" → "320
// jedna celá 6 milivoltu", said "tři sta dvacet jedna celá šest"; "0.10 V" → "0 celá 10
// voltu"; "2.50 V" → "dvě celé 50 voltu"), a whole number with the unit in the form the
// number asks for ("1 V" → "1 volt", "1000 Hz" → "1000 hertzů"); the no-data mark "- - -"
// → "žádná data". A text that is no number with a known unit is handed on as it is.
//
// Voices read a decimal comma as the word "čárka", which no Czech speaker says, and read
// a bare 1 or 2 as the masculine "jeden"/"dva" where "celá" asks for "jedna"/"dvě": so
// that last digit goes to the voice as its word. The digits after the point are handed
// over as shown, so "0.05" is said "nula celá nula pět".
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

// "celá" after the whole part: 0 and 1 "celá" ("nula celá pět"), 2 to 4 "celé", the rest
// "celých"; a number ending in 1 to 4 (not 11 to 14) takes the form of that last digit.
inline constexpr CzechNoun kWholes{"celá", "celé", "celých"};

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
  // A whole part of up to 18 digits: its value decides the form.
  long long count = 0;
  for (char c : whole) count = whole.size() > 18 ? 5 : count * 10 + (c - '0');
  if (point == std::string_view::npos) return std::string(whole) + " " + CzechForm(count, unit->word);
  const long long last = count % 10;
  const bool teens = count % 100 / 10 == 1;
  std::string said = std::string(whole);
  if (!teens && (last == 1 || last == 2)) {
    said = count > last ? std::to_string(count - last) + " " : std::string();
    said += last == 1 ? "jedna" : "dvě";
  }
  const char* wholes = count == 0 ? kWholes.one : CzechForm(teens || last == 0 ? 5 : last, kWholes);
  return said + " " + wholes + " " + std::string(number.substr(point + 1)) + " " + unit->word.fraction;
}

}  // namespace kavolt
