// The float eigenvalue capabilities and the matrix functions across the float range, through the
// engine's JSON entry: worked examples scaled by 10^s answer the scaled answer wherever the inputs
// and the answers are ordinary floats and refuse clearly elsewhere (never a wrong or null value,
// never the engine-defect message); the requests that underflow, overflow or are refused by
// absolute tolerances in an unscaled method; and checks that fail a wrong claim at 1e-170 as they do at 1.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "exact/float_range.hpp"
#include "json/json.hpp"
#include "lib/below_normal.hpp"
#include "lib/dispatch.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "procedures/eigen/eigenvalues.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace eigen_scale_test {
namespace {

using py::Value;

json::JsonValue solve(const std::string& key, const std::string& matrix) {
  const std::string request = R"({"key": ")" + key + R"(", "inputs": {"A": ")" + matrix + R"("}, "target": null})";
  auto outcome = json::json_parse(engine_solve_json(la_get_model(), request));
  EXPECT_TRUE(outcome) << request;
  return outcome.value_or(json::JsonValue());
}

double number_of(const json::JsonValue& v) { return std::strtod(std::string(v.number_text()).c_str(), nullptr); }

// Every number of an output, complex ones ({"re", "im"}) included, in order; false when some entry
// is no number (a null).
bool numbers_of(const json::JsonValue& v, std::vector<std::complex<double>>& out) {
  if (v.is_number()) {
    out.emplace_back(number_of(v), 0.0);
    return true;
  }
  if (v.is_object()) {
    const json::JsonValue* re = v.find("re");
    const json::JsonValue* im = v.find("im");
    if (re == nullptr || im == nullptr || !re->is_number() || !im->is_number()) return false;
    out.emplace_back(number_of(*re), number_of(*im));
    return true;
  }
  if (!v.is_array()) return false;
  for (const json::JsonValue& x : v.items())
    if (!numbers_of(x, out)) return false;
  return true;
}

// The matrix text with every nonzero integer entry k written as "ke<s>": what a user types.
std::string scaled_text(const std::vector<std::vector<int>>& A, int s) {
  std::string text = "[";
  for (std::size_t i = 0; i < A.size(); ++i) {
    text += i ? ", [" : "[";
    for (std::size_t j = 0; j < A[i].size(); ++j) {
      if (j) text += ", ";
      text += std::to_string(A[i][j]);
      if (A[i][j] != 0 && s != 0) text += "e" + std::to_string(s);
    }
    text += "]";
  }
  return text + "]";
}

struct ScaledCase {
  const char* key;
  std::vector<std::vector<int>> A;
  // The degree of each output in A, in output order: 1 for eigenvalues, 0 for unit eigenvectors,
  // 1/2 for the square root.
  std::vector<double> degrees;
};

// 10^(degree s) is within the floats for |s| <= 300, so the expected answer is the unscaled one
// times that power, and the answers are compared relative to each output's largest entry.
TEST(EigenScale, WorkedExamplesScaledByPowersOfTen) {
  const ScaledCase cases[] = {
      {"symmetric_eigenvalues", {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}}, {1}},
      {"symmetric_eigenvectors", {{2, 1}, {1, 2}}, {1, 0}},
      {"symmetric_eigenvectors", {{4, 1, 2}, {1, 3, 0}, {2, 0, 5}}, {1, 0}},
      {"general_eigenvalues", {{1, 2, 0}, {0, 3, 0}, {2, -4, 2}}, {1, 1}},
      {"general_eigenvalues", {{0, -1}, {1, 0}}, {1, 1}},
      {"general_eigenvalues", {{3, 1, -2, 0}, {1, 0, 4, 1}, {-2, 5, 1, 3}, {0, 1, 2, -1}}, {1, 1}},
      {"power_iteration", {{4, 1}, {2, 3}}, {1, 0}},
      {"power_iteration", {{2, 1, 0}, {1, 3, 1}, {0, 1, 4}}, {1, 0}},
      {"inverse_iteration", {{4, 1}, {2, 3}}, {1, 0}},
      {"inverse_iteration", {{5, 2, 0}, {2, 6, 1}, {0, 1, 9}}, {1, 0}},
      {"eigenvalues_2x2", {{2, 1}, {1, 2}}, {1, 1}},
      {"eigenvalues_2x2", {{1, 2}, {3, 4}}, {1, 1}},
      {"eigenvalues_2x2", {{1, -2}, {3, 1}}, {1, 1}},
      {"matrix_square_root", {{5, 4}, {4, 5}}, {0.5}},
      {"matrix_square_root", {{4, 1, 0}, {1, 3, 1}, {0, 1, 2}}, {0.5}},
  };
  for (const ScaledCase& c : cases) {
    const json::JsonValue base = solve(c.key, scaled_text(c.A, 0));
    ASSERT_EQ(base.find("outcome")->as_string(), "SOLVED") << c.key;
    const auto& base_values = base.find("values")->items();
    ASSERT_EQ(base_values.size(), c.degrees.size());
    std::vector<std::vector<std::complex<double>>> reference(c.degrees.size());
    for (std::size_t k = 0; k < c.degrees.size(); ++k)
      ASSERT_TRUE(numbers_of(base_values[k].items()[1], reference[k]));
    int largest_entry = 0;
    for (const auto& row : c.A)
      for (int x : row) largest_entry = std::max(largest_entry, std::abs(x));
    for (int s = -300; s <= 300; s += 2) {
      SCOPED_TRACE(std::string(c.key) + " " + scaled_text(c.A, s));
      // Ordinary: the entries and every nonzero answer within [1e-290, 1e290].
      bool ordinary = 1e-290 <= std::pow(10.0, s) && largest_entry * std::pow(10.0, s) <= 1e290;
      for (std::size_t k = 0; k < c.degrees.size(); ++k)
        for (const auto& z : reference[k]) {
          const double size = std::abs(z) * std::pow(10.0, c.degrees[k] * s);
          if (z != 0.0 && (size < 1e-290 || size > 1e290)) ordinary = false;
        }
      const json::JsonValue outcome = solve(c.key, scaled_text(c.A, s));
      const std::string kind = outcome.find("outcome")->as_string();
      if (kind != "SOLVED") {
        EXPECT_FALSE(ordinary) << kind << ": " << outcome.find("message")->as_string();
        // Out of the ordinary range the refusal names the size, never the engine's defect.
        EXPECT_EQ(kind, "INVALID_INPUT") << outcome.find("message")->as_string();
        continue;
      }
      const auto& got_values = outcome.find("values")->items();
      ASSERT_EQ(got_values.size(), c.degrees.size());
      for (std::size_t k = 0; k < c.degrees.size(); ++k) {
        std::vector<std::complex<double>> got;
        ASSERT_TRUE(numbers_of(got_values[k].items()[1], got)) << json::json_write(got_values[k]);
        ASSERT_EQ(got.size(), reference[k].size());
        const double factor = std::pow(10.0, c.degrees[k] * s);
        double top = 0.0;
        for (const auto& z : reference[k]) top = std::max(top, std::abs(z));
        for (std::size_t i = 0; i < got.size(); ++i)
          EXPECT_LE(std::abs(got[i] / factor - reference[k][i]), 1e-9 * top) << json::json_write(got_values[k]);
      }
    }
  }
}

// The numbers of an output in order, a complex number as its two parts (a list may hold both
// kinds: real eigenvalues first, then pairs); false at a null.
bool parts_of(const json::JsonValue& v, std::vector<double>& out) {
  if (v.is_array()) {
    for (const json::JsonValue& x : v.items())
      if (!parts_of(x, out)) return false;
    return true;
  }
  std::vector<std::complex<double>> numbers;
  if (!numbers_of(v, numbers)) return false;
  for (const auto& z : numbers) {
    out.push_back(z.real());
    if (v.is_object()) out.push_back(z.imag());
  }
  return true;
}

struct FaultCase {
  const char* name;
  const char* key;
  const char* A;
  // Each output's numbers in order (a complex number as its two parts); empty for a refusal.
  std::vector<std::vector<double>> want;
  std::string refusal = {};
};

// Each request sits at an end of the float range, where a method that is not scaled answers a wrong
// value, refuses an answer that exists, or fails as a defect.
TEST(EigenScale, RequestsAtTheEndsOfTheRange) {
  const std::string too_large = "larger than the largest number this program can represent (about 1.8e308).";
  const double r2 = M_SQRT1_2;
  const double r33 = std::sqrt(33.0);
  // 2 +- i sqrt(2e23 - 1) and 2 +- i sqrt(2e308 - 1): the pairs of [[1, 2], [-c, 3]].
  const double pair23 = std::sqrt(2e23 - 1);
  const double pair308 = std::sqrt(2.0) * 1e154;
  const FaultCase cases[] = {
      // Unscaled, 0.0 and 2.5e-170: the products of the entries underflow.
      {"2x2 at 1e-170", "eigenvalues_2x2", "[[1e-170, 2e-170], [3e-170, 4e-170]]",
       {{(5 - r33) / 2 * 1e-170}, {(5 + r33) / 2 * 1e-170}}},
      {"2x2 with a discriminant beyond the floats", "eigenvalues_2x2", "[[8e200, 0], [198, 4.5e307]]",
       {{8e200}, {4.5e307}}},
      {"2x2 pair at 1e-170", "eigenvalues_2x2", "[[0, -1e-170], [1e-170, 0]]", {{0, 1e-170}, {0, -1e-170}}},
      {"2x2 beyond the floats", "eigenvalues_2x2", "[[1.7e308, 1.7e308], [1.7e308, 1.7e308]]", {},
       "Eigenvalues of a 2 x 2 matrix: with these inputs, lambda2 comes out at about 3.4e308, " + too_large},
      {"symmetric at 1e-170", "symmetric_eigenvalues", "[[2e-170, 1e-170], [1e-170, 2e-170]]", {{1e-170, 3e-170}}},
      {"symmetric at 1e200", "symmetric_eigenvalues", "[[2e200, 1e200], [1e200, 2e200]]", {{1e200, 3e200}}},
      {"symmetric beyond the floats", "symmetric_eigenvalues", "[[1.7e308, 1.7e308], [1.7e308, 1.7e308]]", {},
       "Eigenvalues of a symmetric matrix: with these inputs, eigenvalues comes out at about 3.4e308, " + too_large},
      {"eigenvectors at 1e200", "symmetric_eigenvectors", "[[2e200, 1e200], [1e200, 2e200]]",
       {{1e200, 3e200}, {r2, -r2, r2, r2}}},
      {"eigenvectors at 1e-170", "symmetric_eigenvectors", "[[2e-170, 1e-170], [1e-170, 2e-170]]",
       {{1e-170, 3e-170}, {r2, -r2, r2, r2}}},
      {"general at 1e200", "general_eigenvalues", "[[1e200, 2e200], [3e200, 4e200]]",
       {{(5 - r33) / 2 * 1e200, (5 + r33) / 2 * 1e200}, {(5 + r33) / 2 * 1e200}}},
      {"general: a pair whose modulus is beyond the floats", "general_eigenvalues",
       "[[1.7e308, -1.7e308], [1.7e308, 1.7e308]]", {},
       "Eigenvalues of a general real matrix: with these inputs, spectral_radius comes out at about 2.4e308, " +
           too_large},
      // Rows and columns far apart in size: unbalanced, lost below the largest entry's rounding, or
      // a pair taken for two real values by a tolerance at |A|_F.
      {"general: a pair below an entry of 1e23", "general_eigenvalues", "[[1, 2], [-1e23, 3]]",
       {{2, pair23, 2, -pair23}, {std::hypot(2.0, pair23)}}},
      {"general: a pair below an entry of 1e25", "general_eigenvalues", "[[0, 1e25], [-1, 0]]",
       {{0, std::sqrt(1e25), 0, -std::sqrt(1e25)}, {std::sqrt(1e25)}}},
      {"general: the pair +-i of 1e-20 and 1e20", "general_eigenvalues", "[[0, 1e-20], [-1e20, 0]]",
       {{0, 1, 0, -1}, {1}}},
      {"general: a companion matrix of 1e30", "general_eigenvalues", "[[0, 1, 0], [0, 0, 1], [1e30, 0, 0]]",
       {{1e10, -5e9, 5e9 * std::sqrt(3.0), -5e9, -5e9 * std::sqrt(3.0)}, {1e10}}},
      {"general: a pair below an entry of 1e308", "general_eigenvalues", "[[1, 2], [-1e308, 3]]",
       {{2, pair308, 2, -pair308}, {pair308}}},
      {"general: a similarity of [[-6, 2], [-2, 6]]", "general_eigenvalues", "[[-6, 2e30], [-2e-30, 6]]",
       {{-std::sqrt(32.0), std::sqrt(32.0)}, {std::sqrt(32.0)}}},

      // Refused "no single real eigenvalue" by the absolute gap tolerance.
      {"power at 1e-60", "power_iteration", "[[4e-60, 1e-60], [2e-60, 3e-60]]", {{5e-60}, {r2, r2}}},
      {"inverse at 1e-60", "inverse_iteration", "[[4e-60, 1e-60], [2e-60, 3e-60]]",
       {{2e-60}, {-1 / std::sqrt(5.0), 2 / std::sqrt(5.0)}}},
      // Refused for an infinite Frobenius norm.
      {"power with 1e160", "power_iteration", "[[1e160, 0], [0, 1]]", {{1e160}, {1, 0}}},
      {"power at 1e200", "power_iteration", "[[4e200, 1e200], [2e200, 3e200]]", {{5e200}, {r2, r2}}},
      // The solves' squares overflowed in the normalisation.
      {"inverse with 1e-160", "inverse_iteration", "[[1e-160, 0], [0, 1]]", {{1e-160}, {1, 0}}},
      // A root far below the other, or a pair below the entries' size: unscaled, 0 and 1.5e-200 (the
      // determinant 2e-400 underflows), and (0, 0).
      {"2x2 triangular at 1e-200", "eigenvalues_2x2", "[[1e-200, 0], [1, 2e-200]]", {{1e-200}, {2e-200}}},
      {"2x2 pair from entries 1e307 and 1e-319", "eigenvalues_2x2", "[[0, -1.7e307], [1.6e-319, 0]]",
       {{0, std::sqrt(2.72e-12)}, {0, -std::sqrt(2.72e-12)}}},
      // The quotient x . A x cancels here (4.36e-41 in place of 1.065e-70), and a gap measured against
      // |A|_F finds "no single real eigenvalue". Each entry is held to its own size below.
      {"inverse of a triangular matrix from 1e-70 to 1e33", "inverse_iteration", "[[-5.479e33, -14590], [0, 1.065e-70]]",
       {{1.065e-70}, {-14590 / (5.479e33 + 1.065e-70), 1}}},
      {"power of a triangular matrix with an entry of 1e136", "power_iteration", "[[-1.732e46, 0], [-1.425e136, 1.472e12]]",
       {{-1.732e46}, {(-1.732e46 - 1.472e12) / -1.425e136, 1}}},
      {"inverse of a triangular matrix with an entry of 1e61", "inverse_iteration", "[[1.242e-15, 0], [-8.447e61, 0.194]]",
       {{1.242e-15}, {(0.194 - 1.242e-15) / 8.447e61, 1}}},
      {"square root at 1e-170", "matrix_square_root", "[[5e-170, 4e-170], [4e-170, 5e-170]]",
       {{2e-85, 1e-85, 1e-85, 2e-85}}},
      {"square root at 1e160", "matrix_square_root", "[[5e160, 4e160], [4e160, 5e160]]", {{2e80, 1e80, 1e80, 2e80}}},
      // The column sums overflow unless the norm is compared with its limit as they are formed.
      {"exponential of 1e308", "matrix_exponential", "[[1e308, 1e308], [1e308, 1e308]]", {},
       "Matrix exponential: " + std::string(kExponentialNorm) + "."},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const json::JsonValue outcome = solve(c.key, c.A);
    if (!c.refusal.empty()) {
      EXPECT_EQ(outcome.find("outcome")->as_string(), "INVALID_INPUT");
      EXPECT_EQ(outcome.find("message")->as_string(), c.refusal);
      continue;
    }
    ASSERT_EQ(outcome.find("outcome")->as_string(), "SOLVED") << outcome.find("message")->as_string();
    const auto& values = outcome.find("values")->items();
    ASSERT_EQ(values.size(), c.want.size());
    for (std::size_t k = 0; k < values.size(); ++k) {
      std::vector<double> got;
      ASSERT_TRUE(parts_of(values[k].items()[1], got)) << json::json_write(values[k]);
      ASSERT_EQ(got.size(), c.want[k].size()) << json::json_write(values[k]);
      double top = 0.0;
      for (double w : c.want[k]) top = std::max(top, std::abs(w));
      for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_LE(std::abs(got[i] - c.want[k][i]), 1e-12 * top) << json::json_write(values[k]);
        // The eigen answers are right relative to each entry's own size as well.
        if (std::string_view(c.key).find("iteration") != std::string_view::npos ||
            std::string_view(c.key) == "eigenvalues_2x2") {
          EXPECT_LE(std::abs(got[i] - c.want[k][i]), 1e-12 * std::abs(c.want[k][i])) << json::json_write(values[k]);
        }
      }
    }
  }
}

Value floats(std::vector<double> xs) {
  std::vector<Value> out;
  for (double x : xs) out.push_back(Value::float64(x));
  return py::make_list(std::move(out));
}

Value outputs(std::vector<std::pair<std::string, Value>> members) {
  std::vector<std::pair<Value, Value>> items;
  for (auto& [key, value] : members) items.emplace_back(py::make_str(key), std::move(value));
  return py::make_dict(std::move(items));
}

// A claim wrong by far more than rounding is withheld at 1e-170 and at 1e200 as at 1; the right one
// passes at every scale.
TEST(EigenScale, ChecksAreRelativeToTheMatrix) {
  struct ClaimCase {
    const char* name;
    CheckFn check;
    py::InputMatrix A;
    Value claim;
    bool passes;
  };
  const auto pair = [](double eigenvalue, std::vector<double> eigenvector) {
    return outputs({{"eigenvalue", Value::float64(eigenvalue)}, {"eigenvector", floats(std::move(eigenvector))}});
  };
  const auto roots = [](double l1, double l2) {
    return outputs({{"lambda1", Value::float64(l1)}, {"lambda2", Value::float64(l2)}});
  };
  const auto rows = [](std::vector<std::vector<double>> m) {
    std::vector<Value> out;
    for (auto& row : m) out.push_back(floats(std::move(row)));
    return py::make_list(std::move(out));
  };
  const double r2 = M_SQRT1_2;
  std::vector<ClaimCase> cases;
  for (double t : {1.0, 1e-170, 1e200}) {
    const py::InputMatrix sym = {{2 * t, t}, {t, 2 * t}};
    const py::InputMatrix gen = {{4 * t, t}, {2 * t, 3 * t}};
    cases.push_back({"symmetric right", la_symmetric_eigenvalues_check, sym,
                     outputs({{"eigenvalues", floats({t, 3 * t})}}), true});
    cases.push_back({"symmetric wrong", la_symmetric_eigenvalues_check, sym,
                     outputs({{"eigenvalues", floats({t, 2 * t})}}), false});
    cases.push_back({"eigenvectors wrong eigenvalue", la_symmetric_eigenvectors_check, sym,
                     outputs({{"eigenvalues", floats({t, 2.9 * t})}, {"eigenvectors", rows({{r2, -r2}, {r2, r2}})}}),
                     false});
    cases.push_back({"general right", la_general_eigenvalues_check, gen,
                     outputs({{"eigenvalues", floats({2 * t, 5 * t})}, {"spectral_radius", Value::float64(5 * t)}}),
                     true});
    cases.push_back({"general wrong", la_general_eigenvalues_check, gen,
                     outputs({{"eigenvalues", floats({0.0, 5 * t})}, {"spectral_radius", Value::float64(5 * t)}}),
                     false});
    // A diagonal similarity of [[-6, 2], [-2, 6]] and a pair far below its largest entry: judged on
    // |A|_F the answers of an unbalanced QR pass.
    const py::InputMatrix similar = {{-6 * t, 2e30 * t}, {-2e-30 * t, 6 * t}};
    const double s32 = std::sqrt(32.0) * t;
    cases.push_back({"general similarity right", la_general_eigenvalues_check, similar,
                     outputs({{"eigenvalues", floats({-s32, s32})}, {"spectral_radius", Value::float64(s32)}}), true});
    cases.push_back({"general similarity wrong", la_general_eigenvalues_check, similar,
                     outputs({{"eigenvalues", floats({-6 * t, 6 * t})}, {"spectral_radius", Value::float64(6 * t)}}),
                     false});
    const py::InputMatrix lopsided = {{t, 2 * t}, {-1e23 * t, 3 * t}};
    const double im = std::sqrt(2e23 - 1) * t;
    cases.push_back(
        {"general pair right", la_general_eigenvalues_check, lopsided,
         outputs({{"eigenvalues", py::make_list({Value::complex(2 * t, im), Value::complex(2 * t, -im)})},
                  {"spectral_radius", Value::float64(std::hypot(2 * t, im))}}),
         true});
    cases.push_back({"general pair wrong", la_general_eigenvalues_check, lopsided,
                     outputs({{"eigenvalues", floats({2 * t, 2 * t})}, {"spectral_radius", Value::float64(2 * t)}}),
                     false});
    cases.push_back({"2x2 right", la_eigenvalues_2x2_check, gen, roots(2 * t, 5 * t), true});
    // What the literal formulas, unscaled, answer for [[1e-170, 2e-170], [3e-170, 4e-170]].
    cases.push_back({"2x2 wrong", la_eigenvalues_2x2_check, {{t, 2 * t}, {3 * t, 4 * t}}, roots(0.0, 2.5 * t), false});
    cases.push_back({"power right", la_power_iteration_check, gen, pair(5 * t, {r2, r2}), true});
    cases.push_back({"power wrong eigenvalue", la_power_iteration_check, gen, pair(5.1 * t, {r2, r2}), false});
    cases.push_back({"inverse the dominant pair", la_inverse_iteration_check, gen, pair(5 * t, {r2, r2}), false});
    // Roots 1 and 1e40 (up to 1e-16): a claim of 2 for the small one passes against |A|.
    const py::InputMatrix graded = {{1e40 * t, 3e20 * t}, {3e20 * t, 10 * t}};
    cases.push_back({"2x2 graded right", la_eigenvalues_2x2_check, graded, roots(1 * t, 1e40 * t), true});
    cases.push_back({"2x2 graded small root doubled", la_eigenvalues_2x2_check, graded, roots(2 * t, 1e40 * t), false});
    cases.push_back(
        {"2x2 graded small root off by a hundredth", la_eigenvalues_2x2_check, graded, roots(1.01 * t, 1e40 * t), false});
    // The smallest eigenvalue 1.065e-70 beside 5.5e33, and its eigenvector.
    const py::InputMatrix lopsided_triangle = {{-5.479e33 * t, -14590 * t}, {0, 1.065e-70 * t}};
    const double v0 = -14590 / (5.479e33 + 1.065e-70);
    const double v_size = std::hypot(v0, 1.0);
    cases.push_back({"inverse graded right", la_inverse_iteration_check, lopsided_triangle,
                     pair(1.065e-70 * t, {v0 / v_size, 1 / v_size}), true});
    cases.push_back({"inverse graded eigenvalue off by a hundredth", la_inverse_iteration_check, lopsided_triangle,
                     pair(1.065e-70 * 1.01 * t, {v0 / v_size, 1 / v_size}), false});
    cases.push_back({"inverse graded small entry off by a hundredth", la_inverse_iteration_check, lopsided_triangle,
                     pair(1.065e-70 * t, {v0 * 1.01 / v_size, 1 / v_size}), false});
    cases.push_back({"inverse graded the other eigenvalue", la_inverse_iteration_check, lopsided_triangle,
                     pair(-5.479e33 * t, {1, 0}), false});
    const double s = std::sqrt(t);
    cases.push_back({"square root right", la_matrix_square_root_check, {{5 * t, 4 * t}, {4 * t, 5 * t}},
                     outputs({{"sqrt", rows({{2 * s, s}, {s, 2 * s}})}}), true});
    // The root without its off-diagonal entries, as the squares' underflow leaves it unscaled.
    cases.push_back({"square root wrong", la_matrix_square_root_check, {{5 * t, 4 * t}, {4 * t, 5 * t}},
                     outputs({{"sqrt", rows({{std::sqrt(5 * t), 0.0}, {0.0, std::sqrt(5 * t)}})}}), false});
  }
  for (const ClaimCase& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.A[0][1]));
    const pack::NativeResult result = c.check(c.claim, {{"A", c.A}});
    const auto* solved = std::get_if<pack::Solved>(&result);
    ASSERT_NE(solved, nullptr);
    if (c.passes) {
      EXPECT_LE(solved->residual, 1e-12);
    } else {
      EXPECT_GT(solved->residual, 1e-3);
    }
  }
}

// Entries near 1e-320: the eigenvalue and singular value answers are the subnormal floats nearest
// their exact values (each confirmed to one subnormal spacing on A scaled up), not refused as
// beneath the floats; a claim off by 2^20 spacings is still withheld.
TEST(EigenScale, SubnormalAnswersConfirmedOnTheScaledProblem) {
  struct Case {
    std::string key;
    std::string matrix;
    std::string output;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"eigenvalues_2x2", "[[2e-320, 1e-320], [1e-320, 2e-320]]", "lambda2", {3e-320}},
      {"general_eigenvalues", "[[1e-320, 2e-320, 0], [0, 3e-320, 0], [2e-320, -4e-320, 2e-320]]", "eigenvalues",
       {1e-320, 2e-320, 3e-320}},
      {"matrix_norms", "[[1e-320, -2e-320], [3e-320, 4e-320]]", "norm2", {5.1165e-320}},
      {"polar_decomposition", "[[0, -2e-320], [1e-320, 0]]", "P", {1e-320, 0.0, 0.0, 2e-320}},
      {"singular_values", "[[3e-320, 0], [4e-320, 5e-320]]", "singular_values", {6.7084e-320, 2.236e-320}},
      {"symmetric_eigenvalues", "[[2e-320, 1e-320, 0], [1e-320, 2e-320, 1e-320], [0, 1e-320, 2e-320]]",
       "eigenvalues", {5.86e-321, 2e-320, 3.414e-320}},
      {"symmetric_eigenvectors", "[[2e-320, 1e-320], [1e-320, 2e-320]]", "eigenvalues", {1e-320, 3e-320}},
      // Where the scaling stops at 2^-1022, leaving the matrix near 1e-13: answered, not refused, and
      // from the digits typed (6.5e-321 -+ 5.315e-321; the floats' matrix gave 1.18e-321 and
      // 1.182e-320, a spacing off each).
      {"symmetric_eigenvectors", "[[1e-320, 4e-321], [4e-321, 3e-321]]", "eigenvalues", {1.186e-321, 1.1813e-320}},
      // The iterations: the floats' matrix is 1e-5 off the one typed, and no run converged on it.
      {"power_iteration", "[[4e-320, 2e-320], [2e-320, 3e-320]]", "eigenvalue", {5.5617e-320}},
      {"inverse_iteration", "[[4e-320, 2e-320], [2e-320, 3e-320]]", "eigenvalue", {1.438e-320}},
      {"power_iteration", "[[3e-320, 0], [0, 1e-320]]", "eigenvector", {1.0, 0.0}},
      // The eigenvector's entry 0 is a residue of 1e-17 in the scaled problems: the claim's 0.0 stands.
      {"inverse_iteration", "[[2e-320, -6e-320, 6e-320], [2e-320, -5e-320, -5e-320], [-4e-320, 6e-320, 6e-320]]",
       "eigenvector", {0.8320502943378437, 0.5547001962252291, 0.0}},
  };
  for (const Case& c : cases) {
    const json::JsonValue outcome = solve(c.key, c.matrix);
    ASSERT_EQ(json::json_string_member(outcome, "outcome"), "SOLVED") << c.key << " " << json::json_write(outcome);
    std::vector<std::complex<double>> got;
    const json::JsonValue* values = outcome.find("values");
    ASSERT_NE(values, nullptr) << c.key;
    for (const json::JsonValue& v : values->items())
      if (v.items().size() >= 2 && v.items()[0].is_string() && v.items()[0].as_string() == c.output) {
        ASSERT_TRUE(numbers_of(v.items()[1], got)) << c.key;
      }
    ASSERT_EQ(got.size(), c.expected.size()) << c.key;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].real(), c.expected[i]) << c.key << " " << i;
  }
  // The judge itself: 1e-320 for a matrix scaled up by 2^1062 (answer 1e-320 2^1062) holds, as does
  // an orthogonal factor's entry that does not scale; 2^20 spacings off is withheld.
  const double up = la_times_power_of_two(1e-320, 1062);
  EXPECT_TRUE(la_below_normal_claim_confirmed(1e-320, up, 2.0 * up, 1062));
  EXPECT_TRUE(la_below_normal_claim_confirmed(0.6, 0.6, 0.6, 1062));
  EXPECT_FALSE(la_below_normal_claim_confirmed(1e-320 + la_times_power_of_two(1.0, -1054), up, 2.0 * up, 1062));
  EXPECT_FALSE(la_below_normal_claim_confirmed(1e-320, up, 3.0 * up, 1062));
}

// Below the normal floats a typed entry keeps about four digits in its float (4e-320 is held as
// 3.99999e-320), and the floats' matrix has eigenvectors and an orthogonal factor up to 1e-4 off
// those of the matrix typed: the answers are those of the matrix typed, to the floats' precision.
TEST(EigenScale, SubnormalFactorsBelongToTheMatrixAsTyped) {
  struct Case {
    std::string key;
    std::string matrix;
    std::string output;
    std::vector<double> exact;  // the matrix typed, at 40 digits
  };
  const Case cases[] = {
      {"symmetric_eigenvectors", "[[-3e-320, 8.219e-320], [8.219e-320, -5.9e-320]]", "eigenvectors",
       {-0.64275287376376673, 0.76607358867697519, 0.76607358867697519, 0.64275287376376673}},
      {"polar_decomposition", "[[1.71e-320, 1e-320], [3.4e-320, 2.35e-320]]", "U",
       {0.86084209397278735, -0.50887217377701716, 0.50887217377701716, 0.86084209397278735}},
  };
  for (const Case& c : cases) {
    const json::JsonValue outcome = solve(c.key, c.matrix);
    ASSERT_EQ(json::json_string_member(outcome, "outcome"), "SOLVED") << c.key << " " << json::json_write(outcome);
    std::vector<std::complex<double>> got;
    for (const json::JsonValue& v : outcome.find("values")->items()) {
      if (v.items().size() >= 2 && v.items()[0].is_string() && v.items()[0].as_string() == c.output) {
        ASSERT_TRUE(numbers_of(v.items()[1], got)) << c.key;
      }
    }
    ASSERT_EQ(got.size(), c.exact.size()) << c.key;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i].real(), c.exact[i], 1e-15) << c.key << " " << i;
  }
}

}  // namespace
}  // namespace eigen_scale_test
}  // namespace qv::la
