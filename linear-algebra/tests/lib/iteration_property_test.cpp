// Power and inverse iteration on matrices whose entries and eigenvalues span many decades: symmetric
// graded D B D and its permutations P (D B D) P^T, lower and upper triangular matrices with entries
// from 1e-150 to 1e150, and similarities D B D^-1 of integer matrices with well-separated
// eigenvalues. Each request goes through the engine's JSON entry and is judged against the exact
// spectrum of the float matrix the engine reads (MPFR roots of its exact characteristic polynomial,
// or the diagonal of a triangular one): a SOLVED eigenvalue within 1e-10 of the extreme eigenvalue
// relative to itself, its eigenvector a unit vector with a componentwise backward error of 1e-10,
// computed exactly from the float answer; no "no single real eigenvalue" where the extreme
// eigenvalue is real and more than 1e-6 apart, relatively, from the next; never the defect message.
#include <gmp.h>
#include <gtest/gtest.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "eigen_property_support.hpp"
#include "json/json.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace iteration_property_test {
namespace {

using test::Cx;
using test::draw_spd;
using test::kDefect;
using test::Matrix;
using test::number_of;
using test::Rational;
using test::RationalMatrix;
using test::Real;

// One matrix of a family: its text, the floats the engine reads and its exact eigenvalues.
struct Sample {
  std::string text;
  std::vector<std::vector<double>> A;
  std::vector<Cx> eigenvalues;
};

std::vector<std::vector<double>> floats_of(const std::string& text) {
  std::vector<std::vector<double>> rows;
  const char* p = text.c_str();
  while (*p != '\0') {
    if (*p == '[' && p[1] != '[') {
      rows.emplace_back();
      ++p;
      while (*p != ']') {
        char* end = nullptr;
        rows.back().push_back(std::strtod(p, &end));
        p = end;
        while (*p == ',' || *p == ' ') ++p;
      }
    }
    ++p;
  }
  return rows;
}

std::vector<Cx> real_eigenvalues(const std::vector<Real>& roots) {
  std::vector<Cx> out;
  for (const Real& r : roots) out.push_back(Cx{r, Real(0.0)});
  return out;
}

RationalMatrix exact_of(const std::vector<std::vector<double>>& A) {
  RationalMatrix E(A.size(), std::vector<Rational>(A.size()));
  for (std::size_t i = 0; i < A.size(); ++i)
    for (std::size_t j = 0; j < A.size(); ++j) E[i][j] = Rational(A[i][j]);
  return E;
}

std::vector<int> spread(std::mt19937& rng, std::size_t n, int decades) {
  std::uniform_int_distribution<int> power(-decades, decades);
  std::vector<int> d(n);
  for (int& x : d) x = power(rng);
  return d;
}

Sample graded(std::mt19937& rng, std::size_t n, int decades, bool permuted) {
  Matrix B = draw_spd(rng, n);
  std::vector<int> d = spread(rng, n, decades / 2);
  if (permuted) {
    std::vector<std::size_t> p(n);
    for (std::size_t i = 0; i < n; ++i) p[i] = i;
    std::shuffle(p.begin(), p.end(), rng);
    Matrix P(n, std::vector<std::int64_t>(n));
    std::vector<int> e(n);
    for (std::size_t i = 0; i < n; ++i) {
      e[i] = d[p[i]];
      for (std::size_t j = 0; j < n; ++j) P[i][j] = B[p[i]][p[j]];
    }
    B = std::move(P);
    d = std::move(e);
  }
  Sample s;
  s.text = test::scaled_matrix_text(B, d, d);
  s.A = floats_of(s.text);
  s.eigenvalues = real_eigenvalues(test::positive_roots(test::characteristic_polynomial(exact_of(s.A))));
  return s;
}

Sample triangular(std::mt19937& rng, std::size_t n, int decades, bool lower) {
  std::uniform_int_distribution<int> mantissa(1, 999);
  std::uniform_int_distribution<int> power(-decades, decades);
  std::bernoulli_distribution negative(0.5);
  std::string text = "[";
  for (std::size_t i = 0; i < n; ++i) {
    text += i ? ", [" : "[";
    for (std::size_t j = 0; j < n; ++j) {
      if (j) text += ", ";
      const bool kept = lower ? j <= i : j >= i;
      text += kept ? (negative(rng) ? "-" : "") + std::to_string(mantissa(rng)) + "e" + std::to_string(power(rng)) : "0";
    }
    text += "]";
  }
  Sample s;
  s.text = text + "]";
  s.A = floats_of(s.text);
  for (std::size_t i = 0; i < n; ++i) s.eigenvalues.push_back(Cx{Real(s.A[i][i]), Real(0.0)});
  return s;
}

// D B D^-1 for an integer B whose eigenvalues are apart by a tenth of themselves at least.
Sample similar(std::mt19937& rng, std::size_t n, int decades) {
  std::uniform_int_distribution<int> entry(-9, 9);
  for (;;) {
    Matrix B(n, std::vector<std::int64_t>(n));
    for (auto& row : B)
      for (auto& x : row) x = entry(rng);
    const std::vector<Cx> roots = test::roots_of(test::characteristic_polynomial(B));
    bool apart = true;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < i; ++j)
        apart = apart && test::modulus(test::sub(roots[i], roots[j])) >=
                             0.1 * std::max(test::modulus(roots[i]), test::modulus(roots[j]));
    if (!apart) continue;
    const std::vector<int> d = spread(rng, n, decades / 2);
    std::vector<int> minus_d(n);
    for (std::size_t i = 0; i < n; ++i) minus_d[i] = -d[i];
    Sample s;
    s.text = test::scaled_matrix_text(B, d, minus_d);
    s.A = floats_of(s.text);
    s.eigenvalues = roots;
    return s;
  }
}

// The componentwise backward error of the float pair (lambda, v), exactly: the largest
// |A v - lambda v|_i / (sum_j |a_ij| (|v_j| + f) + |lambda| (|v_i| + f)), f = 2^-1022.
double componentwise_error(const std::vector<std::vector<double>>& A, double lambda, const std::vector<double>& v) {
  Rational f(0x1p-1022), l(lambda), miss, size, t, u;
  mpq_abs(u.get(), l.get());
  double worst = 0.0;
  for (std::size_t i = 0; i < A.size(); ++i) {
    mpq_mul(miss.get(), l.get(), Rational(v[i]).get());
    mpq_neg(miss.get(), miss.get());
    mpq_abs(t.get(), Rational(v[i]).get());
    mpq_add(t.get(), t.get(), f.get());
    mpq_mul(size.get(), u.get(), t.get());
    for (std::size_t j = 0; j < A.size(); ++j) {
      const Rational a(A[i][j]), x(v[j]);
      mpq_mul(t.get(), a.get(), x.get());
      mpq_add(miss.get(), miss.get(), t.get());
      Rational abs_a, abs_x;
      mpq_abs(abs_a.get(), a.get());
      mpq_abs(abs_x.get(), x.get());
      mpq_add(abs_x.get(), abs_x.get(), f.get());
      mpq_mul(t.get(), abs_a.get(), abs_x.get());
      mpq_add(size.get(), size.get(), t.get());
    }
    if (mpq_sgn(miss.get()) == 0) continue;
    mpq_abs(miss.get(), miss.get());
    mpq_div(t.get(), miss.get(), size.get());
    worst = std::max(worst, mpq_get_d(t.get()));
  }
  return worst;
}

struct Tally {
  int solved = 0;
  int separated = 0;
  int not_converged = 0;
};

// One request of `key` ("max" for power iteration) for the sample, judged as the file says.
void judge(const Sample& s, const std::string& key, bool is_max, Tally& tally) {
  SCOPED_TRACE(key + " " + s.text);
  std::vector<Cx> by_modulus = s.eigenvalues;
  std::sort(by_modulus.begin(), by_modulus.end(),
            [](const Cx& a, const Cx& b) { return test::modulus(a) < test::modulus(b); });
  const Cx& extreme = is_max ? by_modulus.back() : by_modulus.front();
  const Cx& next = is_max ? by_modulus[by_modulus.size() - 2] : by_modulus[1];
  const double e = test::modulus(extreme);
  const double m = test::modulus(next);
  const bool real = mpfr_zero_p(extreme.im.get()) || std::fabs(mpfr_get_d(extreme.im.get(), MPFR_RNDN)) <= 1e-30 * e;
  const bool separated = real && e != 0.0 && std::fabs(e - m) > 1.01e-6 * std::max(e, m);
  tally.separated += separated;

  const json::JsonValue outcome = test::solve_matrix(key, s.text);
  const std::string message = outcome.find("message")->as_string();
  if (outcome.find("outcome")->as_string() != "SOLVED") {
    EXPECT_EQ(outcome.find("outcome")->as_string(), "INVALID_INPUT") << message;
    if (message.find("did not converge") != std::string::npos) {
      ++tally.not_converged;
    } else if (separated) {
      ADD_FAILURE() << "refused: " << message;
    }
    EXPECT_EQ(message.find(kDefect), std::string::npos) << message;
    if (message.find("no single real eigenvalue") != std::string::npos) {
      EXPECT_FALSE(separated) << message;
    }
    if (message.find("singular") != std::string::npos) {
      EXPECT_EQ(e, 0.0) << message;
    }
    return;
  }
  ++tally.solved;
  const auto& values = outcome.find("values")->items();
  const double lambda = number_of(values[0].items()[1]);
  std::vector<double> v;
  double norm2 = 0.0;
  for (const json::JsonValue& x : values[1].items()[1].items()) {
    v.push_back(number_of(x));
    norm2 += v.back() * v.back();
  }
  ASSERT_EQ(v.size(), s.A.size());
  EXPECT_NEAR(norm2, 1.0, 1e-12);
  EXPECT_TRUE(real) << lambda;
  Real miss;
  mpfr_sub_d(miss.get(), extreme.re.get(), lambda, MPFR_RNDN);
  EXPECT_LE(std::fabs(mpfr_get_d(miss.get(), MPFR_RNDN)), 1e-10 * e) << lambda << " against " << e;
  EXPECT_LE(componentwise_error(s.A, lambda, v), 1e-10) << lambda;
}

// The sizes, decades and families repeat every 60 trials, so the sanitizer build, some four times
// slower on exact arithmetic, still meets each combination once.
#ifdef __SANITIZE_ADDRESS__
constexpr int kTrials = 60;
#else
constexpr int kTrials = 200;
#endif

TEST(IterationProperty, ExtremeEigenpairsOfGradedTriangularAndSimilarMatrices) {
  std::mt19937 rng(20261216);
  Tally power, inverse;
  for (int trial = 0; trial < kTrials; ++trial) {
    const std::size_t n = 2 + static_cast<std::size_t>(trial % 4);
    const int decades = std::vector<int>{20, 60, 150}[static_cast<std::size_t>(trial / 4) % 3];
    Sample s;
    switch (trial % 5) {
      case 0: s = graded(rng, n, decades, false); break;
      case 1: s = graded(rng, n, decades, true); break;
      case 2: s = triangular(rng, n, decades, true); break;
      case 3: s = triangular(rng, n, decades, false); break;
      default: s = similar(rng, n, decades); break;
    }
    ASSERT_EQ(s.eigenvalues.size(), n) << s.text;
    judge(s, "power_iteration", true, power);
    judge(s, "inverse_iteration", false, inverse);
  }
  // Every strictly extreme real eigenvalue is found, or refused only as an iteration that found no
  // pair agreeing with the QR spectrum: on a triangular matrix whose entries span 1e+-150 that
  // spectrum's smallest eigenvalues can be far off (the QR's rounding at the largest entry), and
  // the iterate then has no target to be held to.
  EXPECT_EQ(power.solved + power.not_converged, power.separated);
  EXPECT_EQ(inverse.solved + inverse.not_converged, inverse.separated);
  EXPECT_EQ(power.not_converged, 0);
  EXPECT_LE(inverse.not_converged, 3);
}

// Matrices on which a float iteration alone answers wrong or refuses (a small entry scaled into the
// subnormals, a triangular matrix whose float runs all meet a singular solve), with the extreme
// eigenvalue of the float matrix the engine reads (from its exact characteristic polynomial, to more
// digits than a double holds).
TEST(IterationProperty, ExtremeEigenpairsOfMatricesAcrossManyDecades) {
  struct Case {
    const char* key;
    const char* A;
    double eigenvalue;
  };
  const Case cases[] = {
      // Scaled by its largest entry, the 6e-233 entry is a subnormal without the digits the
      // eigenvalue depends on.
      {"power_iteration", "[[4,7e233,-5e155],[6e-233,-3,-8e-78],[8e-155,-1e78,-4]]", -9.5757822611609031},
      // Triangular with entries over many decades: every float run meets a singular solve or settles
      // on another eigenvector.
      {"inverse_iteration", "[[-1e-115,8e+70],[0.0,-1e-137]]", -1e-137},
      {"power_iteration", "[[-8e-92,0.0],[1e+150,9e-97]]", -8e-92},
      {"inverse_iteration", "[[-6e+94,4e-26,-200000000.0],[0.0,7e-119,-9e+48],[0.0,0.0,7e-150]]", 7e-150},
      // Triangular, scaled near 1 by the largest entry: the diagonal entries that decide round to 0
      // there, so that the scaled matrix is nilpotent or its smallest eigenvalues tie at 0.
      {"power_iteration", "[[-1e-225, 2e268], [0, 3e-137]]", 3e-137},
      {"power_iteration", "[[8e-260, 4e251], [0, -1e-205]]", -1e-205},
      {"inverse_iteration", "[[5e-247, 8e174, 7e40, 2e-41], [0, 7e82, 2e86, 7e-120], [0, 0, 5e-270, 1e288], [0, 0, 0, 4e-171]]",
       5e-270},
      {"inverse_iteration", "[[9e-72, 2e-293, 7e137, 7e133], [0, 3e-143, 7e251, 8e-32], [0, 0, 3e-224, 1e-53], [0, 0, 0, 3e-228]]",
       3e-228},
      {"power_iteration", "[[3e-300, 0, 0, 0], [1e300, 2e-290, 0, 0], [5e-10, 7e299, -4e-280, 0], [1, 1, 1e305, 6e-301]]",
       -4e-280},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.A);
    const json::JsonValue outcome = test::solve_matrix(c.key, c.A);
    ASSERT_EQ(outcome.find("outcome")->as_string(), "SOLVED") << outcome.find("message")->as_string();
    const auto& values = outcome.find("values")->items();
    const double lambda = number_of(values[0].items()[1]);
    std::vector<double> v;
    for (const json::JsonValue& x : values[1].items()[1].items()) v.push_back(number_of(x));
    EXPECT_LE(std::fabs(lambda - c.eigenvalue), 1e-10 * std::fabs(c.eigenvalue)) << lambda;
    EXPECT_LE(componentwise_error(floats_of(c.A), lambda, v), 1e-10) << lambda;
  }
}

// The work counter's steps of a request, compute and check.
std::uint64_t steps_of(const std::string& key, const std::string& matrix, std::string& outcome) {
  const std::uint64_t before = py::work_steps();
  outcome = test::solve_matrix(key, matrix).find("outcome")->as_string();
  return py::work_steps() - before;
}

// A matrix scaled as a whole by a power of ten is the same problem: its answer is reached with the
// same outcome and at most three times the counted work of the unscaled matrix. The iteration runs
// on the matrix scaled near 1 either way; the exact steps (the root counts on the polynomial of the
// decimal entries, the exact inverse iteration) are charged by the length of their integers, which
// a decimal scale such as 1e-250 must not multiply.
TEST(IterationProperty, ScaledMatricesCostAsTheUnscaledOnes) {
  const char* const scales[] = {"e-300", "e-250", "e-100", "e100", "e250", "e300"};
  std::mt19937 rng(4747);
  for (int trial = 0; trial < 4; ++trial) {
    const std::size_t n = trial < 2 ? 10 : 4;
    std::vector<std::vector<int>> B(n, std::vector<int>(n));
    for (auto& row : B)
      for (int& x : row) x = static_cast<int>(rng() % 19) - 9;
    const auto text = [&](const char* scale) {
      std::string t = "[";
      for (std::size_t i = 0; i < n; ++i) {
        t += i ? ", [" : "[";
        for (std::size_t j = 0; j < n; ++j)
          t += (j ? ", " : "") + std::to_string(B[i][j]) + (B[i][j] != 0 ? scale : "");
        t += "]";
      }
      return t + "]";
    };
    for (const char* key : {"power_iteration", "inverse_iteration"}) {
      std::string plain_outcome;
      const std::uint64_t plain = steps_of(key, text(""), plain_outcome);
      for (const char* scale : scales) {
        SCOPED_TRACE(std::string(key) + " " + text(scale));
        std::string outcome;
        const std::uint64_t scaled = steps_of(key, text(scale), outcome);
        EXPECT_EQ(outcome, plain_outcome);
        EXPECT_LE(scaled, 3 * plain) << plain;
      }
    }
  }
}

}  // namespace
}  // namespace iteration_property_test
}  // namespace qv::la
