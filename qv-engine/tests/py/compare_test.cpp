// Ordering: < and <= over numbers (exact or through doubles), texts, sequences and sets, with their
// NaN rules and messages; the three-way order; identity; membership.
#include <gtest/gtest.h>

#include "core_test_support.hpp"
#include "py/compare.hpp"

namespace qv::py {
namespace compare_test {
namespace {

using namespace test;

// Expected outcomes shared by the tables below, where a comparison gives true, false or an error.
const ExpectOf<bool> kTrue = ok_of(true);
const ExpectOf<bool> kFalse = ok_of(false);
ExpectOf<bool> bool_err(PyErrorKind kind, std::string message) { return err_of<bool>(kind, std::move(message)); }
// The message names '<' for <= as well, so one expectation serves both columns for these operands.
ExpectOf<bool> not_supported() { return bool_err(PyErrorKind::Type, "'<' not supported"); }
ExpectOf<bool> nan_error() { return bool_err(PyErrorKind::Unsupported, "nan"); }

// lt and le are stated separately because neither follows from the other: both are false for 1
// against NaN and for the sets {1, 2} and {1, 3}.
struct OrderCase {
  const char* name;
  Value a, b;
  ExpectOf<bool> lt, le;
};

TEST(LtLe, Numbers) {
  // From 2^53 on, doubles no longer hold every integer: 2^53 + 1 rounds to 2^53.
  const std::int64_t two53 = std::int64_t{1} << 53;
  // Int against Float goes through doubles, so 2^53 + 1 and 2^53 count as equal, while a BigInt is
  // compared exactly and 2^63 is less than 2^63 + 1. NaN follows the same split: false beside an
  // Int, an error beside a BigInt or a Fraction. The double nearest to 1/3 lies just below it, so
  // the Fraction is the greater. For unrelated kinds the message depends on the operands: None
  // gives one text beside a BigInt and another beside an Int, and in these rows <= repeats the
  // text of <.
  const OrderCase cases[] = {
      {"Int 1 < Int 2", i(1), i(2), kTrue, kTrue},
      {"Int equal", i(5), i(5), kFalse, kTrue},
      {"Int min < Int max", i(INT64_MIN), i(INT64_MAX), kTrue, kTrue},
      {"True vs Int 1", b(true), i(1), kFalse, kTrue},
      {"False < True", b(false), b(true), kTrue, kTrue},
      {"Int 1 < Float NaN is false", i(1), f(kNan), kFalse, kFalse},
      {"Float NaN < Int 1 is false", f(kNan), i(1), kFalse, kFalse},
      {"Float -0.0 vs 0.0", f(-0.0), f(0.0), kFalse, kTrue},
      {"Float vs +inf", f(1e308), f(kInf), kTrue, kTrue},
      {"Int 2^53+1 vs Float 2^53 (doubles)", i(two53 + 1), f(0x1p53), kFalse, kTrue},
      {"Float 2^53 vs Int 2^53+1 (doubles)", f(0x1p53), i(two53 + 1), kFalse, kTrue},
      {"BigInt 2^63 vs Float 2^63 (exact)", pow2(63), f(0x1p63), kFalse, kTrue},
      {"Float 2^63 vs BigInt 2^63+1 (exact)", f(0x1p63), pow2(63, 1), kTrue, kTrue},
      {"BigInt 2^63+1 vs Float 2^63", pow2(63, 1), f(0x1p63), kFalse, kFalse},
      {"BigInt vs Int", neg_pow2(64), i(INT64_MIN), kTrue, kTrue},
      {"BigInt vs +inf", pow2(2000), f(kInf), kTrue, kTrue},
      {"-inf vs BigInt", f(-kInf), neg_pow2(2000), kTrue, kTrue},
      {"BigInt vs NaN", pow2(100), f(kNan), nan_error(), nan_error()},
      {"Fraction 1/2 vs Float NaN", frac(1, 2), f(kNan), nan_error(), nan_error()},
      {"Fraction 1/3 vs nearest double", frac(1, 3), f(1.0 / 3.0), kFalse, kFalse},
      {"nearest double vs Fraction 1/3", f(1.0 / 3.0), frac(1, 3), kTrue, kTrue},
      {"Fraction vs Bool", frac(1, 2), b(true), kTrue, kTrue},
      {"Fraction equal to Int", frac(4, 2), i(2), kFalse, kTrue},
      {"Fraction vs BigInt", frac(-1, 2), pow2(100), kTrue, kTrue},
      {"Fraction vs Str", frac(1, 2), s("a"), bool_err(PyErrorKind::Type, "unsupported operand for <"),
       bool_err(PyErrorKind::Type, "unsupported operand for <")},
      {"None vs BigInt", none(), pow2(70), bool_err(PyErrorKind::Type, "unsupported operand for <"),
       bool_err(PyErrorKind::Type, "unsupported operand for <")},
      {"None vs Int 1", none(), i(1), not_supported(), not_supported()},
      {"Complex vs Int", c(1, 0), i(2), not_supported(), not_supported()},
      {"Int vs Complex", i(0), c(1, 0), not_supported(), not_supported()},
      {"Str vs Int", s("1"), i(1), not_supported(), not_supported()},
      {"Float vs Str", f(1.0), s("1"), not_supported(), not_supported()},
  };
  for (const OrderCase& c : cases) {
    // Adds the case name to a failure of either check below.
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(matches(py_lt(c.a, c.b), c.lt)) << "<";
    EXPECT_TRUE(matches(py_le(c.a, c.b), c.le)) << "<=";
  }
}

TEST(LtLe, TextsSequencesAndSets) {
  // Used for both operands of one case, so that a list is compared with itself.
  Value l = list({i(1), i(2)});
  // Sequences are decided at the first difference, so {1, "x"} against {2, 3} never compares "x"
  // with 3, and a list that is a prefix of another is the smaller. A NaN inside a list is an
  // error. For sets < means proper subset and <= means subset, so {1, 2} and {1, 3} are unordered,
  // and {1} and {1.0} are equal. A set beside a list is the one pairing here whose message for <=
  // differs from that for <.
  const OrderCase cases[] = {
      {"B < a (bytes)", s("B"), s("a"), kTrue, kTrue},
      {"ab < abc", s("ab"), s("abc"), kTrue, kTrue},
      {"é vs z (bytes above ASCII)", s("\xC3\xA9"), s("z"), kFalse, kFalse},
      {"empty text first", s(""), s("a"), kTrue, kTrue},
      {"equal texts", s("ab"), s("ab"), kFalse, kTrue},
      {"[1, 2] < [1, 3]", list({i(1), i(2)}), list({i(1), i(3)}), kTrue, kTrue},
      {"[1, 2] < [1, 2, 0]", list({i(1), i(2)}), list({i(1), i(2), i(0)}), kTrue, kTrue},
      {"[2] vs [1, 9]", list({i(2)}), list({i(1), i(9)}), kFalse, kFalse},
      {"equal lists", list({i(1), f(2)}), list({f(1), i(2)}), kFalse, kTrue},
      {"a list with itself", l, l, kFalse, kTrue},
      {"tuples", tuple({s("a"), i(1)}), tuple({s("a"), i(2)}), kTrue, kTrue},
      {"nested lists", list({list({i(1)})}), list({list({i(2)})}), kTrue, kTrue},
      {"first difference decides", list({i(1), s("x")}), list({i(2), i(3)}), kTrue, kTrue},
      {"unorderable elements", list({i(1), s("x")}), list({i(1), i(3)}), not_supported(), not_supported()},
      {"[NaN] vs [NaN]", list({f(kNan)}), list({f(kNan)}), nan_error(), nan_error()},
      {"[1] vs (1,)", list({i(1)}), tuple({i(1)}), not_supported(), not_supported()},
      {"dicts", dict(), dict(), not_supported(), not_supported()},
      {"{1} < {1, 2}", set({i(1)}), set({i(1), i(2)}), kTrue, kTrue},
      {"{1, 2} vs {1, 2}", set({i(1), i(2)}), set({i(1), i(2)}), kFalse, kTrue},
      {"{1, 2} vs {2, 1}", set({i(1), i(2)}), set({i(2), i(1)}), kFalse, kTrue},
      {"{1, 2} vs {1, 3}", set({i(1), i(2)}), set({i(1), i(3)}), kFalse, kFalse},
      {"empty set vs any set", set(), set({s("x")}), kTrue, kTrue},
      {"{1} vs {1.0}", set({i(1)}), set({f(1.0)}), kFalse, kTrue},
      {"Set vs List", set({i(1)}), list({i(1), i(2)}), bool_err(PyErrorKind::Type, "unsupported operand for <"),
       bool_err(PyErrorKind::Type, "unsupported operand for <=")},
      {"List vs Set", list({i(1)}), set({i(1), i(2)}), bool_err(PyErrorKind::Type, "unsupported operand for <"),
       bool_err(PyErrorKind::Type, "unsupported operand for <=")},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(matches(py_lt(c.a, c.b), c.lt)) << "<";
    EXPECT_TRUE(matches(py_le(c.a, c.b), c.le)) << "<=";
  }
}

TEST(Cmp, ThreeWay) {
  // A three-way result has no value for "unordered", so a NaN is an error even for Int with Float,
  // where < simply gives false. Sets are refused for the same reason, and None has no order even
  // with itself. Numbers of different kinds can be Equal, as True and 1 are, and a tuple that is a
  // prefix of another is Less.
  const std::tuple<const char*, Value, Value, ExpectOf<Ordering>> cases[] = {
      {"Int", i(3), i(2), ok_of(Ordering::Greater)},
      {"Bool with Int", b(true), i(1), ok_of(Ordering::Equal)},
      {"Int with Float NaN", i(1), f(kNan), err_of<Ordering>(PyErrorKind::Unsupported, "nan")},
      {"Float with Float", f(2), f(2), ok_of(Ordering::Equal)},
      {"BigInt with Float", pow2(63), f(0x1p63), ok_of(Ordering::Equal)},
      {"Fraction with Fraction", frac(1, 3), frac(1, 2), ok_of(Ordering::Less)},
      {"Fraction with Float NaN", frac(1, 3), f(kNan), err_of<Ordering>(PyErrorKind::Unsupported, "nan")},
      {"texts", s("b"), s("a"), ok_of(Ordering::Greater)},
      {"equal texts", s("a"), s("a"), ok_of(Ordering::Equal)},
      {"tuples by length", tuple({i(1)}), tuple({i(1), i(0)}), ok_of(Ordering::Less)},
      {"equal lists", list({i(1)}), list({f(1)}), ok_of(Ordering::Equal)},
      {"Str with Int", s("a"), i(1), err_of<Ordering>(PyErrorKind::Type, "'<' not supported")},
      {"Int with Str", i(1), s("a"), err_of<Ordering>(PyErrorKind::Type, "'<' not supported")},
      {"sets have no order here", set(), set(), err_of<Ordering>(PyErrorKind::Type, "'<' not supported")},
      {"None with None", none(), none(), err_of<Ordering>(PyErrorKind::Type, "'<' not supported")},
  };
  for (const auto& [name, a, b, want] : cases) EXPECT_TRUE(matches(py_cmp(a, b), want)) << name;
}

TEST(Is, Identity) {
  // These are named so that both operands of a case can be copies of one value; building the value
  // twice would give separate records.
  Value l = list();
  Value text = s("x");
  Value fl = f(1.5);
  // Integers from -5 to 256 are identical whenever they are equal, as with the small integers
  // CPython caches; 257 and -6 are not. Values of different kinds are never identical here, so
  // True is not 1. Lists and texts are identical if they share a record, but a Float is not
  // identical even to itself.
  const std::tuple<const char*, Value, Value, bool> cases[] = {
      {"None is None", none(), none(), true},
      {"True is True", b(true), b(true), true},
      {"True is not 1", b(true), i(1), false},
      {"256 is 256", i(256), i(256), true},
      {"257 is not 257", i(257), i(257), false},
      {"-5 is -5", i(-5), i(-5), true},
      {"-6 is not -6", i(-6), i(-6), false},
      {"0 is not 0.0", i(0), f(0), false},
      {"copies of one list", l, l, true},
      {"equal separate lists", list(), list(), false},
      {"copies of one text", text, text, true},
      {"equal separate texts", s("x"), s("x"), false},
      {"a Float and itself", fl, fl, false},
      {"equal BigInts", pow2(70), pow2(70), false},
  };
  for (const auto& [name, a, b, want] : cases) EXPECT_EQ(py_is(a, b), want) << name;
  // The table compares two separately built big integers; this compares one with itself, and the
  // answer is still false.
  Value big = pow2(70);
  EXPECT_FALSE(py_is(big, big));
}

TEST(Contains, Cases) {
  // The container comes first and the item second, the reverse of how "in" reads. A text is
  // searched for a substring and accepts nothing but a text, a dict is searched by key, and the
  // others by equality, so 1 is found in {1.0} and 0.5 in a set holding 1/2. NaN equals nothing
  // and is not found, even in a list that holds one.
  const std::tuple<const char*, Value, Value, ExpectOf<bool>> cases[] = {
      {"bc in abc", s("abc"), s("bc"), kTrue},
      {"empty text in abc", s("abc"), s(""), kTrue},
      {"empty text in empty text", s(""), s(""), kTrue},
      {"ca not in abc", s("abc"), s("ca"), kFalse},
      {"Int in text", s("abc"), i(1), bool_err(PyErrorKind::Type, "a str is required")},
      {"key of a dict", dict({{i(1), i(2)}}), f(1.0), kTrue},
      {"value of a dict is not looked at", dict({{i(1), i(2)}}), i(2), kFalse},
      {"Int 1 in [1.0]", list({f(1.0)}), i(1), kTrue},
      {"list in a list", list({list({i(1)})}), list({i(1)}), kTrue},
      {"tuple", tuple({s("a"), s("b")}), s("b"), kTrue},
      {"set", set({frac(1, 2)}), f(0.5), kTrue},
      {"NaN not in [NaN]", list({f(kNan)}), f(kNan), kFalse},
      {"characters of a text are not", list({s("ab")}), s("a"), kFalse},
      {"Int container", i(5), i(5), bool_err(PyErrorKind::Type, "object is not iterable")},
      {"None container", none(), i(5), bool_err(PyErrorKind::Type, "object is not iterable")},
  };
  for (const auto& [name, container, item, want] : cases)
    EXPECT_TRUE(matches(py_contains(container, item), want)) << name;
}

TEST(SetIsSubset, Cases) {
  // Elements are matched by equality across kinds: {1, 2.0} is a subset of {1.0, 2, 3}. Equal sets
  // count as subsets of each other, so the empty set is a subset of itself. The result is a plain
  // bool with no room for an error, and both operands are sets throughout.
  const std::tuple<const char*, Value, Value, bool> cases[] = {
      {"empty of empty", set(), set(), true},
      {"empty of any", set(), set({i(1)}), true},
      {"any of empty", set({i(1)}), set(), false},
      {"by equality", set({i(1), f(2)}), set({f(1), i(2), i(3)}), true},
      {"missing element", set({i(1), i(4)}), set({i(1), i(2)}), false},
  };
  for (const auto& [name, a, b, want] : cases) EXPECT_EQ(set_is_subset(a, b), want) << name;
}

}  // namespace
}  // namespace compare_test
}  // namespace qv::py
