// The text forms of values: repr and str of every core kind, quoting and escapes of texts, the
// big-integer digit limit, containers that hold themselves, the f-string field text, and the
// module entries through which the later kinds print.
#include "py/repr.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "py/convert.hpp"
#include "py/extension.hpp"
#include "py/records.hpp"

namespace qv::py {
namespace repr_test {
namespace {

// Compares the output of py_repr, py_str, py_str_repr and pyfmt_format_plain with expected texts,
// mostly through tables of named rows. Short builders make the Values, and the cycle tests then
// edit container records in place, which a builder cannot do. Later kinds print through functions
// installed in the extension_paths table; as that table is shared, those tests use a fixture that
// restores it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// sign * base**exp as a normalised integer Value.
Value int_pow(unsigned long base, unsigned long exp, int sign = 1, long add = 0) {
  Mpz z;
  mpz_ui_pow_ui(z.get(), base, exp);
  // GMP takes the addend as unsigned, so a negative one is subtracted instead.
  if (add >= 0)
    mpz_add_ui(z.get(), z.get(), static_cast<unsigned long>(add));
  else
    mpz_sub_ui(z.get(), z.get(), static_cast<unsigned long>(-add));
  // Negated last, after the addend: int_pow(10, 4300, -1, -1) is -(10^4300 - 1), a minus sign and
  // 4300 nines.
  if (sign < 0) mpz_neg(z.get(), z.get());
  return int_normalise(std::move(z));
}

// The parts go in as given, and the rows pass them in lowest terms with a positive denominator.
// Larger parts use Rational::from_parts.
Value fraction(std::int64_t n, std::int64_t d) { return make_fraction(Rational::from_small_canonical(n, d)); }

Value list(std::vector<Value> items) { return make_list(std::move(items)); }
Value tuple(std::vector<Value> items) { return make_tuple(std::move(items)); }
Value str(std::string_view s) { return make_str(s); }
Value i(std::int64_t n) { return Value::int64(n); }

struct FormCase {
  const char* name;
  Value value;
  std::string repr;
  std::string str;  // empty: the same as repr
};

TEST(PyReprTest, ReprAndStrOfEachKind) {
  // A complex number loses its real part and parentheses only when that part is positive zero, so
  // (0, 1) is "1j" but (-0, 1) is "(-0+1j)". Its parts drop the ".0" that a Float keeps. The comma
  // in "(5,)" marks a one-item tuple, and "set()" keeps an empty set apart from the empty dict
  // "{}".
  const FormCase cases[] = {
      {"none", Value::none(), "None", ""},
      {"true", Value::boolean(true), "True", ""},
      {"false", Value::boolean(false), "False", ""},
      {"negative_int", i(-42), "-42", ""},
      {"int64_min", i(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808", ""},
      {"bigint", int_pow(2, 70), "1180591620717411303424", ""},
      {"negative_bigint", int_pow(2, 64, -1), "-18446744073709551616", ""},
      {"float_one", Value::float64(1.0), "1.0", ""},
      {"float_tenth", Value::float64(0.1), "0.1", ""},
      {"float_small_scientific", Value::float64(1e-5), "1e-05", ""},
      {"float_large_scientific", Value::float64(1e16), "1e+16", ""},
      {"float_negative_zero", Value::float64(-0.0), "-0.0", ""},
      {"float_nan", Value::float64(kNaN), "nan", ""},
      {"float_negative_inf", Value::float64(-kInf), "-inf", ""},
      {"complex_pure_imaginary", Value::complex(0.0, 1.0), "1j", ""},
      {"complex_zero", Value::complex(0.0, 0.0), "0j", ""},
      {"complex_pure_negative_imaginary", Value::complex(0.0, -2.0), "-2j", ""},
      {"complex_pure_nan_imaginary", Value::complex(0.0, kNaN), "nanj", ""},
      {"complex_negative_zero_real", Value::complex(-0.0, 1.0), "(-0+1j)", ""},
      {"complex_negative_zero_imaginary", Value::complex(1.0, -0.0), "(1-0j)", ""},
      {"complex_both_negative", Value::complex(-0.0, -2.0), "(-0-2j)", ""},
      {"complex_fractional", Value::complex(1.5, 2.0), "(1.5+2j)", ""},
      {"complex_nan_real", Value::complex(kNaN, 1.0), "(nan+1j)", ""},
      {"complex_nan_imaginary", Value::complex(1.5, kNaN), "(1.5+nanj)", ""},
      {"complex_inf_imaginary", Value::complex(1.0, kInf), "(1+infj)", ""},
      {"complex_negative_inf_imaginary", Value::complex(1.0, -kInf), "(1-infj)", ""},
      {"complex_scientific_part", Value::complex(1e16, 1e-5), "(1e+16+1e-05j)", ""},
      {"fraction_negative", fraction(-3, 4), "Fraction(-3, 4)", "-3/4"},
      {"fraction_integral", fraction(2, 1), "Fraction(2, 1)", "2"},
      {"fraction_big_parts", make_fraction(Rational::from_parts(bigint_value(int_pow(2, 70)), Mpz(3).get())),
       "Fraction(1180591620717411303424, 3)", "1180591620717411303424/3"},
      {"str_plain", str("abc"), "'abc'", "abc"},
      {"str_empty", str(""), "''", ""},
      {"list_empty", list({}), "[]", ""},
      {"list_of_texts", list({str("a"), str("b")}), "['a', 'b']", ""},
      {"tuple_empty", tuple({}), "()", ""},
      {"tuple_one", tuple({i(5)}), "(5,)", ""},
      {"tuple_two", tuple({i(1), str("a")}), "(1, 'a')", ""},
      {"set_empty", make_set({}), "set()", ""},
      {"set_insertion_order", make_set({i(3), i(1), str("x")}), "{3, 1, 'x'}", ""},
      {"dict_empty", make_dict({}), "{}", ""},
      {"dict_entries", make_dict({{str("k"), list({i(2)})}, {i(1), Value::none()}}), "{'k': [2], 1: None}", ""},
      {"nested_mix", list({tuple({i(1)}), make_dict({{str("k"), list({fraction(1, 2)})}}), make_set({})}),
       "[(1,), {'k': [Fraction(1, 2)]}, set()]", ""},
      {"tuple_of_texts_with_quotes", tuple({str("it's"), str("a\tb")}), "(\"it's\", 'a\\tb')", ""},
      {"function", make_function([](std::span<const Value>) -> PyResult { return Value(); }), "<function>", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(py_repr(c.value), c.repr) << c.name;
    // Str rows are left out of the shorthand because an empty str is a real expectation there: the
    // repr of an empty text is two quotes, its str is nothing.
    EXPECT_EQ(py_str(c.value), c.str.empty() && !c.value.is(ValueKind::Str) ? c.repr : c.str) << c.name;
  }
}

struct QuoteCase {
  const char* name;
  std::string_view text;
  std::string_view repr;
};

TEST(PyReprTest, TextQuotesAndEscapes) {
  // Double quotes are used only when the text has a single quote and no double one; with both,
  // single quotes surround it and the inner ones are escaped. Bytes from 0x80 up are copied
  // unchanged. The row that starts with a null byte gives its length, since a view made from the
  // bare literal would stop at once.
  const QuoteCase cases[] = {
      {"single_quote_only", "it's", "\"it's\""},
      {"double_quote_only", "say \"hi\"", "'say \"hi\"'"},
      {"both_quotes", "it's \"x\"", "'it\\'s \"x\"'"},
      {"control_escapes", "\t\n\r\\", "'\\t\\n\\r\\\\'"},
      {"bell_and_del", "\a\x7f", "'\\x07\\x7f'"},
      {"nul_and_unit_separator", std::string_view("\0\x1f", 2), "'\\x00\\x1f'"},
      {"accented_letter_copied", "caf\xc3\xa9", "'caf\xc3\xa9'"},
      {"non_ascii_control_copied", "\xc2\x85", "'\xc2\x85'"},  // Python would write \x85
      {"space_and_tilde", " ~", "' ~'"},
  };
  for (const auto& c : cases) EXPECT_EQ(py_str_repr(c.text), c.repr) << c.name;
}

// A list that holds itself owns a reference to itself; clearing it before the end of the test
// breaks the cycle so the record is freed.
TEST(PyReprTest, SelfContainingContainersPrintAnEllipsis) {
  Value l = list({});
  // Value copies share one record, so the list now contains itself and not a snapshot of its
  // earlier state.
  seq_record(l).items.push_back(l);
  EXPECT_EQ(py_repr(l), "[[...]]");
  Value m = list({i(1)});
  seq_record(m).items.insert(seq_record(m).items.begin(), m);
  // The new outer list gives the first bracket and m the second; meeting m again inside itself
  // prints "[...]", followed by its item 1.
  EXPECT_EQ(py_str(list({m})), "[[[...], 1]]");

  Value d = make_dict({});
  dict_record(d).items.emplace_back(str("a"), d);
  EXPECT_EQ(py_repr(d), "{'a': {...}}");

  // A cycle through a tuple: the tuple shows its own ellipsis when it is entered first.
  Value outer = list({});
  // outer holds t and t holds outer. The ellipsis takes the brackets of the container met again,
  // so starting from outer it is "[...]" and starting from t it is "(...)".
  Value t = tuple({outer});
  seq_record(outer).items.push_back(t);
  EXPECT_EQ(py_repr(outer), "[([...],)]");
  EXPECT_EQ(py_repr(t), "([(...)],)");

  // The same list twice side by side is not a cycle.
  Value shared = list({i(7)});
  // A container counts as open only while its own items are printed. If the mark stayed after
  // leaving it, the second copy would wrongly become an ellipsis.
  EXPECT_EQ(py_repr(list({shared, shared})), "[[7], [7]]");

  // Emptying one container per cycle is enough: clearing outer drops its reference to t. The
  // checks above are EXPECTs, so a mismatch does not skip this cleanup.
  seq_record(l).items.clear();
  seq_record(m).items.clear();
  dict_record(d).items.clear();
  seq_record(outer).items.clear();
}

TEST(PyReprTest, VeryDeepNestingStopsWithAnEllipsis) {
  Value v = list({});
  // Three times the limit, with no cycle, so only the depth guard can cause the ellipsis.
  for (int n = 0; n < 3 * kMaxNesting; ++n) v = list({v});
  std::string text = py_repr(v);
  EXPECT_TRUE(text.starts_with("[[[[")) << text.substr(0, 20);
  EXPECT_NE(text.find("[...]"), std::string::npos);
  // Printed in full, the text would take two characters for each of the 3 * kMaxNesting + 1 lists,
  // about twice this bound.
  EXPECT_LT(text.size(), std::size_t{3 * kMaxNesting});
  // The guard is released: a shallow value prints in full afterwards.
  EXPECT_EQ(py_repr(list({list({})})), "[[]]");
}

struct LimitCase {
  const char* name;
  Value value;
  std::size_t length;  // of the full text, sign included; 0: over the limit
  const char* over_text;
};

TEST(PyReprTest, BigIntegerDigitLimit) {
  // Bit length cannot settle cases near the limit: 10^4300 - 1 has 4300 digits and 10^4300 has
  // 4301, yet both are 14285 bits long. The sign is not counted as a digit, so the negative row
  // prints 4301 characters. The replacement text leaves the sign out.
  const LimitCase cases[] = {
      {"4300_nines", int_pow(10, 4300, 1, -1), 4300, ""},
      {"negative_4300_nines", int_pow(10, 4300, -1, -1), 4301, ""},
      {"4301_digits", int_pow(10, 4300), 0, "<int of 14285 bits>"},
      {"negative_4301_digits", int_pow(10, 4300, -1), 0, "<int of 14285 bits>"},
      {"largest_14288_bits", int_pow(2, 14288, 1, -1), 0, "<int of 14288 bits>"},
      {"far_over_the_limit", int_pow(2, 1000000), 0, "<int of 1000001 bits>"},
  };
  for (const auto& c : cases) {
    std::string repr = py_repr(c.value);
    auto plain = pyfmt_format_plain(c.value);
    if (c.length > 0) {
      EXPECT_EQ(repr.size(), c.length) << c.name;
      // The accepted values are all nines, so any other character would reveal a wrong or rounded
      // conversion.
      EXPECT_EQ(repr.find_first_not_of("-9"), std::string::npos) << c.name;
      ASSERT_TRUE(plain.has_value()) << c.name;
      EXPECT_EQ(*plain, repr) << c.name;
    } else {
      EXPECT_EQ(repr, c.over_text) << c.name;
      EXPECT_EQ(py_str(c.value), c.over_text) << c.name;
      EXPECT_EQ(py_repr(list({c.value})), "[" + std::string(c.over_text) + "]") << c.name;
      // Over the limit the two paths differ: repr and str show a replacement text, even inside a
      // list, while the f-string field fails with a ValueError.
      ASSERT_FALSE(plain.has_value()) << c.name;
      EXPECT_EQ(plain.error(), value_error(std::string(kIntDigitLimitMessage))) << c.name;
    }
  }
  EXPECT_EQ(kIntDigitLimitMessage,
            "Exceeds the limit (4300 digits) for integer string conversion; use sys.set_int_max_str_digits() "
            "to increase the limit");
}

TEST(PyReprTest, FractionPartsAreExemptFromTheDigitLimit) {
  Value big = int_pow(10, 5000);
  // 10^5000 leaves remainder 1 on division by 3, so the fraction is not reduced and its numerator
  // keeps 5001 digits, more than a plain integer may print.
  Value q = make_fraction(Rational::from_parts(bigint_value(big), Mpz(3).get()));
  std::string digits = "1" + std::string(5000, '0');
  EXPECT_EQ(py_repr(q), "Fraction(" + digits + ", 3)");
  EXPECT_EQ(py_str(q), digits + "/3");
  EXPECT_EQ(pyfmt_format_plain(q).value(), digits + "/3");
}

struct PlainCase {
  const char* name;
  Value value;
  const char* text;
};

TEST(PyReprTest, FieldTextIsStrExceptOverLongIntegers) {
  // A text stands unquoted as the field itself but is quoted inside a list, because containers
  // show their items by repr.
  const PlainCase cases[] = {
      {"fraction", fraction(1, 2), "1/2"},
      {"float", Value::float64(2.0), "2.0"},
      {"negative_int", i(-7), "-7"},
      {"none", Value::none(), "None"},
      {"bool", Value::boolean(true), "True"},
      {"text_unquoted", str("it's"), "it's"},
      {"complex", Value::complex(1.0, 2.0), "(1+2j)"},
      {"list_quotes_texts", list({str("a")}), "['a']"},
      {"bigint_in_limit", int_pow(2, 70, -1), "-1180591620717411303424"},
  };
  for (const auto& c : cases) {
    auto text = pyfmt_format_plain(c.value);
    ASSERT_TRUE(text.has_value()) << c.name;
    EXPECT_EQ(*text, c.text) << c.name;
  }
}

// A stand-in for the records the later modules define: it carries the text its kind's entry shows.
struct FakeObject : ObjectRecord {
  // The number matters only to the Mpf test, which reads it through fake_to_f64; the other tests
  // use the text.
  explicit FakeObject(std::string t, double x = 0.0) : text(std::move(t)), value(x) {}
  std::string text;
  double value;
};

// Valid only for Values whose record is a FakeObject, since the record is read as that type.
std::string fake_repr(const Value& v) { return v.record<FakeObject>()->text; }
double fake_to_f64(const Value& v) { return v.record<FakeObject>()->value; }

// The repr table starts at Pattern, which is slot 0. The subtraction is unsigned, so a kind placed
// before Pattern would wrap round to a huge index.
std::size_t slot_of(ValueKind k) {
  return static_cast<std::size_t>(k) - static_cast<std::size_t>(ValueKind::Pattern);
}

// Puts the entries back after each test, so a fake function does not stay installed for tests that
// print real records.
class ObjectReprTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = extension_paths(); }
  void TearDown() override { extension_paths() = saved_; }
  ExtensionPaths saved_;
};

TEST_F(ObjectReprTest, KindsPrintThroughTheirOwnEntries) {
  extension_paths().repr[slot_of(ValueKind::Pattern)] = fake_repr;
  extension_paths().repr[slot_of(ValueKind::Expr)] = fake_repr;
  Value pattern = adopt_object(ValueKind::Pattern, std::make_unique<FakeObject>("re.compile('a+')"));
  Value expr = adopt_object(ValueKind::Expr, std::make_unique<FakeObject>("x**2 + 1"));
  // Match gets no entry here, so its record's text must not show up; the fallback names the type
  // instead.
  Value match = adopt_object(ValueKind::Match, std::make_unique<FakeObject>("unused"));
  EXPECT_EQ(py_repr(pattern), "re.compile('a+')");
  EXPECT_EQ(py_str(list({expr, pattern})), "[x**2 + 1, re.compile('a+')]");
  EXPECT_EQ(pyfmt_format_plain(expr).value(), "x**2 + 1");
  // An entry installed for one kind is not used for another.
  EXPECT_EQ(py_repr(match), "<re.Match>");
}

TEST_F(ObjectReprTest, MpfFallbackShowsTheNearestFloat) {
  // Only the conversion to double is installed, not a repr entry for Mpf. The fallback wraps the
  // double's shortest text in mpf('...'), and str gives the same wrapped form as repr.
  extension_paths().mpf_to_f64 = fake_to_f64;
  Value tenth = adopt_object(ValueKind::Mpf, std::make_unique<FakeObject>("", 0.1));
  Value third = adopt_object(ValueKind::Mpf, std::make_unique<FakeObject>("", 1.0 / 3.0));
  EXPECT_EQ(py_repr(tenth), "mpf('0.1')");
  EXPECT_EQ(py_str(third), "mpf('0.3333333333333333')");
}

}  // namespace
}  // namespace repr_test
}  // namespace qv::py
