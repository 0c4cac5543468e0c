// The number readers of the pack, each through pack_load on a one-member document: input bounds and
// their display texts, length bounds, default values of relation symbols and kind dimensions.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "pack/pack.hpp"

namespace qv::pack {
namespace pack_fields_test {
namespace {

// JSON text is spliced into a minimal document, loaded with pack_load, and the resulting fields
// are compared with the row. This helper serves the input bounds and length bounds; its argument
// must begin with a comma, since it follows the "symbol" member. If loading fails it records a
// failure and returns an empty InputDecl, so the caller's checks still run. Defaults and kind
// dimensions build their own documents because they sit in other parts of the pack.
InputDecl load_input(const std::string& input_members) {
  std::string document =
      R"({"kinds": {}, "relations": [], "procedures": [{"inputs": [{"symbol": "x")" + input_members + "}]}]}";
  std::expected<Pack, std::string> loaded = pack_load(document);
  if (!loaded) {
    ADD_FAILURE() << loaded.error();
    return {};
  }
  return loaded->procedures.at(0).inputs.at(0);
}

// A bound keeps both a double and the text to display. An integer literal within the signed 64-bit
// range shows its own digits; a literal with a point or exponent, or an integer past that range,
// shows the float's text, so 1E2 becomes "100.0". An infinite number or a value of another type
// leaves the bound absent without failing the load.
TEST(PackFields, InputLimitValueAndText) {
  struct Case {
    const char* name;
    const char* json;
    std::optional<double> value;  // none: no bound
    const char* text;
  };
  // 9223372036854775807 and 9223372036854775808 both round to the double 2^63, so only the text
  // tells these rows apart.
  const Case cases[] = {
      {"Integer", "1", 1.0, "1"},
      {"IntegerWithPoint", "1.0", 1.0, "1.0"},
      {"Fraction", "2.5", 2.5, "2.5"},
      {"Negative", "-7", -7.0, "-7"},
      {"NegativeZeroIsTheIntegerZero", "-0", 0.0, "0"},
      {"ExponentIsNoIntegerLiteral", "1E2", 100.0, "100.0"},
      {"SmallShownInScientific", "0.00001", 1e-5, "1e-05"},
      {"LargestInteger", "9223372036854775807", 9223372036854775807.0, "9223372036854775807"},
      {"SmallestInteger", "-9223372036854775808", -9223372036854775808.0, "-9223372036854775808"},
      {"PastTheIntegerRange", "9223372036854775808", 9223372036854775808.0, "9.223372036854776e+18"},
      {"Infinite", "1e999", std::nullopt, ""},
      {"String", R"("1")", std::nullopt, ""},
      {"Null", "null", std::nullopt, ""},
      {"Boolean", "true", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same literal goes into both members, so each row covers the reading of min and of max.
    InputDecl input = load_input(std::string(R"(, "min": )") + c.json + R"(, "max": )" + c.json);
    for (const std::optional<InputLimit>& limit : {input.min, input.max}) {
      ASSERT_EQ(limit.has_value(), c.value.has_value());
      if (!limit) continue;
      EXPECT_EQ(limit->value, *c.value);
      // Needed beside the comparison above because 0.0 == -0.0; the "-0" row must give a positive
      // zero.
      EXPECT_EQ(std::signbit(limit->value), std::signbit(*c.value));
      EXPECT_EQ(limit->text, c.text);
    }
  }
}

// Lengths are stricter than limits: only plain digits up to 2^64 - 1 count. "-0" is refused here
// although it is a valid limit, and so is 2.0 although it is whole. A refused bound is left empty
// and the load still succeeds.
TEST(PackFields, LengthBounds) {
  struct Case {
    const char* name;
    const char* json;
    std::optional<std::uint64_t> count;
  };
  const Case cases[] = {
      {"Digits", "3", 3},
      {"Zero", "0", 0},
      {"Largest", "18446744073709551615", std::numeric_limits<std::uint64_t>::max()},
      {"PastTheRange", "18446744073709551616", std::nullopt},
      {"Negative", "-1", std::nullopt},
      {"NegativeZero", "-0", std::nullopt},
      {"Fraction", "2.5", std::nullopt},
      {"IntegralWithPoint", "2.0", std::nullopt},
      {"Exponent", "1e1", std::nullopt},
      {"String", R"("3")", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputDecl input = load_input(std::string(R"(, "min_length": )") + c.json + R"(, "max_length": )" + c.json);
    EXPECT_EQ(input.min_length, c.count);
    EXPECT_EQ(input.max_length, c.count);
  }
}

// A number and a string take different ways at overflow: the JSON number 1e999 gives 0.0, while
// the string "1e999" gives infinity. Strings also allow forms that JSON numbers do not, such as
// ".5", "+1E-2" and the words for infinity and NaN.
TEST(PackFields, DefaultValues) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    const char* json;
    double value;  // NaN: expect NaN
  };
  const Case cases[] = {
      {"Number", "3", 3.0},
      {"NegativeZeroNumber", "-0.0", -0.0},
      {"InfiniteNumberGivesZero", "1e999", 0.0},
      {"TinyNumberRoundsToZero", "1e-999", 0.0},
      {"TrimmedString", R"(" 2.5 ")", 2.5},
      {"UnicodeWhiteSpaceTrimmed", R"("\u00a0\u20031e3\u3000\n")", 1000.0},
      {"SignAndCapitalExponent", R"("+1E-2")", 0.01},
      {"LeadingPoint", R"(".5")", 0.5},
      {"TrailingPoint", R"("-5.")", -5.0},
      {"InfinityWord", R"("-Infinity")", -kInf},
      {"InfWord", R"("inf")", kInf},
      {"NanWord", R"("NaN")", std::numeric_limits<double>::quiet_NaN()},
      {"StringBeyondRange", R"("1e999")", kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The default holds nothing but its value, so the checks at the end of the loop also show what
    // the other members are when left out.
    std::string document = std::string(R"({"kinds": {}, "relations": [{"order": ["x"], "symbols": {"x": {"default": )") +
                           R"({"value": )" + c.json +
                           R"(}}}, "forms": {}, "residual_terms": [], "residual_bounded": []}]})";
    std::expected<Pack, std::string> loaded = pack_load(document);
    ASSERT_TRUE(loaded) << loaded.error();
    // Refers into loaded, which lives until the end of this pass of the loop.
    const std::optional<SymbolDefault>& fallback = loaded->relations.at(0).symbols.at(0).default_;
    ASSERT_TRUE(fallback);
    // NaN never equals itself, so that row needs its own branch.
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(fallback->value));
    } else {
      EXPECT_EQ(fallback->value, c.value);
      // Tells -0.0 from 0.0, which compare equal.
      EXPECT_EQ(std::signbit(fallback->value), std::signbit(c.value));
    }
    EXPECT_EQ(fallback->unit, "");
    EXPECT_FALSE(fallback->assumption);
    EXPECT_TRUE(fallback->unless.empty());
  }
}

// Only string entries count. They fill the exponents in order without leaving gaps, so [null, "2",
// 1, "3"] gives 2 and 3. Entries after the eighth are dropped unread, which is why "bad" in tenth
// place does no harm. A value that is not a list gives the empty dimension.
TEST(PackFields, KindDimensions) {
  struct Case {
    const char* name;
    const char* dim;
    units::Dimension expected;
  };
  units::Dimension half_length;
  // One half in the second slot. "2/4" must be reduced to compare equal to it, and "0.5" must
  // become the same fraction.
  half_length.exponents[1] = units::Exponent{1, 2};
  const Case cases[] = {
      {"TwoTexts", R"(["1", "-1"])", units::dimension_of(1, -1)},
      {"TenTextsUseEight", R"(["0", "0", "0", "0", "0", "0", "0", "1", "5", "bad"])",
       units::dimension_of(0, 0, 0, 0, 0, 0, 0, 1)},
      {"NonStringsSkipped", R"([null, "2", 1, "3"])", units::dimension_of(2, 3)},
      {"FractionAndDecimal", R"(["0", " 2/4 "])", half_length},
      {"DecimalText", R"(["0", "0.5"])", half_length},
      {"Empty", "[]", units::Dimension{}},
      {"NotAList", R"("1")", units::Dimension{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string document = std::string(R"({"kinds": {"k": {"dim": )") + c.dim + R"(}}, "relations": []})";
    std::expected<Pack, std::string> loaded = pack_load(document);
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(loaded->kinds.at("k").dim, c.expected);
  }
}

// A repeated name in an object keeps the last value, as a map insert replaces.
TEST(PackFields, RepeatedNamesKeepTheLast) {
  // The third "l" is a list of one text. It does not replace the entry before it, so the pair
  // ["c", "d"] stays and its first text is the kind.
  std::expected<Pack, std::string> loaded = pack_load(
      R"({"kinds": {"k": {"unit": "m"}, "k": {"unit": "s"}}, "relations": [],)"
      R"( "labels": {"l": ["a", "b"], "l": ["c", "d"], "l": ["ignored"]}})");
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->kinds.at("k").unit, "s");
  EXPECT_EQ(loaded->labels.at("l").kind, "c");
}

}  // namespace
}  // namespace pack_fields_test
}  // namespace qv::pack
