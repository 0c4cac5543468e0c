// Column scaling A = B D, B random and well conditioned (cond2 below 1e3), D powers of ten spread
// over 10^+-20 to 10^+-150: every answer of QR, singular values, condition number, matrix norms,
// low-rank approximation and least squares is right by a measure that does not see the scale of
// D, or is a refusal with its reason; never a wrong answer passed by its check, never NotHandled.
// QR is held to the same measure under row scaling D B.
// The references are exact or nearly so: residuals of the float answers and a one-sided Jacobi
// SVD in 2600-bit MPFR (its rounding is below 1e-700 of sigma_max, far below the smallest sigma).
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "capability_test_support.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "procedures/systems/least_squares.hpp"

namespace qv::la {
namespace column_scaling_test {
namespace {

constexpr mpfr_prec_t kBits = 2600;

// An MPFR number at kBits, owned.
class Big {
 public:
  Big() {
    mpfr_init2(v_, kBits);
    mpfr_set_zero(v_, 1);
  }
  // Exact: a double has 53 bits.
  Big(double x) {  // NOLINT(google-explicit-constructor)
    mpfr_init2(v_, kBits);
    mpfr_set_d(v_, x, MPFR_RNDN);
  }
  Big(const Big& other) {
    mpfr_init2(v_, kBits);
    mpfr_set(v_, other.v_, MPFR_RNDN);
  }
  Big& operator=(const Big& other) {
    mpfr_set(v_, other.v_, MPFR_RNDN);
    return *this;
  }
  ~Big() { mpfr_clear(v_); }
  mpfr_srcptr get() const { return v_; }
  mpfr_ptr get() { return v_; }
  double to_double() const { return mpfr_get_d(v_, MPFR_RNDN); }
  bool is_zero() const { return mpfr_zero_p(v_) != 0; }
  int sign() const { return mpfr_sgn(v_); }

 private:
  mpfr_t v_;
};

template <typename Op>
Big apply(const Big& a, const Big& b, Op op) {
  Big r;
  op(r.get(), a.get(), b.get(), MPFR_RNDN);
  return r;
}
Big operator+(const Big& a, const Big& b) { return apply(a, b, mpfr_add); }
Big operator-(const Big& a, const Big& b) { return apply(a, b, mpfr_sub); }
Big operator*(const Big& a, const Big& b) { return apply(a, b, mpfr_mul); }
Big operator/(const Big& a, const Big& b) { return apply(a, b, mpfr_div); }
bool operator<(const Big& a, const Big& b) { return mpfr_less_p(a.get(), b.get()) != 0; }
Big root(const Big& a) {
  Big r;
  mpfr_sqrt(r.get(), a.get(), MPFR_RNDN);
  return r;
}
Big magnitude(const Big& a) {
  Big r;
  mpfr_abs(r.get(), a.get(), MPFR_RNDN);
  return r;
}

// |a - b| / max(|a|, |b|), 0 when both are 0.
double relative(const Big& a, const Big& b) {
  const Big scale = std::max(magnitude(a), magnitude(b));
  if (scale.is_zero()) return 0.0;
  return (magnitude(a - b) / scale).to_double();
}

using Matrix = std::vector<std::vector<double>>;
using BigColumns = std::vector<std::vector<Big>>;

Big dot(const std::vector<Big>& x, const std::vector<Big>& y) {
  Big sum;
  for (std::size_t i = 0; i < x.size(); ++i) sum = sum + x[i] * y[i];
  return sum;
}

// The SVD of a matrix given by its columns, by one-sided Jacobi at kBits: sigma descending, the unit
// left vectors and the right vectors in that order.
struct Reference {
  std::vector<Big> sigma;
  BigColumns W, V;
};

Reference reference_svd(const BigColumns& columns) {
  BigColumns U = columns;
  const std::size_t n = U.size();
  BigColumns V(n, std::vector<Big>(n));
  for (std::size_t j = 0; j < n; ++j) V[j][j] = Big(1.0);
  Big tolerance;
  mpfr_set_ui_2exp(tolerance.get(), 1, -2500, MPFR_RNDN);
  for (int sweep = 0; sweep < 100; ++sweep) {
    bool rotated = false;
    for (std::size_t p = 0; p + 1 < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) {
        const Big a = dot(U[p], U[p]), b = dot(U[q], U[q]), g = dot(U[p], U[q]);
        if (g.is_zero() || a.is_zero() || b.is_zero() || !(tolerance * root(a * b) < magnitude(g))) continue;
        rotated = true;
        const Big zeta = (b - a) / (Big(2.0) * g);
        const Big t = Big(zeta.sign() < 0 ? -1.0 : 1.0) / (magnitude(zeta) + root(Big(1.0) + zeta * zeta));
        const Big c = Big(1.0) / root(Big(1.0) + t * t), s = c * t;
        for (BigColumns* M : {&U, &V}) {
          std::vector<Big>&x = (*M)[p], &y = (*M)[q];
          for (std::size_t i = 0; i < x.size(); ++i) {
            const Big new_x = c * x[i] - s * y[i], new_y = s * x[i] + c * y[i];
            x[i] = new_x;
            y[i] = new_y;
          }
        }
      }
    if (!rotated) break;
  }
  std::vector<std::size_t> order(n);
  std::vector<Big> lengths;
  for (std::size_t j = 0; j < n; ++j) order[j] = j, lengths.push_back(root(dot(U[j], U[j])));
  std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return lengths[y] < lengths[x]; });
  Reference r;
  for (std::size_t j : order) {
    r.sigma.push_back(lengths[j]);
    std::vector<Big> w;
    for (const Big& x : U[j]) w.push_back(lengths[j].is_zero() ? Big() : x / lengths[j]);
    r.W.push_back(std::move(w));
    r.V.push_back(V[j]);
  }
  return r;
}

BigColumns columns_of(const Matrix& A) {
  BigColumns columns(A[0].size());
  for (const auto& row : A)
    for (std::size_t j = 0; j < row.size(); ++j) columns[j].push_back(Big(row[j]));
  return columns;
}

// The SVD of A, through its transpose when A is wide (as the capabilities decompose it).
Reference reference_of(const Matrix& A) {
  BigColumns columns = columns_of(A);
  if (A.size() >= A[0].size()) return reference_svd(columns);
  BigColumns rows;
  for (const auto& row : A) {
    rows.emplace_back();
    for (double x : row) rows.back().push_back(Big(x));
  }
  return reference_svd(rows);
}

// The flattened numbers of a solved output.
std::vector<double> output(const pack::Solved& solved, std::string_view symbol) {
  for (const auto& [name, value] : solved.outputs)
    if (name == symbol) return numbers_of(value).value_or(std::vector<double>{kNan});
  return {kNan};
}

// A random well-conditioned B (rows x columns, entries with three decimals in [-9, 9]) times
// 10^d_j per column, each entry the double of its decimal text as the reader parses it.
struct ScaledMatrix {
  Matrix A;
  double cond_b = 0.0;
};

ScaledMatrix column_scaled(std::mt19937_64& random, std::size_t rows, std::size_t columns, int spread) {
  std::uniform_int_distribution<int> digits(-9000, 9000), exponent(-spread, spread);
  for (;;) {
    Matrix B(rows, std::vector<double>(columns));
    for (auto& row : B)
      for (double& x : row) x = digits(random) / 1000.0;
    const Reference r = reference_of(B);
    if (r.sigma.back().is_zero()) continue;
    const double cond = (r.sigma.front() / r.sigma.back()).to_double();
    if (cond > 1e3) continue;
    std::vector<int> d(columns);
    for (int& e : d) e = exponent(random);
    ScaledMatrix out{Matrix(rows, std::vector<double>(columns)), cond};
    for (std::size_t i = 0; i < rows; ++i)
      for (std::size_t j = 0; j < columns; ++j) {
        char text[64];
        std::snprintf(text, sizeof text, "%.3fe%d", B[i][j], d[j]);
        out.A[i][j] = read_double(text);
      }
    return out;
  }
}

const CapabilityUnderTest kQr{{"A"}, la_qr_decomposition_compute, la_qr_decomposition_check};
const CapabilityUnderTest kSingularValues{{"A"}, la_singular_values_compute, la_singular_values_check};
const CapabilityUnderTest kConditionNumber{{"A"}, la_condition_number_compute, la_condition_number_check};
const CapabilityUnderTest kMatrixNorms{{"A"}, la_matrix_norms_compute, la_matrix_norms_check};
const CapabilityUnderTest kLowRank{{"A", "k"}, la_low_rank_approximation_compute, la_low_rank_approximation_check};
const CapabilityUnderTest kLeastSquares{{"A", "b"}, la_least_squares_solution_compute, la_least_squares_solution_check};

// How far a solved answer is from the reference, by each capability's own measure; the bound it
// must keep.
struct Judged {
  double error;
  double bound;
};

Judged judge_qr(const Matrix& A, const pack::Solved& solved) {
  const std::size_t m = A.size(), n = A[0].size();
  const std::vector<double> Q = output(solved, "Q"), R = output(solved, "R");
  if (Q.size() != m * n || R.size() != n * n) return {1.0, 1e-10};
  double worst = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!(R[i * n + i] > 0.0)) return {1.0, 1e-10};
    for (std::size_t j = 0; j < i; ++j)
      if (R[i * n + j] != 0.0) return {1.0, 1e-10};
    for (std::size_t j = 0; j < n; ++j) {
      Big g(i == j ? -1.0 : 0.0);
      for (std::size_t t = 0; t < m; ++t) g = g + Big(Q[t * n + i]) * Big(Q[t * n + j]);
      worst = std::max(worst, std::fabs(g.to_double()));
    }
  }
  // Each column of A - Q R, exactly, against that column's norm.
  for (std::size_t j = 0; j < n; ++j) {
    Big residual, length;
    for (std::size_t i = 0; i < m; ++i) {
      Big x(A[i][j]);
      length = length + x * x;
      for (std::size_t t = 0; t < n; ++t) x = x - Big(Q[i * n + t]) * Big(R[t * n + j]);
      residual = residual + x * x;
    }
    worst = std::max(worst, root(residual / length).to_double());
  }
  return {worst, 1e-10};
}

Judged judge_singular_values(const Reference& r, const pack::Solved& solved) {
  const std::vector<double> s = output(solved, "singular_values");
  if (s.size() != r.sigma.size()) return {1.0, 1e-6};
  double worst = 0.0;
  for (std::size_t k = 0; k < s.size(); ++k) worst = std::max(worst, relative(Big(s[k]), r.sigma[k]));
  return {worst, 1e-6};
}

// |A|_1 |A^-1|_1 by Gauss-Jordan elimination with partial pivoting at kBits.
Big reference_cond1(const Matrix& A) {
  const std::size_t n = A.size();
  std::vector<std::vector<Big>> M(n, std::vector<Big>(2 * n));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) M[i][j] = Big(A[i][j]);
    M[i][n + i] = Big(1.0);
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (magnitude(M[pivot][k]) < magnitude(M[i][k])) pivot = i;
    std::swap(M[k], M[pivot]);
    const Big p = M[k][k];
    for (Big& x : M[k]) x = x / p;
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      const Big f = M[i][k];
      for (std::size_t j = 0; j < 2 * n; ++j) M[i][j] = M[i][j] - f * M[k][j];
    }
  }
  Big norm_a, norm_inverse;
  for (std::size_t j = 0; j < n; ++j) {
    Big a, inverse;
    for (std::size_t i = 0; i < n; ++i) {
      a = a + magnitude(Big(A[i][j]));
      inverse = inverse + magnitude(M[i][n + j]);
    }
    norm_a = std::max(norm_a, a);
    norm_inverse = std::max(norm_inverse, inverse);
  }
  return norm_a * norm_inverse;
}

Judged judge_condition_number(const Matrix& A, const Reference& r, const pack::Solved& solved) {
  const double cond2 = relative(Big(output(solved, "cond2")[0]), r.sigma.front() / r.sigma.back());
  const double cond1 = relative(Big(output(solved, "cond1")[0]), reference_cond1(A));
  // cond1 is exact, rounded once; cond2 is held to the bound of every singular value.
  return {std::max(cond2, cond1 * 1e6), 1e-6};
}

Judged judge_matrix_norms(const Matrix& A, const Reference& r, const pack::Solved& solved) {
  Big frobenius, norm1, norm_inf;
  for (std::size_t j = 0; j < A[0].size(); ++j) {
    Big column;
    for (const auto& row : A) column = column + magnitude(Big(row[j]));
    norm1 = std::max(norm1, column);
  }
  for (const auto& row : A) {
    Big sum;
    for (double x : row) frobenius = frobenius + Big(x) * Big(x), sum = sum + magnitude(Big(x));
    norm_inf = std::max(norm_inf, sum);
  }
  const double sums = std::max({relative(Big(output(solved, "frobenius")[0]), root(frobenius)),
                                relative(Big(output(solved, "norm1")[0]), norm1),
                                relative(Big(output(solved, "norm_inf")[0]), norm_inf)});
  const double norm2 = relative(Big(output(solved, "norm2")[0]), r.sigma.front());
  return {std::max(norm2, sums * 1e4), 1e-6};
}

// error2 and errorF to the bound of the singular values; the approximation against the reference
// A_k, normwise relative to |A|_F (its entries are products of sigma_1 with rounded vectors).
Judged judge_low_rank(const Matrix& A, std::size_t k, const Reference& r, const pack::Solved& solved) {
  const std::size_t m = A.size(), n = A[0].size(), count = r.sigma.size();
  Big tail;
  for (std::size_t t = k; t < count; ++t) tail = tail + r.sigma[t] * r.sigma[t];
  const double error2 = relative(Big(output(solved, "error2")[0]), k < count ? r.sigma[k] : Big());
  const double errorF = relative(Big(output(solved, "errorF")[0]), root(tail));
  const std::vector<double> B = output(solved, "approximation");
  if (B.size() != m * n) return {1.0, 1e-6};
  const bool wide = n > m;
  Big deviation, frobenius;
  for (std::size_t i = 0; i < m; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      // Of the decomposed matrix (A^T when wide), entry (row, column).
      const std::size_t row = wide ? j : i, column = wide ? i : j;
      Big want;
      for (std::size_t t = 0; t < k; ++t) want = want + r.sigma[t] * r.W[t][row] * r.V[t][column];
      const Big d = Big(B[i * n + j]) - want;
      deviation = deviation + d * d;
      frobenius = frobenius + Big(A[i][j]) * Big(A[i][j]);
    }
  const double approximation = root(deviation / frobenius).to_double();
  return {std::max({error2, errorF, approximation * 1e4}), 1e-6};
}

// The solution of the normal equations at kBits, each component against its own size: x_j scales
// as 1 / d_j, and the exact normal equations give every component to its last bit.
Judged judge_least_squares(const Matrix& A, const std::vector<double>& b, const pack::Solved& solved) {
  const std::size_t m = A.size(), n = A[0].size();
  std::vector<std::vector<Big>> G(n, std::vector<Big>(n + 1));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j)
      for (std::size_t t = 0; t < m; ++t) G[i][j] = G[i][j] + Big(A[t][i]) * Big(A[t][j]);
    for (std::size_t t = 0; t < m; ++t) G[i][n] = G[i][n] + Big(A[t][i]) * Big(b[t]);
  }
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t pivot = k;
    for (std::size_t i = k + 1; i < n; ++i)
      if (magnitude(G[pivot][k]) < magnitude(G[i][k])) pivot = i;
    std::swap(G[k], G[pivot]);
    for (std::size_t i = k + 1; i < n; ++i) {
      const Big f = G[i][k] / G[k][k];
      for (std::size_t j = k; j <= n; ++j) G[i][j] = G[i][j] - f * G[k][j];
    }
  }
  std::vector<Big> x(n);
  for (std::size_t i = n; i-- > 0;) {
    Big sum = G[i][n];
    for (std::size_t j = i + 1; j < n; ++j) sum = sum - G[i][j] * x[j];
    x[i] = sum / G[i][i];
  }
  const std::vector<double> got = output(solved, "solution");
  if (got.size() != n) return {1.0, 1e-10};
  double worst = 0.0;
  for (std::size_t j = 0; j < n; ++j) worst = std::max(worst, relative(Big(got[j]), x[j]));
  Big residual, length_b;
  for (std::size_t i = 0; i < m; ++i) {
    Big ri(b[i]);
    for (std::size_t j = 0; j < n; ++j) ri = ri - Big(A[i][j]) * x[j];
    residual = residual + ri * ri;
    length_b = length_b + Big(b[i]) * Big(b[i]);
  }
  // The residual length against itself, or against the rounding of b where it is 0 (m = n).
  const Big want = root(residual);
  const Big floor = Big(1e-12) * root(length_b);
  const double length =
      (magnitude(Big(output(solved, "residual_norm")[0]) - want) / std::max(want, floor)).to_double();
  return {std::max(worst, length * 1e-4), 1e-10};
}

struct Tally {
  int solved = 0, refused = 0;
};

TEST(ColumnScaling, EveryAnswerRightOrRefusedWithItsReason) {
  std::mt19937_64 random(20261216);
  const CapabilityUnderTest* capabilities[] = {&kQr, &kSingularValues, &kConditionNumber, &kMatrixNorms, &kLowRank,
                                               &kLeastSquares};
  const char* names[] = {"qr_decomposition", "singular_values", "condition_number", "matrix_norms",
                         "low_rank_approximation", "least_squares_solution"};
  std::uniform_int_distribution<int> order(1, 4), extra(0, 2), entry(-9, 9);
  for (std::size_t c = 0; c < std::size(capabilities); ++c) {
    Tally tally;
    for (int spread : {20, 50, 100, 150})
      for (int trial = 0; trial < 12; ++trial) {
        const CapabilityUnderTest& capability = *capabilities[c];
        std::size_t n = static_cast<std::size_t>(order(random));
        std::size_t m = n + static_cast<std::size_t>(extra(random));
        if (&capability == &kConditionNumber) n = m = std::max<std::size_t>(n, 2);
        // The singular values, norms and low-rank approximation of wide matrices, through A^T.
        const bool wide = (&capability == &kSingularValues || &capability == &kMatrixNorms ||
                           &capability == &kLowRank) && trial % 4 == 3 && m > n;
        const ScaledMatrix scaled = wide ? column_scaled(random, n, m, spread) : column_scaled(random, m, n, spread);
        const Matrix& A = scaled.A;
        pack::InputMap inputs{{"A", A}};
        const std::size_t k = 1 + static_cast<std::size_t>(trial) % std::min(A.size(), A[0].size());
        std::vector<double> b;
        for (std::size_t i = 0; i < A.size(); ++i) b.push_back(entry(random));
        if (&capability == &kLowRank) inputs.emplace("k", static_cast<std::int64_t>(k));
        if (&capability == &kLeastSquares) inputs.emplace("b", b);
        const pack::NativeResult result = run_capability(capability, inputs);
        const std::string seen = describe(result);
        SCOPED_TRACE(std::string(names[c]) + " spread 1e" + std::to_string(spread) + " trial " +
                     std::to_string(trial) + ": " + seen.substr(0, 400));
        ASSERT_FALSE(std::holds_alternative<pack::NotHandled>(result));
        if (const auto* refused = std::get_if<pack::Refused>(&result)) {
          ++tally.refused;
          EXPECT_FALSE(refused->message.empty());
          continue;
        }
        const auto& solved = std::get<pack::Solved>(result);
        EXPECT_LE(solved.residual, 1e-9) << "a right answer withheld by its check";
        ++tally.solved;
        const Reference r = reference_of(A);
        Judged judged{0.0, 0.0};
        if (&capability == &kQr) judged = judge_qr(A, solved);
        if (&capability == &kSingularValues) judged = judge_singular_values(r, solved);
        if (&capability == &kConditionNumber) judged = judge_condition_number(A, r, solved);
        if (&capability == &kMatrixNorms) judged = judge_matrix_norms(A, r, solved);
        if (&capability == &kLowRank) judged = judge_low_rank(A, k, r, solved);
        if (&capability == &kLeastSquares) judged = judge_least_squares(A, b, solved);
        EXPECT_LE(judged.error, judged.bound) << "cond(B) " << scaled.cond_b;
      }
    // Refusals are the exception: a tie of the low-rank approximation or a size beyond the floats.
    EXPECT_GE(tally.solved, 40) << names[c] << ": " << tally.refused << " refused";
  }
}

// Columns a few powers of ten apart, too close for the per-column sweeps to start on their own: the
// plain sweeps know sigma_k only to about 1e-16 sigma_1, so a tie judged on them called two values far
// below sigma_1 equal. Here a tie is refused only where the reference has one (sigma_k and
// sigma_(k+1) within 1e-9 of each other, or both 0); every other k is solved and judged as above.
TEST(ColumnScaling, LowRankRefusesOnlyRealTies) {
  std::vector<Matrix> matrices = {
      {{5.542e-19, 9e-6, 4e5}, {5.596e-19, 3e-6, -1e5}, {5.603e-19, -1e-6, 1.084e5}, {8e-19, -7e-6, 5.774e5},
       {5e-19, -5e-6, 0}},
      {{5.542e-19, 5.596e-19, 5.603e-19, 8e-19, 5e-19}, {9e-6, 3e-6, -1e-6, -7e-6, -5e-6},
       {4e5, -1e5, 1.084e5, 5.774e5, 0}},
      {{1, 0, 0}, {0, 1e-12, 0}, {0, 0, 1e-13}},
      // Rank 2 = k: sigma_3 is exactly 0 below a sigma_2 of 1e-12.
      {{1, 0, 0}, {0, 1e-12, 0}, {0, 0, 0}},
      // Real ties: equal values, two zeros, equal values far below sigma_1.
      {{1, 0}, {0, 1}},
      {{2, 0, 0}, {0, 1, 0}, {0, 0, 1}},
      {{1, 2, 3}, {2, 4, 6}, {3, 6, 9}},
      {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {{1, 0, 0}, {0, 1e-12, 0}, {0, 0, 1e-12}},
      {{0, 0}, {0, 0}},
  };
  std::mt19937_64 random(35);
  for (int spread : {4, 8, 12})
    for (int trial = 0; trial < 8; ++trial) {
      const std::size_t n = 2 + static_cast<std::size_t>(trial % 3), m = n + static_cast<std::size_t>(trial % 2);
      matrices.push_back(column_scaled(random, m, n, spread).A);
    }
  int ties = 0, solved_count = 0;
  for (std::size_t index = 0; index < matrices.size(); ++index) {
    const Matrix& A = matrices[index];
    Reference r = reference_of(A);
    // The reference's zero values are residues near 2^-2600 sigma_1: exactly 0 here.
    Big floor;
    mpfr_mul_2si(floor.get(), r.sigma.front().get(), -2000, MPFR_RNDN);
    for (Big& sigma : r.sigma)
      if (sigma < floor) sigma = Big();
    for (std::size_t k = 1; k <= std::min(A.size(), A[0].size()); ++k) {
      const pack::NativeResult result =
          run_capability(kLowRank, pack::InputMap{{"A", A}, {"k", static_cast<std::int64_t>(k)}});
      SCOPED_TRACE("matrix " + std::to_string(index) + ", k " + std::to_string(k) + ": " +
                   describe(result).substr(0, 400));
      bool tie = false;
      if (k < r.sigma.size()) {
        const Big gap = magnitude(r.sigma[k - 1] - r.sigma[k]);
        tie = !(Big(1e-9) * r.sigma[k - 1] < gap);
      }
      if (tie) {
        ++ties;
        EXPECT_EQ(describe(result), "Refused " + std::string(kLowRankTie));
        continue;
      }
      ASSERT_TRUE(std::holds_alternative<pack::Solved>(result));
      const auto& solved = std::get<pack::Solved>(result);
      EXPECT_LE(solved.residual, 1e-9);
      ++solved_count;
      // A rank-deficient matrix's zero values come out as rounding residues: judged against sigma_1.
      if (r.sigma.back().is_zero()) {
        const double error2 = output(solved, "error2")[0];
        EXPECT_LE(std::fabs(error2 - (k < r.sigma.size() ? r.sigma[k] : Big()).to_double()),
                  1e-14 * r.sigma.front().to_double());
        continue;
      }
      const Judged judged = judge_low_rank(A, k, r, solved);
      EXPECT_LE(judged.error, judged.bound);
    }
  }
  EXPECT_GE(ties, 6);
  EXPECT_GE(solved_count, 60);
}

// Row scaling D B for QR, with the same column-by-column measure: B random and well conditioned, and
// matrices whose largest row has a zero where a smaller one does not (reflected in their natural
// order, or sorted but not pivoted, they lost the small rows' part of R and were withheld).
TEST(RowScaling, QrEveryColumnRight) {
  std::vector<Matrix> matrices = {
      {{-4e-14, 4e-14}, {5e14, 7.287e14}},
      {{-4e-44, -3e-44, 2e-44, -2e-44},
       {-4e-38, 5.554e-38, -5.255e-38, -7.734e-38},
       {0, 6e18, -7e18, -6e18},
       {4.846e-7, -6e-7, 8.784e-7, -6.087e-7}},
      {{2e17, -2e17, 7.187e17}, {0, -8e41, 1e41}, {7e18, -8e18, 0.032e18}, {-0.384e-36, 7.792e-36, 0.509e-36}},
  };
  std::mt19937_64 random(7);
  std::uniform_int_distribution<int> order(1, 4), extra(0, 2);
  for (int spread : {20, 50, 100, 150})
    for (int trial = 0; trial < 12; ++trial) {
      const std::size_t n = static_cast<std::size_t>(order(random)), m = n + static_cast<std::size_t>(extra(random));
      // B^T D with D per column is D B after the transpose.
      const Matrix T = column_scaled(random, n, m, spread).A;
      Matrix A(m, std::vector<double>(n));
      for (std::size_t i = 0; i < m; ++i)
        for (std::size_t j = 0; j < n; ++j) A[i][j] = T[j][i];
      matrices.push_back(std::move(A));
    }
  for (const Matrix& A : matrices) {
    const pack::NativeResult result = run_capability(kQr, pack::InputMap{{"A", A}});
    SCOPED_TRACE(describe(result).substr(0, 400));
    ASSERT_TRUE(std::holds_alternative<pack::Solved>(result));
    const auto& solved = std::get<pack::Solved>(result);
    EXPECT_LE(solved.residual, 1e-9);
    const Judged judged = judge_qr(A, solved);
    EXPECT_LE(judged.error, judged.bound);
  }
}

}  // namespace
}  // namespace column_scaling_test
}  // namespace qv::la
