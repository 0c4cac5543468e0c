// The check's own eigenvector of an iteration's claimed eigenvalue (eigenvector_adjugate_judge.hpp).
#include "procedures/eigen/eigenvector_adjugate_judge.hpp"

#include <gmp.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

#include "exact/exact_reading.hpp"
#include "libm/libm.hpp"
#include "procedures/common/entrywise_deviation.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace {

using py::Mpz;
using py::Rational;
using IntegerMatrix = std::vector<std::vector<Mpz>>;

// Bits each iterate entry keeps of its own size, beyond the binary orders that A's entries span:
// the parts along the other eigenvectors that keeping them leaves are 2^-1200 of the vector, times
// the condition of the eigenvector basis, far below 2^-1074 of the entry least in size.
constexpr std::int64_t kKeptBits = 1200;
// An entry below the largest by more than twice the bits kept is no part of the vector's digits.
constexpr std::int64_t kDroppedBelow = 2;
// Where l is an eigenvalue exactly, it is moved by this much of itself.
constexpr int kExactShiftOffset = 60;
// A settled vector is l's eigenvector where its eigenvalue lies within 2^-24 of l, or within
// 2^-1072 (four units of the least subnormal) of a subnormal l: a claim further off than that fails
// the check's measure of its eigenvalue on its own, and no other eigenvalue lies so near (the
// iterations keep every other a millionth of l away or more).
constexpr std::int64_t kNearShiftBits = 24;
constexpr std::int64_t kSubnormalSlackBits = 1072;
// Steps at most: the parts along the others shrink by 1e-6 a step or faster where l lies within a
// millionth of the gap (as the iterations separate them), some 1300 bits in 64 steps; a claim
// a thousandth of the gap off its eigenvalue settles within some 300.
constexpr int kMostSteps = 400;

constexpr double kNoVerdict = std::numeric_limits<double>::quiet_NaN();

std::int64_t bits_of(const Mpz& x) { return static_cast<std::int64_t>(x.bit_length()); }

// The binary orders between A's largest and least nonzero entries.
std::int64_t exponent_span(const ExactRows& rows) {
  std::optional<std::int64_t> low, high;
  for (const auto& row : rows)
    for (const Rational& a : row) {
      if (a.is_zero()) continue;
      const std::int64_t e = bits_of(a.numerator()) - bits_of(a.denominator());
      low = low ? std::min(*low, e) : e;
      high = high ? std::max(*high, e) : e;
    }
  return low ? *high - *low : 0;
}

// The least common denominator of A's entries.
Mpz common_denominator(const ExactRows& rows) {
  Mpz D(1);
  for (const auto& row : rows)
    for (const Rational& a : row) {
      const Mpz den = a.denominator();
      mpz_lcm(D.get(), D.get(), den.get());
    }
  return D;
}

// M = 2^b D (A - s 2^-b I) in integers, D the common denominator of A's entries.
IntegerMatrix shifted_integers(const ExactRows& rows, const Mpz& D, const Mpz& s, std::int64_t b) {
  const std::size_t n = rows.size();
  IntegerMatrix M(n, std::vector<Mpz>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const Rational& a = rows[i][j];
      const Mpz num = a.numerator(), den = a.denominator();
      Mpz& m = M[i][j];
      mpz_divexact(m.get(), D.get(), den.get());
      mpz_mul(m.get(), m.get(), num.get());
      mpz_mul_2exp(m.get(), m.get(), static_cast<mp_bitcnt_t>(b));
      if (i == j) mpz_submul(m.get(), s.get(), D.get());
    }
  return M;
}

// R = d M^-1 with d = +-det(M), by fraction-free Gauss-Jordan elimination of [M | I]: every entry
// after a pivot's step is a minor of [M | I], so each division by the previous pivot is exact, and
// the left half ends as d I. Nothing where M is singular.
struct ScaledInverse {
  IntegerMatrix R;
  Mpz d;
};

py::PyResultOf<std::optional<ScaledInverse>> scaled_inverse(IntegerMatrix M) {
  using Result = std::optional<ScaledInverse>;
  const std::size_t n = M.size();
  for (std::size_t i = 0; i < n; ++i) {
    M[i].resize(2 * n);
    mpz_set_ui(M[i][n + i].get(), 1);
  }
  Mpz previous(1), t;
  for (std::size_t k = 0; k < n; ++k) {
    std::size_t p = k;
    while (p < n && M[p][k].sign() == 0) ++p;
    if (p == n) return Result();
    std::swap(M[p], M[k]);
    for (std::size_t i = 0; i < n; ++i) {
      if (i == k) continue;
      std::uint64_t words = 0;
      for (std::size_t j = k + 1; j < 2 * n; ++j) {
        mpz_mul(t.get(), M[k][k].get(), M[i][j].get());
        mpz_submul(t.get(), M[i][k].get(), M[k][j].get());
        words += mpz_size(t.get());
        if (!mpz_divisible_p(t.get(), previous.get())) return Result();
        mpz_divexact(M[i][j].get(), t.get(), previous.get());
      }
      if (!py::work_step_many(words)) return std::unexpected(py::work_limit_error());
      mpz_set_ui(M[i][k].get(), 0);
    }
    previous = M[k][k];
  }
  ScaledInverse out;
  out.R.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    out.R[i].assign(std::make_move_iterator(M[i].begin() + static_cast<std::ptrdiff_t>(n)),
                    std::make_move_iterator(M[i].end()));
  out.d = std::move(previous);
  return Result(std::move(out));
}

// An iterate: entry i is mantissa[i] 2^exponent[i], the mantissas of about kept bits.
struct Iterate {
  std::vector<Mpz> mantissa;
  std::vector<std::int64_t> exponent;
};

// The claim as an iterate, exactly.
std::optional<Iterate> iterate_of(const std::vector<double>& v) {
  Iterate x;
  for (const double d : v) {
    auto r = py::float_as_ratio(d);
    if (!r) return std::nullopt;
    // A double's denominator is a power of two.
    const Mpz den = r->denominator();
    x.mantissa.push_back(r->numerator());
    x.exponent.push_back(-static_cast<std::int64_t>(bits_of(den)) + 1);
  }
  return x;
}

// R x in integers, x brought to one binary exponent as X; `largest` is max |X_i|.
std::vector<Mpz> applied(const IntegerMatrix& R, const Iterate& x, Mpz& largest) {
  std::int64_t least = 0;
  bool any = false;
  for (std::size_t i = 0; i < x.mantissa.size(); ++i) {
    if (x.mantissa[i].sign() == 0) continue;
    least = any ? std::min(least, x.exponent[i]) : x.exponent[i];
    any = true;
  }
  std::vector<Mpz> X(x.mantissa.size());
  mpz_set_ui(largest.get(), 0);
  for (std::size_t i = 0; i < X.size(); ++i) {
    if (x.mantissa[i].sign() != 0)
      mpz_mul_2exp(X[i].get(), x.mantissa[i].get(), static_cast<mp_bitcnt_t>(x.exponent[i] - least));
    if (mpz_cmpabs(X[i].get(), largest.get()) > 0) mpz_abs(largest.get(), X[i].get());
  }
  std::vector<Mpz> y(R.size());
  for (std::size_t i = 0; i < R.size(); ++i)
    for (std::size_t j = 0; j < X.size(); ++j) mpz_addmul(y[i].get(), R[i][j].get(), X[j].get());
  return y;
}

// y over its entry largest in size, each entry kept to `kept` bits of its own size (truncated), and
// the same rounded to doubles; nothing where y = 0.
std::optional<std::pair<Iterate, std::vector<double>>> normalised(const std::vector<Mpz>& y, std::int64_t kept) {
  std::size_t m = 0;
  for (std::size_t i = 1; i < y.size(); ++i)
    if (mpz_cmpabs(y[i].get(), y[m].get()) > 0) m = i;
  if (y[m].sign() == 0) return std::nullopt;
  Iterate x;
  std::vector<double> rounded;
  Mpz scaled;
  for (const Mpz& yi : y) {
    rounded.push_back(py::ratio_to_double(yi.get(), y[m].get()));
    const std::int64_t below = bits_of(y[m]) - bits_of(yi);
    x.mantissa.emplace_back();
    x.exponent.push_back(0);
    if (yi.sign() == 0 || below > kDroppedBelow * kept) continue;
    // y_i 2^s / y_m has about `kept` bits for s = kept + below.
    const std::int64_t s = kept + below;
    mpz_mul_2exp(scaled.get(), yi.get(), static_cast<mp_bitcnt_t>(s));
    mpz_tdiv_q(x.mantissa.back().get(), scaled.get(), y[m].get());
    x.exponent.back() = -s;
  }
  return std::make_pair(std::move(x), std::move(rounded));
}

}  // namespace

py::PyResultOf<double> la_eigenvector_adjugate_deviation(const py::Value& A, double lambda,
                                                         const std::vector<double>& v) {
  if (!std::isfinite(lambda) || lambda == 0.0) return kNoVerdict;
  const auto rows = la_exact_rows(A, FloatReading::kShortestDecimal);
  if (!rows || rows->size() != v.size() || v.empty()) return kNoVerdict;
  for (const auto& row : *rows)
    if (row.size() != v.size()) return kNoVerdict;
  auto start = iterate_of(v);
  if (!start) return kNoVerdict;
  // l = s 2^-b, then l (1 + 2^-60) where l is an eigenvalue itself.
  QV_TRY(exact_lambda, py::float_as_ratio(lambda));
  std::optional<ScaledInverse> inverse;
  std::int64_t b_used = 0;
  const Mpz D = common_denominator(*rows);
  for (int attempt = 0; attempt < 2 && !inverse; ++attempt) {
    Rational shift = exact_lambda;
    if (attempt == 1) shift = shift + shift * la_exact_power_of_two(-kExactShiftOffset);
    const Mpz den = shift.denominator();
    const std::int64_t b = bits_of(den) - 1;
    QV_TRY(found, scaled_inverse(shifted_integers(*rows, D, shift.numerator(), b)));
    inverse = std::move(found);
    b_used = b;
  }
  if (!inverse) return kNoVerdict;
  // A settled X grows by |d| / (2^b D |mu - l|) a step, mu its eigenvalue: it is l's own only where
  // that puts mu within 2^-24 of l, or within four units of the least subnormal for a subnormal l
  // (which holds its eigenvalue only to its spacing). A start with no part along l's eigenvector (a
  // claim whose entries below the floats rounded to 0 can lie in another's invariant subspace)
  // settles elsewhere, and the next start is taken: the claim, then 1 + i / (2n), then each unit
  // vector. Where none settles on l's own, l is no eigenvalue to 2^-24 of itself, which the
  // eigenvalue's own measure withholds: the vector is left to it (0).
  const Rational allowed = exact_lambda.abs() * la_exact_power_of_two(-kNearShiftBits) +
                           la_exact_power_of_two(-kSubnormalSlackBits);
  const Rational scale_of_steps = Rational::from_mpz(D.get()) * la_exact_power_of_two(b_used);
  const Rational det = Rational::from_mpz(inverse->d.get()).abs();
  const std::int64_t kept = kKeptBits + exponent_span(*rows);
  const std::size_t n = v.size();
  for (std::size_t start_index = 0; start_index < n + 2; ++start_index) {
    std::vector<double> first = v;
    if (start_index == 1) {
      for (std::size_t i = 0; i < n; ++i) first[i] = 1.0 + static_cast<double>(i) / (2.0 * static_cast<double>(n));
    } else if (start_index > 1) {
      first.assign(n, 0.0);
      first[start_index - 2] = 1.0;
    }
    auto begun = iterate_of(first);
    if (!begun) return kNoVerdict;
    Iterate x = std::move(*begun);
    std::optional<std::vector<double>> previous;
    Mpz largest;
    for (int step = 0; step < kMostSteps; ++step) {
      const std::vector<Mpz> y = applied(inverse->R, x, largest);
      std::uint64_t words = 0;
      for (const Mpz& yi : y) words += mpz_size(yi.get());
      if (!py::work_step_many(words)) return std::unexpected(py::work_limit_error());
      auto next = normalised(y, kept);
      if (!next) break;
      x = std::move(next->first);
      const std::vector<double>& d = next->second;
      // Up to its sign: two entries equal in size can take turns as the largest.
      const auto opposite = [&] {
        for (std::size_t i = 0; i < d.size(); ++i)
          if (d[i] != -(*previous)[i]) return false;
        return true;
      };
      if (previous && (*previous == d || opposite())) {
        std::size_t m = 0;
        for (std::size_t i = 1; i < y.size(); ++i)
          if (mpz_cmpabs(y[i].get(), y[m].get()) > 0) m = i;
        const Rational distance =
            det * Rational::from_mpz(largest.get()) / (scale_of_steps * Rational::from_mpz(y[m].get()).abs());
        if (compare(distance, allowed) > 0) break;
        double square = 0.0;
        for (const double e : d) square += e * e;
        const double size = libm::libm_sqrt(square);
        std::vector<double> unit;
        for (const double e : d) unit.push_back(e / size);
        return la_entrywise_deviation_up_to_sign(v, unit, EntryFloor::kSmallestNormal).value_or(kNoVerdict);
      }
      previous = d;
    }
  }
  return 0.0;
}

}  // namespace qv::la
