// The check protocol (results, residuals and the QV_DEBUG reports), the residual measures and their
// shared maximum, and the debug forms of errors and residuals.
#include "procedures/common/check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace check_test {
namespace {

using py::PyError;
using py::PyResult;
using py::Value;

// The numeric kind matters in the tables below, because results are compared by their repr: an Int
// one prints as "1" and a Float one as "1.0", which is how a test sees which of two equal values
// was kept.
Value i(std::int64_t v) { return Value::int64(v); }
Value f(double v) { return Value::float64(v); }
Value s(std::string_view text) { return py::make_str(text); }
Value list(std::initializer_list<Value> items = {}) { return py::make_list(std::vector<Value>(items)); }
Value tuple(std::initializer_list<Value> items = {}) { return py::make_tuple(std::vector<Value>(items)); }
Value dict(std::initializer_list<std::pair<Value, Value>> items) {
  return py::make_dict(std::vector<std::pair<Value, Value>>(items));
}
// The division is between two exact Rationals, so frac(1, 3) is a true third with no float
// rounding. `d` must not be zero.
Value frac(std::int64_t n, std::int64_t d) { return py::make_fraction(py::Rational(n) / py::Rational(d)); }

const double kNan = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Value or error becomes one string, so a single `expected` column can hold either a repr such as
// "0.25" or a report such as "Key('A')".
std::string describe(const PyResult& r) { return r ? py::py_repr(*r) : py::py_error_report(r.error()); }

// The two operands of a measure. The determinant test reuses the type with the input dict in `a`
// and the output dict in `b`.
struct PairCase {
  const char* name;
  Value a;
  Value b;
  std::string expected;
};

// Sequences are compared pair by pair and the largest deviation is the result: [1, 2, 3] against
// [1, 5, 3.5] gives 3/5 = 0.6 for the second pair and 0.5/3.5 for the third, so 0.6. A mismatch of
// shape or text measures 1.0 instead of raising an error, but a None operand does raise one, and
// that error wins over pairs after it.
TEST(MeasureResidual, StructureAndValues) {
  const PairCase cases[] = {
      {"list against tuple", list({i(1), i(2)}), tuple({i(1), i(2)}), "0.0"},
      {"lengths differ", list({i(1), i(2)}), list({i(1), i(2), i(3)}), "1.0"},
      {"two empty lists", list(), list(), "0.0"},
      {"sequence against number", list({i(1)}), i(1), "1.0"},
      {"number against sequence", i(1), list({i(1)}), "1.0"},
      {"True against 1", Value::boolean(true), i(1), "0.0"},
      {"different texts", s("a"), s("b"), "1.0"},
      {"text against a number", s("1"), i(1), "1.0"},
      {"equal texts", list({s("x"), i(2)}), list({s("x"), i(2)}), "0.0"},
      {"None against 1", Value::none(), i(1), "Type(unsupported operand for complex)"},
      {"largest pair wins", list({i(1), i(2), i(3)}), list({i(1), i(5), f(3.5)}), "0.6"},
      {"nested rows", list({list({i(3)}), list({i(0)})}), list({list({i(4)}), list({i(0)})}), "0.25"},
      {"exact against float", list({frac(1, 2)}), list({f(0.5)}), "0.0"},
      {"first error ends it", list({Value::none(), s("a")}), list({i(1), s("b")}),
       "Type(unsupported operand for complex)"},
      // An overflowed entry measures NaN; a NaN that is not first must not be passed over.
      {"NaN deviation after a zero", list({f(2.0), f(kInf)}), list({f(2.0), f(kInf)}), "1.0"},
      {"NaN deviation in a later row", list({list({f(0.0)}), list({f(kInf)})}), list({list({f(0.0)}), list({f(kInf)})}),
       "1.0"},
      {"NaN entry first", list({f(kNan), i(1)}), list({i(1), i(1)}), "1.0"},
      {"1e200 squared against itself", list({list({f(1e200 * 1e200)})}), list({list({f(kInf)})}), "1.0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe(la_measure_residual(c.a, c.b)), c.expected) << c.name;
    // The measure must be symmetric, errors included, so no case may depend on which side holds
    // the claimed answer.
    EXPECT_EQ(describe(la_measure_residual(c.b, c.a)), c.expected) << c.name << " (swapped)";
  }
}

TEST(MeasureScalarResidual, AbsoluteForSmallRelativeForLarge) {
  const PairCase cases[] = {
      {"3 and 4", i(3), i(4), "0.25"},
      {"0.5 and 0.25", f(0.5), f(0.25), "0.25"},
      {"complex and real", Value::complex(1, 1), i(1), "0.7071067811865475"},
      {"relative for large values", f(1e10), f(1e10 + 1), "9.999999999e-11"},
      {"Fraction", frac(1, 4), i(0), "0.25"},
      {"infinities", f(kInf), f(kInf), "nan"},
      {"infinity and a number", f(kInf), i(1), "nan"},
      {"NaN", f(kNan), i(1), "nan"},
      {"text", s("1"), i(1), "Type(unsupported operand for complex)"},
      {"list", i(1), list(), "Type(unsupported operand for complex)"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_measure_scalar_residual(c.a, c.b)), c.expected) << c.name;
}

struct WithinCase {
  const char* name;
  Value a;
  Value b;
  double size;
  std::string expected;
};

// From size 1 on the measure is la_measure_residual's; below, its floor follows the problem's size,
// so a deviation that is large for the problem fails at 1e-160 as it does at 1.
TEST(MeasureResidualWithin, FloorFollowsTheProblem) {
  // The divisor's floor is the smaller of 1 and the problem size. For 3e-170 against 4e-170 the
  // deviation is 1e-170: at size 1 it stays that tiny, at size 5e-170 it becomes about 0.2. The
  // zero entry gives 1e-176 / 2e-160 = 5e-17. A size of 1e10 does not raise the floor, so 3
  // against 4 still gives 0.25.
  const WithinCase cases[] = {
      {"size 1 as la_measure_residual", list({f(0.5), f(0.0)}), list({f(0.5), f(0.25)}), 1.0, "0.25"},
      {"large size as la_measure_residual", list({f(3.0)}), list({f(4.0)}), 1e10, "0.25"},
      {"small values at size 1 absolute", list({f(3e-170)}), list({f(4e-170)}), 1.0, "9.999999999999998e-171"},
      {"small values at their size relative", list({f(3e-170)}), list({f(4e-170)}), 5e-170, "0.19999999999999996"},
      {"zero entry measured against the size", list({f(2e-160), f(1e-176)}), list({f(2e-160), f(0.0)}), 2e-160,
       "5e-17"},
      {"zero problem floors at 1", list({f(0.0)}), list({f(1e-20)}), 0.0, "1e-20"},
      {"NaN size floors at 1", list({f(0.0)}), list({f(1e-20)}), kNan, "1e-20"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(la_measure_residual_within(c.a, c.b, f(c.size))), c.expected) << c.name;
}

// A size above zero comes back unchanged and in its own kind, so a Fraction stays exact. Zero and
// NaN are both not above zero and give 1.0, which keeps them from becoming a divisor; the last two
// cases of the previous test rest on the same rule.
TEST(ResidualScale, TheSizeAboveZeroOneForNone) {
  EXPECT_EQ(describe(la_residual_scale(f(2.5))), "2.5");
  EXPECT_EQ(describe(la_residual_scale(f(1e-170))), "1e-170");
  EXPECT_EQ(describe(la_residual_scale(frac(1, 3))), "Fraction(1, 3)");
  EXPECT_EQ(describe(la_residual_scale(f(0.0))), "1.0");
  EXPECT_EQ(describe(la_residual_scale(f(kNan))), "1.0");
}

struct MaxCase {
  const char* name;
  std::vector<Value> residuals;
  std::string expected;
};

TEST(MaxResidual, RuntimeMaxExceptNaN) {
  const MaxCase cases[] = {
      {"none", {}, "0.0"},
      {"largest", {f(0.5), f(2.0), f(1.0)}, "2.0"},
      {"equal keep the first", {i(1), f(1.0)}, "1"},
      {"NaN first", {f(kNan), f(0.0)}, "1.0"},
      {"NaN later", {f(0.0), f(kNan)}, "1.0"},
      {"NaN among larger values", {f(3.0), f(kNan), f(2.0)}, "1.0"},
      {"Int and Fraction", {i(0), frac(1, 3)}, "Fraction(1, 3)"},
      {"unordered", {f(0.0), s("x")}, "Type('<' not supported)"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(la_max_residual(c.residuals)), c.expected) << c.name;
}

// The residuals handed over one at a time, Floats as doubles: the result and the step count after
// it, or the error and the count where it stopped.
std::pair<std::string, std::uint64_t> running_maximum(const std::vector<Value>& residuals) {
  // The step counter keeps running across calls, so only the difference from this point belongs to
  // this run.
  const std::uint64_t start = py::work_steps();
  ResidualMaximum largest;
  for (const Value& r : residuals) {
    // Floats take the double entry point and other kinds the general one, so a mixed list makes
    // the accumulator switch between the two while it holds a maximum.
    auto added = r.is(py::ValueKind::Float) ? largest.add_float(r.float_value()) : largest.add(r);
    if (!added) return {py::py_error_report(added.error()), py::work_steps() - start};
  }
  const PyResult result = largest.take();
  // Braced initialisers are evaluated left to right, so the text is built before the counter is
  // read. whole_maximum uses the same order, which keeps the two counts comparable.
  return {describe(result), py::work_steps() - start};
}

// The reference for running_maximum: the same residuals in one call, with the steps counted the
// same way.
std::pair<std::string, std::uint64_t> whole_maximum(const std::vector<Value>& residuals) {
  const std::uint64_t start = py::work_steps();
  const PyResult result = la_max_residual(residuals);
  return {describe(result), py::work_steps() - start};
}

TEST(MaxResidual, TakenOneAtATimeAsAWhole) {
  // The order inside a case matters. Signed zeros and the pair 1 and 1.0 appear both ways round
  // because ties keep the first value, and the repr tells them apart. Other cases put a Fraction,
  // a complex NaN or a text between or after Floats, where the accumulator has to change its path
  // or stop with an error.
  const std::vector<std::vector<Value>> cases = {
      {},
      {f(0.5)},
      {f(0.5), f(2.0), f(1.0)},
      {f(0.0), f(-0.0)},
      {f(-0.0), f(0.0)},
      {i(1), f(1.0)},
      {f(1.0), i(1)},
      {f(kNan), f(0.0)},
      {f(0.0), f(kNan), f(2.0)},
      {f(0.5), frac(1, 3), f(0.25), f(3.0)},
      {f(0.5), f(0.75), frac(4, 3), f(1.0), f(1.5)},
      {f(kNan), frac(1, 3), f(0.5)},
      {f(0.5), f(1.0), Value::complex(kNan, 0.0), f(0.25)},
      {f(0.0), s("x"), f(1.0)},
      {f(0.0), f(1.0), f(2.0), s("x")},
      {f(std::numeric_limits<double>::infinity()), f(1.0)},
  };
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const auto expected = whole_maximum(cases[k]);
    EXPECT_EQ(running_maximum(cases[k]), expected) << "case " << k;
    // Under every work limit up to the steps it needs: the same outcome and the same count.
    for (std::uint64_t limit = 0; limit <= expected.second; ++limit) {
      // The limit is an absolute value of the step counter, so it is set anew before each of the
      // two runs; otherwise the first run would use up the allowance of the second. At `limit` 0
      // no further steps are granted, in the last round as many as the unlimited run took.
      py::set_work_limit(py::work_steps() + limit);
      const auto whole = whole_maximum(cases[k]);
      py::set_work_limit(py::work_steps() + limit);
      const auto running = running_maximum(cases[k]);
      // Lifting the limit and clearing the hit mark keeps an exhausted round from affecting the
      // next round or later tests.
      py::set_work_limit(UINT64_MAX);
      py::clear_work_limit_hit();
      EXPECT_EQ(running, whole) << "case " << k << " at limit " << limit;
    }
  }
}

// The exact determinant is 1*4 - 2*3 = -2. A claimed 5 deviates by 7, and 7/2 = 3.5 shows the
// division by the exact value's magnitude; dividing by the larger of the two would give 1.4.
// Entries such as 0.1 are taken as exact decimals, so 0.04 - 0.06 matches -0.02 with residual 0. A
// bool entry is refused here, although la_measure_residual counts True as equal to 1.
TEST(MeasureDeterminantResidual, AgainstTheExactDeterminant) {
  const Value A = list({list({f(1.0), f(2.0)}), list({f(3.0), f(4.0)})});
  const PairCase cases[] = {
      {"claimed 5", dict({{s("A"), A}}), dict({{s("det"), f(5.0)}}), "3.5"},
      {"claimed right", dict({{s("A"), A}}), dict({{s("det"), f(-2.0)}}), "0.0"},
      {"decimal entries made exact", dict({{s("A"), list({list({f(0.1), f(0.2)}), list({f(0.3), f(0.4)})})}}),
       dict({{s("det"), f(-0.02)}}), "0.0"},
      {"input missing", dict({{s("B"), A}}), dict({{s("det"), f(-2.0)}}), "Key('A')"},
      {"output missing", dict({{s("A"), A}}), dict({{s("x"), f(-2.0)}}), "Key('det')"},
      {"bad entry", dict({{s("A"), list({list({Value::boolean(true)})})}}), dict({{s("det"), f(1.0)}}),
       "Value(input must contain finite real numbers)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(describe(la_measure_determinant_residual(c.a, c.b, s("det"))), c.expected) << c.name;
}

struct DebugCase {
  const char* name;
  PyError error;
  std::string expected;
};

TEST(ErrorDebugForm, NamesAndEscapedMessages) {
  const DebugCase cases[] = {
      {"no message", py::zero_division_error(), "ZeroDivision"},
      {"index", py::index_error(), "Index"},
      {"overflow", py::overflow_error(), "Overflow"},
      {"plain message", py::type_error("a number is required"), "Type(\"a number is required\")"},
      {"double quote", py::value_error("say \"hi\""), "Value(\"say \\\"hi\\\"\")"},
      {"backslash and single quote", py::key_error("a\\b'c"), "Key(\"a\\\\b'c\")"},
      {"short escapes", py::other_error(std::string("l1\nl2\r\t\0!", 9)), "Other(\"l1\\nl2\\r\\t\\0!\")"},
      {"other controls", py::unsupported_error("\x01\x1f\x7f"), "Unsupported(\"\\u{1}\\u{1f}\\u{7f}\")"},
      {"combining mark", py::value_error("e\xcc\x81"), "Value(\"e\\u{301}\")"},
      {"non-ASCII stays", py::value_error("\xc3\xa9 \xe2\x88\x9a \xf0\x9f\x98\x80"),
       "Value(\"\xc3\xa9 \xe2\x88\x9a \xf0\x9f\x98\x80\")"},
      {"separators and format characters", py::value_error("\xc2\xa0\xe2\x80\xa8\xe2\x80\x8b"),
       "Value(\"\\u{a0}\\u{2028}\\u{200b}\")"},
      {"empty message", py::value_error(""), "Value(\"\")"},
  };
  for (const auto& c : cases) EXPECT_EQ(py_error_fmt_debug(c.error), c.expected) << c.name;
}

// The digits are the fewest that read back to the same double, so 1e-9 and the next double above
// it print differently and a report shows on which side of the bound a residual lies. Whole
// numbers drop the ".0" that a Float's repr has.
TEST(ResidualText, ShortestWithoutExponent) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1"},
      {0.25, "0.25"},
      {2.5e-9, "0.0000000025"},
      {std::nextafter(1e-9, 1.0), "0.0000000010000000000000003"},
      {3.5, "3.5"},
      {1e20, "100000000000000000000"},
      {123.456, "123.456"},
      {kNan, "NaN"},
      {kInf, "inf"},
      {-kInf, "-inf"},
      {0.0, "0"},
  };
  for (const auto& [residual, text] : cases) EXPECT_EQ(la_residual_text(residual), text) << text;
}

// ---- the protocol -------------------------------------------------------------------------------

// QV_DEBUG set (to the given text) or unset for one case; standard error captured meanwhile.
class CheckProtocol : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so the variable is removed even after a failed
  // test and cannot switch on reports in the next one.
  void TearDown() override { unsetenv("QV_DEBUG"); }
  static void set_debug(const std::optional<std::string>& value) {
    // Unset and empty are different states: an empty QV_DEBUG still turns reports on. The final 1
    // lets setenv overwrite the value left by the previous case.
    if (value) setenv("QV_DEBUG", value->c_str(), 1);
    else unsetenv("QV_DEBUG");
  }
};

// A verification that ignores inputs and outputs. The value is captured by copy because the
// function object outlives this call, stored in the case table.
Verification returning(Value v) {
  return [v](const Value&, const Value&) -> PyResult { return v; };
}
// The counterpart of returning() for a verification that ends in an error instead of a residual.
Verification failing(PyError e) {
  return [e](const Value&, const Value&) -> PyResult { return std::unexpected(e); };
}

// "Solved <residual> <outputs as JSON pairs>", "Refused <message>" or "NotHandled".
std::string describe(const pack::NativeResult& r) {
  if (const auto* refused = std::get_if<pack::Refused>(&r)) return "Refused " + refused->message;
  if (std::holds_alternative<pack::NotHandled>(r)) return "NotHandled";
  const auto& solved = std::get<pack::Solved>(r);
  std::string text = "Solved " + la_residual_text(solved.residual);
  for (const auto& [symbol, value] : solved.outputs) text += " " + symbol + "=" + json::json_write(value);
  return text;
}

// `computed` stands in for the compute's result and `verify` for the verification. `debug` without
// a value means QV_DEBUG is unset, and `reported` is the exact standard error text, newlines
// included.
struct ProtocolCase {
  const char* name;
  PyResult computed;
  Verification verify;
  std::optional<std::string> debug;
  std::string expected;
  std::string reported;
};

// A Value error from the compute becomes Refused with its message, another error or a result that
// is not a dict becomes NotHandled, and a dict becomes Solved however large its residual is. When
// the verification gives no usable number the residual is 1, except for an Unsupported error,
// which gives NaN and a report of its own. Only residuals above 1e-9, or NaN, are reported as
// failed.
TEST_F(CheckProtocol, ResultsResidualsAndReports) {
  const Value det = dict({{s("det"), f(-2.0)}});
  const ProtocolCase cases[] = {
      {"refusal passes its text on, silently", std::unexpected(py::value_error("A is singular: its polar factor is not unique")),
       returning(f(0.0)), "1", "Refused A is singular: its polar factor is not unique", ""},
      {"another error with QV_DEBUG empty", std::unexpected(py::zero_division_error()), returning(f(0.0)), "",
       "NotHandled", "internal error: ZeroDivision\n"},
      {"another error without QV_DEBUG", std::unexpected(py::zero_division_error()), returning(f(0.0)), std::nullopt,
       "NotHandled", ""},
      {"a message in its debug form", std::unexpected(py::type_error("bad \"x\"")), returning(f(0.0)), "1",
       "NotHandled", "internal error: Type(\"bad \\\"x\\\"\")\n"},
      {"a list instead of a dict", list({i(1)}), returning(f(0.0)), "1", "NotHandled", ""},
      {"agreeing verification", det, returning(f(0.0)), "1", "Solved 0 det=-2.0", ""},
      {"exactly 1e-9 is not reported", det, returning(f(1e-9)), "1", "Solved 0.000000001 det=-2.0", ""},
      {"the next float is", det, returning(f(std::nextafter(1e-9, 1.0))), "1",
       "Solved 0.0000000010000000000000003 det=-2.0", "check failed: residual 0.0000000010000000000000003\n"},
      {"a larger residual", det, returning(f(3.5)), "1", "Solved 3.5 det=-2.0", "check failed: residual 3.5\n"},
      {"NaN becomes FAIL_RESIDUAL", det, returning(f(kNan)), "1", "Solved 1 det=-2.0", "check failed: residual 1\n"},
      {"Key error becomes FAIL_RESIDUAL", det, failing(py::key_error("'x'")), "1", "Solved 1 det=-2.0",
       "check failed: residual 1\n"},
      {"Unsupported is a check error", det, failing(py::unsupported_error("work limit")), "1", "Solved NaN det=-2.0",
       "check error: Unsupported(\"work limit\")\ncheck failed: residual NaN\n"},
      {"Unsupported without QV_DEBUG", det, failing(py::unsupported_error("work limit")), std::nullopt,
       "Solved NaN det=-2.0", ""},
      {"a text read as a float", det, returning(s("0.5")), "1", "Solved 0.5 det=-2.0", "check failed: residual 0.5\n"},
      {"a text that is no float", det, returning(s("abc")), "1", "Solved 1 det=-2.0", "check failed: residual 1\n"},
      {"None", det, returning(Value::none()), "1", "Solved 1 det=-2.0", "check failed: residual 1\n"},
      {"an Int", det, returning(i(0)), "1", "Solved 0 det=-2.0", ""},
      {"every output in dict order", dict({{s("rref"), list({list({i(1)})})}, {s("rank"), i(1)}, {i(7), f(kInf)}}),
       returning(f(0.0)), std::nullopt, "Solved 0 rref=[[1]] rank=1 7=null", ""},
  };
  const pack::InputMap inputs{{"A", py::InputMatrix{{1.0, 2.0}, {3.0, 4.0}}}};
  for (const auto& c : cases) {
    // Cases switch between set, empty and unset within one process, so they pass only if QV_DEBUG
    // is read afresh and not remembered from its first use.
    set_debug(c.debug);
    ::testing::internal::CaptureStderr();
    const pack::NativeResult got = la_run_check(c.computed, inputs, c.verify);
    // Fetching the text also ends the capture, which has to happen before the next case starts a
    // new one.
    const std::string reported = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(describe(got), c.expected) << c.name;
    EXPECT_EQ(reported, c.reported) << c.name;
  }
}

// The verification sees every input of the map, declared or not, as a fresh Value, and the
// compute's own dict.
TEST_F(CheckProtocol, VerificationSeesTheWholeInputMap) {
  // `k` plays no part in a determinant, so finding it in the verification's dict shows that inputs
  // are not filtered by use.
  const pack::InputMap inputs{{"A", py::InputMatrix{{1.0, 2.0}, {3.0, 4.0}}}, {"k", std::int64_t{3}}};
  const Value outputs = dict({{s("det"), f(-2.0)}});
  std::string seen;
  const Verification verify = [&](const Value& in, const Value& out) -> PyResult {
    // The parts of `seen` are the repr of A, the repr of k, the number of inputs and whether `out`
    // is the very record the compute returned: "3 2 1" stands for k = 3, two inputs and true. A
    // copied output dict would end in 0.
    seen = py::py_repr(py::py_getitem(in, s("A")).value()) + " " + py::py_repr(py::py_getitem(in, s("k")).value()) +
           " " + std::to_string(py::dict_record(in).items.size()) + " " + std::to_string(py::same_record(out, outputs));
    return la_measure_determinant_residual(in, out, s("det"));
  };
  EXPECT_EQ(describe(la_run_check(outputs, inputs, verify)), "Solved 0 det=-2.0");
  EXPECT_EQ(seen, "[[1.0, 2.0], [3.0, 4.0]] 3 2 1");
}

// Reports from many threads at once arrive as whole lines.
TEST_F(CheckProtocol, ReportsFromThreadsDoNotMix) {
  set_debug("1");
  // A long line gives threads more chance to cut into each other's output than a short one would.
  // It has no newline, because la_debug_report ends the line itself.
  const std::string line = "check failed: residual " + std::string(200, '7');
  ::testing::internal::CaptureStderr();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int n = 0; n < 200; ++n) la_debug_report(line);
    });
  // Joining first ensures that all reports are written before the captured text is read.
  for (auto& thread : threads) thread.join();
  std::istringstream captured(::testing::internal::GetCapturedStderr());
  int whole = 0;
  for (std::string got; std::getline(captured, got);) {
    // A torn or interleaved line fails this comparison, and the count after the loop catches lines
    // that were lost: 8 threads with 200 reports give 1600.
    EXPECT_EQ(got, line);
    ++whole;
  }
  EXPECT_EQ(whole, 8 * 200);
}

// The second read runs on a new thread, so a value set up only for the main thread would show.
// `other` is read after join(), when the thread has finished writing it.
TEST(FailResidual, OneOnEveryThread) {
  EXPECT_EQ(describe(la_get_fail_residual()), "1.0");
  std::string other;
  std::thread([&] { other = describe(la_get_fail_residual()); }).join();
  EXPECT_EQ(other, "1.0");
}

}  // namespace
}  // namespace check_test
}  // namespace qv::la
