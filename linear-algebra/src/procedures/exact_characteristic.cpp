// A matrix read exactly, divided by its decimal order, and its characteristic polynomial:
// Faddeev-LeVerrier on the integer matrix B = (L / g) A (L the common denominator of A's entries, g
// the content of L A), so that no product needs reducing by a gcd, which for entries from 1e-300 to
// 1e300 is most of the cost, and no entry carries the common factor of a matrix typed at 1e300.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "procedures/eigen_access.hpp"
#include "procedures/exact_polynomial.hpp"
#include "procedures/exact_reading.hpp"
#include "procedures/float_range.hpp"
#include "procedures/readers.hpp"
#include "py/convert.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {

using py::PyResultOf;
using py::Rational;
using py::Value;

PyResultOf<RationalMatrix> la_exact_matrix_entries(const Value& A) {
  // la_make_exact_matrix reads each entry (and refuses one that is no finite real number); its
  // Fractions are then read as they are.
  QV_TRY(E, la_make_exact_matrix(A));
  return la_exact_rows(E).value_or(RationalMatrix{});
}

PyResultOf<std::optional<ComplexRational>> la_exact_complex(const Value& z) {
  QV_TRY(c, eigen_access::complex_of(z));
  QV_TRY(re, py::py_real(c));
  QV_TRY(im, py::py_imag(c));
  auto x = la_exact_number(re);
  auto y = la_exact_number(im);
  if (!x || !y) return std::optional<ComplexRational>{};
  return std::optional<ComplexRational>{ComplexRational{std::move(*x), std::move(*y)}};
}

PrimitiveIntegerMatrix la_primitive_integer_matrix(const RationalMatrix& A) {
  PrimitiveIntegerMatrix out;
  for (const auto& row : A)
    for (const Rational& x : row) mpz_lcm(out.L.get(), out.L.get(), x.denominator().get());
  py::Mpz g;
  out.B.reserve(A.size());
  for (const auto& row : A) {
    std::vector<py::Mpz>& integers = out.B.emplace_back(row.size());
    for (std::size_t j = 0; j < row.size(); ++j) {
      mpz_divexact(integers[j].get(), out.L.get(), row[j].denominator().get());
      mpz_mul(integers[j].get(), integers[j].get(), row[j].numerator().get());
      mpz_gcd(g.get(), g.get(), integers[j].get());
    }
  }
  if (g.sign() == 0) return out;
  for (auto& row : out.B)
    for (py::Mpz& x : row) mpz_divexact(x.get(), x.get(), g.get());
  out.g = std::move(g);
  return out;
}

py::Rational la_exact_power_of_ten(int k) {
  py::Mpz p;
  mpz_ui_pow_ui(p.get(), 10, static_cast<unsigned long>(k < 0 ? -k : k));
  if (k >= 0) return Rational::from_mpz(p.get());
  const py::Mpz one(1);
  return Rational::from_parts(one.get(), p.get());
}

std::pair<RationalMatrix, int> la_divided_by_decimal_order(RationalMatrix A) {
  double largest = 0.0;
  for (const auto& row : A)
    for (const Rational& x : row) largest = std::fmax(largest, std::fabs(x.to_double()));
  // log10(2) is 0.30103 to the digits that matter here: any q near the order will do.
  const int q = largest > 0.0 && std::isfinite(largest) ? la_binary_exponent(largest) * 30103 / 100000 : 0;
  if (q == 0) return {std::move(A), 0};
  const Rational divisor = la_exact_power_of_ten(-q);
  for (auto& row : A)
    for (Rational& x : row) x = x * divisor;
  return {std::move(A), q};
}

// M_k = A M_(k-1) + c[n-k+1] I, c[n-k] = -tr(A M_k)/k, on B = (L / g) A, whose coefficients are
// integers and each division by k exact. The coefficients of A are c_k(B) (g / L)^(n-k).
ExactPolynomial la_characteristic_polynomial_of(const RationalMatrix& A) {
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
