// Exactly zero eigenvector entries from the characteristic polynomials of the principal minors
// (symmetric_eigenvector_zeros.hpp).
#include "exact/symmetric_eigenvector_zeros.hpp"

#include <utility>

#include "exact/exact_polynomial.hpp"

namespace qv::la {
namespace {

std::size_t degree(const ExactPolynomial& p) { return p.empty() ? 0 : p.size() - 1; }

// The distinct roots of p (degree 1 or more) in (lo, hi].
std::int64_t distinct_roots_in(const ExactPolynomial& p, const py::Rational& lo, const py::Rational& hi) {
  ExactPolynomial square_free = la_poly_monic(p);
  const ExactPolynomial repeated = la_poly_gcd(square_free, la_poly_derivative(square_free));
  if (degree(repeated) > 0) square_free = la_poly_divide(square_free, repeated).first;
  return la_poly_sturm_count(la_poly_sturm_sequence(square_free), lo, hi);
}

}  // namespace

std::vector<bool> la_eigenvector_zero_entries(const RationalMatrix& A, const py::Rational& lo, const py::Rational& hi,
                                              const std::vector<bool>& candidates) {
  const std::size_t n = A.size();
  std::vector<bool> zero(n, false);
  if (n < 2) return zero;
  ExactPolynomial p = la_characteristic_polynomial_of(A);
  la_poly_trim(p);
  // Exactly one root of p there, and a simple one: its eigenvector is determined.
  if (distinct_roots_in(p, lo, hi) != 1) return zero;
  // A repeated root of p may lie elsewhere, not there.
  const ExactPolynomial repeated = la_poly_gcd(p, la_poly_derivative(p));
  if (degree(repeated) > 0 && distinct_roots_in(repeated, lo, hi) != 0) return zero;
  for (std::size_t i = 0; i < n; ++i) {
    if (!candidates[i]) continue;
    RationalMatrix minor;
    for (std::size_t r = 0; r < n; ++r) {
      if (r == i) continue;
      std::vector<py::Rational> row;
      for (std::size_t c = 0; c < n; ++c)
        if (c != i) row.push_back(A[r][c]);
      minor.push_back(std::move(row));
    }
    ExactPolynomial shared = la_poly_gcd(p, la_characteristic_polynomial_of(minor));
    la_poly_trim(shared);
    zero[i] = degree(shared) > 0 && distinct_roots_in(shared, lo, hi) == 1;
  }
  return zero;
}

}  // namespace qv::la
