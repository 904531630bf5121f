// A count with its noun in the form Czech gives it after that count: "1 blok", "2 bloky",
// "5 bloků". Whole numbers follow the Czech plural rule as the Unicode CLDR states it:
// exactly 1 takes the singular, 2 to 4 the plural nominative, every other count
// (0, 5 and up, 21, 22, 101) the plural genitive; a decimal number the singular
// genitive ("0 celá 5 voltu": see common/SpokenCzech.h).
#pragma once

#include <string>

namespace kavolt {

struct CzechNoun {
  const char* one;                 // 1
  const char* few;                 // 2, 3, 4
  const char* many;                // 0, 5, 6, ..., 21, 22, ...
  const char* fraction = nullptr;  // after a decimal number (units only)
};

inline constexpr CzechNoun kBlocks{"blok", "bloky", "bloků"};
inline constexpr CzechNoun kPoints{"bod", "body", "bodů"};
// after "po" (locative): "po 1 bodu", "po 3 bodech"
inline constexpr CzechNoun kPointsAfter{"bodu", "bodech", "bodech"};

constexpr const char* CzechForm(long long count, const CzechNoun& noun) {
  if (count == 1) return noun.one;
  if (count >= 2 && count <= 4) return noun.few;
  return noun.many;
}

inline std::string CzechCount(long long count, const CzechNoun& noun) {
  return std::to_string(count) + " " + CzechForm(count, noun);
}

}  // namespace kavolt
