// The vector measures' exact sums against their term-by-term forms: on random vectors of every kind
// of entry (15-digit decimals, tenths, integers up to the int64 extremes, zeros, 1e-300 beside
// 1e300, subnormals) each fast form gives the same Fraction (or the same Floats, bit for bit), the
// same work count, and under a work limit the same refusal at the same count.
#include "procedures/arithmetic/vector_exact_sums.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "py/arith.hpp"
#include "py/exact.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/work.hpp"

namespace qv::la::vector_access {
namespace vector_exact_sums_test {
namespace {

using py::Value;

// One entry drawn from a mix of the shapes that take different paths through the fast forms.
Value random_entry(std::mt19937_64& random, int scale_spread) {
  switch (random() % 12) {
    case 0: return Value::int64(0);
    case 1: return Value::float64(random() % 2 ? 0.0 : -0.0);
    case 2: return Value::int64(static_cast<std::int64_t>(random() % 2001) - 1000);
    case 3: {
      constexpr std::int64_t kExtremes[] = {std::numeric_limits<std::int64_t>::max(),
                                            std::numeric_limits<std::int64_t>::min(), 999999999999999999,
                                            -1000000000000000000};
      return Value::int64(kExtremes[random() % 4]);
    }
    case 4: return Value::float64(static_cast<double>(static_cast<std::int64_t>(random() % 201) - 100) / 10.0);
    case 5: {
      constexpr double kFar[] = {1e-300, -1e300, 1.7976931348623157e308, 5e-324, -2.2250738585072014e-308, 1e22};
      return Value::float64(kFar[random() % 6]);
    }
    case 6: {
      // A raw bit pattern: any exponent, 17 digits.
      const double bits = std::bit_cast<double>(random());
      return Value::float64(std::isfinite(bits) ? bits : 1.5);
    }
    default: {
      // 15 significant digits at a power of ten that varies by up to scale_spread.
      const auto digits = static_cast<std::int64_t>(100000000000000 + random() % 900000000000000);
      const int shift = scale_spread == 0 ? 0 : static_cast<int>(random() % (2 * scale_spread + 1)) - scale_spread;
      const std::string text = (random() % 2 ? "-" : "") + std::to_string(digits) + "e" + std::to_string(shift - 14);
      return Value::float64(std::stod(text));
    }
  }
}

Value random_vector(std::mt19937_64& random, std::size_t n, int scale_spread) {
  std::vector<Value> entries;
  for (std::size_t i = 0; i < n; ++i) entries.push_back(random_entry(random, scale_spread));
  return py::make_list(std::move(entries));
}

// What a call leaves to be compared: the answer's repr or the error's text, and the steps it took.
struct Run {
  std::string answer;
  std::uint64_t steps = 0;
  std::uint64_t counter_after = 0;
  bool limit_hit = false;
};

Run run(const std::function<py::PyResult()>& call, std::uint64_t limit_after = UINT64_MAX) {
  py::clear_work_limit_hit();
  const std::uint64_t start = py::work_steps();
  if (limit_after != UINT64_MAX) py::set_work_limit(start + limit_after);
  const py::PyResult result = call();
  Run r;
  r.steps = py::work_steps() - start;
  r.limit_hit = py::work_limit_hit();
  py::set_work_limit(UINT64_MAX);
  py::clear_work_limit_hit();
  r.answer = result ? py::py_repr(*result) : "error: " + result.error().message;
  if (result && result->is(py::ValueKind::List)) {
    // Floats compared by their bits, so that -0.0 and 0.0 differ.
    for (const Value& x : py::seq_record(*result).items)
      if (x.is(py::ValueKind::Float)) r.answer += " " + std::to_string(std::bit_cast<std::uint64_t>(x.float_value()));
  }
  return r;
}

void expect_same(const Run& fast, const Run& reference, const std::string& what) {
  EXPECT_EQ(fast.answer, reference.answer) << what;
  EXPECT_EQ(fast.steps, reference.steps) << what;
  EXPECT_EQ(fast.limit_hit, reference.limit_hit) << what;
}

struct Pairwise {
  const char* name;
  py::PyResult (*fast)(const Value&, const Value&);
  py::PyResult (*by_terms)(const Value&, const Value&);
};

const Pairwise kPairwise[] = {
    {"dot", exact_dot_of, exact_dot_of_by_terms},
    {"squared distance", exact_squared_distance_of, exact_squared_distance_of_by_terms},
    {"multiples", [](const Value& t, const Value& v) { return exact_multiples_of(t, v); },
     [](const Value& t, const Value& v) { return exact_multiples_of_by_terms(t, v); }},
};

struct Single {
  const char* name;
  py::PyResult (*fast)(const Value&);
  py::PyResult (*by_terms)(const Value&);
};

const Single kSingle[] = {
    {"magnitude sum", exact_magnitude_sum_of, exact_magnitude_sum_of_by_terms},
    {"largest magnitude", largest_magnitude_of, largest_magnitude_of_by_terms},
};

// A multiplier for the multiples: the ratio of two dot products, as the projection forms it.
Value random_ratio(const Value& u, const Value& v) {
  const py::PyResult uv = exact_dot_of_by_terms(u, v);
  const py::PyResult vv = exact_dot_of_by_terms(v, v);
  if (!uv || !vv || py::fraction_value(*vv).is_zero()) return *uv;
  return *py::py_truediv(*uv, *vv);
}

TEST(VectorExactSums, FastFormsEqualTheTermByTermForms) {
  std::mt19937_64 random(20261215u);
  for (int trial = 0; trial < 300; ++trial) {
    const std::size_t n = 1 + random() % 40;
    const int spread = trial % 3 == 0 ? 0 : trial % 3 == 1 ? 5 : 300;
    const Value u = random_vector(random, n, spread);
    const Value v = random_vector(random, n, spread);
    const std::string what = "trial " + std::to_string(trial) + " u=" + py::py_repr(u) + " v=" + py::py_repr(v);
    for (const Pairwise& f : kPairwise) {
      const Value first = std::string(f.name) == "multiples" ? random_ratio(u, v) : u;
      expect_same(run([&] { return f.fast(first, v); }), run([&] { return f.by_terms(first, v); }),
                  std::string(f.name) + " " + what);
    }
    expect_same(run([&] { return exact_dot_of(v, v); }), run([&] { return exact_dot_of_by_terms(v, v); }),
                "sum of squares " + what);
    for (const Single& f : kSingle)
      expect_same(run([&] { return f.fast(u); }), run([&] { return f.by_terms(u); }), std::string(f.name) + " " + what);
  }
}

// 10^20, beyond a machine word: its vector takes the term-by-term form.
Value big_integer() {
  py::Mpz z;
  mpz_ui_pow_ui(z.get(), 10, 20);
  return py::int_normalise(std::move(z));
}

TEST(VectorExactSums, SumsThatOverflowAWordOrSpanTheRange) {
  // Every product near 2^126 fills a 128-bit word at once; the differences of 1e300 and 1e-300 need
  // big integers; 0.1 + 0.2 is exactly 3/10.
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  const std::vector<Value> extremes(1000, Value::int64(big));
  const std::vector<Value> negatives(1000, Value::int64(std::numeric_limits<std::int64_t>::min()));
  const struct {
    const char* name;
    Value u, v;
  } cases[] = {
      {"int64 extremes", py::make_list(extremes), py::make_list(negatives)},
      {"far apart", py::make_list({Value::float64(1e300), Value::float64(-1e-300), Value::float64(5e-324)}),
       py::make_list({Value::float64(-1e-300), Value::float64(1e300), Value::int64(3)})},
      {"tenths", py::make_list({Value::float64(0.1), Value::float64(0.2)}),
       py::make_list({Value::float64(1.0), Value::float64(1.0)})},
      {"a big integer entry", py::make_list({big_integer(), Value::float64(0.5)}),
       py::make_list({Value::float64(0.25), Value::int64(2)})},
  };
  for (const auto& c : cases) {
    for (const Pairwise& f : kPairwise)
      expect_same(run([&] { return f.fast(c.u, c.v); }), run([&] { return f.by_terms(c.u, c.v); }),
                  std::string(f.name) + " " + c.name);
    for (const Single& f : kSingle)
      expect_same(run([&] { return f.fast(c.u); }), run([&] { return f.by_terms(c.u); }),
                  std::string(f.name) + " " + c.name);
  }
  EXPECT_EQ(run([&] { return exact_dot_of(cases[2].u, cases[2].v); }).answer, "Fraction(3, 10)");
}

TEST(VectorExactSums, TheWorkLimitRefusesAtTheSameCount) {
  std::mt19937_64 random(7u);
  const std::size_t n = 12;
  const Value u = random_vector(random, n, 5);
  const Value v = random_vector(random, n, 5);
  const Value t = random_ratio(u, v);
  // Limits inside the products, at their end, inside the sum, and just enough.
  for (const std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{5}, n - 1, n, n + 1, 2 * n - 1, 2 * n}) {
    const std::string what = "limit " + std::to_string(limit);
    expect_same(run([&] { return exact_dot_of(u, v); }, limit), run([&] { return exact_dot_of_by_terms(u, v); }, limit),
                "dot " + what);
    expect_same(run([&] { return exact_squared_distance_of(u, v); }, limit),
                run([&] { return exact_squared_distance_of_by_terms(u, v); }, limit), "distance " + what);
    expect_same(run([&] { return exact_multiples_of(t, v); }, limit),
                run([&] { return exact_multiples_of_by_terms(t, v); }, limit), "multiples " + what);
    for (const Single& f : kSingle)
      expect_same(run([&] { return f.fast(u); }, limit), run([&] { return f.by_terms(u); }, limit),
                  std::string(f.name) + " " + what);
  }
}

}  // namespace
}  // namespace vector_exact_sums_test
}  // namespace qv::la::vector_access
