// The exact kernels: results as exact Fractions, pivot choice among ties, the two singular refusals,
// the runtime's own errors passed through, the work steps a call counts, and the caller's matrices
// unchanged after every call (same row objects, same entries).
#include "procedures/common/kernels_exact.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

#include "core_test_support.hpp"
#include "kernel_test_support.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/iter.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace kernels_exact_test {
namespace {

using namespace qv::py;
using namespace qv::py::test;
// A value's description, where the capability tests' helpers describe outcomes under the same name.
using qv::py::test::describe;

// A matrix of integer-valued Fractions, as la_make_exact_matrix would hand it over.
Value fm(std::initializer_list<std::initializer_list<std::int64_t>> rows) {
  std::vector<Value> out;
  for (const auto& row : rows) {
    std::vector<Value> entries;
    for (std::int64_t x : row) entries.push_back(frac(x, 1));
    out.push_back(make_list(std::move(entries)));
  }
  return make_list(std::move(out));
}
Value fv(std::initializer_list<std::int64_t> xs) {
  std::vector<Value> entries;
  for (std::int64_t x : xs) entries.push_back(frac(x, 1));
  return make_list(std::move(entries));
}
Value ints(std::initializer_list<std::int64_t> xs) {
  std::vector<Value> entries;
  for (std::int64_t x : xs) entries.push_back(i(x));
  return make_list(std::move(entries));
}
Value reduced(Value matrix, Value pivots) { return tuple({std::move(matrix), std::move(pivots)}); }

// A deep copy of an argument and the row objects it held, to show afterwards that nothing was
// written: neither a row replaced nor an entry changed.
struct Snapshot {
  Value copy;
  std::vector<Value> rows;
};
Snapshot snapshot(const Value& v) {
  Snapshot s{deep_copy(v), {}};
  if (v.is(ValueKind::List)) s.rows = seq_record(v).items;
  return s;
}
::testing::AssertionResult unchanged(const Value& v, const Snapshot& s) {
  if (!identical(v, s.copy)) return ::testing::AssertionFailure() << "now " << describe(v);
  for (std::size_t k = 0; k < s.rows.size(); ++k)
    if (s.rows[k].is(ValueKind::List) && !same_record(seq_record(v).items[k], s.rows[k]))
      return ::testing::AssertionFailure() << "row " << k << " was replaced";
  return ::testing::AssertionSuccess();
}

using Kernel = PyResult (*)(std::span<const Value>);
PyResult determinant(std::span<const Value> a) { return la_compute_determinant(a[0]); }
PyResult rref(std::span<const Value> a) { return la_compute_rref(a[0]); }
PyResult rank(std::span<const Value> a) { return la_compute_rank(a[0]); }
PyResult solve(std::span<const Value> a) { return la_solve_square_system(a[0], a[1]); }
PyResult invert(std::span<const Value> a) { return la_invert_matrix(a[0]); }
PyResult multiply(std::span<const Value> a) { return la_multiply_matrices(a[0], a[1]); }

struct KernelCase {
  const char* name;
  Kernel kernel;
  std::vector<Value> args;
  Expect want;
  std::optional<std::uint64_t> steps;  // the work steps the call counts, where pinned
};

TEST(ExactKernelsTest, Results) {
  const Expect singular_system = err(PyErrorKind::Value, std::string(kSingularSystem));
  const Expect singular_matrix = err(PyErrorKind::Value, std::string(kSingularMatrix));
  const KernelCase cases[] = {
      // Column 0 takes row 1 (abs 3 > abs 1): one exchange. Steps: one < of the pivot search,
      // d * pivot twice, c + 1 twice, one quotient, two products and two differences.
      {"det_exchange", determinant, {fm({{1, 2}, {3, 4}})}, ok(frac(-2, 1)), 10},
      {"det_tie_keeps_first_row", determinant, {fm({{-2, 1}, {2, 3}})}, ok(frac(-8, 1)), 10},
      {"det_zero_column_returns_at_once", determinant, {fm({{0, 1}, {0, 2}})}, ok(frac(0, 1)), 1},
      {"det_permutation", determinant, {fm({{0, 1}, {1, 0}})}, ok(frac(-1, 1)), std::nullopt},
      {"det_no_rows", determinant, {list()}, ok(frac(1, 1)), 0},
      {"det_fractions", determinant, {list({list({frac(1, 2), frac(1, 3)}), list({frac(1, 4), frac(1, 5)})})},
       ok(frac(1, 60)), std::nullopt},
      {"det_hilbert_3",
       determinant,
       {list({list({frac(1, 1), frac(1, 2), frac(1, 3)}), list({frac(1, 2), frac(1, 3), frac(1, 4)}),
              list({frac(1, 3), frac(1, 4), frac(1, 5)})})},
       ok(frac(1, 2160)),
       std::nullopt},
      {"det_singular_3", determinant, {fm({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}})}, ok(frac(0, 1)), std::nullopt},
      // Only the first n entries of each row are read.
      {"det_reads_n_entries", determinant, {fm({{1, 2, 99}, {3, 4, 99}})}, ok(frac(-2, 1)), std::nullopt},
      {"det_short_row", determinant, {fm({{1, 2}, {3}})}, err(PyErrorKind::Index), std::nullopt},
      {"det_text_entry", determinant, {list({list({frac(1, 1), s("a")}), fv({3, 4})})}, operand_err("-"),
       std::nullopt},

      // Column 2 is never examined: both rows have their pivots by then.
      {"rref_stops_when_rows_run_out", rref, {fm({{0, 2, 4}, {1, 1, 1}})},
       ok(reduced(fm({{1, 0, -1}, {0, 1, 2}}), ints({0, 1}))), 15},
      {"rref_rank_deficient", rref, {fm({{1, 2}, {2, 4}})}, ok(reduced(fm({{1, 2}, {0, 0}}), ints({0}))), 8},
      {"rref_zero_matrix", rref, {fm({{0, 0}, {0, 0}})}, ok(reduced(fm({{0, 0}, {0, 0}}), ints({}))), 2},
      {"rref_skips_pivotless_column", rref, {fm({{0, 1, 2}, {0, 2, 5}})},
       ok(reduced(fm({{0, 1, 0}, {0, 0, 1}}), ints({1, 2}))), std::nullopt},
      {"rref_no_rows", rref, {list()}, err(PyErrorKind::Index), std::nullopt},
      {"rank_rank_deficient", rank, {fm({{1, 2}, {2, 4}})}, ok(i(1)), 8},
      {"rank_zero_matrix", rank, {fm({{0, 0, 0}})}, ok(i(0)), std::nullopt},
      {"rank_full_wide", rank, {fm({{1, 2, 3}, {4, 5, 6}})}, ok(i(2)), std::nullopt},

      // Two concatenations build the augmented rows; the reduction of [[2, 1, 3], [1, 3, 5]] costs 21.
      {"solve_unique", solve, {fm({{2, 1}, {1, 3}}), fv({3, 5})}, ok(list({frac(4, 5), frac(7, 5)})), 23},
      {"solve_singular_inconsistent", solve, {fm({{1, 1}, {1, 1}}), fv({1, 2})}, singular_system, std::nullopt},
      {"solve_singular_consistent", solve, {fm({{1, 1}, {1, 1}}), fv({1, 1})}, singular_system, std::nullopt},
      {"solve_three", solve, {fm({{1, 1, 1}, {0, 2, 5}, {2, 5, -1}}), fv({6, -4, 27})},
       ok(list({frac(5, 1), frac(3, 1), frac(-2, 1)})), std::nullopt},

      {"invert_two", invert, {fm({{1, 2}, {3, 4}})},
       ok(list({list({frac(-2, 1), frac(1, 1)}), list({frac(3, 2), frac(-1, 2)})})), std::nullopt},
      {"invert_singular", invert, {fm({{1, 2}, {2, 4}})}, singular_matrix, std::nullopt},
      {"invert_one", invert, {fm({{4}})}, ok(list({list({frac(1, 4)})})), std::nullopt},
      {"invert_zero", invert, {fm({{0}})}, singular_matrix, std::nullopt},

      // Two products and two additions from Fraction(0); the sum is a Fraction although the
      // products are Ints.
      {"multiply_ints_give_fraction", multiply, {list({ints({1, 2})}), list({ints({3}), ints({4})})},
       ok(list({list({frac(11, 1)})})), 4},
      {"multiply_fractions", multiply,
       {list({list({frac(1, 2), frac(1, 3)})}), list({list({frac(2, 1), frac(0, 1)}), list({frac(3, 1), frac(1, 1)})})},
       ok(list({list({frac(2, 1), frac(1, 3)})})), std::nullopt},
      {"multiply_no_columns", multiply, {list({ints({1, 2})}), list()}, ok(list({list()})), 0},
      {"multiply_b_not_iterable", multiply, {list(), i(3)}, type_err("object is not iterable"), 0},
  };
  for (const auto& c : cases) {
    std::vector<Snapshot> before;
    for (const Value& arg : c.args) before.push_back(snapshot(arg));
    const std::uint64_t start = work_steps();
    PyResult got = c.kernel(c.args);
    const std::uint64_t steps = work_steps() - start;
    EXPECT_TRUE(matches(got, c.want)) << c.name;
    if (c.steps) {
      EXPECT_EQ(steps, *c.steps) << c.name;
    }
    for (std::size_t k = 0; k < c.args.size(); ++k)
      EXPECT_TRUE(unchanged(c.args[k], before[k])) << c.name << " argument " << k;
  }
}

// k typed at 1e300: k 10^300 exactly, as la_make_exact reads it.
Value big(std::int64_t k) { return *la_make_exact(Value::float64(static_cast<double>(k) * 1e300), s("A")); }

Value at_1e300(std::initializer_list<std::initializer_list<std::int64_t>> rows) {
  std::vector<Value> out;
  for (const auto& row : rows) {
    std::vector<Value> entries;
    for (std::int64_t x : row) entries.push_back(big(x));
    out.push_back(make_list(std::move(entries)));
  }
  return make_list(std::move(out));
}

// A matrix far from 1 in size is solved and ranked divided by its decimal order: the same exact
// answers as its unscaled twin's, scaled back exactly, and the same refusals.
TEST(ExactKernelsTest, MatricesFarFromOneAnswerAsTheirTwins) {
  auto divided = [](std::int64_t n, std::int64_t d) { return *py_truediv(frac(n, d), big(1)); };
  EXPECT_TRUE(matches(la_solve_square_system(at_1e300({{2, 1}, {1, 3}}), fv({3, 5})),
                      ok(list({divided(4, 5), divided(7, 5)}))));
  EXPECT_TRUE(matches(la_solve_square_system(at_1e300({{1, 1}, {1, 1}}), fv({1, 2})),
                      err(PyErrorKind::Value, std::string(kSingularSystem))));
  // Each column is divided by its own order: [A | b] with A at 1e300 and b near 1.
  EXPECT_TRUE(matches(la_compute_rank(list({list({big(1), frac(2, 1)}), list({big(2), frac(4, 1)})})), ok(i(1))));
  EXPECT_TRUE(matches(la_compute_rank(list({list({big(1), frac(2, 1)}), list({big(2), frac(5, 1)})})), ok(i(2))));
  EXPECT_TRUE(matches(la_compute_rank(at_1e300({{1, 2}, {2, 4}})), ok(i(1))));
}

// Under a step limit the kernel stops in the middle with the runtime's error, and the caller's
// matrix is still as it was.
TEST(ExactKernelsTest, WorkLimitStopsMidway) {
  const Value A = fm({{1, 2}, {3, 4}});
  const Snapshot before = snapshot(A);
  const std::uint64_t saved = work_limit();
  set_work_limit(work_steps() + 5);
  PyResult got = la_compute_determinant(A);
  set_work_limit(saved);
  clear_work_limit_hit();
  EXPECT_TRUE(matches(got, err(PyErrorKind::Unsupported, "work limit")));
  EXPECT_TRUE(unchanged(A, before));
}

TEST(ExactKernelsTest, Range) {
  struct Case {
    const char* name;
    std::int64_t start, stop, step;
    std::vector<std::int64_t> want;
  };
  const Case cases[] = {
      {"up", 2, 5, 1, {2, 3, 4}},
      {"empty", 3, 3, 1, {}},
      {"stop_below_start", 5, 2, 1, {}},
      {"down", 5, 2, -1, {5, 4, 3}},
      {"stride", 0, 7, 3, {0, 3, 6}},
  };
  for (const auto& c : cases) {
    std::vector<std::int64_t> got;
    for (const Value& v : la_make_range(c.start, c.stop, c.step)) got.push_back(v.int_value());
    EXPECT_EQ(got, c.want) << c.name;
  }
}

// The key reads the working matrix itself, not a copy: a row exchanged after the key was made is
// what the key sees.
TEST(ExactKernelsTest, PivotKeyReadsTheLiveMatrix) {
  const Value M = list({list({frac(-3, 2)}), list({frac(1, 1)})});
  const Value key = la_pivot_key(M, 0);
  const Value zero = i(0);
  EXPECT_TRUE(matches(py_call(key, std::span<const Value>(&zero, 1)), ok(frac(3, 2))));
  seq_record(M).items[0] = list({frac(-7, 1)});
  EXPECT_TRUE(matches(py_call(key, std::span<const Value>(&zero, 1)), ok(frac(7, 1))));
  const Value row_beyond = i(2);
  EXPECT_TRUE(matches(py_call(key, std::span<const Value>(&row_beyond, 1)), err(PyErrorKind::Index)));
}

}  // namespace
}  // namespace kernels_exact_test
}  // namespace qv::la
