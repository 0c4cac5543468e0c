// The componentwise residual in exact arithmetic. The floats of the answer are exact binary values and
// the inputs are the exact values the compute used, so the only deviation left is the answer's own
// rounding: at most u |y| + 2^-1075 an entry, with u = 2^-53. The denominator holds |M| |Y| and the
// smallest normal 2^-1022 times the rounded factor's share, so that the deviation is at most u of it
// also where an entry of the answer lies below the normal floats (2^-1075 = u 2^-1022).
// Each matrix is brought to integers over one common denominator (a power of two for floats, a power
// of ten for decimal entries), so that the products are integer multiply-adds with no gcd; every
// ratio is the same exact rational as entry by entry, rounded once by ratio_to_double. Sums that fit
// in 128 bits are formed there, and so are the deviations and sizes where they fit too.
// Only the largest ratio is the answer, and rounding is monotone: the largest rounded ratio is the
// rounded largest. So each ratio is first taken from doubles to within 2^-50 of itself, and only
// those within 2^-40 of the largest so far are rounded exactly, with the floor's 1022-bit shift, at
// the end: the same double as rounding every entry, for the price of one or a few.
#include "exact/componentwise_residual.hpp"

#include <gmp.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "exact/exact_reading.hpp"
#include "exact/float_range.hpp"
#include "py/exact.hpp"
#include "py/work.hpp"

namespace qv::la {
namespace {

using py::Mpz;
using py::PyResult;
using py::Value;

// sum += |x|.
void add_magnitude(Mpz& sum, const Mpz& x) {
  if (x.sign() < 0) mpz_sub(sum.get(), sum.get(), x.get());
  else mpz_add(sum.get(), sum.get(), x.get());
}

// x as a 128-bit integer; only for |x| below 2^126.
__int128 to_int128(const Mpz& x) {
  const std::size_t limbs = mpz_size(x.get());
  unsigned __int128 magnitude = limbs > 0 ? mpz_getlimbn(x.get(), 0) : 0;
  if (limbs > 1) magnitude |= static_cast<unsigned __int128>(mpz_getlimbn(x.get(), 1)) << 64;
  const auto value = static_cast<__int128>(magnitude);
  return x.sign() < 0 ? -value : value;
}

void set_int128(Mpz& out, __int128 v) {
  const bool negative = v < 0;
  const unsigned __int128 magnitude = negative ? -static_cast<unsigned __int128>(v) : static_cast<unsigned __int128>(v);
  mpz_set_ui(out.get(), static_cast<unsigned long>(magnitude >> 64));
  mpz_mul_2exp(out.get(), out.get(), 64);
  mpz_add_ui(out.get(), out.get(), static_cast<unsigned long>(magnitude));
  if (negative) mpz_neg(out.get(), out.get());
}

std::size_t largest_bit_length(const IntegerRows& rows) {
  std::size_t bits = 0;
  for (const auto& row : rows.num)
    for (const Mpz& x : row) bits = std::max(bits, x.bit_length());
  return bits;
}

std::size_t bit_length(unsigned __int128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  return high != 0 ? 128 - static_cast<std::size_t>(std::countl_zero(high))
                   : 64 - static_cast<std::size_t>(std::countl_zero(static_cast<std::uint64_t>(x)));
}

// A positive ratio to within 2^-50 of itself, as a fraction in [0.5, 1) and a binary exponent: the
// quotient of two doubles times 2^exponent.
ScaledDouble rough_ratio(double quotient, long exponent) {
  ScaledDouble r = la_fraction_and_exponent(quotient);
  r.exponent += static_cast<int>(exponent);
  return r;
}

// Whether a is at least b (1 - 2^-40): whether a may still be the larger of the two exact ratios.
bool may_reach(const ScaledDouble& a, const ScaledDouble& b) {
  if (a.exponent > b.exponent) return true;
  if (a.exponent < b.exponent - 1) return false;
  return la_times_power_of_two(a.fraction, a.exponent - b.exponent) >= b.fraction * (1 - 0x1p-40);
}

// The largest of the ratios deviation 2^1022 / (size 2^1022 + share) of a residual's entries,
// rounded once. An entry whose share is negligible beside its size (below 2^-60 of it) is first
// known from deviation / size in doubles; one whose share is not (an answer's entry near or below
// the normal floats, or a size of 0) is rounded at once, as are the candidates left at the end.
class LargestRatio {
 public:
  explicit LargestRatio(const std::vector<Mpz>& shares) : shares_(shares), share_bits_(shares.size()) {
    for (std::size_t k = 0; k < shares.size(); ++k) share_bits_[k] = shares[k].bit_length();
  }

  // False where the ratio's denominator is 0 (a deviation against an entry of zero size).
  bool add(const Mpz& deviation, const Mpz& size, std::size_t share) {
    if (size.sign() > 0 && share_bits_[share] + 61 <= size.bit_length() + kFloorShift) {
      long e_deviation = 0, e_size = 0;
      const double f_deviation = mpz_get_d_2exp(&e_deviation, deviation.get());
      const double f_size = mpz_get_d_2exp(&e_size, size.get());
      consider(rough_ratio(f_deviation / f_size, e_deviation - e_size), deviation, size, share);
      return true;
    }
    if (size.sign() == 0 && shares_[share].sign() == 0) return false;
    exact_ = std::max(exact_, exact_ratio(deviation, size, share));
    return true;
  }

  // The same for a deviation and a size below 2^127, whose doubles are each correctly rounded.
  bool add(unsigned __int128 deviation, unsigned __int128 size, std::size_t share) {
    if (size != 0 && share_bits_[share] + 61 <= bit_length(size) + kFloorShift) {
      const ScaledDouble rough = rough_ratio(static_cast<double>(deviation) / static_cast<double>(size), 0);
      if (!candidates_.empty() && !may_reach(rough, best_)) return true;
      set_int128(scratch_deviation_, static_cast<__int128>(deviation));
      set_int128(scratch_size_, static_cast<__int128>(size));
      consider(rough, scratch_deviation_, scratch_size_, share);
      return true;
    }
    set_int128(scratch_deviation_, static_cast<__int128>(deviation));
    set_int128(scratch_size_, static_cast<__int128>(size));
    return add(scratch_deviation_, scratch_size_, share);
  }

  double take() {
    double worst = exact_;
    for (const Candidate& c : candidates_)
      if (may_reach(c.rough, best_)) worst = std::max(worst, exact_ratio(c.deviation, c.size, c.share));
    return worst;
  }

 private:
  static constexpr std::size_t kFloorShift = static_cast<std::size_t>(-float_range::kLowestNormal);

  struct Candidate {
    ScaledDouble rough;
    Mpz deviation, size;
    std::size_t share;
  };

  void consider(const ScaledDouble& rough, const Mpz& deviation, const Mpz& size, std::size_t share) {
    if (!candidates_.empty() && !may_reach(rough, best_)) return;
    if (candidates_.empty() || !may_reach(best_, rough)) {
      // A new largest: the candidates it leaves behind go.
      best_ = rough;
      std::erase_if(candidates_, [&](const Candidate& c) { return !may_reach(c.rough, best_); });
    } else if (rough.exponent > best_.exponent || (rough.exponent == best_.exponent && rough.fraction > best_.fraction)) {
      best_ = rough;
    }
    candidates_.push_back({rough, deviation, size, share});
  }

  // deviation 2^1022 / (size 2^1022 + share), rounded once: the ratio itself, the floor carried as
  // a shift of the other two terms by 1022 bits.
  double exact_ratio(const Mpz& deviation, const Mpz& size, std::size_t share) {
    mpz_mul_2exp(scaled_deviation_.get(), deviation.get(), kFloorShift);
    mpz_mul_2exp(scaled_size_.get(), size.get(), kFloorShift);
    mpz_add(scaled_size_.get(), scaled_size_.get(), shares_[share].get());
    return py::ratio_to_double(scaled_deviation_.get(), scaled_size_.get());
  }

  const std::vector<Mpz>& shares_;
  std::vector<std::size_t> share_bits_;
  std::vector<Candidate> candidates_;
  ScaledDouble best_;
  double exact_ = 0.0;
  Mpz scratch_deviation_, scratch_size_, scaled_deviation_, scaled_size_;
};

}  // namespace

py::PyResultOf<std::optional<double>> la_exact_componentwise_residual(const ExactRows& m_rows, const ExactRows& y_rows,
                                                                      const ExactRows& t_rows, bool target_in_scale,
                                                                      RoundedFactor rounded) {
  return la_integer_componentwise_residual(la_on_common_denominator(m_rows), la_on_common_denominator(y_rows),
                                           la_on_common_denominator(t_rows), target_in_scale, rounded);
}

py::PyResultOf<std::optional<double>> la_exact_eigenpair_componentwise_residual(const ExactRows& A,
                                                                               const py::Rational& lambda,
                                                                               const std::vector<py::Rational>& x) {
  const std::size_t n = A.size();
  ExactRows M(n, std::vector<py::Rational>(2 * n));
  ExactRows Y(2 * n, std::vector<py::Rational>(1));
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) M[i][j] = A[i][j];
    M[i][n + i] = -lambda;
    Y[i][0] = Y[n + i][0] = x[i];
  }
  const ExactRows zero(n, std::vector<py::Rational>(1));
  return la_exact_componentwise_residual(M, Y, zero, false, RoundedFactor::kRight);
}

py::PyResultOf<std::optional<double>> la_integer_componentwise_residual(const IntegerRows& m, const IntegerRows& y,
                                                                        const IntegerRows& t, bool target_in_scale,
                                                                        RoundedFactor rounded) {
  const std::size_t n = m.num.size(), p = y.num.size(), q = y.num.front().size();
  // Two products and two sums a term, as the runtime's operators would count them.
  if (!py::work_step_many(4 * n * p * q)) return std::unexpected(py::work_limit_error());
  const bool right = rounded == RoundedFactor::kRight;

  // Everything below is the residual's terms times dm dy dt: the deviation |P dt - T dm dy| with
  // P = Nm Ny, the size |Nm| |Ny| dt (+ |T| dm dy), and the floor's share times dy dt (the row sums
  // of |Nm|, over dm) or dm dt (the column sums of |Ny|, over dy). The floor 2^-1022 is carried as
  // a shift of the other two terms by 1022 bits (LargestRatio).
  Mpz dmdy, share_factor;
  mpz_mul(dmdy.get(), m.den.get(), y.den.get());
  mpz_mul(share_factor.get(), right ? y.den.get() : m.den.get(), t.den.get());
  std::vector<Mpz> share(right ? n : q);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t k = 0; k < p; ++k)
      if (right) add_magnitude(share[i], m.num[i][k]);
  for (std::size_t k = 0; k < p; ++k)
    for (std::size_t j = 0; j < q; ++j)
      if (!right) add_magnitude(share[j], y.num[k][j]);
  for (Mpz& s : share) mpz_mul(s.get(), s.get(), share_factor.get());

  // Where every sum of p products of entries stays below 2^126 in magnitude (entries of ordinary
  // size, as for a matrix of decimals and its rounded inverse), the sums are formed in 128 bits;
  // where also P dt, T dm dy and their sum of magnitudes stay below 2^126 (entries of ordinary size
  // over denominators of ordinary size), so are the deviation and the size.
  const std::size_t sum_bits = largest_bit_length(m) + largest_bit_length(y) + std::bit_width(p);
  const bool small = sum_bits < 126;
  const bool wide = small && sum_bits + t.den.bit_length() < 125 && largest_bit_length(t) + dmdy.bit_length() < 125;
  // Row by row in one array each: entry (i, k) of m at i p + k, (k, j) of y and (i, j) of t at k q + j
  // and i q + j.
  std::vector<__int128> small_m, small_y, small_t;
  const auto to_small = [](const IntegerRows& rows, std::vector<__int128>& out) {
    out.reserve(rows.num.size() * rows.num.front().size());
    for (const auto& row : rows.num)
      for (const Mpz& x : row) out.push_back(to_int128(x));
  };
  if (small) {
    to_small(m, small_m);
    to_small(y, small_y);
  }
  if (wide) to_small(t, small_t);
  const __int128 small_dt = wide ? to_int128(t.den) : 0, small_dmdy = wide ? to_int128(dmdy) : 0;

  LargestRatio largest(share);
  Mpz product, size, term, deviation;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < q; ++j) {
      const std::size_t share_index = right ? i : j;
      if (small) {
        __int128 exact_product = 0, exact_size = 0;
        for (std::size_t k = 0; k < p; ++k) {
          const __int128 term_k = small_m[i * p + k] * small_y[k * q + j];
          exact_product += term_k;
          exact_size += term_k < 0 ? -term_k : term_k;
        }
        if (wide) {
          const __int128 target = small_t[i * q + j] * small_dmdy;
          const __int128 difference = exact_product * small_dt - target;
          if (difference == 0) continue;
          __int128 whole_size = exact_size * small_dt;
          if (target_in_scale) whole_size += target < 0 ? -target : target;
          const auto magnitude = static_cast<unsigned __int128>(difference < 0 ? -difference : difference);
          if (!largest.add(magnitude, static_cast<unsigned __int128>(whole_size), share_index)) return std::optional<double>();
          continue;
        }
        set_int128(product, exact_product);
        set_int128(size, exact_size);
      } else {
        mpz_set_ui(product.get(), 0);
        mpz_set_ui(size.get(), 0);
        for (std::size_t k = 0; k < p; ++k) {
          mpz_mul(term.get(), m.num[i][k].get(), y.num[k][j].get());
          mpz_add(product.get(), product.get(), term.get());
          add_magnitude(size, term);
        }
      }
      const Mpz& target = t.num[i][j];
      mpz_mul(deviation.get(), product.get(), t.den.get());
      mpz_submul(deviation.get(), target.get(), dmdy.get());
      if (deviation.sign() == 0) continue;
      mpz_abs(deviation.get(), deviation.get());
      mpz_mul(size.get(), size.get(), t.den.get());
      if (target_in_scale) {
        mpz_mul(term.get(), target.get(), dmdy.get());
        add_magnitude(size, term);
      }
      if (!largest.add(deviation, size, share_index)) return std::optional<double>();
    }
  }
  return std::optional<double>(largest.take());
}

}  // namespace qv::la
