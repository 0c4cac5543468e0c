// The bridge between the engine and the runtime: typed inputs as Values, and Values as JSON
// (checked through the compact writer, so a number and a string of the same digits differ).
#include "py/json_bridge.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "py/extension.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"

namespace qv::py {
namespace json_bridge_test {
namespace {

using json::json_write;
using json::JsonValue;

// NaN and the infinities are the doubles JSON has no spelling for. The cases below expect null for
// them as Float, Mpf or Complex parts, but text for an infinite Expr.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The power is built in a local big integer, which is then moved into the Value. The exponents
// used here go past 64 bits: 2^70 is 1180591620717411303424, and 10^4300 has 4301 digits.
Value int_pow(unsigned long base, unsigned long exp) {
  Mpz z;
  mpz_ui_pow_ui(z.get(), base, exp);
  return int_normalise(std::move(z));
}

// The pair is passed on without being reduced here, so n/d must already be in lowest terms with a
// positive d, as 1/3 and 1/2 are.
Value fraction(std::int64_t n, std::int64_t d) { return make_fraction(Rational::from_small_canonical(n, d)); }
Value list(std::vector<Value> items) { return make_list(std::move(items)); }
Value tuple(std::vector<Value> items) { return make_tuple(std::move(items)); }
Value str(std::string_view s) { return make_str(s); }
Value i(std::int64_t n) { return Value::int64(n); }
Value f(double x) { return Value::float64(x); }

// The C++ type of the initialiser picks the alternative of `input`, which is why the cases spell
// out std::int64_t{-3} and std::string("it's") instead of bare literals.
struct InputCase {
  const char* name;
  TypedInput input;
  ValueKind kind;
  const char* repr;
};

TEST(PyFromInputTest, EachVariantBecomesItsValue) {
  // An edge without a weight becomes a pair, not a triple ending in None. An integral float stays
  // a Float, so 3.0 shows as "3.0", and -0.0 keeps its sign inside a matrix row.
  const InputCase cases[] = {
      {"float", 2.5, ValueKind::Float, "2.5"},
      {"float_integral_stays_float", 3.0, ValueKind::Float, "3.0"},
      {"int", std::int64_t{-3}, ValueKind::Int, "-3"},
      {"text", std::string("it's"), ValueKind::Str, "\"it's\""},
      {"bool", true, ValueKind::Bool, "True"},
      {"vector_of_floats", InputVector{1.0, 2.5}, ValueKind::List, "[1.0, 2.5]"},
      {"vector_empty", InputVector{}, ValueKind::List, "[]"},
      {"matrix_ragged_rows", InputMatrix{{1.0}, {2.0, -0.0}, {}}, ValueKind::List, "[[1.0], [2.0, -0.0], []]"},
      {"edges_weighted_and_not", InputEdges{{"a", "b", 2.0}, {"b", "c", std::nullopt}}, ValueKind::List,
       "[('a', 'b', 2.0), ('b', 'c')]"},
  };
  for (const auto& c : cases) {
    Value v = py_from_input(c.input);
    EXPECT_EQ(v.kind(), c.kind) << c.name;
    EXPECT_EQ(py_repr(v), c.repr) << c.name;
  }
}

// A script may change its inputs in place, so two conversions of one input must not share a record
// at any level, and the input itself must stay as it was.
TEST(PyFromInputTest, EveryCallMakesFreshRecords) {
  const TypedInput matrix = InputMatrix{{1.0, 2.0}, {3.0}};
  Value a = py_from_input(matrix);
  Value b = py_from_input(matrix);
  EXPECT_FALSE(same_record(a, b));
  // The rows are compared as well as the outer lists: two separate outer lists could still hold
  // the same row records.
  EXPECT_FALSE(same_record(seq_record(a).items[0], seq_record(b).items[0]));
  // Emptying the first row of `a` must leave that row at [1.0, 2.0] in `b` and at two elements in
  // the typed input.
  seq_record(seq_record(a).items[0]).items.clear();
  EXPECT_EQ(py_repr(b), "[[1.0, 2.0], [3.0]]");
  EXPECT_EQ(std::get<InputMatrix>(matrix).front().size(), 2u);
}

// `json` is the exact compact text, so the cases also fix number spelling, key order and escaping.
struct JsonCase {
  const char* name;
  Value value;
  const char* json;
};

// Floats turn scientific at 1e16 but stay positional at 1e15; on the small side 0.00001 is
// positional and 1e-6 is not. Null stands for numbers that cannot be given: 10^4300, one digit
// over the 4300-digit limit, and the fraction 10^400, which is past the largest double of about
// 1.8e308.
TEST(PyToJsonTest, ValuesAsJson) {
  // Different keys can become one JSON name, since a key is turned into text first. With {1: "a",
  // 2: "b", "1": "c", "2": "d"}, the later "c" and "d" replace the values, but the names keep the
  // places where they first appeared, giving {"1":"c","2":"d"}.
  const JsonCase cases[] = {
      {"none", Value::none(), "null"},
      {"bools", list({Value::boolean(true), Value::boolean(false)}), "[true,false]"},
      {"int", i(-42), "-42"},
      {"int64_min", i(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {"bigint_digit_for_digit", int_pow(2, 70), "1180591620717411303424"},
      {"bigint_over_the_limit", int_pow(10, 4300), "null"},
      {"floats_with_nan", list({f(1.0), f(kNaN), f(2.5)}), "[1.0,null,2.5]"},
      {"infinities", list({f(kInf), f(-kInf)}), "[null,null]"},
      {"negative_zero", f(-0.0), "0.0"},
      {"negative_float", f(-0.5), "-0.5"},
      {"float_1e16", f(1e16), "1e+16"},
      {"float_largest_positional", f(1e15), "1000000000000000.0"},
      {"float_1e-5_positional", f(0.00001), "0.00001"},
      {"float_1e-6_scientific", f(0.000001), "1e-6"},
      {"float_scientific_mantissa", f(1.5e-7), "1.5e-7"},
      {"complex", Value::complex(1.0, 2.5), "{\"re\":1.0,\"im\":2.5}"},
      {"complex_nan_part", Value::complex(1.0, kNaN), "{\"re\":1.0,\"im\":null}"},
      {"fraction_third", fraction(1, 3), "0.3333333333333333"},
      {"fraction_half", fraction(1, 2), "0.5"},
      {"fraction_overflowing", make_fraction(Rational::from_mpz(bigint_value(int_pow(10, 400)))), "null"},
      {"str", str("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\""},
      {"digits_text_stays_text", str("12"), "\"12\""},
      {"tuple", tuple({i(1), str("a")}), "[1,\"a\"]"},
      {"set_insertion_order", make_set({i(3), i(1), i(2)}), "[3,1,2]"},
      {"nested", list({tuple({}), make_dict({}), list({list({})})}), "[[],{},[[]]]"},
      {"function", make_function([](std::span<const Value>) -> PyResult { return Value(); }), "null"},
      {"dict_keys_through_str",
       make_dict({{str("a"), i(1)}, {i(2), i(2)}, {tuple({i(1), i(2)}), i(3)}, {Value::none(), i(4)},
                  {Value::boolean(true), i(5)}, {f(0.5), i(6)}}),
       "{\"a\":1,\"2\":2,\"(1, 2)\":3,\"None\":4,\"True\":5,\"0.5\":6}"},
      {"dict_key_collision", make_dict({{i(1), str("a")}, {str("1"), str("b")}}), "{\"1\":\"b\"}"},
      {"dict_collision_keeps_first_place",
       make_dict({{i(1), str("a")}, {i(2), str("b")}, {str("1"), str("c")}, {str("2"), str("d")}}),
       "{\"1\":\"c\",\"2\":\"d\"}"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_write(py_to_json(c.value)), c.json) << c.name;
}

// Looks at the JsonValue before it is written: the number carries its own digits as text, so 2^70
// keeps all 22 of them instead of being rounded to a double's shortest form.
TEST(PyToJsonTest, NumbersAreNumbersNotStrings) {
  JsonValue big = py_to_json(int_pow(2, 70));
  ASSERT_TRUE(big.is_number());
  EXPECT_EQ(big.number_text(), "1180591620717411303424");
  JsonValue zero = py_to_json(f(-0.0));
  ASSERT_TRUE(zero.is_number());
  EXPECT_EQ(zero.number_text(), "0.0");
}

TEST(PyToJsonTest, ItemsConvertInOrder) {
  const Value items[] = {i(1), f(kNaN), str("x")};
  // An element with no JSON form still takes its place as null, so the output has as many items as
  // the input.
  auto out = py_to_json_items(items);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(json_write(JsonValue::array(std::move(out))), "[1,null,\"x\"]");
}

// Following a cycle without a check would never end. The conversion stops where a container is met
// again inside itself and writes null there.
TEST(PyToJsonTest, ContainerInsideItselfBecomesNull) {
  Value l = list({i(1)});
  seq_record(l).items.push_back(l);
  EXPECT_EQ(json_write(py_to_json(l)), "[1,null]");
  Value d = make_dict({});
  dict_record(d).items.emplace_back(str("self"), d);
  // The same dict appears twice side by side, and both copies are written in full. Only a
  // container still being converted counts as a repeat, not one that was finished earlier.
  EXPECT_EQ(json_write(py_to_json(list({d, d}))), "[{\"self\":null},{\"self\":null}]");
  // The records count their references, and each of these two holds one to itself. Emptying them
  // breaks the cycles, otherwise the counts would never reach zero.
  seq_record(l).items.clear();
  dict_record(d).items.clear();
}

// A stand-in for the records of the symbolic and big-float modules: the text its repr entry shows
// and the float its conversion gives (or none, as for an expression with free symbols).
struct FakeObject : ObjectRecord {
  FakeObject(std::string t, std::optional<double> x) : text(std::move(t)), value(x) {}
  std::string text;
  // When empty, the two conversions below differ: the Expr one fails with a type error, and the
  // Mpf one returns NaN because it has no way to report a failure.
  std::optional<double> value;
};

// Valid only for values made by the fixture's `object`, whose record is a FakeObject.
std::string fake_repr(const Value& v) { return v.record<FakeObject>()->text; }
PyResultOf<double> fake_as_f64(const Value& v) {
  if (auto x = v.record<FakeObject>()->value) return *x;
  return std::unexpected(type_error("Cannot convert expression to float"));
}
double fake_to_f64(const Value& v) { return v.record<FakeObject>()->value.value_or(kNaN); }

// The per-kind tables start at Pattern, which has index 0. A kind declared before Pattern would
// wrap round to a huge unsigned index.
std::size_t slot_of(ValueKind k) {
  return static_cast<std::size_t>(k) - static_cast<std::size_t>(ValueKind::Pattern);
}

// The extension table is global, so the fixture puts its own functions in for each test and
// restores the saved table afterwards. Otherwise later tests would run FakeObject readers on other
// records.
class SymbolicJsonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The copy has to be taken before the first overwrite below, or TearDown would restore the
    // fakes.
    saved_ = extension_paths();
    extension_paths().repr[slot_of(ValueKind::Expr)] = fake_repr;
    extension_paths().repr[slot_of(ValueKind::Poly)] = fake_repr;
    extension_paths().repr[slot_of(ValueKind::Pattern)] = fake_repr;
    extension_paths().expr_as_f64 = fake_as_f64;
    extension_paths().mpf_to_f64 = fake_to_f64;
  }
  void TearDown() override { extension_paths() = saved_; }
  static Value object(ValueKind kind, std::string text, std::optional<double> x = std::nullopt) {
    return adopt_object(kind, std::make_unique<FakeObject>(std::move(text), x));
  }
  ExtensionPaths saved_;
};

// An Expr becomes a number only if its conversion succeeds with a finite result; otherwise its
// repr is written as text. A Poly gives just the first argument of its repr. Cutting at the first
// comma would turn "Poly(atan2(y, 1)*x, x, domain='QQ')" into "atan2(y", so commas inside brackets
// must not end it.
TEST_F(SymbolicJsonTest, LaterKindsAsJson) {
  const JsonCase cases[] = {
      {"expr_constant_is_number", object(ValueKind::Expr, "2*pi", 6.283185307179586), "6.283185307179586"},
      {"expr_with_symbol_is_text", object(ValueKind::Expr, "x + 1"), "\"x + 1\""},
      {"expr_infinite_is_text", object(ValueKind::Expr, "oo", kInf), "\"oo\""},
      {"poly_is_its_expression", object(ValueKind::Poly, "Poly(x**2 + 1, x, domain='QQ')"), "\"x**2 + 1\""},
      {"poly_with_commas_inside", object(ValueKind::Poly, "Poly(atan2(y, 1)*x, x, domain='QQ')"),
       "\"atan2(y, 1)*x\""},
      {"mpf_nearest_float", object(ValueKind::Mpf, "", 0.1), "0.1"},
      {"mpf_infinite", object(ValueKind::Mpf, "", -kInf), "null"},
      {"pattern_is_null", object(ValueKind::Pattern, "re.compile('a')"), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_write(py_to_json(c.value)), c.json) << c.name;
}

}  // namespace
}  // namespace json_bridge_test
}  // namespace qv::py
