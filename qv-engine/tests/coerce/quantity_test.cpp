// Numbers with an optional unit text (engine_read_quantity) and the refusal message for them.
#include "coerce/quantity.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "coerce_test_support.hpp"

namespace qv::coerce::test {
namespace quantity_test {
namespace {

// `value` is read with "m" as the kind's unit, so "m" is also the expected unit of a bare number.
struct QuantityCase {
  const char* name;
  InputValue value;
  std::optional<double> number;  // none: the reading fails
  std::string_view unit;
};

// An exponent counts only with digits after it: "-2.5e3kPa" gives -2500 and "kPa", while "3e+ m"
// stops at 3 and leaves "e+ m" as the unit. Overflow still reads, as infinity. A number kept as
// Json is refused, though the same number as Int is read.
TEST_F(CoerceTest, ReadQuantitySplitsTheNumberFromItsUnit) {
  const QuantityCase cases[] = {
      {"int_in_the_kind_unit", i64(3), 3.0, "m"},
      {"float_in_the_kind_unit", f64(2.5), 2.5, "m"},
      {"number_and_unit", text("3 km"), 3.0, "km"},
      {"no_blank_before_unit", text("  -2.5e3kPa "), -2500.0, "kPa"},
      {"number_alone", text("7"), 7.0, "m"},
      {"leading_point", text(".5 s"), 0.5, "s"},
      {"trailing_point", text("1. m"), 1.0, "m"},
      {"plus_sign", text("+4"), 4.0, "m"},
      {"e_without_digits_is_unit", text("3e"), 3.0, "e"},
      {"signed_e_without_digits_is_unit", text("3e+ m"), 3.0, "e+ m"},
      {"unit_with_powers", text("9.81 m/s^2"), 9.81, "m/s^2"},
      {"beyond_the_float_range", text("1e400 m"), INFINITY, "m"},
      {"empty", text(""), std::nullopt, ""},
      {"blank", text("   "), std::nullopt, ""},
      {"unit_only", text("km"), std::nullopt, ""},
      {"point_only", text(". m"), std::nullopt, ""},
      {"sign_only", text("- 3"), std::nullopt, ""},
      {"exponent_only", text("e5"), std::nullopt, ""},
      {"json_null", raw_json("null"), std::nullopt, ""},
      {"json_number", raw_json("3"), std::nullopt, ""},
  };
  for (const auto& c : cases) {
    auto got = engine_read_quantity(c.value, "m");
    // Asserted first, because past this point a value in `got` guarantees one in `c.number`, which
    // is dereferenced below. For the rows that must fail this is the whole check.
    ASSERT_EQ(got.has_value(), c.number.has_value()) << c.name;
    if (!got) continue;
    EXPECT_EQ(got->number, *c.number) << c.name;
    EXPECT_EQ(got->unit, c.unit) << c.name;
  }
}

// The kind's underscores become blanks, and its unit ends up in the example "3 m". The value is
// shown in its repr form, so a text stands in quotes and a JSON list does not.
TEST_F(CoerceTest, QuantityRefusalNamesTheKindInWords) {
  EXPECT_EQ(quantity_refusal_message("L", text("3 parsecs"), "length_of_path", "m"),
            "cannot read L='3 parsecs': give a number and a unit of length of path (e.g. '3 m').");
  EXPECT_EQ(quantity_refusal_message("p", raw_json("[1]"), "pressure", "Pa"),
            "cannot read p=[1]: give a number and a unit of pressure (e.g. '3 Pa').");
}

}  // namespace
}  // namespace quantity_test
}  // namespace qv::coerce::test
