/*
 * Gives access to the constant row table and checks for stored factors.
 */
#include "instrument/Rows.h"

#include <algorithm>

namespace instrument {

std::span<const RowSpec> Rows() { return kRowSpecs; }

// Relies on the table following the enum's order; the static_assert checks only the count.
const RowSpec& Entry(Row row) { return kRowSpecs[static_cast<std::size_t>(row)]; }

bool AnyFactor(const Factors& factors) {
  return std::any_of(factors.values.begin(), factors.values.end(),
                     [](const auto& f) { return f.has_value(); });
}

}  // namespace instrument
