// The fraction-free interpolation sums against the value-level ones on random tables: the same
// Fractions, the same Floats and refusals, the same work steps, and the same end at every work
// limit. The tables mix integers, 15-digit decimals, fractions, floats near 1e-300 and near 1e300,
// negative abscissas in any order, and points t on, between and beyond the abscissas.
#include "procedures/kernels_interpolation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core_test_support.hpp"
#include "procedures/procedure_values.hpp"
#include "procedures/readers.hpp"
#include "py/work.hpp"
#include "work_run_support.hpp"

namespace qv::la {
namespace {

using namespace qv::py;
using namespace qv::py::test;

enum class Kind { Integers, Decimals, Fractions, Tiny, Huge, Mixed };
constexpr Kind kAllKinds[] = {Kind::Integers, Kind::Decimals, Kind::Fractions, Kind::Tiny, Kind::Huge, Kind::Mixed};

class TableSource {
 public:
  explicit TableSource(std::uint64_t seed) : random_(seed) {}

  std::int64_t below(std::int64_t n) { return static_cast<std::int64_t>(random_() % static_cast<std::uint64_t>(n)); }
  std::int64_t between(std::int64_t lo, std::int64_t hi) { return lo + below(hi - lo + 1); }

  Value value(Kind kind) {
    switch (kind) {
      case Kind::Integers: return frac(between(-40, 40), 1);
      case Kind::Decimals: {
        // 15 significant digits, from 0.0001 to 10,000 in size.
        const std::int64_t digits = between(100'000'000'000'000, 999'999'999'999'999);
        Mpz d;
        mpz_ui_pow_ui(d.get(), 10, static_cast<unsigned long>(between(10, 18)));
        return frac(Mpz(below(2) == 0 ? digits : -digits), d);
      }
      case Kind::Fractions: return frac(between(-30, 30), between(1, 17));
      case Kind::Tiny: return from_float(static_cast<double>(between(-999, 999)) * 1e-303);
      case Kind::Huge: return from_float(static_cast<double>(between(-999, 999)) * 1e297);
      case Kind::Mixed: return value(kAllKinds[below(5)]);
    }
    return frac(0, 1);
  }

  // n distinct abscissas of the kind, in random order.
  std::vector<Value> abscissas(std::size_t n, Kind kind) {
    std::vector<Value> xs;
    while (xs.size() < n) {
      Value x = value(kind);
      bool fresh = true;
      for (const Value& seen : xs) fresh = fresh && !(fraction_value(seen) == fraction_value(x));
      if (fresh) xs.push_back(std::move(x));
    }
    return xs;
  }

  std::vector<Value> values(std::size_t n, Kind kind) {
    std::vector<Value> ys;
    for (std::size_t k = 0; k < n; ++k) ys.push_back(value(kind));
    return ys;
  }

 private:
  static Value from_float(double x) { return *la_make_exact(f(x), s("x")); }
  std::mt19937_64 random_;
};

using Table = std::vector<Value>;
using Sum = std::function<std::optional<PyResult>(const Table&, const Table&, const Value&)>;
using Reference = std::function<PyResult(const Table&, const Table&, const Value&)>;

PyResult listed(PyResultOf<std::vector<Value>> r) {
  if (!r) return std::unexpected(r.error());
  return make_list(std::move(*r));
}

struct SumPair {
  const char* name;
  Sum fast;
  Reference classical;
};

const SumPair kSums[] = {
    {"divided differences",
     [](const Table& x, const Table& y, const Value&) -> std::optional<PyResult> {
       auto r = la_divided_differences_fraction_free(x, y);
       if (!r) return std::nullopt;
       return listed(std::move(*r));
     },
     [](const Table& x, const Table& y, const Value&) { return listed(la_divided_differences_classical(x, y)); }},
    {"divided differences in floats",
     [](const Table& x, const Table& y, const Value&) {
       return la_divided_differences_float_answers_fraction_free(x, y, "coefficients");
     },
     [](const Table& x, const Table& y, const Value&) -> PyResult {
       QV_TRY(exact, listed(la_divided_differences_classical(x, y)));
       return la_float_answers(exact, "coefficients");
     }},
    {"lagrange", [](const Table& x, const Table& y, const Value& t) { return la_lagrange_sum_fraction_free(x, y, t); },
     [](const Table& x, const Table& y, const Value& t) { return la_lagrange_sum_classical(x, y, t); }},
    {"lagrange in floats",
     [](const Table& x, const Table& y, const Value& t) {
       return la_lagrange_sum_float_answer_fraction_free(x, y, t, "value");
     },
     [](const Table& x, const Table& y, const Value& t) -> PyResult {
       QV_TRY(exact, la_lagrange_sum_classical(x, y, t));
       return la_float_answers(exact, "value");
     }},
    {"neville", [](const Table& x, const Table& y, const Value& t) { return la_neville_value_fraction_free(x, y, t); },
     [](const Table& x, const Table& y, const Value& t) { return la_neville_value_classical(x, y, t); }},
};

// Compares one table in full, and at every work limit when `every_limit` is set; false when the fast
// path left the table to the value-level form.
bool compare(const SumPair& sum, const Table& x, const Table& y, const Value& t, bool every_limit,
             const std::string& label) {
  if (!sum.fast(x, y, t)) return false;
  auto fast = [&]() -> PyResult { return *sum.fast(x, y, t); };
  auto classical = [&] { return sum.classical(x, y, t); };
  const KernelRun reference = run(classical, std::nullopt);
  EXPECT_TRUE(same_run(run(fast, std::nullopt), reference)) << label;
  if (every_limit) {
    for (std::uint64_t budget = 0; budget <= reference.steps; ++budget)
      EXPECT_TRUE(same_run(run(fast, budget), run(classical, budget))) << label << " at limit " << budget;
  }
  return true;
}

#ifdef __SANITIZE_ADDRESS__
constexpr int kTrials = 100;
#else
constexpr int kTrials = 400;
#endif

class RandomTables : public ::testing::TestWithParam<std::size_t> {};

TEST_P(RandomTables, AgreeWithTheValueLevelSums) {
  const SumPair& sum = kSums[GetParam()];
  TableSource source(20261216 + GetParam());
  for (int trial = 0; trial < kTrials; ++trial) {
    const Kind x_kind = kAllKinds[trial % 6];
    const Kind y_kind = kAllKinds[(trial / 6) % 6];
    // Mostly small tables, every 100th up to 24 points.
    const auto n = static_cast<std::size_t>(trial % 100 == 99 ? source.between(16, 24) : source.between(1, 10));
    const Table x = source.abscissas(n, x_kind);
    const Table y = source.values(n, y_kind);
    // t on an abscissa a quarter of the time.
    const Value t = source.below(4) == 0 ? x[static_cast<std::size_t>(source.below(static_cast<std::int64_t>(n)))]
                                         : source.value(x_kind);
    const bool every_limit = trial % 20 == 0 && n <= 6;
    const std::string label = std::string(sum.name) + " trial " + std::to_string(trial);
    const bool taken = compare(sum, x, y, t, every_limit, label);
    // Large tables of abscissas near 1e300 (multiples of large powers of ten) may be left to the
    // value-level form.
    if (n < 16 || (x_kind != Kind::Huge && x_kind != Kind::Mixed)) {
      EXPECT_TRUE(taken) << label << " of " << n << " points, kind " << static_cast<int>(x_kind) << ": the fast path was not taken";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FractionFreeSums, RandomTables, ::testing::Range<std::size_t>(0, std::size(kSums)),
                         [](const auto& info) {
                           std::string name = kSums[info.param].name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

// Answers beyond the floats, or all of them below full precision, are refused from the exact values,
// which the rounded paths then build: the refusals and their words are the value-level ones.
TEST(FractionFreeSums, RefusalsOfAnswersBeyondTheFloats) {
  const struct {
    const char* name;
    Table x, y;
    Value t;
  } cases[] = {
      {"steep differences", {frac(0, 1), *la_make_exact(f(1e-300), s("x")), *la_make_exact(f(2e-300), s("x"))},
       {frac(0, 1), frac(1, 1), frac(5, 1)}, frac(1, 1)},
      {"all tiny", {frac(0, 1), frac(1, 1), frac(2, 1)},
       {*la_make_exact(f(1e-310), s("y")), *la_make_exact(f(3e-310), s("y")), *la_make_exact(f(2e-310), s("y"))},
       frac(7, 2)},
      {"far beyond the table", {frac(0, 1), frac(1, 1), frac(2, 1)},
       {*la_make_exact(f(1e300), s("y")), frac(0, 1), *la_make_exact(f(1e300), s("y"))},
       *la_make_exact(f(1e200), s("t"))},
      {"all zero", {frac(-1, 1), frac(1, 1)}, {frac(0, 1), frac(0, 1)}, frac(3, 1)},
  };
  for (const auto& c : cases)
    for (const SumPair& sum : kSums)
      EXPECT_TRUE(compare(sum, c.x, c.y, c.t, true, std::string(sum.name) + ", " + c.name)) << c.name;
}

// Inputs the fast paths leave to the value-level sums, which then fail or answer on their own.
TEST(FractionFreeSums, OtherInputsAreLeftToTheValueLevelSums) {
  const struct {
    const char* name;
    Table x, y;
    Value t;
  } cases[] = {
      {"no point", {}, {}, frac(1, 1)},
      {"an Int abscissa", {frac(0, 1), i(1)}, {frac(1, 1), frac(2, 1)}, frac(1, 2)},
      {"a Float value", {frac(0, 1), frac(1, 1)}, {frac(1, 1), f(2.0)}, frac(1, 2)},
      {"fewer values", {frac(0, 1), frac(1, 1)}, {frac(1, 1)}, frac(1, 2)},
      {"equal abscissas", {frac(0, 1), frac(1, 3), frac(1, 3)}, {frac(1, 1), frac(2, 1), frac(3, 1)}, frac(1, 2)},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(la_divided_differences_fraction_free(c.x, c.y)) << c.name;
    EXPECT_FALSE(la_divided_differences_float_answers_fraction_free(c.x, c.y, "coefficients")) << c.name;
    EXPECT_FALSE(la_lagrange_sum_fraction_free(c.x, c.y, c.t)) << c.name;
    EXPECT_FALSE(la_lagrange_sum_float_answer_fraction_free(c.x, c.y, c.t, "value")) << c.name;
    EXPECT_FALSE(la_neville_value_fraction_free(c.x, c.y, c.t)) << c.name;
  }
  const Table x01{frac(0, 1), frac(1, 1)}, y12{frac(1, 1), frac(2, 1)};
  EXPECT_FALSE(la_lagrange_sum_fraction_free(x01, y12, f(0.5))) << "a Float point";
  EXPECT_FALSE(la_neville_value_fraction_free(x01, y12, f(0.5))) << "a Float point";
  // Abscissas typed at 16 decimal scales, k 10^(290 + k): their differences are mostly powers of ten.
  Table scaled, values;
  for (int k = 1; k <= 16; ++k) {
    scaled.push_back(*la_make_exact(f(k * std::pow(10.0, 290 + k)), s("x")));
    values.push_back(frac(k % 5, 3));
  }
  EXPECT_FALSE(la_divided_differences_fraction_free(scaled, values));
  EXPECT_FALSE(la_lagrange_sum_fraction_free(scaled, values, frac(1, 2)));
  EXPECT_FALSE(la_neville_value_fraction_free(scaled, values, frac(1, 2)));
  scaled.pop_back();
  values.pop_back();
  EXPECT_TRUE(la_divided_differences_fraction_free(scaled, values)) << "15 points are computed fraction-free";
  // Equal abscissas divide by zero at the value-level sums' step, through the plain names.
  const Table x{frac(0, 1), frac(1, 3), frac(1, 3)}, y{frac(1, 1), frac(2, 1), frac(3, 1)};
  const Value t = frac(1, 2);
  EXPECT_TRUE(same_run(run([&] { return la_divided_differences_float_answers(x, y, "coefficients"); }, std::nullopt),
                       run([&] { return listed(la_divided_differences_classical(x, y)); }, std::nullopt)));
  EXPECT_TRUE(same_run(run([&] { return la_neville_value(x, y, t); }, std::nullopt),
                       run([&] { return la_neville_value_classical(x, y, t); }, std::nullopt)));
}

}  // namespace
}  // namespace qv::la
