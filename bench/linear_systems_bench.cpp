// engine_solve_json (compute and check) for the linear-system and sparse-matrix capabilities: each
// one's worked example, its 10 x 10 beside the same system typed at 1e300 (least squares and the
// change of basis too), and its largest allowed input with short decimal entries (the slowest
// admitted case where size is not the whole story: the stationary iterations on a 10 x 10 matrix
// that is only just dominant, so that they need tens of thousands of sweeps).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "lib/model.hpp"
#include "lib/solve_json.hpp"

namespace {

// Entries in [-9.999, 9.999] with exactly three decimals, from raw mt19937 words reduced by hand so
// that the inputs are the same on every build.
class Decimals {
 public:
  explicit Decimals(std::uint32_t seed) : generator_(seed) {}
  std::int64_t thousandths() { return static_cast<std::int64_t>(generator_() % 19999u) - 9999; }
  std::string next() { return text(thousandths()); }

  static std::string text(std::int64_t thousandths) {
    const std::int64_t magnitude = thousandths < 0 ? -thousandths : thousandths;
    const std::string fraction = std::to_string(magnitude % 1000);
    std::string out = thousandths < 0 ? "-" : "";
    out += std::to_string(magnitude / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction;
    return out;
  }

 private:
  std::mt19937 generator_;
};

using Matrix = std::vector<std::vector<std::string>>;

std::string list_text(const std::vector<std::string>& entries) {
  std::string text = "[";
  for (std::size_t k = 0; k < entries.size(); ++k) text += (k ? ", " : "") + entries[k];
  return text + "]";
}

std::string matrix_text(const Matrix& rows) {
  std::vector<std::string> texts;
  for (const auto& row : rows) texts.push_back(list_text(row));
  return list_text(texts);
}

Matrix decimal_matrix(std::size_t rows, std::size_t columns, std::uint32_t seed) {
  Decimals decimals(seed);
  Matrix m(rows, std::vector<std::string>(columns));
  for (auto& row : m)
    for (auto& entry : row) entry = decimals.next();
  return m;
}

std::vector<std::string> decimal_vector(std::size_t n, std::uint32_t seed) {
  Decimals decimals(seed);
  std::vector<std::string> v(n);
  for (auto& entry : v) entry = decimals.next();
  return v;
}

// Symmetric with 3-decimal entries and a diagonal of 100 plus a decimal: strictly dominant, hence
// positive definite.
Matrix symmetric_dominant(std::size_t n, std::uint32_t seed) {
  Decimals decimals(seed);
  Matrix m(n, std::vector<std::string>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j <= i; ++j) {
      const std::int64_t t = decimals.thousandths();
      m[i][j] = m[j][i] = i == j ? Decimals::text(100'000 + (t < 0 ? -t : t)) : Decimals::text(t);
    }
  return m;
}

// 1 on the diagonal and 0.1109 elsewhere: each row's other entries add up to 0.9981, so the matrix
// is strictly dominant (and positive definite) but the Jacobi error shrinks only by 0.9981 a sweep
// (about 16,000 sweeps; with 0.111 the iterates end in a rounding cycle and reach the cap).
Matrix barely_dominant(std::size_t n, const std::string& off_diagonal = "0.1109") {
  Matrix m(n, std::vector<std::string>(n, off_diagonal));
  for (std::size_t k = 0; k < n; ++k) m[k][k] = "1";
  return m;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The matrix with every entry typed at 1e300 ("-4.567e300"): the same system scaled as a whole.
Matrix typed_at_1e300(Matrix m) {
  for (auto& row : m)
    for (auto& entry : row) entry += "e300";
  return m;
}

// The first `columns` columns of m.
Matrix first_columns(Matrix m, std::size_t columns) {
  for (auto& row : m) row.resize(columns);
  return m;
}

struct Request {
  std::string name;
  std::string key;
  std::string inputs;  // the JSON object of the inputs
};

std::vector<Request> requests() {
  const std::string A10 = quoted(matrix_text(decimal_matrix(10, 10, 20240611u)));
  const std::string b10 = quoted(list_text(decimal_vector(10, 7u)));
  const std::string slow = quoted(matrix_text(barely_dominant(10)));
  const std::string cycling = quoted(matrix_text(barely_dominant(10, "0.111")));
  const std::string ones10 = quoted(list_text(std::vector<std::string>(10, "1")));
  const std::string spd10 = quoted(matrix_text(symmetric_dominant(10, 99u)));
  const std::string A50 = quoted(matrix_text(decimal_matrix(50, 50, 5u)));
  // A full 50 x 50 matrix in CSR arrays: row r holds columns 0 .. 49.
  std::vector<std::string> indices, indptr{"0"};
  for (int r = 0; r < 50; ++r) {
    for (int c = 0; c < 50; ++c) indices.push_back(std::to_string(c));
    indptr.push_back(std::to_string(50 * (r + 1)));
  }
  const std::string csr50 = R"("data": ")" + list_text(decimal_vector(2500, 11u)) + R"(", "indices": ")" +
                            list_text(indices) + R"(", "indptr": ")" + list_text(indptr) + "\"";
  // A tridiagonal system of order 200: diagonal 4 plus a decimal in [0, 1), off-diagonals below 1.
  std::vector<std::string> diag, sub, sup;
  Decimals decimals(3u);
  for (int k = 0; k < 200; ++k) diag.push_back(Decimals::text(4000 + (decimals.thousandths() + 9999) % 1000));
  for (int k = 0; k < 199; ++k) sub.push_back(Decimals::text(decimals.thousandths() % 1000));
  for (int k = 0; k < 199; ++k) sup.push_back(Decimals::text(decimals.thousandths() % 1000));
  const std::string d200 = list_text(decimal_vector(200, 4u));
  // The 10 x 10 (and its first 8 columns for least squares) beside its twin typed at 1e300.
  const Matrix decimals10 = decimal_matrix(10, 10, 20240611u);
  const std::string A10e300 = quoted(matrix_text(typed_at_1e300(decimals10)));
  const std::string A10x8 = quoted(matrix_text(first_columns(decimals10, 8)));
  const std::string A10x8e300 = quoted(matrix_text(typed_at_1e300(first_columns(decimals10, 8))));

  return {
      {"solve_linear_system/example", "solve_linear_system", R"({"A": "[[2, 1], [1, 3]]", "b": "3, 5"})"},
      {"solve_linear_system/10x10", "solve_linear_system", R"({"A": )" + A10 + R"(, "b": )" + b10 + "}"},
      {"solve_2x2_system/example", "solve_2x2_system", R"({"A": "2 3; 1 -1", "b": "7, 1"})"},
      {"solve_2x2_system/decimals", "solve_2x2_system",
       R"({"A": )" + quoted(matrix_text(decimal_matrix(2, 2, 1u))) + R"(, "b": "0.123, -4.567"})"},
      {"solve_3x3_system/example", "solve_3x3_system", R"({"A": "1 1 1; 2 -1 1; 1 2 -1", "b": "6, 3, 2"})"},
      {"solve_3x3_system/decimals", "solve_3x3_system",
       R"({"A": )" + quoted(matrix_text(decimal_matrix(3, 3, 2u))) + R"(, "b": "0.123, -4.567, 8.901"})"},
      {"rref/example", "rref", R"({"A": "[[1, 2, 3], [4, 5, 6], [7, 8, 9]]"})"},
      {"rref/10x10", "rref", R"({"A": )" + A10 + "}"},
      {"solve_linear_system/10x10_at_1e300", "solve_linear_system", R"({"A": )" + A10e300 + R"(, "b": )" + b10 + "}"},
      {"least_squares_solution/10x8", "least_squares_solution", R"({"A": )" + A10x8 + R"(, "b": )" + b10 + "}"},
      {"least_squares_solution/10x8_at_1e300", "least_squares_solution",
       R"({"A": )" + A10x8e300 + R"(, "b": )" + b10 + "}"},
      {"change_of_basis/10x10", "change_of_basis", R"({"basis": )" + A10 + R"(, "v": )" + b10 + "}"},
      {"change_of_basis/10x10_at_1e300", "change_of_basis", R"({"basis": )" + A10e300 + R"(, "v": )" + b10 + "}"},
      {"linear_system_classification/example", "linear_system_classification", R"({"A": "1 1; 2 2", "b": "2, 5"})"},
      {"linear_system_classification/10x10", "linear_system_classification",
       R"({"A": )" + A10 + R"(, "b": )" + b10 + "}"},
      {"linear_system_classification/10x10_at_1e300", "linear_system_classification",
       R"({"A": )" + A10e300 + R"(, "b": )" + b10 + "}"},
      {"jacobi_iteration/example", "jacobi_iteration", R"({"A": "[[4, 1], [2, 5]]", "b": "6, 12"})"},
      {"jacobi_iteration/10x10_barely_dominant", "jacobi_iteration", R"({"A": )" + slow + R"(, "b": )" + ones10 + "}"},
      {"jacobi_iteration/10x10_sweep_cap", "jacobi_iteration", R"({"A": )" + cycling + R"(, "b": )" + ones10 + "}"},
      {"jacobi_iteration/2x2_sweep_cap", "jacobi_iteration", R"({"A": "[[1, 0.99999], [0.99999, 1]]", "b": "1, 1"})"},
      {"gauss_seidel/example", "gauss_seidel", R"({"A": "[[4, 1], [2, 5]]", "b": "6, 12"})"},
      {"gauss_seidel/10x10_barely_dominant", "gauss_seidel", R"({"A": )" + slow + R"(, "b": )" + ones10 + "}"},
      {"gauss_seidel/2x2_sweep_cap", "gauss_seidel", R"({"A": "[[1, 0.99999], [0.99999, 1]]", "b": "1, 1"})"},
      {"conjugate_gradient/example", "conjugate_gradient", R"({"A": "[[4, 1], [1, 3]]", "b": "1, 2"})"},
      {"conjugate_gradient/10x10", "conjugate_gradient", R"({"A": )" + spd10 + R"(, "b": )" + b10 + "}"},
      {"tridiagonal_solve/example", "tridiagonal_solve",
       R"({"sub": "1, 1", "diag": "4, 4, 4", "sup": "1, 1", "d": "5, 6, 5"})"},
      {"tridiagonal_solve/n200", "tridiagonal_solve",
       R"({"sub": ")" + list_text(sub) + R"(", "diag": ")" + list_text(diag) + R"(", "sup": ")" + list_text(sup) +
           R"(", "d": ")" + d200 + "\"}"},
      {"csr_to_dense/example", "csr_to_dense",
       R"({"data": "1, 2, 3", "indices": "0, 2, 1", "indptr": "0, 2, 3", "ncols": 3})"},
      {"csr_to_dense/50x50_full", "csr_to_dense", "{" + csr50 + R"(, "ncols": 50})"},
      {"sparse_matvec/example", "sparse_matvec",
       R"({"data": "1, 2, 3", "indices": "0, 2, 1", "indptr": "0, 2, 3", "x": "1, 1, 1"})"},
      {"sparse_matvec/50x50_full", "sparse_matvec",
       "{" + csr50 + R"(, "x": ")" + list_text(decimal_vector(50, 12u)) + "\"}"},
      {"csr_format/example", "csr_format", R"({"A": "[[1, 0, 2], [0, 0, 3], [4, 5, 0]]"})"},
      {"csr_format/50x50", "csr_format", R"({"A": )" + A50 + "}"},
      {"csc_format/example", "csc_format", R"({"A": "[[1, 0, 2], [0, 0, 3], [4, 5, 0]]"})"},
      {"csc_format/50x50", "csc_format", R"({"A": )" + A50 + "}"},
  };
}

// Solves once before timing; a request that is not answered as expected is reported with its
// Outcome instead of being timed (the sweep-cap case is expected to be refused).
void run(benchmark::State& state, const std::string& request, bool expect_refusal) {
  const qv::la::Model& model = qv::la::la_get_model();
  const std::string first = qv::la::engine_solve_json(model, request);
  const bool solved = first.starts_with(R"({"outcome":"SOLVED")");
  if (solved == expect_refusal) {
    state.SkipWithError(first.c_str());
    return;
  }
  for (auto _ : state) {
    std::string outcome = qv::la::engine_solve_json(model, request);
    benchmark::DoNotOptimize(outcome);
  }
  state.SetLabel(std::to_string(request.size()) + " B request");
}

[[maybe_unused]] const bool kRegistered = [] {
  for (const Request& r : requests()) {
    const std::string request = R"({"key": ")" + r.key + R"(", "inputs": )" + r.inputs + R"(, "target": null})";
    const bool expect_refusal = r.name.ends_with("sweep_cap");
    benchmark::RegisterBenchmark(r.name.c_str(), [request, expect_refusal](benchmark::State& state) {
      run(state, request, expect_refusal);
    })->Unit(benchmark::kMicrosecond);
  }
  return true;
}();

}  // namespace
