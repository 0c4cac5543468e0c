// The fraction-free kernels against the classical ones on random matrices: the same results, the
// same work steps, and the same end at every work limit (error, counter and flag). The matrices
// cover sizes 1 to 10, integer, decimal and fraction entries, entries made exact from floats
// (negative zeros among them), entries too large for machine words, singular and rank-deficient
// matrices and sparse zero patterns. Each test also checks that the fast path was the one taken.
#include "procedures/common/kernels_fraction_free.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core_test_support.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "exact/integer_matrix.hpp"
#include "procedures/common/kernels_exact_classical.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/work.hpp"
#include "work_run_support.hpp"

namespace qv::la {
namespace kernels_fraction_free_test {
namespace {

using namespace qv::py;
using namespace qv::py::test;
// A value's description, where the capability tests' helpers describe outcomes under the same name.
using qv::py::test::describe;

// How the entries of a random matrix are drawn.
enum class Entries { Integers, Decimals, Fractions, FromFloats, Large, Mixed };
constexpr Entries kAllEntries[] = {Entries::Integers, Entries::Decimals, Entries::Fractions,
                                   Entries::FromFloats, Entries::Large, Entries::Mixed};

// How the rows relate to each other.
enum class Shape { Random, Sparse, Singular, LowRank };
constexpr Shape kAllShapes[] = {Shape::Random, Shape::Sparse, Shape::Singular, Shape::LowRank};

// The second argument of a kernel: none, a vector b, a matrix B with as many rows as A has columns,
// or an exponent k.
enum class Second { None, Vector, Matrix, Exponent };

class MatrixSource {
 public:
  explicit MatrixSource(std::uint64_t seed) : random_(seed) {}

  std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(random_() % static_cast<std::uint64_t>(n)); }
  std::int64_t between(std::int64_t lo, std::int64_t hi) { return lo + below(hi - lo + 1); }

  Value entry(Entries kind) {
    switch (kind) {
      case Entries::Integers: return frac(between(-9, 9), 1);
      case Entries::Decimals: return frac(between(-9999, 9999), 1000);
      case Entries::Fractions: return frac(between(-20, 20), between(1, 12));
      case Entries::FromFloats: {
        static constexpr double kFloats[] = {-0.0, 0.0, 0.1, -2.5, 1e-300, 3.0, 1.0 / 3.0, -7.25, 1e22, 0.3};
        auto exact = la_make_exact(f(kFloats[below(10)]), s("A"));
        return *exact;
      }
      case Entries::Large: {
        // Up to 2^90 over up to 2^70: past every machine word from the first step.
        Mpz n = mpz_pow2(static_cast<unsigned long>(between(40, 90)), between(-1000, 1000));
        if (below(2) == 0) mpz_neg(n.get(), n.get());
        Mpz d = mpz_pow2(static_cast<unsigned long>(between(0, 70)), between(1, 99));
        return frac(n, d);
      }
      case Entries::Mixed: return entry(kAllEntries[below(5)]);
    }
    return frac(0, 1);
  }

  std::vector<std::vector<Value>> grid(std::size_t rows, std::size_t cols, Entries kind, Shape shape) {
    std::vector<std::vector<Value>> g(rows, std::vector<Value>(cols));
    for (auto& row : g)
      for (auto& x : row) x = (shape == Shape::Sparse && below(3) != 0) ? frac(0, 1) : entry(kind);
    if (shape == Shape::Singular && rows >= 2) {
      // One row a multiple of another, or a zero column.
      const auto a = static_cast<std::size_t>(below(static_cast<std::int64_t>(rows)));
      const auto b = (a + 1 + static_cast<std::size_t>(below(static_cast<std::int64_t>(rows - 1)))) % rows;
      const Value m = frac(between(-3, 3), between(1, 4));
      for (std::size_t j = 0; j < cols; ++j) g[b][j] = *py_mul(g[a][j], m);
    } else if (shape == Shape::Singular) {
      for (auto& row : g) row[static_cast<std::size_t>(below(static_cast<std::int64_t>(cols)))] = frac(0, 1);
    }
    if (shape == Shape::LowRank) {
      // Every row a combination of k random rows.
      const std::size_t k = 1 + static_cast<std::size_t>(below(static_cast<std::int64_t>(std::max<std::size_t>(1, rows / 2))));
      std::vector<std::vector<Value>> basis(k, std::vector<Value>(cols));
      for (auto& row : basis)
        for (auto& x : row) x = entry(kind);
      for (auto& row : g)
        for (std::size_t j = 0; j < cols; ++j) {
          Value sum = frac(0, 1);
          for (std::size_t t = 0; t < k; ++t) sum = *py_add(sum, *py_mul(basis[t][j], frac(between(-2, 2), 1)));
          row[j] = sum;
        }
    }
    return g;
  }

  Value matrix(std::size_t rows, std::size_t cols, Entries kind, Shape shape) {
    std::vector<Value> out;
    for (auto& row : grid(rows, cols, kind, shape)) out.push_back(make_list(std::move(row)));
    return make_list(std::move(out));
  }

  Value vector(std::size_t n, Entries kind) {
    std::vector<Value> out;
    for (std::size_t k = 0; k < n; ++k) out.push_back(entry(kind));
    return make_list(std::move(out));
  }

  Value second(Second what, std::size_t rows, std::size_t cols, Entries kind, Shape shape) {
    switch (what) {
      case Second::None: return Value();
      case Second::Vector: return vector(rows, kind);
      case Second::Matrix: return matrix(cols, static_cast<std::size_t>(between(1, 10)), kind, shape);
      case Second::Exponent: return i(between(0, 6));
    }
    return Value();
  }

 private:
  std::mt19937_64 random_;
};

struct KernelPair {
  const char* name;
  bool square;
  Second second;
  std::function<std::optional<PyResult>(const Value&, const Value&)> fast;
  std::function<PyResult(const Value&, const Value&)> classical;
};

const KernelPair kKernels[] = {
    {"determinant", true, Second::None, [](const Value& A, const Value&) { return la_compute_determinant_fraction_free(A); },
     [](const Value& A, const Value&) { return la_compute_determinant_classical(A); }},
    {"rref", false, Second::None, [](const Value& A, const Value&) { return la_compute_rref_fraction_free(A); },
     [](const Value& A, const Value&) { return la_compute_rref_classical(A); }},
    {"rank", false, Second::None, [](const Value& A, const Value&) { return la_compute_rank_fraction_free(A); },
     [](const Value& A, const Value&) { return la_compute_rank_classical(A); }},
    {"solve", true, Second::Vector, [](const Value& A, const Value& b) { return la_solve_square_system_fraction_free(A, b); },
     [](const Value& A, const Value& b) { return la_solve_square_system_classical(A, b); }},
    {"inverse", true, Second::None, [](const Value& A, const Value&) { return la_invert_matrix_fraction_free(A); },
     [](const Value& A, const Value&) { return la_invert_matrix_classical(A); }},
    {"product", false, Second::Matrix,
     [](const Value& A, const Value& B) { return la_multiply_matrices_fraction_free(A, B); },
     [](const Value& A, const Value& B) { return la_multiply_matrices_classical(A, B); }},
    {"power", true, Second::Exponent,
     [](const Value& A, const Value& k) { return la_power_matrix_fraction_free(A, k.int_value(), PowerOrder::Squaring); },
     [](const Value& A, const Value& k) { return la_power_matrix_classical(A, k.int_value()); }},
    {"successive_power", true, Second::Exponent,
     [](const Value& A, const Value& k) {
       return la_power_matrix_fraction_free(A, k.int_value(), PowerOrder::Successive);
     },
     [](const Value& A, const Value& k) { return la_power_matrix_successive_classical(A, k.int_value()); }},
};

// Compares one input in full, and at every work limit when `every_limit` is set.
void compare(const KernelPair& kernel, const Value& A, const Value& b, bool every_limit, const std::string& label) {
  auto fast = [&]() -> PyResult {
    auto r = kernel.fast(A, b);
    if (!r) return std::unexpected(other_error("the fast path was not taken"));
    return std::move(*r);
  };
  auto classical = [&] { return kernel.classical(A, b); };
  const KernelRun reference = run(classical, std::nullopt);
  ASSERT_TRUE(same_run(run(fast, std::nullopt), reference)) << label;
  if (!every_limit) return;
  // Counting one step per operation, the classical kernel stopped below its whole count fails with
  // the work-limit error one step past the budget. That is checked by running it on every 16th
  // budget and taken as the reference on the others, so that every limit of the fast path is
  // still compared without rerunning the slow kernel once per step.
  const KernelRun stopped{std::unexpected(work_limit_error()), 0, true};
  for (std::uint64_t budget = 0; budget <= reference.steps; ++budget) {
    const KernelRun fast_run = run(fast, budget);
    if (budget % 16 == 0 || budget == reference.steps) {
      ASSERT_TRUE(same_run(fast_run, run(classical, budget))) << label << " at limit " << budget;
      continue;
    }
    const KernelRun expected{stopped.result, budget + 1, true};
    ASSERT_TRUE(same_run(fast_run, expected)) << label << " at limit " << budget;
  }
}

class RandomMatrices : public ::testing::TestWithParam<std::size_t> {};

// The agreement is established by the whole run in the ordinary build; the sanitizer build, which
// runs the same code many times slower, looks for memory faults on a seventh of the trials.
#ifdef __SANITIZE_ADDRESS__
constexpr int kTrials = 300;
#else
constexpr int kTrials = 2100;
#endif

TEST_P(RandomMatrices, AgreeWithTheClassicalKernel) {
  const KernelPair& kernel = kKernels[GetParam()];
  MatrixSource source(20261215 + GetParam());
  int compared = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    const Entries kind = kAllEntries[trial % 6];
    const Shape shape = kAllShapes[(trial / 6) % 4];
    // Powers at the orders their capability takes (up to 6 x 6).
    const auto rows = static_cast<std::size_t>(source.between(1, kernel.second == Second::Exponent ? 6 : 10));
    const auto cols = kernel.square ? rows : static_cast<std::size_t>(source.between(1, 10));
    const Value A = source.matrix(rows, cols, kind, shape);
    const Value b = source.second(kernel.second, rows, cols, kind, shape);
    // Every limit on a sample of the smaller matrices: the classical kernel reruns once per limit.
    const bool every_limit = trial % 25 == 0 && rows <= 6 && kind != Entries::Large;
    compare(kernel, A, b, every_limit, std::string(kernel.name) + " trial " + std::to_string(trial));
    if (HasFatalFailure()) return;
    ++compared;
  }
  EXPECT_EQ(compared, kTrials);
}

INSTANTIATE_TEST_SUITE_P(FractionFreeKernels, RandomMatrices, ::testing::Range<std::size_t>(0, std::size(kKernels)),
                         [](const auto& info) { return std::string(kKernels[info.param].name); });

TEST(FractionFreeKernels, EveryLimitOnLargeEntries) {
  MatrixSource source(7);
  for (const KernelPair& kernel : kKernels)
    for (int trial = 0; trial < 3; ++trial) {
      const Value A = source.matrix(4, 4, Entries::Large, kAllShapes[trial]);
      const Value b = source.second(kernel.second, 4, 4, Entries::Large, Shape::Random);
      compare(kernel, A, b, true, std::string(kernel.name) + " large " + std::to_string(trial));
    }
}

// Integer matrices reuse per-thread cell stores: on threads of their own, with large entries (whose
// grown cells are not kept) between ordinary ones, every kernel still agrees with the classical
// one, and each thread's stores go with it (the sanitizer build checks that nothing leaks).
TEST(FractionFreeKernels, ReusedCellsOnSeveralThreadsAgreeWithTheClassicalKernel) {
  std::vector<std::thread> threads;
  for (std::uint64_t t = 0; t < 3; ++t)
    threads.emplace_back([t] {
      MatrixSource source(99 + t);
      for (int trial = 0; trial < 120; ++trial) {
        const KernelPair& kernel = kKernels[static_cast<std::size_t>(trial) % std::size(kKernels)];
        const auto n = static_cast<std::size_t>(source.between(1, kernel.second == Second::Exponent ? 4 : 8));
        const Entries kind = trial % 3 == 0 ? Entries::Large : Entries::Decimals;
        const Value A = source.matrix(n, n, kind, Shape::Random);
        const Value b = source.second(kernel.second, n, n, kind, Shape::Random);
        compare(kernel, A, b, false, std::string(kernel.name) + " thread " + std::to_string(t));
      }
    });
  for (std::thread& thread : threads) thread.join();
}

// A limit already passed before the call: the first charge fails and moves the counter by one, as
// the first counted operator would.
TEST(FractionFreeKernels, ALimitPassedBeforeTheCall) {
  const Value A = list({list({frac(1, 2), frac(1, 3)}), list({frac(2, 1), frac(5, 7)})});
  for (const KernelPair& kernel : kKernels) {
    const Value b = kernel.second == Second::Vector   ? list({frac(1, 1), frac(2, 1)})
                    : kernel.second == Second::Matrix ? A
                    : kernel.second == Second::Exponent ? i(3)
                                                        : Value();
    auto at_passed_limit = [&](const std::function<PyResult()>& k) {
      (void)py_add(i(1), i(1));  // so that the count is above 0 and a limit below it exists
      const std::uint64_t start = work_steps();
      set_work_limit(start - 1);
      PyResult r = k();
      set_work_limit(UINT64_MAX);
      KernelRun out{std::move(r), work_steps() - start, work_limit_hit()};
      clear_work_limit_hit();
      return out;
    };
    KernelRun fast = at_passed_limit([&] { return *kernel.fast(A, b); });
    KernelRun classical = at_passed_limit([&] { return kernel.classical(A, b); });
    EXPECT_TRUE(same_run(fast, classical)) << kernel.name;
    EXPECT_EQ(fast.steps, 1u) << kernel.name;
  }
}

// 10^k as a Fraction, and n 10^k.
Value power_of_ten(long k) {
  Mpz p;
  mpz_ui_pow_ui(p.get(), 10, static_cast<unsigned long>(k < 0 ? -k : k));
  return k >= 0 ? frac(p, Mpz(1)) : frac(Mpz(1), p);
}
Value dec(std::int64_t n, long k) { return *py_mul(frac(n, 1), power_of_ten(k)); }

// A times 10^k, entry by entry.
Value scaled(const Value& A, long k) {
  if (!A.is(ValueKind::List)) return A;
  const Value c = power_of_ten(k);
  std::vector<Value> out;
  for (const Value& x : seq_record(A).items) out.push_back(x.is(ValueKind::List) ? scaled(x, k) : *py_mul(x, c));
  return make_list(std::move(out));
}

std::vector<Rational> values_of(const RationalGrid& grid) {
  std::vector<Rational> out;
  for (const Rational* x : grid.entries) out.push_back(*x);
  return out;
}

RationalGrid grid_of(const Value& A) {
  const std::vector<Value>& rows = seq_record(A).items;
  return *fraction_grid(rows, seq_record(rows[0]).items.size(), SIZE_MAX);
}

constexpr long kScales[] = {-300, -150, 150, 300};

// The common power of ten: what the elimination runs on is the same for B times any large power of
// ten, and so are its integers at every step; a matrix with a power below 10^19 is not touched.
TEST(FractionFreeKernels, APowerOfTenIsTakenOutOfTheWholeMatrix) {
  const struct {
    const char* name;
    Value B;
    long k;  // B's own power of ten
  } cases[] = {
      {"integers, one odd", list({list({frac(4, 1), frac(70, 1)}), list({frac(-20, 1), frac(600, 1)})}), 0},
      {"integers, one a multiple of 5 only", list({list({frac(40, 1), frac(5, 1)}), list({frac(0, 1), frac(20, 1)})}), 0},
      {"multiples of 10", list({list({frac(10, 1), frac(-200, 1)}), list({frac(0, 1), frac(3000, 1)})}), 1},
      {"decimals", list({list({frac(1, 2), frac(1, 4)}), list({frac(-3, 1000), frac(7, 1)})}), -3},
      {"a fraction with no decimal form", list({list({frac(1, 3), frac(10, 1)}), list({frac(100, 1), frac(1, 1)})}), 0},
      {"a third of a tenth", list({list({frac(1, 30), frac(1, 10)})}), -1},
      {"more fives than twos", list({list({frac(1, 625), frac(2, 1)})}), -4},
      {"5^-19 in a machine word", list({list({frac(1, 19073486328125), frac(2, 1)})}), -19},
      {"2^-19 in a machine word", list({list({frac(3, 524288), frac(2, 1)})}), -19},
      {"5^-18 in a machine word", list({list({frac(1, 3814697265625), frac(2, 1)})}), -18},
      {"zeros but one", list({list({frac(0, 1), frac(0, 1)}), list({frac(0, 1), frac(-25, 100)})}), -2},
      {"all zeros", list({list({frac(0, 1), frac(0, 1)})}), 0},
      {"the smallest subnormal beside 1e-300", list({list({dec(5, -324), dec(-1, -300)})}), -324},
      {"1e22 and 1e40", list({list({dec(1, 22), dec(-3, 40)})}), 22},
      {"past every machine word", list({list({dec(123, 40), dec(-7, 25)}), list({frac(mpz_pow2(90, 1), Mpz(1)), frac(0, 1)})}), 0},
  };
  for (const auto& c : cases) {
    const bool zero = c.name == std::string("all zeros");
    RationalGrid unscaled = grid_of(c.B);
    std::vector<Rational> unscaled_divided;
    const long own = c.k <= -19 || c.k >= 19 ? c.k : 0;
    EXPECT_EQ(take_out_power_of_ten(unscaled, unscaled_divided), own) << c.name;
    EXPECT_EQ(values_of(unscaled), values_of(grid_of(scaled(c.B, -own)))) << c.name;
    const std::vector<Rational> divided_B = values_of(grid_of(scaled(c.B, -c.k)));
    for (long e : kScales) {
      RationalGrid grid = grid_of(scaled(c.B, e));
      std::vector<Rational> divided;
      EXPECT_EQ(take_out_power_of_ten(grid, divided), zero ? 0 : c.k + e) << c.name << " at 10^" << e;
      EXPECT_EQ(values_of(grid), divided_B) << c.name << " at 10^" << e;
    }
  }
}

// B times 10^-300 ... 10^300: every fast kernel still gives the classical kernel's result and
// steps, and those are B's steps, and B's results with the power put back.
TEST(FractionFreeKernels, AMatrixScaledByAPowerOfTenAgreesWithTheClassicalKernel) {
  MatrixSource source(31);
  for (int trial = 0; trial < 24; ++trial) {
    const Entries kind = kAllEntries[trial % 6];
    const Shape shape = kAllShapes[(trial / 6) % 4];
    const auto n = static_cast<std::size_t>(source.between(1, 6));
    const Value B = source.matrix(n, n, kind, shape);
    const Value b = source.vector(n, kind);
    for (long e : kScales) {
      const std::string label = "trial " + std::to_string(trial) + " at 10^" + std::to_string(e);
      const Value A = scaled(B, e);
      for (std::size_t k = 0; k < 5; ++k) {
        compare(kKernels[k], A, kKernels[k].second == Second::Vector ? scaled(b, e) : Value(), false, label);
        if (HasFatalFailure()) return;
      }
      const KernelRun floats = run([&] { return *la_invert_matrix_to_floats_fraction_free(A); }, std::nullopt);
      const KernelRun reference = run([&]() -> PyResult {
        QV_TRY(inverse, la_invert_matrix_classical(A));
        return la_convert_to_float(inverse);
      }, std::nullopt);
      EXPECT_TRUE(same_run(floats, reference)) << "inverse in floats " << label;
      const KernelRun unscaled = run([&] { return *la_invert_matrix_fraction_free(B); }, std::nullopt);
      const KernelRun inverse = run([&] { return *la_invert_matrix_fraction_free(A); }, std::nullopt);
      EXPECT_EQ(inverse.steps, unscaled.steps) << label;
      if (unscaled.result) {
        EXPECT_TRUE(identical(*inverse.result, scaled(*unscaled.result, -e))) << label;
      }
    }
  }
}

// Inverses whose entries fall below the normal range or under the smallest subnormal when the
// matrix is typed at 1e300: each Float, its sign and the sign of a zero are the classical kernel's.
TEST(FractionFreeKernels, ScaledInversesAtTheBottomOfTheFloatRange) {
  const Value cases[] = {
      list({list({dec(-7, 321), frac(0, 1)}), list({frac(0, 1), dec(3, 300)})}),
      list({list({dec(-7, 330), dec(1, 300)}), list({frac(0, 1), dec(-3, 300)})}),
      list({list({dec(2, 307), dec(-1, 307)}), list({dec(-1, 307), dec(2, 307)})}),
  };
  for (const Value& A : cases) {
    const KernelRun floats = run([&] { return *la_invert_matrix_to_floats_fraction_free(A); }, std::nullopt);
    const KernelRun reference = run([&]() -> PyResult {
      QV_TRY(inverse, la_invert_matrix_classical(A));
      return la_convert_to_float(inverse);
    }, std::nullopt);
    EXPECT_TRUE(same_run(floats, reference)) << describe(A);
  }
}

// Inputs the fast path leaves to the classical kernels.
TEST(FractionFreeKernels, OtherInputsAreLeftToTheClassicalKernels) {
  const struct {
    const char* name;
    Value A;
  } cases[] = {
      {"no rows", list()},
      {"an Int entry", list({list({frac(1, 1), i(2)}), list({frac(3, 1), frac(4, 1)})})},
      {"a Float entry", list({list({frac(1, 1), f(2.0)}), list({frac(3, 1), frac(4, 1)})})},
      {"a short row", list({list({frac(1, 1), frac(2, 1)}), list({frac(3, 1)})})},
      {"a Tuple row", list({tuple({frac(1, 1), frac(2, 1)}), list({frac(3, 1), frac(4, 1)})})},
      {"not a List", tuple({list({frac(1, 1)})})},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(la_compute_determinant_fraction_free(c.A)) << c.name;
    EXPECT_FALSE(la_compute_rref_fraction_free(c.A)) << c.name;
    EXPECT_FALSE(la_invert_matrix_fraction_free(c.A)) << c.name;
    EXPECT_FALSE(la_solve_square_system_fraction_free(c.A, list({frac(1, 1), frac(1, 1)}))) << c.name;
    EXPECT_FALSE(la_multiply_matrices_fraction_free(c.A, c.A)) << c.name;
    EXPECT_FALSE(la_power_matrix_fraction_free(c.A, 2, PowerOrder::Squaring)) << c.name;
  }
  const Value A = list({list({frac(1, 1), frac(2, 1)}), list({frac(3, 1), frac(4, 1)})});
  EXPECT_FALSE(la_solve_square_system_fraction_free(A, list({frac(1, 1)}))) << "a short b";
  EXPECT_FALSE(la_solve_square_system_fraction_free(A, list({frac(1, 1), i(1)}))) << "an Int in b";
  // The determinant reads only the first n entries of a row.
  const Value wide = list({list({frac(1, 1), frac(2, 1), s("x")}), list({frac(3, 1), frac(4, 1)})});
  ASSERT_TRUE(la_compute_determinant_fraction_free(wide));
  EXPECT_TRUE(identical(**la_compute_determinant_fraction_free(wide), frac(-2, 1)));
}

}  // namespace
}  // namespace kernels_fraction_free_test
}  // namespace qv::la
