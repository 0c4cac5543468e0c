// Lookups into the fixed unit data for the unit reader (internal to this module; the public views of
// the table and the prefixes are in units.hpp).
#pragma once

#include <span>
#include <string_view>

#include "units/units.hpp"

namespace qv::units {

// A name read apart from the table: the angle names and the Celsius scales (the only offsets).
struct SpecialUnit {
  std::string_view name;
  Unit unit;
};

std::span<const SpecialUnit> special_units();

// The table row whose symbol is exactly `symbol`, or null.
const UnitTableEntry* unit_table_find(std::string_view symbol);

}  // namespace qv::units
