// The unit reader: what it reads (dimension, scale, offset), every refusal text, the size limit,
// and the unit table checked against the SI definitions of its symbols.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "units/units.hpp"

namespace qv::units {
namespace units_parse_test {
namespace {

// Feeds unit texts to units_parse and compares either the dimension, scale and offset it returns
// or the exact text of its error. The constants here name the dimensions that the expected results
// share. The later tests turn the same reader on the unit table: its symbols are read beside their
// definitions, and then behind each prefix, so the table and the reader's name look-up are checked
// together. Scales are compared without tolerance throughout, which makes the order of
// floating-point operations part of what is tested.
constexpr Dimension kOne = dimension_of(0);
constexpr Dimension kMass = dimension_of(1);
constexpr Dimension kLength = dimension_of(0, 1);
constexpr Dimension kArea = dimension_of(0, 2);
constexpr Dimension kTime = dimension_of(0, 0, 1);
constexpr Dimension kFrequency = dimension_of(0, 0, -1);
constexpr Dimension kSpeed = dimension_of(0, 1, -1);
constexpr Dimension kEnergy = dimension_of(1, 2, -2);
constexpr Dimension kPressure = dimension_of(1, -1, -2);
// Mass 1, length 2, time -3 and current -2, which is what V/A comes to.
constexpr Dimension kResistance = dimension_of(1, 2, -3, -2);
constexpr Dimension kTemperature = dimension_of(0, 0, 0, 0, 1);
constexpr Dimension kAmount = dimension_of(0, 0, 0, 0, 0, 1);
constexpr Dimension kLuminous = dimension_of(0, 0, 0, 0, 0, 0, 1);
// Angle has an exponent of its own, so a radian is not dimensionless and rad/s differs from 1/s.
constexpr Dimension kAngle = dimension_of(0, 0, 0, 0, 0, 0, 0, 1);
constexpr Dimension kAngularSpeed = dimension_of(0, 0, -1, 0, 0, 0, 0, 1);

// The refusal text, or a marker that no refusal came.
std::string refusal(std::string_view text) {
  const std::expected<Unit, std::string> got = units_parse(text);
  // error() may be read only when no value is held, hence the test first. The marker makes an
  // unexpected success show up as a readable mismatch, and the size test also compares against it
  // to confirm acceptance.
  return got ? std::string{"<accepted>"} : got.error();
}

// Takes the dimension by value, so the shared constants stay unchanged and calls can be nested, as
// the square root row does to set both length and time. The fraction is stored as given, so pass
// it in lowest terms with a positive denominator.
Dimension with(Dimension d, BaseQuantity q, std::int64_t n, std::int64_t den) {
  d[q] = Exponent{n, den};
  return d;
}

struct ReadCase {
  const char* name;
  std::string_view text;
  Dimension dim;
  double scale;
  // Zero except for the Celsius spellings, which carry 273.15 with a scale of 1.
  double offset;
};

// Scales are compared exactly: each expected value is the same float operations the reader does.
TEST(UnitsParseTest, ReadsUnits) {
  // Several rows fix how a text is grouped. m/s*kg runs left to right as (m/s)*kg, so mass is +1;
  // grouping s*kg first would make it -1. A prefix binds before a power: km^2 is 1000 squared,
  // 1e6, not 1000. A whole name is looked up before it is split, so min is 60 seconds and mmHg a
  // pressure of its own. For mg the gram's 0.001 is multiplied by 0.001, giving 1e-6 kilograms.
  const ReadCase cases[] = {
      {"dimensionless one", "1", kOne, 1.0, 0.0},
      {"percent", "%", kOne, 0.01, 0.0},
      {"prefixed pascal", "kPa", kPressure, 1000.0, 0.0},
      {"acceleration", "m/s^2", dimension_of(0, 1, -2), 1.0, 0.0},
      {"km per hour", "km/h", kSpeed, 1000.0 / 3600.0, 0.0},
      {"kilowatt hour", "kWh", kEnergy, 3.6e6, 0.0},
      {"milligram", "mg", kMass, 1e-6, 0.0},
      {"superscript two", "m\u00B2", kArea, 1.0, 0.0},
      {"superscript three", "m\u00B3", dimension_of(0, 3), 1.0, 0.0},
      {"double asterisk", "m**2", kArea, 1.0, 0.0},
      {"caret", "m^2", kArea, 1.0, 0.0},
      {"middle dot", "N\u00B7m", kEnergy, 1.0, 0.0},
      {"dot operator", "N\u22C5m", kEnergy, 1.0, 0.0},
      {"minus sign", "s^\u22121", kFrequency, 1.0, 0.0},
      {"negative power", "m^-1", dimension_of(0, -1), 1.0, 0.0},
      {"parenthesised negative", "s^(-2)", dimension_of(0, 0, -2), 1.0, 0.0},
      {"square root", "(m/s)^(1/2)", with(with(kOne, BaseQuantity::Length, 1, 2), BaseQuantity::Time, -1, 2), 1.0, 0.0},
      {"blanks in the exponent", "m^( -3 / 2 )", with(kOne, BaseQuantity::Length, -3, 2), 1.0, 0.0},
      {"decimal exponent", "m^1.5", with(kOne, BaseQuantity::Length, 3, 2), 1.0, 0.0},
      {"prefix then power", "km^2", kArea, 1e6, 0.0},
      {"fractional power of a scale", "km^(1/2)", with(kOne, BaseQuantity::Length, 1, 2), 31.622776601683793, 0.0},
      {"reciprocal", "1/s", kFrequency, 1.0, 0.0},
      {"one to a power", "1^2", kOne, 1.0, 0.0},
      {"quotients left to right", "m/s/s", dimension_of(0, 1, -2), 1.0, 0.0},
      {"quotient then product", "m/s*kg", dimension_of(1, 1, -1), 1.0, 0.0},
      {"cancelling", "m/m", kOne, 1.0, 0.0},
      {"blanks between tokens", "  kg \t* m / s^2 ", dimension_of(1, 1, -2), 1.0, 0.0},
      {"nested parentheses", "((m))", kLength, 1.0, 0.0},
      {"power of a product", "(N*m)^2", dimension_of(2, 4, -4), 1.0, 0.0},
      {"celsius", "\u00B0C", kTemperature, 1.0, 273.15},
      {"degC", "degC", kTemperature, 1.0, 273.15},
      {"parenthesised celsius keeps the offset", "(\u00B0C)", kTemperature, 1.0, 273.15},
      {"kelvin has no offset", "K", kTemperature, 1.0, 0.0},
      {"millikelvin", "mK", kTemperature, 0.001, 0.0},
      {"degree sign", "\u00B0", kAngle, 0.017453292519943295, 0.0},
      {"deg", "deg", kAngle, 0.017453292519943295, 0.0},
      {"rev", "rev", kAngle, 6.283185307179586, 0.0},
      {"degrees per second", "deg/s", kAngularSpeed, 0.017453292519943295, 0.0},
      {"rpm", "rpm", kAngularSpeed, 0.10471975511965977, 0.0},
      {"hertz", "Hz", kFrequency, 1.0, 0.0},
      {"minute is not milli-in", "min", kTime, 60.0, 0.0},
      {"candela is not centi-d", "cd", kLuminous, 1.0, 0.0},
      {"mole", "mol", kAmount, 1.0, 0.0},
      {"mile is not milli-i", "mi", kLength, 1609.344, 0.0},
      {"millimetre", "mm", kLength, 0.001, 0.0},
      {"millisecond", "ms", kTime, 0.001, 0.0},
      {"millimole", "mmol", kAmount, 0.001, 0.0},
      {"micro sign", "\u00B5m", kLength, 1e-6, 0.0},
      {"greek mu", "\u03BCm", kLength, 1e-6, 0.0},
      {"ascii micro", "um", kLength, 1e-6, 0.0},
      {"centimetre", "cm", kLength, 0.01, 0.0},
      {"nanometre", "nm", kLength, 1e-9, 0.0},
      {"picofarad", "pF", dimension_of(-1, -2, 4, 2), 1e-12, 0.0},
      {"femtosecond", "fs", kTime, 1e-15, 0.0},
      {"gigahertz", "GHz", kFrequency, 1e9, 0.0},
      {"megaelectronvolt", "MeV", kEnergy, 1.602176634e-19 * 1e6, 0.0},
      {"kilocalorie", "kcal", kEnergy, 4.184 * 1e3, 0.0},
      {"millilitre", "mL", dimension_of(0, 3), 0.001 * 0.001, 0.0},
      {"millibar", "mbar", kPressure, 100.0, 0.0},
      {"kilo-omega", "k\u03A9", kResistance, 1000.0, 0.0},
      {"kilo-ohm", "kohm", kResistance, 1000.0, 0.0},
      {"kilovar", "kvar", dimension_of(1, 2, -3), 1000.0, 0.0},
      {"milliradian", "mrad", kAngle, 0.001, 0.0},
      {"table kg before prefixed g", "kg", kMass, 1.0, 0.0},
      {"mmHg is a table symbol", "mmHg", kPressure, 133.322387415, 0.0},
      {"one before a degree sign", "1/\u00B0", with(kOne, BaseQuantity::Angle, -1, 1), 1.0 / 0.017453292519943295, 0.0},
      {"exponent just inside the range", "m^9223372036854775807/m", with(kOne, BaseQuantity::Length, INT64_MAX - 1, 1), 1.0, 0.0},
  };
  for (const ReadCase& c : cases) {
    const std::expected<Unit, std::string> got = units_parse(c.text);
    // Stops the test here because the lines below dereference the result, which is undefined when
    // it holds an error. The error text is evaluated only on failure, so reading it in the message
    // is valid.
    ASSERT_TRUE(got.has_value()) << c.name << ": " << got.error();
    EXPECT_EQ(got->dim, c.dim) << c.name;
    // Compares doubles exactly. Reordering the reader's multiplications, or writing a product in a
    // row as a single rounded literal, may change the last bit and fail here.
    EXPECT_EQ(got->scale, c.scale) << c.name;
    EXPECT_EQ(got->offset, c.offset) << c.name;
  }
}

struct RefusalCase {
  const char* name;
  std::string_view text;
  // The whole message, including any quoted input, not just a prefix of it.
  std::string_view message;
};

TEST(UnitsParseTest, RefusesWithTheExactMessage) {
  // The messages quote different things: "not a unit" repeats the entire input, blanks included,
  // while "unknown unit" names only the symbol that failed, so m/xyz reports xyz. The rows also
  // fix which error wins. In °C/xyz the right factor is resolved before offsets are checked, and
  // in °C^(1/0) the exponent is read first. An offset unit refuses even the power 1. Names side by
  // side depend on where they stand: N m is not a unit, but in (m s) a closing parenthesis was due
  // after m, so it counts as unbalanced.
  const RefusalCase cases[] = {
      {"empty", "", "empty or oversized unit"},
      {"blanks only", "   ", "empty or oversized unit"},
      {"unicode blanks only", "\u3000\u00A0", "empty or oversized unit"},
      {"decimal in a parenthesised exponent", "m^(1.5)", "not a unit: m^(1.5)"},
      {"number before a unit", "10/s", "not a unit: 10/s"},
      {"number and blank", "2 m", "not a unit: 2 m"},
      {"decimal number", "1.5", "not a unit: 1.5"},
      {"one then a letter", "1m", "not a unit: 1m"},
      {"one then an underscore", "1_", "not a unit: 1_"},
      {"digits in a name", "m2", "not a unit: m2"},
      {"names side by side", "N m", "not a unit: N m"},
      {"stray closing parenthesis", "m/s)", "not a unit: m/s)"},
      {"trailing operator", "m*", "not a unit: m*"},
      {"leading operator", "*m", "not a unit: *m"},
      {"leading slash", "/s", "not a unit: /s"},
      {"lone closing parenthesis", ")", "not a unit: )"},
      {"empty parentheses", "()", "not a unit: ()"},
      {"lone exponent", "^2", "not a unit: ^2"},
      {"two exponents", "m^2^3", "not a unit: m^2^3"},
      {"caret without digits", "m^", "not a unit: m^"},
      {"caret and sign", "m^-", "not a unit: m^-"},
      {"plus exponent", "m^+2", "not a unit: m^+2"},
      {"unclosed exponent", "m^(1/2", "not a unit: m^(1/2"},
      {"zero denominator exponent", "m^(1/0)", "not a unit: m^(1/0)"},
      {"exponent too large", "m^9223372036854775808", "not a unit: m^9223372036854775808"},
      {"plus sign", "m+s", "not a unit: m+s"},
      {"comma", "m,s", "not a unit: m,s"},
      {"other letters", "\u00E9", "not a unit: \u00E9"},
      {"ill-formed bytes", "m\xff", "not a unit: m\xff"},
      {"message shows the text as received", " N\u00B7m m ", "not a unit:  N\u00B7m m "},
      {"a one inside parentheses glued to a name", "(1m)", "not a unit: (1m)"},
      {"two ones glued", "(11)", "not a unit: (11)"},
      {"unclosed parenthesis", "(m/s", "unbalanced parenthesis"},
      {"names side by side in parentheses", "(m s)", "unbalanced parenthesis"},
      {"one and a name in parentheses", "(1 m)", "unbalanced parenthesis"},
      {"unknown name", "xyz", "unknown unit: xyz"},
      {"T is no prefix", "Tm", "unknown unit: Tm"},
      {"d is no prefix", "dm", "unknown unit: dm"},
      {"litre is upper case", "ml", "unknown unit: ml"},
      {"lower-case l", "l", "unknown unit: l"},
      {"Hr", "Hr", "unknown unit: Hr"},
      {"KG", "KG", "unknown unit: KG"},
      {"sec", "sec", "unknown unit: sec"},
      {"Ohm", "Ohm", "unknown unit: Ohm"},
      {"Nm takes no prefix", "kNm", "unknown unit: kNm"},
      {"hour takes no prefix", "kh", "unknown unit: kh"},
      {"prefix on a prefixed name", "kkm", "unknown unit: kkm"},
      {"prefix alone", "k", "unknown unit: k"},
      {"micro alone", "\u00B5", "unknown unit: \u00B5"},
      {"no prefix on the names read apart", "mdeg", "unknown unit: mdeg"},
      {"fahrenheit", "\u00B0F", "unknown unit: \u00B0F"},
      {"unknown name after an operator", "m/xyz", "unknown unit: xyz"},
      {"factor error before the offset check", "\u00B0C/xyz", "unknown unit: xyz"},
      {"celsius squared", "\u00B0C^2", "an offset unit cannot be raised to a power"},
      {"parenthesised celsius squared", "(\u00B0C)^2", "an offset unit cannot be raised to a power"},
      {"degC to the first", "degC^1", "an offset unit cannot be raised to a power"},
      {"exponent read before the offset check", "\u00B0C^(1/0)", "not a unit: \u00B0C^(1/0)"},
      {"celsius per second", "\u00B0C/s", "an offset unit cannot be combined with another unit"},
      {"joule per celsius", "J/\u00B0C", "an offset unit cannot be combined with another unit"},
      {"one times celsius", "1*degC", "an offset unit cannot be combined with another unit"},
      {"offset inside parentheses", "(\u00B0C)*m", "an offset unit cannot be combined with another unit"},
      {"offset unit left over", "\u00B0C m", "not a unit: \u00B0C m"},
  };
  for (const RefusalCase& c : cases) {
    // A non-fatal check, so one changed message does not hide the rows after it.
    EXPECT_EQ(refusal(c.text), c.message) << c.name;
  }
}

// Exponent arithmetic is checked: a sum, difference or power leaving the 64-bit range is refused
// with the reader's own message instead of wrapping into a wrong dimension.
TEST(UnitsParseTest, RefusesExponentOverflow) {
  // The first row needs kMax + 1 and the second 0 - (-2^63) = 2^63, both one past the top; the
  // third doubles kMax. In the last, the two denominators are neighbours and so coprime, and their
  // sum needs a denominator near 2^126. The exponent kMax is itself readable:
  // m^9223372036854775807/m is accepted in ReadsUnits, so in the first row the addition is what
  // fails.
  const std::string_view cases[] = {
      "m^9223372036854775807*m",
      "1/m^-9223372036854775808",
      "(m^9223372036854775807)^2",
      "m^(-9223372036854775808)^-1",
      "m^(1/9223372036854775807)*m^(1/9223372036854775806)",
  };
  for (const std::string_view text : cases) {
    // The text is copied into a std::string because a literal and a string_view cannot be joined
    // with +.
    EXPECT_EQ(refusal(text), "not a unit: " + std::string{text});
  }
}

// The limit counts code points after normalisation: 60 pass, 61 do not.
TEST(UnitsParseTest, SizeLimit) {
  std::string sixty = "km";
  // Two characters from km plus 29 times the two of *m make 60.
  for (int i = 0; i < 29; ++i) sixty += "*m";
  // Guards the construction above, since the later checks mean nothing if the length is off. The
  // text is ASCII, so its bytes and code points are equal in number.
  ASSERT_EQ(sixty.size(), 60u);
  // Starts with mkm, which is not a symbol being tested: the expected answer is the size message,
  // so the limit must be applied before names are looked up.
  const std::string sixty_one = "m" + sixty;
  // The micro sign takes the place of the k, so the text still reads as a product of lengths and
  // only its byte count passes 60.
  const std::string sixty_multibyte = "\u00B5" + sixty.substr(1);  // 60 code points in 61 bytes

  const auto ok = units_parse(sixty);
  ASSERT_TRUE(ok.has_value()) << ok.error();
  // One power of length from km and one from each of the 29 factors *m.
  EXPECT_EQ(ok->dim, dimension_of(0, 30));
  EXPECT_EQ(ok->scale, 1000.0);
  EXPECT_TRUE(units_parse(sixty_multibyte).has_value());
  EXPECT_EQ(refusal(sixty_one), "empty or oversized unit");
  // Four blanks bring the received text to 64 characters.
  EXPECT_EQ(refusal("  " + sixty + "\t "), "<accepted>");  // trimmed before the count
  // "m²" is 2 characters as received and 3 after normalisation, which is what counts.
  std::string squares;
  for (int i = 0; i < 20; ++i) squares += "m\u00B2";  // 60 after normalisation, names side by side
  // Received as 40 characters, it becomes 20 times m^2, exactly 60, and so passes the limit. It is
  // then refused for its form, which shows that the size check let it through.
  EXPECT_EQ(refusal(squares), "not a unit: " + squares);
  // One more character makes 61 after normalisation, though only 41 were received, and the message
  // changes to the size one.
  EXPECT_EQ(refusal(squares + "m"), "empty or oversized unit");
}

// Each table symbol against its definition in other units: a mistyped exponent or scale in one
// row shows up as a mismatch with the rows it is defined by.
struct EquivalenceCase {
  std::string_view symbol;
  std::string_view definition;
  double ratio;  // SI scale of symbol over SI scale of definition
};

TEST(UnitTableTest, SymbolsMatchTheirDefinitions) {
  // Read a row as symbol = ratio * definition: L is 0.001 of m^3, and kg is 1000 g, where 1000 *
  // 0.001 gives the scale 1. K, m, s, cd, mol and rad are given as themselves, so their rows
  // cannot show a wrong dimension or scale; they check that the symbol reads, has no offset and is
  // counted as covered.
  const EquivalenceCase cases[] = {
      {"%", "1", 0.01},           {"A", "C/s", 1.0},          {"C", "A*s", 1.0},
      {"F", "C/V", 1.0},          {"H", "Wb/A", 1.0},         {"J", "N*m", 1.0},
      {"K", "K", 1.0},            {"L", "m^3", 0.001},        {"N", "kg*m/s^2", 1.0},
      {"S", "A/V", 1.0},          {"T", "Wb/m^2", 1.0},       {"V", "W/A", 1.0},
      {"W", "J/s", 1.0},          {"g", "kg", 0.001},         {"h", "s", 3600.0},
      {"m", "m", 1.0},            {"s", "s", 1.0},            {"t", "kg", 1000.0},
      {"kg", "g", 1000.0},        {"cd", "cd", 1.0},          {"hr", "s", 3600.0},
      {"Pa", "N/m^2", 1.0},       {"Hz", "1/s", 1.0},         {"\u03A9", "V/A", 1.0},
      {"Wb", "V*s", 1.0},         {"eV", "J", 1.602176634e-19}, {"Wh", "J", 3600.0},
      {"Nm", "J", 1.0},           {"ft", "m", 0.3048},        {"mi", "m", 1609.344},
      {"yd", "m", 0.9144},        {"hp", "W", 745.6998715822702}, {"yr", "s", 31557600.0},
      {"VA", "V*A", 1.0},         {"mol", "mol", 1.0},        {"rad", "rad", 1.0},
      {"min", "s", 60.0},         {"day", "s", 86400.0},      {"atm", "Pa", 101325.0},
      {"bar", "Pa", 100000.0},    {"ohm", "V/A", 1.0},        {"mph", "m/s", 0.44704},
      {"cal", "J", 4.184},        {"Cal", "J", 4184.0},       {"rpm", "rad/s", 0.10471975511965977},
      {"var", "W", 1.0},          {"VAr", "W", 1.0},          {"mho", "1/\u03A9", 1.0},
      {"mmHg", "Pa", 133.322387415},
  };
  // Collects the symbols that were really read, for comparison with the table after the loop.
  std::set<std::string_view> covered;
  for (const EquivalenceCase& c : cases) {
    const auto unit = units_parse(c.symbol);
    // The definition goes through the same reader, so a row here also relies on the rows its
    // definition names: J depends on N and m.
    const auto definition = units_parse(c.definition);
    ASSERT_TRUE(unit.has_value()) << c.symbol << ": " << unit.error();
    // Both results must hold values before they are dereferenced below.
    ASSERT_TRUE(definition.has_value()) << c.definition << ": " << definition.error();
    EXPECT_EQ(unit->dim, definition->dim) << c.symbol;
    // An exact comparison, with the ratio multiplied by the definition's scale; for Wh this is
    // 3600 * 1.
    EXPECT_EQ(unit->scale, c.ratio * definition->scale) << c.symbol;
    // Table symbols carry no offset. degC is read but is absent from these cases, and the set
    // comparison below therefore requires it to be absent from the table too.
    EXPECT_EQ(unit->offset, 0.0) << c.symbol;
    covered.insert(c.symbol);
  }
  // The cases cover the whole table, and the table holds exactly these symbols, each once.
  std::set<std::string_view> symbols;
  for (const UnitTableEntry& e : unit_table()) symbols.insert(e.symbol);
  // The set drops duplicates, so the size is taken from the table itself. With 49 distinct symbols
  // in the cases, a repeated row would either raise this count to 50 or leave the set below one
  // symbol short.
  EXPECT_EQ(unit_table().size(), 49u);
  // Works in both directions: a new table row without a case fails here, and so does a case whose
  // symbol is not a table row.
  EXPECT_EQ(symbols, covered);
}

// Every prefix in front of every prefixable symbol reads as the row's scale times the factor, and
// in front of an unprefixable symbol as an unknown unit. Spellings that are table symbols themselves
// (kg, ft) read as those rows instead.
TEST(UnitTableTest, PrefixesApplyExactlyToPrefixableRows) {
  // Pins the number of prefixes, since the loops below would simply run fewer checks if one were
  // dropped.
  EXPECT_EQ(si_prefixes().size(), 11u);
  std::set<std::string, std::less<>> symbols;
  // Gathered in full before the loops, because a prefixed name may match a row anywhere in the
  // table.
  for (const UnitTableEntry& e : unit_table()) symbols.emplace(e.symbol);
  for (const SiPrefix& prefix : si_prefixes()) {
    for (const UnitTableEntry& entry : unit_table()) {
      if (entry.symbol == "%") continue;  // "%" is a token of its own, never part of a name
      const std::string name = std::string{prefix.symbol} + std::string{entry.symbol};
      // The table wins over the split into prefix and symbol. f before t spells ft, which reads as
      // a foot of 0.3048 m and not as 1e-15 of a tonne, so the product expected below would be
      // wrong for it.
      if (symbols.contains(name)) continue;
      const auto got = units_parse(name);
      if (entry.prefixable) {
        ASSERT_TRUE(got.has_value()) << name << ": " << got.error();
        EXPECT_EQ(got->dim, entry.dim) << name;
        // The factor multiplies the row's scale in one step, as in the reader, so the results can
        // be compared exactly: k before Pa gives 1 * 1000.
        EXPECT_EQ(got->scale, entry.scale * prefix.factor) << name;
      } else {
        // The message must carry the whole spelling and not the part left after the prefix: k
        // before h reports kh.
        EXPECT_EQ(refusal(name), "unknown unit: " + name);
      }
    }
  }
}

}  // namespace
}  // namespace units_parse_test
}  // namespace qv::units
