// The fixed unit data: the 49-symbol table, the names read apart from it (angles and the Celsius
// scales, which no prefix may join) and the SI prefixes. Symbols are matched byte for byte.
#include "units/unit_table.hpp"

#include <array>

namespace qv::units {
namespace {

// Exponents in BaseQuantity order: kg, m, s, A, K, mol, cd, rad.
constexpr Dimension kOne = dimension_of(0);
constexpr Dimension kMass = dimension_of(1);
constexpr Dimension kLength = dimension_of(0, 1);
constexpr Dimension kTime = dimension_of(0, 0, 1);
constexpr Dimension kEnergy = dimension_of(1, 2, -2);
constexpr Dimension kPower = dimension_of(1, 2, -3);
constexpr Dimension kPressure = dimension_of(1, -1, -2);
constexpr Dimension kResistance = dimension_of(1, 2, -3, -2);
constexpr Dimension kConductance = dimension_of(-1, -2, 3, 2);

constexpr std::array<UnitTableEntry, 49> kUnitTable{{
    {"%", kOne, 0.01, false},
    {"A", dimension_of(0, 0, 0, 1), 1.0, true},
    {"C", dimension_of(0, 0, 1, 1), 1.0, true},
    {"F", dimension_of(-1, -2, 4, 2), 1.0, true},
    {"H", dimension_of(1, 2, -2, -2), 1.0, true},
    {"J", kEnergy, 1.0, true},
    {"K", dimension_of(0, 0, 0, 0, 1), 1.0, true},
    {"L", dimension_of(0, 3), 0.001, true},
    {"N", dimension_of(1, 1, -2), 1.0, true},
    {"S", kConductance, 1.0, true},
    {"T", dimension_of(1, 0, -2, -1), 1.0, true},
    {"V", dimension_of(1, 2, -3, -1), 1.0, true},
    {"W", kPower, 1.0, true},
    {"g", kMass, 0.001, true},
    {"h", kTime, 3600.0, false},
    {"m", kLength, 1.0, true},
    {"s", kTime, 1.0, true},
    {"t", kMass, 1000.0, false},
    {"kg", kMass, 1.0, false},
    {"cd", dimension_of(0, 0, 0, 0, 0, 0, 1), 1.0, false},
    {"hr", kTime, 3600.0, false},
    {"Pa", kPressure, 1.0, true},
    {"Hz", dimension_of(0, 0, -1), 1.0, true},
    {"\u03A9", kResistance, 1.0, true},
    {"Wb", dimension_of(1, 2, -2, -1), 1.0, true},
    {"eV", kEnergy, 1.602176634e-19, true},
    {"Wh", kEnergy, 3600.0, true},
    {"Nm", kEnergy, 1.0, false},
    {"ft", kLength, 0.3048, false},
    {"mi", kLength, 1609.344, false},
    {"yd", kLength, 0.9144, false},
    {"hp", kPower, 745.6998715822702, false},
    {"yr", kTime, 31557600.0, false},
    {"VA", kPower, 1.0, true},
    {"mol", dimension_of(0, 0, 0, 0, 0, 1), 1.0, true},
    {"rad", dimension_of(0, 0, 0, 0, 0, 0, 0, 1), 1.0, true},
    {"min", kTime, 60.0, false},
    {"day", kTime, 86400.0, false},
    {"atm", kPressure, 101325.0, false},
    {"bar", kPressure, 100000.0, true},
    {"ohm", kResistance, 1.0, true},
    {"mph", dimension_of(0, 1, -1), 0.44704, false},
    {"cal", kEnergy, 4.184, true},
    {"Cal", kEnergy, 4184.0, false},
    {"rpm", dimension_of(0, 0, -1, 0, 0, 0, 0, 1), 0.10471975511965977, false},
    {"var", kPower, 1.0, true},
    {"VAr", kPower, 1.0, true},
    {"mho", kConductance, 1.0, false},
    {"mmHg", kPressure, 133.322387415, false},
}};

constexpr Dimension kAngle = dimension_of(0, 0, 0, 0, 0, 0, 0, 1);
constexpr Dimension kTemperature = dimension_of(0, 0, 0, 0, 1);

// Read only after the table misses and before any prefixed reading; never prefixable.
constexpr std::array<SpecialUnit, 5> kSpecialUnits{{
    {"\u00B0", {kAngle, 0.017453292519943295, 0.0}},  // pi/180
    {"deg", {kAngle, 0.017453292519943295, 0.0}},
    {"rev", {kAngle, 6.283185307179586, 0.0}},  // 2 pi
    {"\u00B0C", {kTemperature, 1.0, 273.15}},
    {"degC", {kTemperature, 1.0, 273.15}},
}};

// Only these stand for a prefix: T, d, h and a, among others, never do.
constexpr std::array<SiPrefix, 11> kSiPrefixes{{
    {"G", 1e9},
    {"M", 1e6},
    {"k", 1e3},
    {"c", 0.01},
    {"m", 0.001},
    {"u", 1e-6},
    {"\u00B5", 1e-6},  // micro sign
    {"\u03BC", 1e-6},  // Greek small mu
    {"n", 1e-9},
    {"p", 1e-12},
    {"f", 1e-15},
}};

}  // namespace

std::span<const UnitTableEntry> unit_table() { return kUnitTable; }
std::span<const SiPrefix> si_prefixes() { return kSiPrefixes; }
std::span<const SpecialUnit> special_units() { return kSpecialUnits; }

const UnitTableEntry* unit_table_find(std::string_view symbol) {
  for (const UnitTableEntry& e : kUnitTable) {
    if (e.symbol == symbol) return &e;
  }
  return nullptr;
}

}  // namespace qv::units
