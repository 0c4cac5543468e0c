// The fraction-free interpolation sums against the value-level ones on random tables: the same
// Fractions, the same Floats and refusals, the same work steps, and the same end at every work
// limit. The tables mix integers, 15-digit decimals, fractions, floats near 1e-300 and near 1e300,
// negative abscissas in any order, and points t on, between and beyond the abscissas.
#include "procedures/numerical/kernels_interpolation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core_test_support.hpp"
#include "exact/float_range.hpp"
#include "procedures/common/procedure_values.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/numeric_builtins.hpp"
#include "py/repr.hpp"
#include "py/work.hpp"
#include "work_run_support.hpp"

namespace qv::la {
namespace kernels_interpolation_test {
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
  // Abscissas typed at 15 decimal scales, k 10^(290 + k), beside 1 (which leaves them no common power
  // of ten to be taken out): their differences are mostly powers of ten.
  Table scaled{frac(1, 1)}, values{frac(0, 1)};
  for (int k = 1; k <= 15; ++k) {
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

// x and t times 10^p and y times 10^q: the value at t is 10^q times the unscaled one and the j-th
// divided difference 10^(q - j p) times it, exactly, in the same work steps (the table is taken in
// units of its powers of ten, which costs nothing counted). 60 points at 10^300 are far too slow on
// the products of the scaled integers, and left to the value-level sums, without that.
TEST(FractionFreeSums, TablesScaledByPowersOfTenGiveTheScaledAnswersInTheSameSteps) {
  TableSource source(20261217);
  const struct {
    const char* name;
    Table x, y;
    Value t;
  } cases[] = {
      {"three integer points", {frac(0, 1), frac(1, 1), frac(2, 1)}, {frac(1, 1), frac(3, 1), frac(2, 1)}, frac(3, 2)},
      {"decimals in any order", {frac(-1, 4), frac(7, 4), frac(1, 2), frac(3, 1)},
       {frac(1, 8), frac(0, 1), frac(-2, 1), frac(15, 2)}, frac(5, 2)},
      {"t on an abscissa", {frac(0, 1), frac(1, 1), frac(2, 1)}, {frac(0, 1), frac(1, 1), frac(0, 1)}, frac(1, 1)},
      {"24 fractions", source.abscissas(24, Kind::Fractions), source.values(24, Kind::Fractions), frac(1, 3)},
  };
  const struct {
    int p, q;
  } scales[] = {{300, 300}, {-300, -300}, {150, -150}, {-150, 300}, {300, 0}, {0, -300}};
  auto times = [](const Table& values, const Value& c) {
    Table out;
    for (const Value& v : values) out.push_back(*py_mul(v, c));
    return out;
  };
  auto power = [](int k) { return make_fraction(la_exact_power_of_ten(k)); };
  // The rounded answers may be refused beyond the floats at some scales; the steps are counted alike.
  auto steps_of = [](const std::function<PyResult()>& f) {
    const std::uint64_t start = work_steps();
    (void)f();
    return work_steps() - start;
  };
  for (const auto& c : cases) {
    const Table differences = *la_divided_differences_classical(c.x, c.y);
    const Value value = *la_lagrange_sum_classical(c.x, c.y, c.t);
    const std::uint64_t newton_steps =
        steps_of([&] { return la_divided_differences_float_answers(c.x, c.y, "coefficients"); });
    const std::uint64_t lagrange_steps = steps_of([&] { return la_lagrange_sum_float_answer(c.x, c.y, c.t, "value"); });
    const std::uint64_t neville_steps = steps_of([&] { return la_neville_value(c.x, c.y, c.t); });
    for (const auto& sc : scales) {
      const std::string label = std::string(c.name) + " at 10^" + std::to_string(sc.p) + ", 10^" + std::to_string(sc.q);
      const Table x = times(c.x, power(sc.p)), y = times(c.y, power(sc.q));
      const Value t = *py_mul(c.t, power(sc.p));
      const auto scaled_differences = la_divided_differences_fraction_free(x, y);
      ASSERT_TRUE(scaled_differences && *scaled_differences) << label << ": left to the value-level sums";
      for (std::size_t j = 0; j < differences.size(); ++j)
        EXPECT_EQ(py_repr(scaled_differences->value()[j]),
                  py_repr(*py_mul(differences[j], power(sc.q - static_cast<int>(j) * sc.p))))
            << label << ", coefficient " << j;
      const auto scaled_value = la_lagrange_sum_fraction_free(x, y, t);
      ASSERT_TRUE(scaled_value && *scaled_value) << label << ": left to the value-level sums";
      const Value expected = *py_mul(value, power(sc.q));
      EXPECT_EQ(py_repr(**scaled_value), py_repr(expected)) << label;
      EXPECT_EQ(py_repr(*la_neville_value(x, y, t)), py_repr(*py_float(expected))) << label;
      EXPECT_EQ(steps_of([&] { return la_divided_differences_float_answers(x, y, "coefficients"); }), newton_steps)
          << label;
      EXPECT_EQ(steps_of([&] { return la_lagrange_sum_float_answer(x, y, t, "value"); }), lagrange_steps) << label;
      EXPECT_EQ(steps_of([&] { return la_neville_value(x, y, t); }), neville_steps) << label;
    }
  }
}

}  // namespace
}  // namespace kernels_interpolation_test
}  // namespace qv::la
