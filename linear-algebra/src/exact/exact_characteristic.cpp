// The characteristic polynomial of a matrix read exactly: Faddeev-LeVerrier on the integer matrix
// B = (L / g) A (L the common denominator of A's entries, g the content of L A), so that no product needs reducing by a gcd, which for entries from 1e-300 to
// 1e300 is most of the cost, and no entry carries the common factor of a matrix typed at 1e300.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "exact/exact_polynomial.hpp"
#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "exact/request_memo.hpp"

namespace qv::la {

using py::PyResultOf;
using py::Rational;
using py::Value;

namespace {

// M_k = A M_(k-1) + c[n-k+1] I, c[n-k] = -tr(A M_k)/k, on B = (L / g) A, whose coefficients are
// integers and each division by k exact. The coefficients of A are c_k(B) (g / L)^(n-k).

ExactPolynomial faddeev_leverrier(const RationalMatrix& A) {
  const std::size_t n = A.size();
  using IntegerMatrix = std::vector<std::vector<py::Mpz>>;
  const auto [B, L, g] = la_primitive_integer_matrix(A);
  std::vector<py::Mpz> c(n + 1);
  mpz_set_ui(c[n].get(), 1);
  IntegerMatrix M(n, std::vector<py::Mpz>(n));
  py::Mpz sum, trace;
  for (std::size_t k = 1; k <= n; ++k) {
    IntegerMatrix next(n, std::vector<py::Mpz>(n));
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j) {
        mpz_set_ui(sum.get(), 0);
        for (std::size_t l = 0; l < n; ++l) mpz_addmul(sum.get(), B[i][l].get(), M[l][j].get());
        if (i == j) mpz_add(sum.get(), sum.get(), c[n - k + 1].get());
        mpz_swap(next[i][j].get(), sum.get());
      }
    M = std::move(next);
    mpz_set_ui(trace.get(), 0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t l = 0; l < n; ++l) mpz_addmul(trace.get(), B[i][l].get(), M[l][i].get());
    mpz_divexact_ui(c[n - k].get(), trace.get(), static_cast<unsigned long>(k));
    mpz_neg(c[n - k].get(), c[n - k].get());
  }
  ExactPolynomial coefficients(n + 1);
  py::Mpz denominator(1), content(1), numerator;
  for (std::size_t k = n + 1; k-- > 0;) {
    mpz_mul(numerator.get(), c[k].get(), content.get());
    coefficients[k] = Rational::from_parts(numerator.get(), denominator.get());
    mpz_mul(denominator.get(), denominator.get(), L.get());
    mpz_mul(content.get(), content.get(), g.get());
  }
  return coefficients;
}

}  // namespace

ExactPolynomial la_characteristic_polynomial_of(const RationalMatrix& A) {
  // Kept for the request: forming it charges nothing, so neither does a kept one, and the memo's
  // answer stands wherever it is asked.
  auto made = la_remembered(&RequestMemo::characteristic_polynomials, A,
                            [&]() -> PyResultOf<ExactPolynomial> { return faddeev_leverrier(A); });
  return made ? std::move(*made) : faddeev_leverrier(A);
}

PyResultOf<ExactPolynomial> la_exact_characteristic_polynomial(const Value& A) {
  QV_TRY(rows, la_exact_matrix_entries(A));
  return la_characteristic_polynomial_of(rows);
}

ExactPolynomial la_roots_scaled_by_power_of_two(const ExactPolynomial& p, int e) {
  if (e == 0) return p;
  const auto n = static_cast<std::int64_t>(p.size()) - 1;
  ExactPolynomial scaled;
  for (std::int64_t k = 0; k <= n; ++k)
    scaled.push_back(p[static_cast<std::size_t>(k)] * la_exact_power_of_two(std::int64_t{e} * (k - n)));
  return scaled;
}

}  // namespace qv::la
