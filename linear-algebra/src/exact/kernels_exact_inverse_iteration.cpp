// Exact inverse iteration steps on one fraction-free factoring. The pivot of each column is its first
// nonzero entry from the diagonal down: any nonzero pivot is exact, and the solution is the unique
// exact one whichever is taken, so every step gives the bits that rational elimination gives.
// Bareiss's step a_ij <- (a_kk a_ij - a_ik a_kj) / p, p the previous pivot, divides exactly; the
// right-hand side takes the same steps, and back substitution on D y = det y (Cramer: an integer
// vector) divides exactly too.
#include "exact/kernels_exact_inverse_iteration.hpp"

#include <gmp.h>
#include <mpfr.h>

#include <cstdint>
#include <utility>

#include "py/work.hpp"

namespace qv::la {
namespace {

using py::Mpz;

// One step of the work counter for each 64-bit word of the operands of a product.
bool charge(const Mpz& a, const Mpz& b) {
  return py::work_step_many(1 + mpz_size(a.get()) + mpz_size(b.get()));
}

}  // namespace

py::PyResultOf<std::optional<ExactShiftedFactors>> la_factor_shifted_exactly(const ExactRows& A,
                                                                           const py::Rational& shift) {
  using Result = std::optional<ExactShiftedFactors>;
  const std::size_t n = A.size();
  ExactRows shifted = A;
  for (std::size_t i = 0; i < n; ++i) shifted[i][i] = shifted[i][i] - shift;
  IntegerRows N = la_on_common_denominator(shifted);
  ExactShiftedFactors f{std::move(N.num), std::vector<std::size_t>(n), std::move(N.den)};
  for (std::size_t i = 0; i < n; ++i) f.perm[i] = i;
  Mpz previous(1), t;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    while (p < n && f.rows[p][k].sign() == 0) ++p;
    if (p == n) return Result();
    std::swap(f.rows[k], f.rows[p]);
    std::swap(f.perm[k], f.perm[p]);
    const Mpz& pivot = f.rows[k][k];
    for (std::size_t i = k + 1; i < n; ++i) {
      const Mpz& l = f.rows[i][k];
      for (std::size_t j = k + 1; j < n; ++j) {
        Mpz& a = f.rows[i][j];
        if (!charge(pivot, a) || !charge(l, f.rows[k][j])) return std::unexpected(py::work_limit_error());
        mpz_mul(t.get(), pivot.get(), a.get());
        mpz_submul(t.get(), l.get(), f.rows[k][j].get());
        mpz_divexact(a.get(), t.get(), previous.get());
      }
    }
    previous = pivot;
  }
  return Result(std::move(f));
}

namespace {

// det N^-1 y as integers, y already in the factors' row order: forward elimination with Bareiss's
// steps, then back substitution on the last pivot det.
py::PyResultOf<std::vector<Mpz>> integer_solution_of(const ExactShiftedFactors& f, std::vector<Mpz> y) {
  const std::size_t n = f.rows.size();
  Mpz previous(1), t;
  for (std::size_t k = 0; k + 1 < n; ++k) {
    const Mpz& pivot = f.rows[k][k];
    for (std::size_t i = k + 1; i < n; ++i) {
      if (!charge(pivot, y[i]) || !charge(f.rows[i][k], y[k])) return std::unexpected(py::work_limit_error());
      mpz_mul(t.get(), pivot.get(), y[i].get());
      mpz_submul(t.get(), f.rows[i][k].get(), y[k].get());
      mpz_divexact(y[i].get(), t.get(), previous.get());
    }
    previous = pivot;
  }
  // U y = b' with U's last pivot det: det y is an integer vector, found from the bottom up.
  const Mpz& det = f.rows[n - 1][n - 1];
  std::vector<Mpz> x(n);
  for (std::size_t i = n; i-- > 0;) {
    if (!charge(det, y[i])) return std::unexpected(py::work_limit_error());
    mpz_mul(t.get(), det.get(), y[i].get());
    for (std::size_t j = i + 1; j < n; ++j) {
      if (!charge(f.rows[i][j], x[j])) return std::unexpected(py::work_limit_error());
      mpz_submul(t.get(), f.rows[i][j].get(), x[j].get());
    }
    mpz_divexact(x[i].get(), t.get(), f.rows[i][i].get());
  }
  return x;
}

}  // namespace

py::PyResultOf<ExactShiftedSolution> la_shifted_solution_exactly(const ExactShiftedFactors& f,
                                                                 const std::vector<py::Rational>& b) {
  const std::size_t n = f.rows.size();
  const std::uint64_t before = py::work_steps();
  // b times a positive common denominator: the direction of the solution is unchanged.
  ExactRows column(n, std::vector<py::Rational>(1));
  for (std::size_t i = 0; i < n; ++i) column[i][0] = b[f.perm[i]];
  IntegerRows c = la_on_common_denominator(column);
  std::vector<Mpz> y(n);
  for (std::size_t i = 0; i < n; ++i) y[i] = std::move(c.num[i][0]);
  QV_TRY(x, integer_solution_of(f, std::move(y)));
  return ExactShiftedSolution{std::move(x), std::move(c.den), py::work_steps() - before};
}

std::optional<ShiftedSolution> la_sized_direction_of(const ExactShiftedFactors& f, const ExactShiftedSolution& solution) {
  const std::size_t n = f.rows.size();
  const Mpz& det = f.rows[n - 1][n - 1];
  const std::vector<Mpz>& x = solution.x;
  // x = det y: divided by its largest magnitude, with det's sign, each entry is y_i / max |y|.
  std::size_t largest = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (mpz_cmpabs(x[i].get(), x[largest].get()) > 0) largest = i;
  if (x[largest].sign() == 0) return std::nullopt;
  Mpz size, entry;
  mpz_abs(size.get(), x[largest].get());
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (det.sign() < 0) {
      mpz_neg(entry.get(), x[i].get());
      out[i] = py::ratio_to_double(entry.get(), size.get());
    } else {
      out[i] = py::ratio_to_double(x[i].get(), size.get());
    }
  }
  // max |y| = max |x| D / (|det| c), each length within one bit of its logarithm.
  const auto length = [](const Mpz& z) { return static_cast<std::int64_t>(z.bit_length()); };
  const std::int64_t exponent = length(size) + length(f.den) - length(det) - length(solution.c);
  return ShiftedSolution{std::move(out), exponent};
}

std::optional<std::vector<double>> la_unit_vector_of(const ExactShiftedFactors& f, const ExactShiftedSolution& solution) {
  // 128 bits leave each quotient within 2^-120 of itself, so its rounding to 53 bits is the exact
  // value's but at a tie closer than that, which no entry of a unit vector from decimals meets.
  constexpr mpfr_prec_t kBits = 128;
  const std::size_t n = f.rows.size();
  const std::vector<Mpz>& x = solution.x;
  // x = det y up to a positive factor: with det's sign, the direction of y.
  const bool negate = f.rows[n - 1][n - 1].sign() < 0;
  bool any = false;
  for (const Mpz& xi : x) any = any || xi.sign() != 0;
  if (!any) return std::nullopt;
  mpfr_t sum, term, size;
  mpfr_inits2(kBits, sum, term, size, static_cast<mpfr_ptr>(nullptr));
  mpfr_set_ui(sum, 0, MPFR_RNDN);
  for (const Mpz& xi : x) {
    mpfr_set_z(term, xi.get(), MPFR_RNDN);
    mpfr_sqr(term, term, MPFR_RNDN);
    mpfr_add(sum, sum, term, MPFR_RNDN);
  }
  mpfr_sqrt(size, sum, MPFR_RNDN);
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    mpfr_set_z(term, x[i].get(), MPFR_RNDN);
    mpfr_div(term, term, size, MPFR_RNDN);
    if (negate) mpfr_neg(term, term, MPFR_RNDN);
    out[i] = mpfr_get_d(term, MPFR_RNDN);
  }
  mpfr_clears(sum, term, size, static_cast<mpfr_ptr>(nullptr));
  return out;
}

py::PyResultOf<std::optional<ShiftedSolution>> la_solve_shifted_exactly_sized(const ExactShiftedFactors& f,
                                                                             const std::vector<py::Rational>& b) {
  QV_TRY(solution, la_shifted_solution_exactly(f, b));
  return la_sized_direction_of(f, solution);
}

py::PyResultOf<std::optional<std::vector<double>>> la_solve_shifted_exactly(const ExactShiftedFactors& f,
                                                                          const std::vector<py::Rational>& b) {
  using Result = std::optional<std::vector<double>>;
  QV_TRY(solution, la_solve_shifted_exactly_sized(f, b));
  if (!solution) return Result();
  return Result(std::move(solution->direction));
}

py::PyResultOf<std::optional<std::vector<double>>> la_solve_shifted_exactly_unit(const ExactShiftedFactors& f,
                                                                               const std::vector<py::Rational>& b) {
  QV_TRY(solution, la_shifted_solution_exactly(f, b));
  return la_unit_vector_of(f, solution);
}

py::PyResultOf<IntegerRows> la_inverse_shifted_exactly(const ExactShiftedFactors& f) {
  const std::size_t n = f.rows.size();
  const Mpz& det = f.rows[n - 1][n - 1];
  // N = D (A - shift I), so (A - shift I)^-1 = D N^-1, and column j of N^-1 is x / det with x the
  // integer solution for the unit vector e_j (in the factors' row order, where perm[i] = j).
  IntegerRows out{std::vector<std::vector<Mpz>>(n, std::vector<Mpz>(n)), Mpz()};
  mpz_abs(out.den.get(), det.get());
  Mpz scale;
  mpz_mul_si(scale.get(), f.den.get(), det.sign());
  for (std::size_t j = 0; j < n; ++j) {
    std::vector<Mpz> unit(n);
    for (std::size_t i = 0; i < n; ++i)
      if (f.perm[i] == j) unit[i].set(1);
    QV_TRY(x, integer_solution_of(f, std::move(unit)));
    for (std::size_t i = 0; i < n; ++i) mpz_mul(out.num[i][j].get(), x[i].get(), scale.get());
  }
  return out;
}

}  // namespace qv::la
