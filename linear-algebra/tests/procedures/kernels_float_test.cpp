// The floating-point kernels: correctly rounded sums (not left-to-right ones), exact products rounded
// once, zip's shortest-length pairing, the order in which arguments are read, the runtime's errors
// passed through, one counted step per product and none per sum, and the arguments left unchanged.
#include "procedures/common/kernels_float.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <span>
#include <vector>

#include "core_test_support.hpp"
#include "kernel_test_support.hpp"
#include "reading/kernels_access.hpp"
#include "py/arith.hpp"
#include "py/records.hpp"
#include "py/work.hpp"
#include "pymath/math.hpp"

namespace qv::la {
namespace kernels_float_test {
namespace {

using namespace qv::py;
using namespace qv::py::test;
// A value's description, where the capability tests' helpers describe outcomes under the same name.
using qv::py::test::describe;

using Kernel = PyResult (*)(std::span<const Value>);
PyResult vector_norm(std::span<const Value> a) { return la_compute_vector_norm(a[0]); }
PyResult frobenius_norm(std::span<const Value> a) { return la_compute_frobenius_norm(a[0]); }
PyResult dot(std::span<const Value> a) { return la_dot_product(a[0], a[1]); }
PyResult matrix_vector(std::span<const Value> a) { return la_multiply_matrix_vector(a[0], a[1]); }
PyResult matrix_matrix(std::span<const Value> a) { return la_multiply_matrices_float(a[0], a[1]); }
PyResult transpose(std::span<const Value> a) { return la_transpose_matrix(a[0]); }

struct KernelCase {
  const char* name;
  Kernel kernel;
  std::vector<Value> args;
  Expect want;
  std::uint64_t steps;  // one per product or square; fsum and sqrt count none
};

TEST(FloatKernelsTest, Results) {
  const KernelCase cases[] = {
      {"norm_of_3_4", vector_norm, {list({i(3), i(4)})}, ok(f(5.0)), 2},
      {"norm_of_empty", vector_norm, {list()}, ok(f(0.0)), 0},
      {"norm_of_tuple", vector_norm, {tuple({f(-1.0), i(0)})}, ok(f(1.0)), 2},
      // The square of 10^200 is no float, but its root is: the scaled sum, one more step per entry.
      {"norm_huge_int_scaled", vector_norm, {list({ten_pow(200)})}, ok(f(1e200)), 2},
      {"norm_of_text", vector_norm, {list({s("a")})}, operand_err("*"), 1},
      {"norm_not_iterable", vector_norm, {i(5)}, type_err("object is not iterable"), 0},

      {"frobenius_2x2", frobenius_norm, {list({list({i(1), i(2)}), list({i(2), i(1)})})}, ok(f(3.1622776601683795)), 4},
      {"frobenius_empty", frobenius_norm, {list()}, ok(f(0.0)), 0},
      {"frobenius_ragged", frobenius_norm, {list({list({i(3)}), list({i(0), i(4)})})}, ok(f(5.0)), 3},
      {"frobenius_row_not_iterable", frobenius_norm, {list({i(1), i(2)})}, type_err("object is not iterable"), 0},

      // The third entry of the longer vector has no partner.
      {"dot_shorter_sets_length", dot, {list({i(1), i(2), i(3)}), list({i(4), i(5)})}, ok(f(14.0)), 2},
      {"dot_empty", dot, {list(), list()}, ok(f(0.0)), 0},
      // Left to right this would be 0.6000000000000001.
      {"dot_correctly_rounded", dot, {list({f(0.1), f(0.2), f(0.3)}), list({i(1), i(1), i(1)})}, ok(f(0.6)), 3},
      // The exact product 3/10 is rounded once.
      {"dot_fraction_exact_product", dot, {list({frac(1, 10)}), list({i(3)})}, ok(f(0.3)), 1},
      {"dot_float_product", dot, {list({f(0.1)}), list({i(3)})}, ok(f(0.30000000000000004)), 1},
      {"dot_cancellation", dot, {list({f(1e100), f(1.0), f(-1e100)}), list({i(1), i(1), i(1)})}, ok(f(1.0)), 3},
      {"dot_complex_term", dot, {list({c(1.0, 1.0)}), list({i(1)})}, type_err("a number is required"), 1},
      {"dot_text_times_int", dot, {list({s("ab")}), list({i(2)})}, type_err("a number is required"), 1},
      {"dot_lists", dot, {list({list()}), list({list()})}, operand_err("*"), 1},
      {"dot_not_iterable", dot, {list({i(1)}), i(2)}, type_err("object is not iterable"), 0},

      {"matrix_vector_2x2", matrix_vector, {list({list({i(1), i(2)}), list({i(3), i(4)})}), list({i(1), i(1)})},
       ok(list({f(3.0), f(7.0)})), 4},
      // No row is visited, so x is never read.
      {"matrix_vector_no_rows", matrix_vector, {list(), i(5)}, ok(list()), 0},
      {"matrix_vector_short_row", matrix_vector, {list({list({i(2)})}), list({i(3), i(9)})}, ok(list({f(6.0)})), 1},

      {"matrix_matrix_2x2", matrix_matrix,
       {list({list({i(1), i(2)}), list({i(3), i(4)})}), list({list({i(5), i(6)}), list({i(7), i(8)})})},
       ok(list({list({f(19.0), f(22.0)}), list({f(43.0), f(50.0)})})), 8},
      {"matrix_matrix_b_empty", matrix_matrix, {list({list({i(1), i(2)})}), list()}, ok(list({list()})), 0},
      // The columns of B are formed before A is looked at.
      {"matrix_matrix_b_not_iterable", matrix_matrix, {list(), i(1)}, type_err("object is not iterable"), 0},
      {"matrix_matrix_shortest_b_row", matrix_matrix,
       {list({list({i(1), i(1)})}), list({list({i(2), i(3)}), list({i(4)})})}, ok(list({list({f(6.0)})})), 2},

      // Entries are shared, not converted: integers stay integers.
      {"transpose_2x3", transpose, {list({list({i(1), i(2), i(3)}), list({i(4), i(5), i(6)})})},
       ok(list({list({i(1), i(4)}), list({i(2), i(5)}), list({i(3), i(6)})})), 0},
      {"transpose_ragged", transpose, {list({list({i(1), i(2), i(3)}), list({i(4), i(5)})})},
       ok(list({list({i(1), i(4)}), list({i(2), i(5)})})), 0},
      {"transpose_empty", transpose, {list()}, ok(list()), 0},
      {"transpose_tuple_rows", transpose, {tuple({tuple({frac(1, 2)}), tuple({f(2.5)})})},
       ok(list({list({frac(1, 2), f(2.5)})})), 0},
  };
  for (const auto& c : cases) {
    std::vector<Value> before;
    for (const Value& arg : c.args) before.push_back(deep_copy(arg));
    const std::uint64_t start = work_steps();
    PyResult got = c.kernel(c.args);
    EXPECT_EQ(work_steps() - start, c.steps) << c.name;
    EXPECT_TRUE(matches(got, c.want)) << c.name;
    for (std::size_t k = 0; k < c.args.size(); ++k)
      EXPECT_TRUE(identical(c.args[k], before[k])) << c.name << " argument " << k << " now " << describe(c.args[k]);
  }
}

struct ScaledNormCase {
  const char* name;
  std::vector<double> entries;
  double norm;
};

// Entries whose squares overflow or underflow: the norm is the one of the entries scaled to near 1,
// scaled back, so it is right wherever it is a float; a Frobenius norm of the same entries agrees.
TEST(FloatKernelsTest, NormsKeepAScale) {
  const ScaledNormCase cases[] = {
      {"3 2^600 and 4 2^600", {3 * 0x1p600, 4 * 0x1p600}, 5 * 0x1p600},
      {"3 2^-520 and 4 2^-520", {3 * 0x1p-520, 4 * 0x1p-520}, 5 * 0x1p-520},
      {"squares in part subnormal", {3e-160, 4e-160}, 5e-160},
      // Every square underflows: the norm is still that of a nonzero vector.
      {"every square underflows", {3e-170, 4e-170}, 5.0000000000000001e-170},
      {"a square just above the smallest", {0x1p-537}, 0x1p-537},
      {"largest float", {1.7976931348623157e308, 0.0}, 1.7976931348623157e308},
      {"three of 1e308", {1e308, 1e308, 1e308}, 1.7320508075688772e308},
      {"beyond the largest float", {1.5e308, 1.5e308}, kInf},
      {"tiny beside zero", {0.0, -2e-160, 0.0}, 2e-160},
      {"ordinary entries unchanged", {0.1, 0.2, 0.3}, 0.37416573867739417},
      {"zeros", {0.0, -0.0}, 0.0},
  };
  for (const auto& c : cases) {
    std::vector<Value> v;
    for (double x : c.entries) v.push_back(f(x));
    const Value vector = make_list(std::vector<Value>(v));
    EXPECT_TRUE(matches(la_compute_vector_norm(vector), ok(f(c.norm)))) << c.name;
    const Value matrix = list({make_list(std::vector<Value>(v))});
    EXPECT_TRUE(matches(la_compute_frobenius_norm(matrix), ok(f(c.norm)))) << c.name << " (Frobenius)";
  }
  // A working column of rounding residue alone keeps the norm 0; squares in part normal still count.
  EXPECT_TRUE(matches(la_compute_residue_norm(list({f(3e-170), f(4e-170)})), ok(f(0.0))));
  EXPECT_TRUE(matches(la_compute_residue_norm(list({f(3e-160), f(4e-160)})), ok(f(5e-160))));
}

// The scaled path is exact in its powers of two: scaling the entries by 2^k scales the norm by 2^k.
TEST(FloatKernelsTest, ScaledNormsFollowPowersOfTwo) {
  std::mt19937_64 rng(26);
  std::uniform_real_distribution<double> entry(-1.0, 1.0);
  for (int trial = 0; trial < 50; ++trial) {
    std::vector<double> x(1 + trial % 7);
    for (double& e : x) e = entry(rng);
    auto norm_of = [&x](double scale) {
      std::vector<Value> v;
      for (double e : x) v.push_back(f(e * scale));
      return la_compute_vector_norm(make_list(std::vector<Value>(v)))->float_value();
    };
    const double at_one = norm_of(1.0);
    EXPECT_EQ(norm_of(0x1p-520), at_one * 0x1p-520) << trial;
    EXPECT_EQ(norm_of(0x1p600), at_one * 0x1p600) << trial;
  }
}

// The results are new lists: the transpose of a one-row matrix shares entries, not rows.
TEST(FloatKernelsTest, ResultsAreNewLists) {
  const Value row = list({i(7)});
  const Value A = list({row});
  PyResult got = la_transpose_matrix(A);
  ASSERT_TRUE(got);
  ASSERT_EQ(seq_record(*got).items.size(), 1u);
  EXPECT_FALSE(same_record(seq_record(*got).items[0], row));
  EXPECT_FALSE(same_record(*got, A));
}

// The double fast paths of the matrix product and the Frobenius norm against the value-level product it stands in for:
// the same Floats bit for bit (NaN, infinities, signed zeros and cancellation included), the same
// steps, and the same end at every work limit; Ints at the edge of the fast path and beyond it.
TEST(FloatProduct, PlainDoublesAgreeWithTheValueLevelProduct) {
  auto value_level = [](const Value& A, const Value& B) {
    return kernel_access::multiply_rows_by_columns(A, B, [](std::vector<Value> terms) {
      return pymath::py_fsum(make_list(std::move(terms)));
    });
  };
  std::mt19937_64 random(99);
  auto entry = [&random]() -> Value {
    switch (random() % 8) {
      case 0: return i(static_cast<std::int64_t>(random() % 200) - 100);
      case 1: return i((std::int64_t{1} << 26) - 1 - static_cast<std::int64_t>(random() % 2) * ((std::int64_t{1} << 27) - 2));
      case 2: return i(std::int64_t{1} << 40);  // beyond the fast path: the value-level product
      case 3: {
        static const double specials[] = {-0.0, 0.0, INFINITY, -INFINITY, NAN, 1e308, 5e-324, 1e-300};
        return f(specials[random() % 8]);
      }
      default: return f(std::ldexp(static_cast<double>(random() % 2000001) - 1000000.0, static_cast<int>(random() % 40) - 20));
    }
  };
  auto matrix = [&](std::size_t rows, std::size_t cols) {
    std::vector<Value> out;
    for (std::size_t r = 0; r < rows; ++r) {
      std::vector<Value> row;
      for (std::size_t c = 0; c < cols; ++c) row.push_back(entry());
      out.push_back(make_list(std::move(row)));
    }
    return make_list(std::move(out));
  };
  // The Frobenius norm on the runtime's values: the same matrix with Tuple rows, which the double
  // fast path does not take (its scaled path included, where the literal sum leaves the float range).
  auto value_level_norm = [](const Value& A) -> PyResult {
    std::vector<Value> rows;
    for (const Value& row : seq_record(A).items) rows.push_back(make_tuple(std::vector<Value>(seq_record(row).items)));
    return la_compute_frobenius_norm(make_list(std::move(rows)));
  };
  for (int trial = 0; trial < 500; ++trial) {
    const std::size_t m = 1 + random() % 6, k = 1 + random() % 6, p = 1 + random() % 6;
    const Value A = matrix(m, k), B = matrix(k, p);
    {
      std::uint64_t start = work_steps();
      const PyResult norm = la_compute_frobenius_norm(A);
      const std::uint64_t norm_steps = work_steps() - start;
      start = work_steps();
      const PyResult reference = value_level_norm(A);
      ASSERT_EQ(norm_steps, work_steps() - start) << trial;
      ASSERT_EQ(norm.has_value(), reference.has_value()) << trial;
      if (norm) ASSERT_TRUE(identical(*norm, *reference)) << describe(*norm) << " against " << describe(*reference);
      else ASSERT_EQ(norm.error(), reference.error());
    }
    for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{k * p - 1}, std::uint64_t{k * p}, std::uint64_t{m * k * p}}) {
      struct Outcome {
        PyResult result;
        std::uint64_t steps;
        bool hit;
      };
      auto run = [&](auto&& kernel) {
        const std::uint64_t start = work_steps();
        clear_work_limit_hit();
        set_work_limit(start + budget);
        PyResult r = kernel(A, B);
        set_work_limit(UINT64_MAX);
        Outcome out{std::move(r), work_steps() - start, work_limit_hit()};
        clear_work_limit_hit();
        return out;
      };
      const Outcome fast = run(la_multiply_matrices_float);
      const Outcome reference = run(value_level);
      ASSERT_EQ(fast.steps, reference.steps) << trial;
      ASSERT_EQ(fast.hit, reference.hit) << trial;
      ASSERT_EQ(fast.result.has_value(), reference.result.has_value()) << trial;
      if (fast.result) ASSERT_TRUE(identical(*fast.result, *reference.result)) << describe(*fast.result) << " against " << describe(*reference.result);
      else ASSERT_EQ(fast.result.error(), reference.result.error());
    }
  }
}

// The double fast paths of the vector norm and the dot product against the runtime's values (the
// same entries in Tuples, which those paths do not take), and the norm of doubles against the List
// of their Floats: the same Floats bit for bit, the same steps, and the same end at every work limit.
TEST(FloatVector, PlainDoublesAgreeWithTheValueLevelNormAndDot) {
  std::mt19937_64 random(2026);
  auto entry = [&random]() -> Value {
    switch (random() % 8) {
      case 0: return i(static_cast<std::int64_t>(random() % 200) - 100);
      case 1: return i((std::int64_t{1} << 26) - 1 - static_cast<std::int64_t>(random() % 2) * ((std::int64_t{1} << 27) - 2));
      case 2: return i(std::int64_t{1} << 40);  // beyond the fast paths
      case 3: {
        static const double specials[] = {-0.0, 0.0, INFINITY, -INFINITY, NAN, 1e308, 5e-324, 1e-300};
        return f(specials[random() % 8]);
      }
      default: return f(std::ldexp(static_cast<double>(random() % 2000001) - 1000000.0, static_cast<int>(random() % 80) - 40));
    }
  };
  struct Outcome {
    PyResult result;
    std::uint64_t steps;
    bool hit;
  };
  auto run = [](std::uint64_t budget, auto&& kernel) {
    const std::uint64_t start = work_steps();
    clear_work_limit_hit();
    set_work_limit(budget == UINT64_MAX ? UINT64_MAX : start + budget);
    PyResult r = kernel();
    set_work_limit(UINT64_MAX);
    Outcome out{std::move(r), work_steps() - start, work_limit_hit()};
    clear_work_limit_hit();
    return out;
  };
  auto expect_same = [](const Outcome& fast, const Outcome& reference, int trial) {
    ASSERT_EQ(fast.steps, reference.steps) << trial;
    ASSERT_EQ(fast.hit, reference.hit) << trial;
    ASSERT_EQ(fast.result.has_value(), reference.result.has_value()) << trial;
    if (fast.result) ASSERT_TRUE(identical(*fast.result, *reference.result)) << describe(*fast.result) << " against " << describe(*reference.result);
    else ASSERT_EQ(fast.result.error(), reference.result.error());
  };
  for (int trial = 0; trial < 1000; ++trial) {
    const std::size_t n = 1 + random() % 8;
    std::vector<Value> a, b;
    for (std::size_t k = 0; k < n; ++k) a.push_back(entry());
    for (std::size_t k = 0; k < n + random() % 2; ++k) b.push_back(entry());
    const Value u = make_list(a), v = make_list(b), u_tuple = make_tuple(a), v_tuple = make_tuple(b);
    for (std::uint64_t budget : {std::uint64_t{0}, std::uint64_t{n - 1}, std::uint64_t{n}, UINT64_MAX}) {
      expect_same(run(budget, [&] { return la_compute_vector_norm(u); }),
                  run(budget, [&] { return la_compute_vector_norm(u_tuple); }), trial);
      expect_same(run(budget, [&] { return la_dot_product(u, v); }),
                  run(budget, [&] { return la_dot_product(u_tuple, v_tuple); }), trial);
    }
    // The norm from doubles alone against the List of the same Floats.
    std::vector<double> doubles;
    std::vector<Value> floats;
    for (const Value& x : a) {
      doubles.push_back(x.is(py::ValueKind::Float) ? x.float_value() : static_cast<double>(x.int_value()));
      floats.push_back(f(doubles.back()));
    }
    const Value float_list = make_list(floats);
    for (std::uint64_t budget : {std::uint64_t{n - 1}, UINT64_MAX})
      expect_same(run(budget, [&] { return la_compute_vector_norm_of_doubles(doubles); }),
                  run(budget, [&] { return la_compute_vector_norm(float_list); }), trial);
  }
}

// An fsum that overflows ends the product with the Overflow error right after its entry's products.
TEST(FloatProduct, AnOverflowingSumEndsAfterItsOwnProducts) {
  const Value A = list({list({f(1.0), f(2.0)}), list({f(1e308), f(1e308)}), list({f(3.0), f(4.0)})});
  const Value B = list({list({f(1.0), f(1.0)}), list({f(1.0), f(1.0)})});
  const std::uint64_t start = work_steps();
  const PyResult r = la_multiply_matrices_float(A, B);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), (PyError{PyErrorKind::Overflow, "intermediate overflow in fsum"}));
  EXPECT_EQ(work_steps() - start, 6u);  // row 0 (2 entries of 2 products), then the first entry of row 1
}

}  // namespace
}  // namespace kernels_float_test
}  // namespace qv::la
