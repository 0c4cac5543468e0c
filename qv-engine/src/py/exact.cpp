// Exact rationals with machine-word fast paths, and the correctly rounded ratio-to-double conversion.
#include "py/exact.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

#include "num/decimal.hpp"

namespace qv::py {
namespace {

using i128 = __int128;
using u128 = unsigned __int128;

std::uint64_t abs_u64(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

u128 abs_u128(i128 v) { return v < 0 ? 0 - static_cast<u128>(v) : static_cast<u128>(v); }

// The small form excludes INT64_MIN from numerators so that negation and abs never overflow.
bool fits_small_num(i128 v) { return v > INT64_MIN && v <= INT64_MAX; }
bool fits_small_den(i128 v) { return v > 0 && v <= INT64_MAX; }

void mpz_set_i128(mpz_ptr z, i128 v) {
  u128 m = abs_u128(v);
  std::uint64_t limbs[2] = {static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(m >> 64)};
  mpz_import(z, 2, -1, sizeof(std::uint64_t), 0, 0, limbs);
  if (v < 0) mpz_neg(z, z);
}

}  // namespace

void Mpz::set(std::int64_t v) noexcept { mpz_set_si(z_, static_cast<long>(v)); }
bool Mpz::fits_i64() const noexcept { return mpz_fits_slong_p(z_) != 0; }
std::int64_t Mpz::to_i64() const noexcept { return static_cast<std::int64_t>(mpz_get_si(z_)); }

std::string mpz_decimal_text(mpz_srcptr z) {
  std::string text(mpz_sizeinbase(z, 10) + 2, '\0');
  mpz_get_str(text.data(), 10, z);
  text.resize(std::strlen(text.c_str()));
  return text;
}

// ---- Rational ---------------------------------------------------------------------------------

Rational Rational::from_small_canonical(std::int64_t n, std::int64_t d) noexcept {
  assert(d > 0 && n != INT64_MIN && std::gcd(abs_u64(n), static_cast<std::uint64_t>(d)) == 1);
  Rational r;
  r.num_ = n;
  r.den_ = d;
  return r;
}

void Rational::set_int(std::int64_t n) noexcept {
  if (n == INT64_MIN) {
    big_ = true;
    mpq_set_si(q_.get(), static_cast<long>(n), 1);
    return;
  }
  big_ = false;
  num_ = n;
  den_ = 1;
}

void Rational::set_mpq(mpq_srcptr q) {
  mpq_set(q_.get(), q);
  big_ = true;
  normalise_big();
}

void Rational::normalise_big() {
  mpz_srcptr n = mpq_numref(q_.get());
  mpz_srcptr d = mpq_denref(q_.get());
  if (mpz_fits_slong_p(n) && mpz_fits_slong_p(d)) {
    long nv = mpz_get_si(n);
    if (nv != INT64_MIN) {
      num_ = nv;
      den_ = mpz_get_si(d);
      big_ = false;
    }
  }
}

Rational Rational::from_mpz(mpz_srcptr n) {
  Rational r;
  mpq_set_z(r.q_.get(), n);
  r.big_ = true;
  r.normalise_big();
  return r;
}

Rational Rational::from_mpq(mpq_srcptr q) {
  Rational r;
  r.set_mpq(q);
  return r;
}

namespace {

// A denominator from this many limbs up is first tried as +-2^a 5^b, the denominator of an exact
// decimal and of its powers: below it the gcd costs no more than the test.
constexpr std::size_t kDecimalDenominatorLimbs = 16;

// n / d in lowest terms into q when d = +-2^a 5^b (n nonzero), false for any other d. The factors
// they share are found by a shift and by removing fives, with no gcd: the gcd of a power's
// numerator with a denominator of 60,000 bits costs a millisecond, and may remove two bits.
bool reduce_over_decimal_denominator(mpq_ptr q, mpz_srcptr n, mpz_srcptr d) {
  Mpz odd, rest;
  const Mpz five(5);
  const mp_bitcnt_t twos = mpz_scan1(d, 0);  // of |d|: two's complement keeps the lowest set bit
  mpz_abs(odd.get(), d);
  mpz_tdiv_q_2exp(odd.get(), odd.get(), twos);
  // Not divisible by 5 (every other odd part, most often), this is one pass over d's limbs.
  const mp_bitcnt_t fives = mpz_remove(rest.get(), odd.get(), five.get());
  if (mpz_cmp_ui(rest.get(), 1) != 0) return false;
  mpz_ptr num = mpq_numref(q);
  mpz_ptr den = mpq_denref(q);
  const mp_bitcnt_t common_twos = std::min(twos, mpz_scan1(n, 0));
  mpz_abs(num, n);
  mpz_tdiv_q_2exp(num, num, common_twos);
  const mp_bitcnt_t n_fives = mpz_remove(rest.get(), num, five.get());
  mpz_swap(num, rest.get());
  if (n_fives > fives) {
    mpz_ui_pow_ui(rest.get(), 5, n_fives - fives);
    mpz_mul(num, num, rest.get());
  }
  if (mpz_sgn(n) != mpz_sgn(d)) mpz_neg(num, num);
  mpz_ui_pow_ui(den, 5, fives - std::min(fives, n_fives));
  mpz_mul_2exp(den, den, twos - common_twos);
  return true;
}

}  // namespace

Rational Rational::from_parts(mpz_srcptr n, mpz_srcptr d) {
  Rational r;
  mpq_ptr q = r.q_.get();
  if (mpz_size(d) >= kDecimalDenominatorLimbs && mpz_sgn(n) != 0 && reduce_over_decimal_denominator(q, n, d)) {
    r.big_ = true;
    r.normalise_big();
    return r;
  }
  // One gcd, and the parts divided by it straight into the result (no copies to canonicalise).
  mpz_gcd(mpq_numref(q), n, d);
  if (mpz_sgn(d) < 0) mpz_neg(mpq_numref(q), mpq_numref(q));
  mpz_divexact(mpq_denref(q), d, mpq_numref(q));
  mpz_divexact(mpq_numref(q), n, mpq_numref(q));
  r.big_ = true;
  r.normalise_big();
  return r;
}

int Rational::sign() const noexcept { return big_ ? mpq_sgn(q_.get()) : (num_ > 0) - (num_ < 0); }

bool Rational::is_integer() const noexcept { return big_ ? mpz_cmp_ui(mpq_denref(q_.get()), 1) == 0 : den_ == 1; }

void Rational::to_mpq(mpq_ptr out) const {
  if (big_) {
    mpq_set(out, q_.get());
  } else {
    mpz_set_si(mpq_numref(out), static_cast<long>(num_));
    mpz_set_si(mpq_denref(out), static_cast<long>(den_));
  }
}

Mpz Rational::numerator() const {
  Mpz z;
  if (big_) mpz_set(z.get(), mpq_numref(q_.get()));
  else z.set(num_);
  return z;
}

Mpz Rational::denominator() const {
  Mpz z;
  if (big_) mpz_set(z.get(), mpq_denref(q_.get()));
  else z.set(den_);
  return z;
}

namespace {

// Builds the result of a small-form operation from 128-bit parts already in lowest terms.
Rational small_or_big(i128 n, i128 d) {
  if (fits_small_num(n) && fits_small_den(d))
    return Rational::from_small_canonical(static_cast<std::int64_t>(n), static_cast<std::int64_t>(d));
  Mpz nz, dz;
  mpz_set_i128(nz.get(), n);
  mpz_set_i128(dz.get(), d);
  Mpq q;
  mpz_swap(mpq_numref(q.get()), nz.get());
  mpz_swap(mpq_denref(q.get()), dz.get());
  return Rational::from_mpq(q.get());
}

// A read-only GMP rational of a Rational without copying it: the big form's own mpq, or one made
// over the small form's two words (neither part is INT64_MIN, so each magnitude is one limb).
class MpqView {
 public:
  explicit MpqView(const Rational& r) noexcept {
    if (!r.is_small()) {
      ptr_ = r.big();
      return;
    }
    num_ = abs_u64(r.small_num());
    den_ = static_cast<std::uint64_t>(r.small_den());
    mpz_roinit_n(mpq_numref(view_), &num_, (r.small_num() > 0) - (r.small_num() < 0));
    mpz_roinit_n(mpq_denref(view_), &den_, 1);
    ptr_ = view_;
  }
  MpqView(const MpqView&) = delete;
  MpqView& operator=(const MpqView&) = delete;
  operator mpq_srcptr() const noexcept { return ptr_; }

 private:
  mp_limb_t num_ = 0, den_ = 1;
  mpq_t view_;
  mpq_srcptr ptr_;
};

// a/b + s*c/d for small forms (Knuth's gcd trick keeps the intermediates within 128 bits).
Rational small_add(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  std::uint64_t g = std::gcd(static_cast<std::uint64_t>(b), static_cast<std::uint64_t>(d));
  if (g == 1) {
    i128 n = static_cast<i128>(a) * d + static_cast<i128>(c) * b;
    return small_or_big(n, static_cast<i128>(b) * d);
  }
  std::int64_t bg = b / static_cast<std::int64_t>(g), dg = d / static_cast<std::int64_t>(g);
  i128 n = static_cast<i128>(a) * dg + static_cast<i128>(c) * bg;
  std::uint64_t g2 = std::gcd(static_cast<std::uint64_t>(abs_u128(n) % g), g);
  i128 den = static_cast<i128>(bg) * (d / static_cast<std::int64_t>(g2));
  return small_or_big(n / static_cast<i128>(g2), den);
}

Rational small_mul(std::int64_t a, std::int64_t b, std::int64_t c, std::int64_t d) {
  if (a == 0 || c == 0) return Rational();
  std::int64_t g1 = static_cast<std::int64_t>(std::gcd(abs_u64(a), static_cast<std::uint64_t>(d)));
  std::int64_t g2 = static_cast<std::int64_t>(std::gcd(abs_u64(c), static_cast<std::uint64_t>(b)));
  i128 n = static_cast<i128>(a / g1) * (c / g2);
  i128 den = static_cast<i128>(b / g2) * (d / g1);
  return small_or_big(n, den);
}

}  // namespace

Rational Rational::big_op(void (*op)(mpq_ptr, mpq_srcptr, mpq_srcptr), const Rational& a, const Rational& b) {
  MpqView x(a), y(b);
  Rational r;
  op(r.q_.get(), x, y);
  r.big_ = true;
  r.normalise_big();
  return r;
}

Rational operator+(const Rational& a, const Rational& b) {
  if (!a.big_ && !b.big_) return small_add(a.num_, a.den_, b.num_, b.den_);
  return Rational::big_op(mpq_add, a, b);
}

Rational operator-(const Rational& a, const Rational& b) {
  if (!a.big_ && !b.big_) return small_add(a.num_, a.den_, -b.num_, b.den_);
  return Rational::big_op(mpq_sub, a, b);
}

Rational operator*(const Rational& a, const Rational& b) {
  if (!a.big_ && !b.big_) return small_mul(a.num_, a.den_, b.num_, b.den_);
  return Rational::big_op(mpq_mul, a, b);
}

Rational operator/(const Rational& a, const Rational& b) {
  assert(!b.is_zero());
  if (!a.big_ && !b.big_) {
    // Multiply by the reciprocal; the sign moves to the numerator.
    std::int64_t c = b.num_ < 0 ? -b.den_ : b.den_;
    std::int64_t d = b.num_ < 0 ? -b.num_ : b.num_;
    return small_mul(a.num_, a.den_, c, d);
  }
  return Rational::big_op(mpq_div, a, b);
}

Rational Rational::operator-() const {
  if (!big_) return from_small_canonical(-num_, den_);
  Rational r(*this);
  mpq_neg(r.q_.get(), r.q_.get());
  return r;
}

Rational Rational::abs() const { return sign() < 0 ? -*this : *this; }

int compare(const Rational& a, const Rational& b) {
  if (!a.big_ && !b.big_) {
    i128 l = static_cast<i128>(a.num_) * b.den_;
    i128 r = static_cast<i128>(b.num_) * a.den_;
    return (l > r) - (l < r);
  }
  MpqView x(a), y(b);
  int c = mpq_cmp(x, y);
  return (c > 0) - (c < 0);
}

Mpz Rational::floor() const {
  Mpz z;
  if (!big_) {
    std::int64_t q = num_ / den_;
    if (num_ % den_ != 0 && num_ < 0) --q;
    z.set(q);
  } else {
    mpz_fdiv_q(z.get(), mpq_numref(q_.get()), mpq_denref(q_.get()));
  }
  return z;
}

Mpz Rational::trunc() const {
  Mpz z;
  if (!big_) z.set(num_ / den_);
  else mpz_tdiv_q(z.get(), mpq_numref(q_.get()), mpq_denref(q_.get()));
  return z;
}

double Rational::to_double() const {
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  // Both parts exact in doubles: the one IEEE division is correctly rounded.
  if (!big_ && num_ >= -kExact && num_ <= kExact && den_ <= kExact)
    return static_cast<double>(num_) / static_cast<double>(den_);
  if (big_) return ratio_to_double(mpq_numref(q_.get()), mpq_denref(q_.get()));
  Mpz n(num_), d(den_);
  return ratio_to_double(n.get(), d.get());
}

// ---- conversions ------------------------------------------------------------------------------

double ratio_to_double(mpz_srcptr n, mpz_srcptr d) {
  int sign = mpz_sgn(n);
  if (sign == 0) return 0.0;
  // |n|/d lies in [2^(e-1), 2^(e+1)).
  std::int64_t e = static_cast<std::int64_t>(mpz_sizeinbase(n, 2)) - static_cast<std::int64_t>(mpz_sizeinbase(d, 2));
  if (e > 1025) return sign * std::numeric_limits<double>::infinity();
  // Scale so the quotient keeps at least three bits below the 53 kept (guard bits), but never
  // finer than three bits below the subnormal grid 2^-1074, so that a subnormal result is rounded
  // once, on its own grid. Only the side that is scaled is copied; the truncated quotient of n has
  // the magnitude of |n|'s, and a nonzero remainder is all the rounding needs of the rest.
  std::int64_t k = std::max<std::int64_t>(e - 57, -1074 - 3);
  // Scratch integers kept per thread: a matrix of answers rounds one quotient per entry.
  thread_local Mpz q, r, scaled;
  if (k < 0) {
    mpz_mul_2exp(scaled.get(), n, static_cast<mp_bitcnt_t>(-k));
    mpz_tdiv_qr(q.get(), r.get(), scaled.get(), d);
  } else {
    mpz_mul_2exp(scaled.get(), d, static_cast<mp_bitcnt_t>(k));
    mpz_tdiv_qr(q.get(), r.get(), n, scaled.get());
  }
  bool sticky = r.sign() != 0;
  if (q.sign() == 0) return sign > 0 ? 0.0 : -0.0;
  std::uint64_t qv = mpz_getlimbn(q.get(), 0);  // |q| below 2^60 by the choice of k
  int nb = 64 - std::countl_zero(qv);
  int drop = std::max<int>(nb - 53, static_cast<int>(-1074 - k));
  std::uint64_t m = qv >> drop;
  std::uint64_t rest = qv & ((std::uint64_t{1} << drop) - 1);
  std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (sticky || (m & 1)))) ++m;
  double value = std::ldexp(static_cast<double>(m), static_cast<int>(k + drop));
  return sign > 0 ? value : -value;
}

double mpz_to_double(mpz_srcptr n) {
  if (mpz_fits_slong_p(n)) return static_cast<double>(mpz_get_si(n));
  Mpz one(1);
  return ratio_to_double(n, one.get());
}

Rational rational_of_shortest_decimal(double x) {
  assert(std::isfinite(x));
  if (x == 0.0) return Rational();
  const double magnitude = std::fabs(x);
  // x = +-digits * 10^scale; at most 17 digits, so the digit string fits a machine word.
  auto [digits, scale] = num::num_decimal_parts(magnitude);
  const std::int64_t sign = x < 0 ? -1 : 1;
  Mpz num, den;
  if (scale >= 0) {
    // Within a machine word up to 10^18: the usual case, without GMP.
    std::uint64_t value = digits;
    bool fits = scale <= 18;
    for (int k = 0; fits && k < scale; ++k) fits = !__builtin_mul_overflow(value, std::uint64_t{10}, &value);
    if (fits && value <= static_cast<std::uint64_t>(INT64_MAX)) return Rational(sign * static_cast<std::int64_t>(value));
    Mpz power;
    mpz_ui_pow_ui(power.get(), 10, static_cast<unsigned long>(scale));
    mpz_set_ui(num.get(), digits);
    mpz_mul(num.get(), num.get(), power.get());
    mpz_set_ui(den.get(), 1);
  } else {
    // The denominator 10^k = 2^k 5^k shares only twos or fives with the digits: take those out
    // (as many as k allows) and the fraction is in lowest terms without a gcd.
    const unsigned k = static_cast<unsigned>(-scale);
    const unsigned twos = std::min<unsigned>(static_cast<unsigned>(std::countr_zero(digits)), k);
    digits >>= twos;
    unsigned fives = 0;
    while (fives < k && digits % 5 == 0) {
      digits /= 5;
      ++fives;
    }
    // 5^27 < 2^63: a denominator 5^a 2^b with a <= 27 and a * log2(5) + b < 63 fits a machine word.
    const unsigned a = k - fives, b = k - twos;
    if (a <= 27) {
      std::uint64_t d = 1;
      for (unsigned t = 0; t < a; ++t) d *= 5;
      if (b < 63 && (d >> (62 - b)) == 0)
        return Rational::from_small_canonical(sign * static_cast<std::int64_t>(digits), static_cast<std::int64_t>(d << b));
    }
    mpz_set_ui(num.get(), digits);
    mpz_ui_pow_ui(den.get(), 5, a);
    mpz_mul_2exp(den.get(), den.get(), b);
  }
  if (x < 0) mpz_neg(num.get(), num.get());
  Mpq q;
  mpz_swap(mpq_numref(q.get()), num.get());
  mpz_swap(mpq_denref(q.get()), den.get());
  return Rational::from_mpq(q.get());
}

PyResultOf<Rational> float_as_ratio(double x) {
  if (std::isnan(x)) return std::unexpected(value_error("cannot convert NaN to integer ratio"));
  if (std::isinf(x)) return std::unexpected(overflow_error());
  if (x == 0.0) return Rational();
  std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  bool negative = bits >> 63;
  int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t mant = bits & ((std::uint64_t{1} << 52) - 1);
  int exp;
  if (biased == 0) {
    exp = -1074;  // subnormal: the raw fraction times 2^-1074
  } else {
    mant |= std::uint64_t{1} << 52;
    exp = biased - 1075;
  }
  int tz = std::countr_zero(mant);
  mant >>= tz;
  exp += tz;
  std::int64_t sm = static_cast<std::int64_t>(mant);
  if (negative) sm = -sm;
  if (exp >= 0) {
    if (exp <= 9) return Rational(sm << exp);  // mant < 2^53, so this stays below 2^62
    Mpz z(sm);
    mpz_mul_2exp(z.get(), z.get(), static_cast<mp_bitcnt_t>(exp));
    return Rational::from_mpz(z.get());
  }
  if (-exp <= 62) return Rational::from_small_canonical(sm, std::int64_t{1} << -exp);
  Mpz n(sm), d(1);
  mpz_mul_2exp(d.get(), d.get(), static_cast<mp_bitcnt_t>(-exp));
  return Rational::from_parts(n.get(), d.get());
}

Mpz mpz_from_double_trunc(double x) {
  Mpz z;
  mpz_set_d(z.get(), x);  // GMP truncates toward zero, exactly
  return z;
}

}  // namespace qv::py
