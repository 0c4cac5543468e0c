// Exactly zero eigenvector entries from the characteristic polynomials of the principal minors
// (symmetric_eigenvector_zeros.hpp).
#include "exact/symmetric_eigenvector_zeros.hpp"

#include <cstdint>
#include <utility>

#include "exact/exact_polynomial.hpp"
#include "exact/prime_screen.hpp"

namespace qv::la {
namespace {

// Decides which entries of the eigenvector for one simple root of a symmetric matrix are exactly
// zero: entry i is zero just where that root is also a root of the characteristic polynomial of A
// without row and column i. Cheap tests modulo primes rule out most work first, then exact gcds
// and Sturm counts on the interval settle the rest. Screens, polynomials and verdicts are formed
// on first need and kept in the object, so later intervals on the same matrix reuse them.
std::size_t degree(const ExactPolynomial& p) { return p.empty() ? 0 : p.size() - 1; }

}  // namespace

SymmetricEigenvectorZeros::SymmetricEigenvectorZeros(RationalMatrix A)
    : A_(std::move(A)), coprime_(A_.size()), shared_(A_.size()) {}

// Dividing by the gcd with the derivative leaves each root once, so counts are of distinct roots:
// (x-1)^2 (x-2) becomes (x-1)(x-2). A constant has no roots and gives nothing.
std::optional<SymmetricEigenvectorZeros::Sturm> SymmetricEigenvectorZeros::square_free_sturm(const ExactPolynomial& p) {
  if (degree(p) == 0) return std::nullopt;
  ExactPolynomial square_free = la_poly_monic(p);
  const ExactPolynomial repeated = la_poly_gcd(square_free, la_poly_derivative(square_free));
  if (degree(repeated) > 0) square_free = la_poly_divide(square_free, repeated).first;
  return la_poly_sturm_sequence(square_free);
}

// True proves the two polynomials coprime, since monic polynomials coprime modulo one prime are
// coprime over the rationals. False only leaves the question open. Needs form_screens first, as it
// indexes screens_.
bool SymmetricEigenvectorZeros::coprime_with_minor(std::size_t i) {
  if (!coprime_[i]) {
    const auto& fields = la_screen_fields();
    bool coprime = false;
    for (std::size_t k = 0; k < fields.size() && !coprime; ++k) {
      if (!screens_[k]) continue;
      const ResidueMatrix& M = screens_[k]->matrix;
      ResidueMatrix minor;
      for (std::size_t r = 0; r < M.size(); ++r) {
        if (r == i) continue;
        std::vector<std::uint64_t> row;
        for (std::size_t c = 0; c < M.size(); ++c)
          if (c != i) row.push_back(M[r][c]);
        minor.push_back(std::move(row));
      }
      coprime = la_coprime_residues(screens_[k]->polynomial, la_characteristic_residues(minor, fields[k]), fields[k]);
    }
    coprime_[i] = coprime;
  }
  return *coprime_[i];
}

void SymmetricEigenvectorZeros::form_screens() {
  screened_ = true;
  const auto& fields = la_screen_fields();
  screens_.resize(fields.size());
  for (std::size_t k = 0; k < fields.size(); ++k) {
    Screen screen;
    bool usable = true;
    for (const auto& row : A_) {
      std::vector<std::uint64_t> residues;
      for (const py::Rational& x : row) {
        const auto r = la_residue(x, fields[k]);
        // An entry without a residue in this field rules out the whole field; its screen stays
        // empty and is skipped later.
        if (!r) {
          usable = false;
          break;
        }
        residues.push_back(*r);
      }
      if (!usable) break;
      screen.matrix.push_back(std::move(residues));
    }
    if (!usable) continue;
    screen.polynomial = la_characteristic_residues(screen.matrix, fields[k]);
    screens_[k] = std::move(screen);
  }
}

// The outer optional says whether the gcd was worked out, the inner is empty where no root is
// shared. Needs p_ formed already.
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
    // degree reads the size alone, so leading zeros must go before it is asked.
    la_poly_trim(shared);
    shared_[i] = square_free_sturm(shared);
  }
  return *shared_[i];
}

std::vector<bool> SymmetricEigenvectorZeros::zero_entries(const py::Rational& lo, const py::Rational& hi,
                                                          const std::vector<bool>& candidates) {
  const std::size_t n = A_.size();
  std::vector<bool> zero(n, false);
  // The entry of a 1 x 1 matrix's eigenvector is never zero, and its minor would be empty.
  if (n < 2) return zero;
  // An entry whose minor's polynomial is coprime with p is nonzero in every eigenvector; only the
  // others need the exact polynomials.
  if (!screened_) form_screens();
  std::vector<bool> open(n, false);
  bool any_open = false;
  for (std::size_t i = 0; i < n && i < candidates.size(); ++i) {
    open[i] = candidates[i] && !coprime_with_minor(i);
    any_open = any_open || open[i];
  }
  if (!any_open) return zero;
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
  for (std::size_t i = 0; i < n; ++i) {
    if (!open[i]) continue;
    const std::optional<Sturm>& shared = shared_with_minor(i);
    // For diag(1, 2) and an interval around 1 alone, entry 0 shares x - 2, count 0, so it is
    // nonzero; entry 1 shares x - 1, count 1, so it is zero.
    zero[i] = shared && la_poly_sturm_count(*shared, lo, hi) == 1;
  }
  return zero;
}

std::vector<bool> la_eigenvector_zero_entries(const RationalMatrix& A, const py::Rational& lo, const py::Rational& hi,
                                              const std::vector<bool>& candidates) {
  return SymmetricEigenvectorZeros(A).zero_entries(lo, hi, candidates);
}

}  // namespace qv::la
