// engine_solve_json (compute and check) for the quadrature, derivative and Poisson capabilities:
// each one's worked example, and its largest allowed input with short decimal entries (exact
// Fractions with denominators of 1000 that grow through the sums and sweeps).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "solve_json_bench_support.hpp"

namespace {

// "d.ddd" with three decimals from raw mt19937 words, the same on every build; within [-9.999, 9.999].
class Decimals {
 public:
  explicit Decimals(std::uint32_t seed) : generator_(seed) {}
  // The cast to a signed type comes before the subtraction, which would otherwise wrap below zero
  // in unsigned arithmetic. A word reducing to 0 gives -9999, "-9.999", and one reducing to 19998
  // gives "9.999".
  std::string next() { return text(static_cast<std::int64_t>(generator_() % 19999u) - 9999); }
  static std::string text(std::int64_t thousandths) {
    const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
    const std::string fraction = std::to_string(magnitude % 1000);
    // The sign is written apart from the whole part, which is 0 for magnitudes below 1000 and
    // would lose it: -45 has fraction "45", padded to "-0.045". The remainder has one to three
    // digits, so the padding count cannot go negative.
    return (thousandths < 0 ? "-" : "") + std::to_string(magnitude / 1000) + "." +
           std::string(3 - fraction.size(), '0') + fraction;
  }

 private:
  std::mt19937 generator_;
};

// Joins without surrounding quotes, so the same text serves as a whole quoted input or as one
// bracketed matrix row.
std::string list_text(const std::vector<std::string>& entries) {
  std::string text;
  for (std::size_t k = 0; k < entries.size(); ++k) text += (k ? ", " : "") + entries[k];
  return text;
}

// Each call starts a new generator, so equal seeds repeat the same sequence; inputs that should
// differ need different seeds.
std::vector<std::string> decimals(std::size_t n, std::uint32_t seed) {
  Decimals source(seed);
  std::vector<std::string> v(n);
  for (auto& entry : v) entry = source.next();
  return v;
}

// n increasing abscissas 0.000, step, 2 step, ... written with three decimals.
std::vector<std::string> grid(std::size_t n, std::int64_t step_thousandths) {
  std::vector<std::string> v;
  // Multiplying whole thousandths keeps the spacing exactly even, as Simpson's rule needs: 59
  // points at step 37 run from "0.000" to "2.146", giving 58 intervals, an even number.
  for (std::size_t k = 0; k < n; ++k) v.push_back(Decimals::text(static_cast<std::int64_t>(k) * step_thousandths));
  return v;
}

// Nothing is escaped, so the text must hold no quotes or backslashes; the lists here have only
// digits, signs, points, commas, spaces and brackets.
std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::vector<qv::bench::SolveRequest> requests() {
  // Unevenly spaced increasing x for the trapezoid: steps from 0.001 to 0.999.
  std::vector<std::string> uneven;
  std::int64_t at = 0;
  for (std::int64_t k = 0; k < 60; ++k) {
    uneven.push_back(Decimals::text(at));
    // The added 1 keeps x strictly increasing even where the remainder is 0, as at k = 0: the
    // values begin 0.000, 0.001, 0.319, 0.954.
    at += 1 + (k * 317) % 999;
  }
  std::string f12 = "[";
  // A seed per row, 100 to 111, keeps the rows from being identical.
  for (int i = 0; i < 12; ++i) f12 += (i ? ", [" : "[") + list_text(decimals(12, 100u + i)) + "]";
  f12 += "]";
  // Thirteen coefficients make degree 12; the midpoint and Gauss-Legendre requests share them and
  // the interval.
  const std::string degree12 = quoted(list_text(decimals(13, 21u)));
  return {
      {"trapezoid_rule/example", "trapezoid_rule", R"({"x": "0, 1, 2, 4", "y": "1, 3, 2, 0"})"},
      {"trapezoid_rule/60_points", "trapezoid_rule",
       R"({"x": )" + quoted(list_text(uneven)) + R"(, "y": )" + quoted(list_text(decimals(60, 1u))) + "}"},
      {"simpson_rule/example", "simpson_rule", R"({"x": "0, 1, 2", "y": "1, 2, 5"})"},
      {"simpson_rule/59_points", "simpson_rule",
       R"({"x": )" + quoted(list_text(grid(59, 37))) + R"(, "y": )" + quoted(list_text(decimals(59, 2u))) + "}"},
      {"midpoint_rule/example", "midpoint_rule", R"({"coefficients": "1, 0, 0", "a": 0, "b": 2, "n": 4})"},
      {"midpoint_rule/degree12_n1000", "midpoint_rule",
       R"({"coefficients": )" + degree12 + R"(, "a": -1.234, "b": 5.678, "n": 1000})"},
      {"gauss_legendre_rule/example", "gauss_legendre_rule", R"({"n": 2})"},
      {"gauss_legendre_rule/n40", "gauss_legendre_rule", R"({"n": 40})"},
      {"gauss_legendre_integral/example", "gauss_legendre_integral",
       R"({"coefficients": "1, 1, 0, 0", "a": 0, "b": 2, "n": 2})"},
      {"gauss_legendre_integral/degree12_n40", "gauss_legendre_integral",
       R"({"coefficients": )" + degree12 + R"(, "a": -1.234, "b": 5.678, "n": 40})"},
      {"numerical_derivative/example", "numerical_derivative", R"({"y": "0, 1, 4, 9, 16", "h": 1})"},
      {"numerical_derivative/200_samples", "numerical_derivative",
       R"({"y": )" + quoted(list_text(decimals(200, 3u))) + R"(, "h": 0.037})"},
      {"poisson_1d/example", "poisson_1d", R"({"f": "1, 1, 1", "L": 1})"},
      {"poisson_1d/200_points", "poisson_1d", R"({"f": )" + quoted(list_text(decimals(200, 4u))) + R"(, "L": 3.217})"},
      {"poisson_2d/example", "poisson_2d", R"({"f": "[[1, 1], [1, 1]]", "h": 0.5})"},
      {"poisson_2d/12x12", "poisson_2d", R"({"f": )" + quoted(f12) + R"(, "h": 0.077})"},
  };
}

// Initialised before main, so the benchmarks are registered by the time the library runs them.
// Each holds its own copy of its request text, so the temporary table may go.
[[maybe_unused]] const bool kRegistered = qv::bench::register_solve_requests(requests());

}  // namespace
