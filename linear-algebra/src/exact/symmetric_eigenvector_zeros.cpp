// Exactly zero eigenvector entries from the characteristic polynomials of the principal minors
// (symmetric_eigenvector_zeros.hpp).
#include "exact/symmetric_eigenvector_zeros.hpp"

#include <utility>

#include "exact/exact_polynomial.hpp"

namespace qv::la {
namespace {

std::size_t degree(const ExactPolynomial& p) { return p.empty() ? 0 : p.size() - 1; }

}  // namespace

SymmetricEigenvectorZeros::SymmetricEigenvectorZeros(RationalMatrix A) : A_(std::move(A)), shared_(A_.size()) {}

std::optional<SymmetricEigenvectorZeros::Sturm> SymmetricEigenvectorZeros::square_free_sturm(const ExactPolynomial& p) {
  if (degree(p) == 0) return std::nullopt;
  ExactPolynomial square_free = la_poly_monic(p);
  const ExactPolynomial repeated = la_poly_gcd(square_free, la_poly_derivative(square_free));
  if (degree(repeated) > 0) square_free = la_poly_divide(square_free, repeated).first;
  return la_poly_sturm_sequence(square_free);
}

const std::optional<SymmetricEigenvectorZeros::Sturm>& SymmetricEigenvectorZeros::shared_with_minor(std::size_t i) {
  if (!shared_[i]) {
    const std::size_t n = A_.size();
    RationalMatrix minor;
    for (std::size_t r = 0; r < n; ++r) {
      if (r == i) continue;
      std::vector<py::Rational> row;
      for (std::size_t c = 0; c < n; ++c)
        if (c != i) row.push_back(A_[r][c]);
      minor.push_back(std::move(row));
    }
    ExactPolynomial shared = la_poly_gcd(p_, la_characteristic_polynomial_of(minor));
    la_poly_trim(shared);
    shared_[i] = square_free_sturm(shared);
  }
  return *shared_[i];
}

std::vector<bool> SymmetricEigenvectorZeros::zero_entries(const py::Rational& lo, const py::Rational& hi,
                                                          const std::vector<bool>& candidates) {
  const std::size_t n = A_.size();
  std::vector<bool> zero(n, false);
  if (n < 2) return zero;
  if (!formed_) {
    p_ = la_characteristic_polynomial_of(A_);
    la_poly_trim(p_);
    p_sturm_ = square_free_sturm(p_);
    ExactPolynomial repeated = la_poly_gcd(p_, la_poly_derivative(p_));
    la_poly_trim(repeated);
    repeated_sturm_ = square_free_sturm(repeated);
    formed_ = true;
  }
  // Exactly one root of p there, and a simple one: its eigenvector is determined.
  if (!p_sturm_ || la_poly_sturm_count(*p_sturm_, lo, hi) != 1) return zero;
  // A repeated root of p may lie elsewhere, not there.
  if (repeated_sturm_ && la_poly_sturm_count(*repeated_sturm_, lo, hi) != 0) return zero;
  for (std::size_t i = 0; i < n && i < candidates.size(); ++i) {
    if (!candidates[i]) continue;
    const std::optional<Sturm>& shared = shared_with_minor(i);
    zero[i] = shared && la_poly_sturm_count(*shared, lo, hi) == 1;
  }
  return zero;
}

std::vector<bool> la_eigenvector_zero_entries(const RationalMatrix& A, const py::Rational& lo, const py::Rational& hi,
                                              const std::vector<bool>& candidates) {
  return SymmetricEigenvectorZeros(A).zero_entries(lo, hi, candidates);
}

}  // namespace qv::la
