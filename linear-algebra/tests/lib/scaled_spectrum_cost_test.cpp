// A matrix scaled as a whole by a power of ten costs what the unscaled matrix costs in every
// capability judged on the exact polynomial of its spectrum: the root counts and Newton steps are
// charged by the length of their integers, which the scale's powers of ten must not multiply.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace {

constexpr int kSize = 6;

// Entry (i, j) in thousandths: symmetric, nonsingular, its eigenvalues of both signs and apart.
std::int64_t thousandths(int i, int j) {
  const int a = i < j ? i : j;
  const int b = i < j ? j : i;
  return (i == j ? 9000 : 0) + ((7 * a * a + 5 * b * b + 3 * a * b + 1) % 11 - 5) * 1000 + 123 * ((a + 2 * b) % 7);
}

// The matrix times 10^exponent, each entry written as its thousandths "e" (exponent - 3).
std::string matrix_text(int exponent) {
  std::string text = "[";
  for (int i = 0; i < kSize; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < kSize; ++j)
      text += (j ? ", " : "") + std::to_string(thousandths(i, j)) + "e" + std::to_string(exponent - 3);
    text += "]";
  }
  return text + "]";
}

struct Solved {
  std::string outcome;
  std::uint64_t steps;
};

// One request, compute and check, with the work counter's steps it took.
Solved solve(std::string_view key, std::string_view more_inputs, int exponent) {
  const std::string request = R"({"key": ")" + std::string(key) + R"(", "inputs": {"A": ")" + matrix_text(exponent) +
                              "\"" + std::string(more_inputs) + R"(}, "target": null})";
  const std::uint64_t before = py::work_steps();
  const auto outcome = json::json_parse(engine_solve_json(la_get_model(), request));
  const std::uint64_t steps = py::work_steps() - before;
  EXPECT_TRUE(outcome) << request;
  return {outcome ? outcome->find("outcome")->as_string() : std::string(), steps};
}

TEST(ScaledSpectrumCost, ScaledMatricesCostAtMostThreeTimesTheUnscaledOnes) {
  struct Case {
    std::string_view key;
    std::string_view more_inputs;
  };
  const Case cases[] = {
      {"singular_values", ""},
      {"condition_number", ""},
      {"matrix_norms", ""},
      {"low_rank_approximation", R"(, "k": 3)"},
      {"symmetric_eigenvalues", ""},
      {"symmetric_eigenvectors", ""},
      {"general_eigenvalues", ""},
  };
  const int exponents[] = {-300, -150, 150, 300};
  for (const Case& c : cases) {
    const Solved plain = solve(c.key, c.more_inputs, 0);
    EXPECT_EQ(plain.outcome, "SOLVED") << c.key;
    for (int exponent : exponents) {
      SCOPED_TRACE(std::string(c.key) + " times 1e" + std::to_string(exponent));
      const Solved scaled = solve(c.key, c.more_inputs, exponent);
      EXPECT_EQ(scaled.outcome, plain.outcome);
      EXPECT_LE(scaled.steps, 3 * plain.steps) << plain.steps;
    }
  }
}

}  // namespace
}  // namespace qv::la
