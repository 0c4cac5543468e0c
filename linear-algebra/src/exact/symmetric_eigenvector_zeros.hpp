// The entries of a symmetric matrix's eigenvector that are exactly 0: for a simple eigenvalue lambda
// with unit eigenvector v, v_i^2 is det(lambda I - A_(i)) / p'(lambda), A_(i) being A without row and
// column i, so v_i = 0 exactly where lambda is also a root of det(x I - A_(i)). An entry is screened
// modulo primes first (prime_screen.hpp): where the two polynomials have no common factor there,
// the entry is nonzero in every eigenvector, and the exact polynomials, whose coefficients run to
// thousands of digits beside entries of 1e-300 and 1e300, are formed only for an entry the screen
// leaves open (a true zero entry, or, rarely, primes that all divide the resultant).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "exact/exact_polynomial_types.hpp"
#include "py/exact.hpp"

namespace qv::la {

// The zero entries of every eigenvector of one exact symmetric A. The polynomials that do not depend
// on the eigenvalue (A's own, its repeated part, the common factor with each principal minor's, and
// their Sturm sequences) are formed once, on first use, and serve every eigenvalue asked about.
class SymmetricEigenvectorZeros {
 public:
  explicit SymmetricEigenvectorZeros(RationalMatrix A);

  // For each i with candidates[i], whether entry i of the eigenvector of the eigenvalue lying in
  // (lo, hi] is exactly 0; all false unless exactly one eigenvalue (a simple one) lies there.
  std::vector<bool> zero_entries(const py::Rational& lo, const py::Rational& hi, const std::vector<bool>& candidates);

 private:
  using Sturm = std::vector<ExactPolynomial>;
  // A modulo one screening prime and det(x I - A) modulo it.
  struct Screen {
    std::vector<std::vector<std::uint64_t>> matrix;
    std::vector<std::uint64_t> polynomial;  // the highest coefficient first
  };
  void form_screens();
  // Whether det(x I - A) and det(x I - A_(i)) are coprime modulo some screening prime.
  bool coprime_with_minor(std::size_t i);
  // The Sturm sequence of the square-free part of p (degree 1 or more), or nothing for degree 0.
  static std::optional<Sturm> square_free_sturm(const ExactPolynomial& p);
  const std::optional<Sturm>& shared_with_minor(std::size_t i);

  RationalMatrix A_;
  bool screened_ = false;
  std::vector<std::optional<Screen>> screens_;  // one per screening prime
  std::vector<std::optional<bool>> coprime_;
  bool formed_ = false;
  ExactPolynomial p_;
  std::optional<Sturm> p_sturm_, repeated_sturm_;
  // Per row: not yet formed, or the square-free Sturm sequence of gcd(p, det(x I - A_(i))) (nothing
  // where that gcd is a constant).
  std::vector<std::optional<std::optional<Sturm>>> shared_;
};

// SymmetricEigenvectorZeros(A).zero_entries(lo, hi, candidates), for one eigenvalue.
std::vector<bool> la_eigenvector_zero_entries(const RationalMatrix& A, const py::Rational& lo, const py::Rational& hi,
                                              const std::vector<bool>& candidates);

}  // namespace qv::la
