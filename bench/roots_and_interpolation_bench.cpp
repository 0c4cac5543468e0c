// engine_solve_json (compute and check) for the polynomial, interpolation and spline capabilities:
// each one's worked example, and its largest allowed input with decimal entries: 13 decimal
// coefficients (a full exact Sturm sequence for bisection, some 160 Newton steps from far away),
// 60 points for the tables (15 for the Vandermonde solve), 60 knots for the dense exact spline
// system; the tables also typed at 1e300 as a whole, beside the unscaled ones.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "solve_json_bench_support.hpp"

namespace {

// Decimals with three places in [0, 10), from raw mt19937 words so that every build times the same
// inputs.
class Decimals {
 public:
  explicit Decimals(std::uint32_t seed) : generator_(seed) {}
  std::int64_t thousandths() { return static_cast<std::int64_t>(generator_() % 10000u); }
  std::string next() { return text(thousandths()); }
  static std::string text(std::int64_t thousandths) {
    const std::string fraction = std::to_string(thousandths % 1000);
    return std::to_string(thousandths / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction;
  }

 private:
  std::mt19937 generator_;
};

std::string list_text(const std::vector<std::string>& entries) {
  std::string text = "\"";
  for (std::size_t k = 0; k < entries.size(); ++k) text += (k ? ", " : "") + entries[k];
  return text + "\"";
}

// n strictly increasing abscissas: each a decimal step in [0.5, 1.5) above the one before.
std::vector<std::string> increasing(std::size_t n, std::uint32_t seed) {
  Decimals decimals(seed);
  std::vector<std::string> x;
  std::int64_t at = 0;
  for (std::size_t k = 0; k < n; ++k) {
    at += 500 + decimals.thousandths() % 1000;
    x.push_back(Decimals::text(at));
  }
  return x;
}

std::vector<std::string> values(std::size_t n, std::uint32_t seed) {
  Decimals decimals(seed);
  std::vector<std::string> y(n);
  for (auto& v : y) v = decimals.next();
  return y;
}

// The entries typed with an exponent, as a table scaled as a whole by a power of ten is.
std::vector<std::string> typed_at(std::vector<std::string> entries, const std::string& exponent) {
  for (auto& e : entries) e += exponent;
  return entries;
}

std::vector<qv::bench::SolveRequest> requests() {
  // x^12 + 0.1 x^11 + ... + 1.1 x - 20: one positive root (one sign change), near 1.2.
  const std::string degree12 = R"("1, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, -20")";
  const std::string x60 = list_text(increasing(60, 1u));
  const std::string y60 = list_text(values(60, 2u));
  const std::string x60_e300 = list_text(typed_at(increasing(60, 1u), "e300"));
  const std::string y60_e300 = list_text(typed_at(values(60, 2u), "e300"));
  const std::string x15 = list_text(increasing(15, 3u));
  const std::string y15 = list_text(values(15, 4u));
  const std::string x15_e300 = list_text(typed_at(increasing(15, 3u), "e300"));
  const std::string y15_e300 = list_text(typed_at(values(15, 4u), "e300"));
  return {
      {"polynomial_evaluation/example", "polynomial_evaluation", R"({"coefficients": "2, -6, 2, -1", "x": 3})"},
      {"polynomial_evaluation/13_decimals", "polynomial_evaluation",
       R"({"coefficients": )" + degree12 + R"(, "x": 1.2345678})"},
      {"newton_root/example", "newton_root", R"({"coefficients": "1, 0, -2, -5", "x0": 2})"},
      {"newton_root/degree12_from_1e6", "newton_root", R"({"coefficients": )" + degree12 + R"(, "x0": 1e6})"},
      {"secant_root/example", "secant_root", R"({"coefficients": "1, 0, -2, -5", "x0": 2, "x1": 3})"},
      {"secant_root/degree12_from_1e3", "secant_root",
       R"({"coefficients": )" + degree12 + R"(, "x0": 1000, "x1": 2000})"},
      {"bisection_root/example", "bisection_root", R"({"coefficients": "1, 0, -2", "a": 1, "b": 2})"},
      {"bisection_root/degree12_on_0_1e300", "bisection_root",
       R"({"coefficients": )" + degree12 + R"(, "a": 0, "b": 1e300})"},
      {"linear_interpolation/example", "linear_interpolation", R"({"x": "0, 1, 3", "y": "0, 2, 3", "at": 2})"},
      {"linear_interpolation/60_points", "linear_interpolation",
       R"({"x": )" + x60 + R"(, "y": )" + y60 + R"(, "at": 50.5})"},
      {"lagrange_interpolation/example", "lagrange_interpolation", R"({"x": "0, 1, 2", "y": "1, 3, 2", "at": 1.5})"},
      {"lagrange_interpolation/60_points", "lagrange_interpolation",
       R"({"x": )" + x60 + R"(, "y": )" + y60 + R"(, "at": 50.5})"},
      {"lagrange_interpolation/60_points_e300", "lagrange_interpolation",
       R"({"x": )" + x60_e300 + R"(, "y": )" + y60_e300 + R"(, "at": 50.5e300})"},
      {"newton_divided_differences/example", "newton_divided_differences", R"({"x": "1, 2, 4", "y": "1, 4, 16"})"},
      {"newton_divided_differences/60_points", "newton_divided_differences",
       R"({"x": )" + x60 + R"(, "y": )" + y60 + "}"},
      {"newton_divided_differences/60_points_e300", "newton_divided_differences",
       R"({"x": )" + x60_e300 + R"(, "y": )" + y60_e300 + "}"},
      {"interpolating_polynomial/example", "interpolating_polynomial", R"({"x": "0, 1, 2", "y": "1, 3, 7"})"},
      {"interpolating_polynomial/15_points", "interpolating_polynomial", R"({"x": )" + x15 + R"(, "y": )" + y15 + "}"},
      {"interpolating_polynomial/15_points_e300", "interpolating_polynomial",
       R"({"x": )" + x15_e300 + R"(, "y": )" + y15_e300 + "}"},
      {"natural_cubic_spline/example", "natural_cubic_spline", R"({"x": "0, 1, 2", "y": "0, 1, 0", "at": 0.5})"},
      {"natural_cubic_spline/60_knots", "natural_cubic_spline",
       R"({"x": )" + x60 + R"(, "y": )" + y60 + R"(, "at": 50.5})"},
      {"clamped_cubic_spline/example", "clamped_cubic_spline",
       R"({"x": "0, 1, 2", "y": "0, 1, 0", "slope_start": 1, "slope_end": -1, "at": 0.5})"},
      {"clamped_cubic_spline/60_knots", "clamped_cubic_spline",
       R"({"x": )" + x60 + R"(, "y": )" + y60 + R"(, "slope_start": 0.25, "slope_end": -1.5, "at": 50.5})"},
  };
}

[[maybe_unused]] const bool kRegistered = qv::bench::register_solve_requests(requests());

}  // namespace
