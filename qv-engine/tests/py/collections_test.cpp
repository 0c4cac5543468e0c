// The collection builtins: which candidate min and max keep and how many steps they count, the
// stable sort and the error it reports after running on, the paths of sum and their step counts,
// zip, enumerate past the 64-bit range, reversed, set, range and the in-place +=.
#include "py/collections.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core_test_support.hpp"
#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/work.hpp"

namespace qv::py {
namespace collections_test {
namespace {

using namespace qv::py::test;

// The two ends of the 64-bit range. A result one past kMax is expected as a big integer: kMax + 1
// is written pow2(63) in the tables below.
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// The work steps an operation counts.
template <class F>
std::uint64_t steps_of(F&& operation) {
  // The counter keeps growing from call to call, so the cost of one operation is the difference of
  // two readings. Whatever the operation returns is dropped; a caller that needs it assigns it to
  // a captured variable.
  const std::uint64_t before = work_steps();
  operation();
  return work_steps() - before;
}

// With each element as its own key, the keyed functions compare the elements themselves, so a case
// can provoke an error between two keys, such as a text against an integer.
Value identity_key() {
  return make_function([](std::span<const Value> args) -> PyResult { return py_arg(args, 0); });
}
// Equal keys for all elements leave input order as the only thing that can decide, which shows how
// ties are settled.
Value constant_key() {
  return make_function([](std::span<const Value>) -> PyResult { return Value::int64(0); });
}
// len(x) as a key, for texts of one-byte characters.
Value length_key() {
  // The length is taken in bytes, so a two-byte character such as é would count as 2. The argument
  // has to be a text.
  return make_function([](std::span<const Value> args) -> PyResult {
    return Value::int64(static_cast<std::int64_t>(str_view(py_arg(args, 0)).size()));
  });
}

// args is the argument list as min or max receives it: a single entry is the iterable to search,
// two or more are the candidates themselves, and an empty list is treated like an empty iterable.
struct MinMaxCase {
  const char* name;
  std::vector<Value> args;
  bool is_max;
  Expect want;
  std::uint64_t steps;
};

TEST(PyCollectionsTest, MinMax) {
  // Without an error, n candidates cost n - 1 steps. For {3, 1, 1.0} min takes 1 over 3, then
  // finds 1.0 not smaller and keeps the Int: 2 steps. A failing comparison is counted and ends the
  // search, so {1, "a", 2, 3} costs 1. Comparing an Int with a Float NaN gives false, so a NaN in
  // first place stays and a later one is not taken. The message for empty input names min() for
  // max as well.
  const MinMaxCase cases[] = {
      {"max_of_empty_list", {list()}, true, err(PyErrorKind::Value, "min() arg is an empty sequence"), 0},
      {"min_of_empty_list", {list()}, false, err(PyErrorKind::Value, "min() arg is an empty sequence"), 0},
      {"no_arguments", {}, true, err(PyErrorKind::Value, "min() arg is an empty sequence"), 0},
      {"min_first_of_equals", {list({i(3), i(1), f(1.0)})}, false, ok(i(1)), 2},
      {"max_first_of_equals", {list({i(2), f(2.0)})}, true, ok(i(2)), 1},
      {"max_of_arguments", {i(1), i(5), i(3)}, true, ok(i(5)), 2},
      {"min_of_two_arguments", {f(2.5), frac(1, 2)}, false, ok(frac(1, 2)), 1},
      {"min_of_text", {s("bca")}, false, ok(s("a")), 2},
      {"max_of_dict_keys", {dict({{s("a"), i(1)}, {s("b"), i(2)}})}, true, ok(s("b")), 1},
      {"single_element", {tuple({i(4)})}, true, ok(i(4)), 0},
      {"nan_first_stays", {list({f(kNan), i(1), i(5)})}, true, ok(f(kNan)), 2},
      {"nan_later_never_taken", {list({i(1), f(kNan), i(0)})}, false, ok(i(0)), 2},
      {"max_of_lists", {list({i(1), i(2)}), list({i(1), i(3)})}, true, ok(list({i(1), i(3)})), 1},
      {"text_with_int", {list({i(1), s("a")})}, true, type_err("'<' not supported"), 1},
      {"error_ends_at_once", {list({i(1), s("a"), i(2), i(3)})}, true, type_err("'<' not supported"), 1},
      {"set_with_list", {set({i(1)}), list({i(1)})}, true, operand_err("<"), 1},
      {"not_iterable", {i(5)}, true, type_err("object is not iterable"), 0},
  };
  for (const auto& c : cases) {
    PyResult got;
    // The lambda stores the result in got, and matching comes after the second reading, so the
    // count covers the py_min_max call alone.
    EXPECT_EQ(steps_of([&] { got = py_min_max(c.args, c.is_max); }), c.steps) << c.name;
    EXPECT_TRUE(matches(got, c.want)) << c.name;
  }
}

TEST(PyCollectionsTest, MinMaxWithKey) {
  // The emptiness check comes before the key is used: an empty list with the uncallable key 5
  // reports the empty sequence, while {1} with the same key reports the key. Ties go to the first
  // candidate in both directions: the lengths 2, 1, 2 make max keep "aa", and 2, 1, 1 make min
  // keep "b".
  const struct {
    const char* name;
    Value iterable;
    Value key;
    bool is_max;
    Expect want;
  } cases[] = {
      {"empty_before_key_check", list(), i(5), false, err(PyErrorKind::Value, "min() arg is an empty sequence")},
      {"key_not_callable", list({i(1)}), i(5), false, type_err("object is not callable")},
      {"max_first_of_equal_keys", list({s("aa"), s("b"), s("cc")}), length_key(), true, ok(s("aa"))},
      {"min_first_of_equal_keys", list({s("aa"), s("b"), s("c")}), length_key(), false, ok(s("b"))},
      {"constant_key_keeps_first", list({i(3), i(9)}), constant_key(), true, ok(i(3))},
      {"keys_that_do_not_compare", list({s("a"), i(1)}), identity_key(), true, type_err("'<' not supported")},
  };
  for (const auto& c : cases) EXPECT_TRUE(matches(py_min_max_key(c.iterable, c.key, c.is_max), c.want)) << c.name;
}

TEST(PyCollectionsTest, MinMaxKeyIsComputedOncePerCandidateAndAFailureStopsIt) {
  int calls = 0;
  // The lambda holds a reference to calls, so the counter has to outlive the function value. A
  // text element makes the key fail, which lets a case choose the position of the failure.
  Value counting = make_function([&calls](std::span<const Value> args) -> PyResult {
    ++calls;
    if (py_arg(args, 0).is(ValueKind::Str)) return std::unexpected(value_error("bad element"));
    return py_arg(args, 0);
  });
  EXPECT_TRUE(matches(py_min_max_key(list({i(4), i(1), i(7)}), counting, false), ok(i(1))));
  EXPECT_EQ(calls, 3);
  // The counter adds up over both runs and has to start again from zero for the second.
  calls = 0;
  EXPECT_TRUE(matches(py_min_max_key(list({i(4), s("x"), i(7)}), counting, true),
                      err(PyErrorKind::Value, "bad element")));
  // 4 succeeds and "x" fails, so the key is not called for 7.
  EXPECT_EQ(calls, 2);
}

// Shared by the plain sort test and the test of the last reported error.
struct SortCase {
  const char* name;
  Value iterable;
  bool reverse;
  Expect want;
};

TEST(PyCollectionsTest, Sorted) {
  // With reverse, py_sorted gives the mirror image of the ascending result, ties included: {1.0,
  // 1} becomes {1, 1.0}. The keyed sort further down keeps ties in input order instead. Texts go
  // by byte value, so "B" (0x42) precedes "a" (0x61) and é, which begins with 0xC3, comes last. A
  // NaN is an error here, although < between an Int and a Float NaN merely gives false.
  const SortCase cases[] = {
      {"ascending", list({i(3), i(1), i(2)}), false, ok(list({i(1), i(2), i(3)}))},
      {"reverse", list({i(3), i(1), i(2)}), true, ok(list({i(3), i(2), i(1)}))},
      {"equal_kept_in_order", list({f(1.0), i(1)}), false, ok(list({f(1.0), i(1)}))},
      {"reverse_reverses_equals", list({f(1.0), i(1)}), true, ok(list({i(1), f(1.0)}))},
      {"mixed_numbers", list({frac(1, 2), f(0.25), pow2(64), i(-1)}), false,
       ok(list({i(-1), f(0.25), frac(1, 2), pow2(64)}))},
      {"texts_by_bytes", list({s("b"), s("B"), s("\xC3\xA9"), s("a")}), false,
       ok(list({s("B"), s("a"), s("b"), s("\xC3\xA9")}))},
      {"text_characters", s("cab"), false, ok(list({s("a"), s("b"), s("c")}))},
      {"dict_keys", dict({{i(2), s("x")}, {i(1), s("y")}}), false, ok(list({i(1), i(2)}))},
      {"empty", tuple(), false, ok(list())},
      {"int_with_text", list({i(1), s("a")}), false, type_err("'<' not supported")},
      {"nan_fails", list({f(1.0), f(kNan)}), false, err(PyErrorKind::Unsupported, "nan")},
      {"not_iterable", i(3), false, type_err("object is not iterable")},
  };
  for (const auto& c : cases) {
    PyResult got;
    // Comparisons made while sorting do not count as work steps, whether the sort succeeds or
    // fails.
    EXPECT_EQ(steps_of([&] { got = py_sorted(c.iterable, c.reverse); }), 0u) << c.name;
    EXPECT_TRUE(matches(got, c.want)) << c.name;
  }
}

// A failing comparison does not stop the sort: it runs to its end and reports the last failure.
// Comparing a text with a number gives "'<' not supported", a NaN gives "nan", so the reported
// error shows which failure came last.
TEST(PyCollectionsTest, SortedReportsTheLastFailedComparison) {
  // Gives from + n - 1 down to from; ints(0, 19) is 18, 17, ..., 0.
  auto ints = [](std::int64_t from, int n) {
    std::vector<Value> xs;
    for (int k = n - 1; k >= 0; --k) xs.push_back(i(from + k));  // descending, so the sort has work
    return xs;
  };
  // Over 20 elements the halves are sorted by insertion and then merged.
  auto merged = [&](std::int64_t left_from, std::int64_t right_from) {
    // The text, 19 integers, 19 more integers and the NaN make 40 elements, so each half of 20
    // holds one element that cannot be compared: the text in the left half, the NaN in the right.
    // The two starting values decide which half has the lower numbers, and so which of the two is
    // met last in the merge.
    std::vector<Value> xs{s("a")};
    for (Value& x : ints(left_from, 19)) xs.push_back(std::move(x));
    for (Value& x : ints(right_from, 19)) xs.push_back(std::move(x));
    xs.push_back(f(kNan));
    return make_list(std::move(xs));
  };
  // Among three elements the failure nearer the end of the input is reported. In the long inputs,
  // lower numbers beside the text make the text the last failure, and lower numbers beside the NaN
  // make it the NaN.
  const SortCase cases[] = {
      {"short_text_first", list({s("a"), f(1.0), f(kNan)}), false, err(PyErrorKind::Unsupported, "nan")},
      {"short_nan_first", list({f(kNan), f(1.0), s("a")}), false, type_err("'<' not supported")},
      {"merge_ends_on_text", merged(0, 100), false, type_err("'<' not supported")},
      {"merge_ends_on_nan", merged(100, 0), false, err(PyErrorKind::Unsupported, "nan")},
  };
  for (const auto& c : cases) EXPECT_TRUE(matches(py_sorted(c.iterable, c.reverse), c.want)) << c.name;
}

// Stability across the merge: equal values keep their input order, told apart by kind.
TEST(PyCollectionsTest, SortedIsStableOverLongInputs) {
  // 20 is the longest input sorted by insertion alone and 21 the shortest that is merged; the
  // larger sizes need more merging.
  for (std::size_t n : {5u, 20u, 21u, 64u, 1000u}) {
    std::vector<Value> xs;
    std::vector<std::pair<std::int64_t, std::size_t>> model;
    for (std::size_t k = 0; k < n; ++k) {
      // 7919 leaves 2 on division by 13, so the values run 0, 2, 4, ..., 12, 1, 3, ... and repeat
      // after 13 positions. Positions k and k + 13 differ in parity, so of two neighbouring equals
      // one is an Int and the other a Float: position 0 holds Int 0 and position 13 holds Float
      // 0.0.
      const auto v = static_cast<std::int64_t>((k * 7919) % 13);
      xs.push_back(k % 2 ? f(static_cast<double>(v)) : i(v));
      // The position is kept beside the value so that the sorted model can be turned back into the
      // original elements, with their kinds.
      model.emplace_back(v, k);
    }
    // The projection compares values alone. Sorting whole pairs would order ties by position and
    // no longer rest on the stability of the library sort.
    std::ranges::stable_sort(model, {}, [](const auto& p) { return p.first; });
    std::vector<Value> expected;
    for (const auto& [v, k] : model) expected.push_back(xs[k]);
    auto got = py_sorted(make_list(xs), false);
    EXPECT_TRUE(matches(got, ok(make_list(expected)))) << n;
    // The reversed sort has to mirror the whole ascending result, so equal values appear last to
    // first.
    std::ranges::reverse(expected);
    EXPECT_TRUE(matches(py_sorted(make_list(xs), true), ok(make_list(expected)))) << n << " reversed";
  }
}

TEST(PyCollectionsTest, SortedWithKey) {
  // Reads the argument as an Int, so the elements have to be Ints, and not the smallest one, whose
  // negation overflows.
  Value negate = make_function([](std::span<const Value> args) -> PyResult {
    return Value::int64(-py_arg(args, 0).int_value());
  });
  // Under reverse, elements with equal keys stay in input order: the lengths 2, 1, 2, 1 of "bb",
  // "a", "cc", "d" give "bb", "cc", "a", "d". This differs from py_sorted, which turns ties round.
  // An empty input succeeds even with a key that cannot be called.
  const struct {
    const char* name;
    Value iterable;
    Value key;
    bool reverse;
    Expect want;
  } cases[] = {
      {"by_negation", list({i(1), i(3), i(2)}), negate, false, ok(list({i(3), i(2), i(1)}))},
      {"by_negation_reversed", list({i(1), i(3), i(2)}), negate, true, ok(list({i(1), i(2), i(3)}))},
      {"equal_keys_keep_order_reversed", list({s("b"), s("a")}), constant_key(), true, ok(list({s("b"), s("a")}))},
      {"equal_keys_keep_order_reversed_long", list({s("bb"), s("a"), s("cc"), s("d")}), length_key(), true,
       ok(list({s("bb"), s("cc"), s("a"), s("d")}))},
      {"identity", list({f(1.0), i(1), i(0)}), identity_key(), true, ok(list({f(1.0), i(1), i(0)}))},
      {"empty_needs_no_key", list(), i(5), false, ok(list())},
      {"key_not_callable", list({i(1)}), i(5), false, type_err("object is not callable")},
      {"keys_that_do_not_compare", list({s("a"), i(1)}), identity_key(), false, type_err("'<' not supported")},
  };
  for (const auto& c : cases) EXPECT_TRUE(matches(py_sorted_key(c.iterable, c.key, c.reverse), c.want)) << c.name;
}

TEST(PyCollectionsTest, SortedKeyIsComputedOnceEachAndAFailureStopsIt) {
  int calls = 0;
  Value counting = make_function([&calls](std::span<const Value> args) -> PyResult {
    ++calls;
    if (py_arg(args, 0).is(ValueKind::Str)) return std::unexpected(value_error("bad element"));
    return py_arg(args, 0);
  });
  std::vector<Value> xs;
  // 31 and 50 share no factor, so this visits 0 to 49 once each in mixed order: 0, 31, 12, 43, 24,
  // and so on.
  for (int k = 0; k < 50; ++k) xs.push_back(i((k * 31) % 50));
  auto got = py_sorted_key(make_list(xs), counting, false);
  ASSERT_TRUE(got);
  // Sorting 50 mixed elements takes far more than 50 comparisons, so a key computed again for each
  // comparison would push the count well above 50.
  EXPECT_EQ(calls, 50);
  calls = 0;
  EXPECT_TRUE(matches(py_sorted_key(list({i(1), s("x"), i(2)}), counting, false),
                      err(PyErrorKind::Value, "bad element")));
  EXPECT_EQ(calls, 2);
}

// An absent start is kept apart from a given one, because the kind of the start helps decide how
// the terms are added.
struct SumCase {
  const char* name;
  Value iterable;
  std::optional<Value> start;
  Expect want;
  std::uint64_t steps;
};

TEST(PyCollectionsTest, Sum) {
  // Adding 0.1 ten times in plain double arithmetic ends at 0.9999999999999999; a compensated sum
  // gives 1.0.
  Value tenths = make_list(std::vector<Value>(10, f(0.1)));
  // Exact terms cost one step per addition, counted from the start value: 0 + 1 + 2 + 3 takes 3.
  // The float path counts nothing, so {1, 2.5} costs 1 for the integer alone. A Float after a run
  // of fractions is still counted, with 2 steps. A failing addition counts too, so {1, "a"} costs
  // 2. The denominators 6, 10 and 15 meet at 30: (5 + 3 + 60 - 2) / 30 = 11/5. A Bool start sends
  // integers down the float path, and 2^60 + 2^60 + 0.5 rounds to 2^61.
  const SumCase cases[] = {
      {"compensated_tenths", tenths, std::nullopt, ok(f(1.0)), 0},
      {"compensated_cancellation", list({f(1e16), f(1.0), f(-1e16)}), std::nullopt, ok(f(1.0)), 0},
      {"overflow_to_infinity", list({f(1e308), f(1e308), f(-1e308)}), std::nullopt, ok(f(kInf)), 0},
      {"ints", list({i(1), i(2), i(3)}), std::nullopt, ok(i(6)), 3},
      {"ints_promote", list({i(kMax), i(1)}), std::nullopt, ok(pow2(63)), 2},
      {"big_ints_exact", list({pow2(70), i(1)}), std::nullopt, ok(pow2(70, 1)), 2},
      {"bools_in_int_run", list({b(true), b(true)}), std::nullopt, ok(i(2)), 2},
      {"int_run_then_float", list({i(1), f(2.5)}), std::nullopt, ok(f(3.5)), 1},
      {"float_after_exact_big_run", list({pow2(60), pow2(60), f(0.5)}), std::nullopt,
       ok(f(2305843009213693952.0)), 2},
      {"fractions_stay_fractions", list({frac(1, 3), frac(2, 3)}), std::nullopt, ok(frac(1, 1)), 2},
      {"fraction_start", list({i(1), frac(1, 2)}), frac(0, 1), ok(frac(3, 2)), 2},
      {"fraction_run_over_denominators", list({frac(1, 6), frac(1, 10), i(2), frac(-1, 15)}), std::nullopt,
       ok(frac(11, 5)), 4},
      {"fraction_run_then_float", list({frac(1, 2), frac(1, 4), f(0.25)}), std::nullopt, ok(f(1.0)), 4},
      {"fraction_run_then_bool", list({frac(1, 2), b(true)}), std::nullopt, ok(frac(3, 2)), 2},
      {"texts", list({s("a"), s("b")}), s(""), ok(s("ab")), 2},
      {"lists", list({list({i(1)}), list({i(2)})}), list(), ok(list({i(1), i(2)})), 2},
      {"complex", list({c(1, 1), i(1)}), std::nullopt, ok(c(2, 1)), 2},
      {"empty", list(), std::nullopt, ok(i(0)), 0},
      {"empty_with_start", list(), f(5.0), ok(f(5.0)), 0},
      {"bool_start_takes_float_path", list({i(1), i(2)}), b(true), ok(f(4.0)), 0},
      {"float_start", list({i(1), i(2)}), f(0.5), ok(f(3.5)), 0},
      {"big_int_beyond_doubles", list({f(0.5), ten_pow(400)}), std::nullopt, err(PyErrorKind::Overflow), 0},
      {"int_then_text", list({i(1), s("a")}), std::nullopt, operand_err("+"), 2},
      {"text_without_start", list({s("a")}), std::nullopt, operand_err("+"), 1},
      {"not_iterable", i(5), std::nullopt, type_err("object is not iterable"), 0},
  };
  for (const auto& c : cases) {
    PyResult got;
    EXPECT_EQ(steps_of([&] { got = py_sum(c.iterable, c.start); }), c.steps) << c.name;
    EXPECT_TRUE(matches(got, c.want)) << c.name;
  }
}

// A run of exact terms is summed on one common denominator: on mixed random lists, and at every
// work limit of each, the result and the count are those of adding term by term.
TEST(PyCollectionsTest, ExactSumsAgreeWithAddingTermByTerm) {
  // A fixed seed gives the same lists on each run, so a reported trial number can be reproduced.
  std::uint64_t state = 20261215;
  // A linear congruential generator that relies on unsigned wrap-around at 2^64. The low bits of
  // such a generator repeat quickly, so the result comes from the high ones. bound must not be
  // zero.
  auto next = [&state](std::uint64_t bound) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return (state >> 33) % bound;
  };
  for (int trial = 0; trial < 300; ++trial) {
    std::vector<Value> items;
    const std::uint64_t count = next(12);
    for (std::uint64_t k = 0; k < count; ++k) {
      // Lies between -1000 and 1000.
      const auto n = static_cast<std::int64_t>(next(2001)) - 1000;
      // Four of the eight outcomes fall to the default, so about half the terms are fractions,
      // with denominators from 1 to 1000. Division by 8 is exact in a double, so the Float terms
      // carry no rounding of their own.
      switch (next(8)) {
        case 0: items.push_back(i(n)); break;
        case 1: items.push_back(pow2(64 + next(40))); break;
        case 2: items.push_back(b(next(2) == 1)); break;
        case 3: items.push_back(f(static_cast<double>(n) / 8.0)); break;
        default: items.push_back(frac(n, static_cast<std::int64_t>(next(1000)) + 1)); break;
      }
    }
    const Value xs = make_list(items);
    // A Fraction start: an integer one would send a list of floats to the float path, which counts nothing.
    const Value start = next(3) == 0 ? frac(1, 3) : frac(0, 1);
    // The reference result: add from left to right with py_add and stop at the first failure. The
    // step difference has to be taken before py_sum runs, or its steps would be included.
    const std::uint64_t before = work_steps();
    PyResult folded(start);
    for (const Value& x : items)
      if (folded) folded = py_add(*folded, x);
    const std::uint64_t fold_steps = work_steps() - before;
    PyResult summed;
    EXPECT_EQ(steps_of([&] { summed = py_sum(xs, start); }), fold_steps) << "trial " << trial;
    // The lines below dereference both results, so the test must not go on without them.
    ASSERT_TRUE(summed && folded) << "trial " << trial;
    // py_eq treats equal numbers of different kinds as equal, so the kind needs a check of its
    // own.
    EXPECT_EQ(summed->kind(), folded->kind()) << "trial " << trial;
    EXPECT_TRUE(py_eq(*summed, *folded)) << "trial " << trial;
    const std::uint64_t saved = work_limit();
    // Each budget below the full cost has to fail, and the step that crosses the limit is counted
    // as well. With a cost of 3, the budgets 0, 1 and 2 stop after 1, 2 and 3 steps.
    for (std::uint64_t budget = 0; budget < fold_steps; ++budget) {
      // The limit is an absolute reading of the growing counter, not an allowance, so the budget
      // is added to the current count.
      set_work_limit(work_steps() + budget);
      const std::uint64_t at = work_steps();
      EXPECT_TRUE(matches(py_sum(xs, start), err(PyErrorKind::Unsupported, "work limit"))) << trial << " " << budget;
      EXPECT_EQ(work_steps() - at, budget + 1) << trial << " " << budget;
      // Both have to be undone before the next round: the limit stays in force until it is set
      // again, and the hit flag is not cleared by a later success.
      set_work_limit(saved);
      clear_work_limit_hit();
    }
  }
}

// The limit applies to the additions and comparisons that the builtins make.
TEST(PyCollectionsTest, WorkLimitStopsSumAndMax) {
  const std::uint64_t saved = work_limit();
  const Value xs = list({i(1), i(2), i(3), i(4)});
  // Four integers need four additions from the start 0 but three comparisons for max. A budget of
  // 2 stops both, and 3 is just enough for max.
  set_work_limit(work_steps() + 2);
  EXPECT_TRUE(matches(py_sum(xs), err(PyErrorKind::Unsupported, "work limit")));
  set_work_limit(work_steps() + 2);
  EXPECT_TRUE(matches(py_min_max(std::span<const Value>(&xs, 1), true), err(PyErrorKind::Unsupported, "work limit")));
  set_work_limit(work_steps() + 3);
  EXPECT_TRUE(matches(py_min_max(std::span<const Value>(&xs, 1), true), ok(i(4))));
  // The flag still records the two earlier overruns, although the limit was raised and the last
  // call succeeded.
  EXPECT_TRUE(work_limit_hit());
  set_work_limit(saved);
  clear_work_limit_hit();
}

// got is a finished result: the builtins run while the table is being built, and the loop only
// compares.
struct BuildCase {
  const char* name;
  PyResult got;
  Expect want;
};

TEST(PyCollectionsTest, ZipEnumerateReversedSetRange) {
  const Value zip_args[] = {list({i(1), i(2), i(3)}), s("ab")};
  const Value bad_zip[] = {list({i(1)}), i(5), none()};
  // enumerate moves on to a big integer after kMax, so the third index from kMax - 1 is 2^63.
  // range has to stop without overflowing: from kMax with step kMin it reaches kMax + kMin = -1,
  // and the next value would lie below kMin. From kMin to kMax it would hold 2^64 - 1 numbers,
  // which is refused. reversed treats é as one character although it has two bytes, and set keeps
  // 2 and 1 from {2, 1, 2.0, True}.
  const BuildCase cases[] = {
      {"zip_shortest", py_zip(zip_args), ok(list({tuple({i(1), s("a")}), tuple({i(2), s("b")})}))},
      {"zip_nothing", py_zip({}), ok(list())},
      {"zip_one", py_zip(std::span(zip_args, 1)), ok(list({tuple({i(1)}), tuple({i(2)}), tuple({i(3)})}))},
      {"zip_first_failure", py_zip(bad_zip), type_err("object is not iterable")},
      {"enumerate_from_one", py_enumerate(list({s("x"), s("y")}), 1),
       ok(list({tuple({i(1), s("x")}), tuple({i(2), s("y")})}))},
      {"enumerate_default_start", py_enumerate(s("ab")), ok(list({tuple({i(0), s("a")}), tuple({i(1), s("b")})}))},
      {"enumerate_past_int64", py_enumerate(list({s("x"), s("y"), s("z")}), kMax - 1),
       ok(list({tuple({i(kMax - 1), s("x")}), tuple({i(kMax), s("y")}), tuple({pow2(63), s("z")})}))},
      {"enumerate_from_most_negative", py_enumerate(list({s("x"), s("y")}), kMin),
       ok(list({tuple({i(kMin), s("x")}), tuple({i(kMin + 1), s("y")})}))},
      {"enumerate_not_iterable", py_enumerate(f(1.0)), type_err("object is not iterable")},
      {"reversed_tuple_gives_list", py_reversed(tuple({i(1), i(2), i(3)})), ok(list({i(3), i(2), i(1)}))},
      {"reversed_text", py_reversed(s("a\xC3\xA9")), ok(list({s("\xC3\xA9"), s("a")}))},
      {"reversed_dict_keys", py_reversed(dict({{i(1), i(0)}, {i(2), i(0)}})), ok(list({i(2), i(1)}))},
      {"reversed_not_iterable", py_reversed(none()), type_err("object is not iterable")},
      {"set_first_of_equals", py_set(list({i(2), i(1), f(2.0), b(true)})), ok(set({i(2), i(1)}))},
      {"set_of_text", py_set(s("abca")), ok(set({s("a"), s("b"), s("c")}))},
      {"set_not_iterable", py_set(i(1)), type_err("object is not iterable")},
      {"range_up", py_range(0, 5), ok(list({i(0), i(1), i(2), i(3), i(4)}))},
      {"range_down", py_range(5, 0, -2), ok(list({i(5), i(3), i(1)}))},
      {"range_empty", py_range(3, 3), ok(list())},
      {"range_wrong_direction", py_range(0, 3, -1), ok(list())},
      {"range_at_the_top", py_range(kMax - 2, kMax), ok(list({i(kMax - 2), i(kMax - 1)}))},
      {"range_widest_step", py_range(kMax, kMin, kMin), ok(list({i(kMax), i(-1)}))},
      {"range_step_zero", py_range(0, 3, 0), err(PyErrorKind::Value, "range() arg 3 must not be zero")},
      {"range_too_large", py_range(kMin, kMax), err(PyErrorKind::Unsupported, std::string(kBeyondSizeLimit))},
  };
  for (const auto& c : cases) EXPECT_TRUE(matches(c.got, c.want)) << c.name;
}

TEST(PyCollectionsTest, InPlaceAdd) {
  // A list on the left accepts a list or a tuple; a text or a set is refused, although both can be
  // iterated elsewhere.
  const struct {
    const char* name;
    Value left;
    Value right;
    Expect want;
  } cases[] = {
      {"list_list", list({i(1)}), list({i(4)}), ok(list({i(1), i(4)}))},
      {"list_tuple", list({i(1)}), tuple({i(5)}), ok(list({i(1), i(5)}))},
      {"list_text", list({i(1)}), s("ab"), operand_err("+")},
      {"list_set", list({i(1)}), set({i(2)}), operand_err("+")},
      {"tuple_tuple_is_new", tuple({i(1)}), tuple({i(2)}), ok(tuple({i(1), i(2)}))},
      {"ints", i(2), i(3), ok(i(5))},
      {"texts", s("a"), s("b"), ok(s("ab"))},
  };
  for (const auto& c : cases) EXPECT_TRUE(matches(py_iadd(c.left, c.right), c.want)) << c.name;
}

TEST(PyCollectionsTest, InPlaceAddExtendsTheListItself) {
  Value xs = list({i(1), i(2), i(3)});
  // Copying the Value shares the list, so ys shows whether += changed that list or made another
  // one.
  Value ys = xs;
  auto got = py_iadd(xs, list({i(4)}));
  ASSERT_TRUE(got);
  EXPECT_TRUE(same_record(*got, xs));
  EXPECT_TRUE(identical(ys, list({i(1), i(2), i(3), i(4)})));
  // With the list on both sides, the four elements present at the start are appended once, giving
  // eight; the loop must not follow the list as it grows.
  ASSERT_TRUE(py_iadd(xs, xs));
  EXPECT_TRUE(identical(ys, list({i(1), i(2), i(3), i(4), i(1), i(2), i(3), i(4)})));
  // A tuple must not change in place: the result is a new record, and t still holds its single
  // element.
  Value t = tuple({i(1)});
  auto grown = py_iadd(t, tuple({i(2)}));
  ASSERT_TRUE(grown);
  EXPECT_FALSE(same_record(*grown, t));
  EXPECT_TRUE(identical(t, tuple({i(1)})));
}

}  // namespace
}  // namespace collections_test
}  // namespace qv::py
