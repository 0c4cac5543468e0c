// The power operator: py_pow's paths in their fixed order, the exact integer and Fraction powers
// with their size limits, and the float and complex powers over the portable maths library.
#include "py/pow.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

#include "libm/libm.hpp"
#include "py/convert.hpp"
#include "py/records.hpp"

namespace qv::py {
namespace {

using u128 = unsigned __int128;

// GMP keeps an integer's limb count in an int and aborts the process past it. mpz_pow_ui sizes
// its result as bits / GMP_NUMB_BITS plus a few limbs, so a bound this far below the limit keeps
// every Fraction power clear of the abort. Nothing below it (16 GiB per number) is refused.
constexpr std::uint64_t kMaxMpzBits = (std::uint64_t{INT_MAX} - 64) * GMP_NUMB_BITS;

// The smallest Int exponent the small-integer path refuses for bases other than -1, 0 and 1.
constexpr std::int64_t kMaxSmallExponent = std::int64_t{1} << 32;

PyError beyond_64_bits() { return unsupported_error(std::string(kBeyond64Bits)); }

// The kinds the float path reads with py_as_f64.
bool is_float_path_kind(ValueKind k) { return is_real_kind(k) || k == ValueKind::Mpf; }

PyResult float_path(const Value& base, const Value& exponent) {
  auto x = py_as_f64(base);
  if (!x) return std::unexpected(x.error());
  auto y = py_as_f64(exponent);
  if (!y) return std::unexpected(y.error());
  return float_pow(*x, *y);
}

std::optional<PyResult> extension_path(const Value& a, const Value& b) {
  const ExtensionPaths& ext = extension_paths();
  ValueKind ka = a.kind(), kb = b.kind();
  if ((ka == ValueKind::Mpf || kb == ValueKind::Mpf) && ka != ValueKind::Complex && kb != ValueKind::Complex &&
      ext.mpf_binary_op)
    if (auto r = ext.mpf_binary_op(a, b, "**")) return r;
  if ((ka == ValueKind::Expr || kb == ValueKind::Expr || ka == ValueKind::Poly || kb == ValueKind::Poly) &&
      ext.pysym_binary_op)
    if (auto r = ext.pysym_binary_op(a, b, "**")) return r;
  return std::nullopt;
}

std::optional<PyResult> complex_path(const Value& a, const Value& b) {
  if (!a.is(ValueKind::Complex) && !b.is(ValueKind::Complex)) return std::nullopt;
  auto x = py_as_complex(a);
  auto y = x ? py_as_complex(b) : std::nullopt;
  if (!x || !y) return std::nullopt;
  auto r = complex_pow(*x, *y);
  if (!r) return std::unexpected(r.error());
  return Value::complex(r->first, r->second);
}

// A whole exponent of the Fraction path: a Bool, an Int, or a Fraction with denominator 1.
// Nothing when the exponent has no such value; an error when a whole Fraction is beyond 64 bits.
PyResultOf<std::optional<std::int64_t>> whole_exponent(const Value& b) {
  switch (b.kind()) {
    case ValueKind::Bool: return std::optional<std::int64_t>(b.flag() ? 1 : 0);
    case ValueKind::Int: return std::optional<std::int64_t>(b.int_value());
    case ValueKind::Fraction: {
      const Rational& q = fraction_value(b);
      if (!q.is_integer()) return std::optional<std::int64_t>();
      if (q.is_small()) return std::optional<std::int64_t>(q.small_num());
      auto n = bigint_to_i64(mpq_numref(q.big()));
      if (!n) return std::unexpected(n.error());
      return std::optional<std::int64_t>(*n);
    }
    default: return std::optional<std::int64_t>();
  }
}

std::optional<PyResult> fraction_path(const Value& a, const Value& b) {
  ValueKind ka = a.kind();
  if (ka != ValueKind::Fraction && !b.is(ValueKind::Fraction)) return std::nullopt;
  auto g = whole_exponent(b);
  if (!g) return std::unexpected(g.error());
  if (!*g) {
    // The float path reads the exponent whatever its kind: Fraction ** "x" fails as a float
    // reading ("a number is required"), not as an unsupported operand.
    if (is_float_path_kind(ka) || ka == ValueKind::Fraction) return float_path(a, b);
    return std::unexpected(unsupported_operand("**"));
  }
  std::int64_t e = **g;
  switch (ka) {
    case ValueKind::Bool:
    case ValueKind::Int:
    case ValueKind::BigInt:
      // An integer to a whole power stays an integer; to a negative one it becomes exact.
      if (e >= 0) return py_pow(a, Value::int64(e));
      return fraction_pow(*py_as_exact(a), e);
    case ValueKind::Fraction: return fraction_pow(fraction_value(a), e);
    case ValueKind::Float:
    case ValueKind::Mpf: return float_path(a, b);
    default: return std::unexpected(unsupported_operand("**"));
  }
}

// Machine-word square-and-multiply; the first overflow starts over with big integers, so the
// result is always exact and small results never allocate.
PyResult small_int_pow(std::int64_t m, std::int64_t d) {
  if (d < 0) {
    if (m == 0) return std::unexpected(zero_division_error());
    return float_pow(static_cast<double>(m), static_cast<double>(d));
  }
  if (m == -1) return Value::int64(d % 2 == 0 ? 1 : -1);
  if (m == 0) return Value::int64(d == 0 ? 1 : 0);
  if (m == 1) return Value::int64(1);
  if (d >= kMaxSmallExponent) return std::unexpected(beyond_64_bits());
  if (d == 0) return Value::int64(1);
  std::int64_t r = 1, p = m, k = d;
  for (;;) {
    if ((k & 1) != 0 && __builtin_mul_overflow(r, p, &r)) break;
    if (k == 1) return Value::int64(r);
    if (__builtin_mul_overflow(p, p, &p)) break;
    k /= 2;
  }
  Mpz base(m);
  return bigint_pow(base.get(), static_cast<std::uint64_t>(d));
}

std::optional<PyResult> bigint_path(const Value& a, const Value& b) {
  auto x = py_as_bigint(a), y = py_as_bigint(b);
  if (!x || !y) return std::nullopt;
  if (y->sign() < 0) return float_path(a, b);
  mpz_srcptr base = x->get();
  if (mpz_sgn(base) == 0) return Value::int64(0);
  mpz_srcptr exponent = y->get();
  // ±1 to any power, however large the exponent, before the 64-bit reading refuses it.
  if (mpz_cmpabs_ui(base, 1) == 0) return Value::int64(mpz_sgn(base) < 0 && mpz_odd_p(exponent) ? -1 : 1);
  auto e = bigint_to_i64(exponent);
  if (!e) return std::unexpected(e.error());
  return bigint_pow(base, static_cast<std::uint64_t>(*e));
}

ComplexPair complex_mul(ComplexPair x, ComplexPair y) {
  return {x.first * y.first - x.second * y.second, x.first * y.second + x.second * y.first};
}

// a ** n for n >= 1 by square-and-multiply from the lowest bit, starting from 1 + 0j: the
// products with 1 + 0j are kept because they decide how infinities and NaNs come out.
ComplexPair complex_int_pow(ComplexPair a, std::int64_t n) {
  ComplexPair r{1.0, 0.0}, p = a;
  for (std::int64_t mask = 1; mask <= n; mask <<= 1) {
    if ((n & mask) != 0) r = complex_mul(r, p);
    p = complex_mul(p, p);
  }
  return r;
}

// complex_pow before its overflow check.
PyResultOf<ComplexPair> complex_pow_parts(ComplexPair a, ComplexPair b) {
  auto [ar, ai] = a;
  auto [br, bi] = b;
  if (bi == 0.0 && br == std::trunc(br) && std::fabs(br) <= 100.0) {
    auto n = static_cast<std::int64_t>(br);
    if (n >= 1) return complex_int_pow(a, n);
    if (n == 0) return ComplexPair{1.0, 0.0};
    ComplexPair r = complex_int_pow(a, -n);
    // 1 / r by Smith's method, written out with the numerator 1 + 0j so that the signs of the
    // zeros come out as Python's: (2+0j) ** -1 is (0.5, +0.0).
    if (std::fabs(r.first) < std::fabs(r.second)) {
      double t = r.first / r.second, d = r.first * t + r.second;
      return ComplexPair{(t * 1.0 + 0.0) / d, (t * 0.0 - 1.0) / d};
    }
    if (r.first == 0.0) return std::unexpected(zero_division_error());
    double t = r.second / r.first, d = r.second * t + r.first;
    return ComplexPair{(t * 0.0 + 1.0) / d, (0.0 - t) / d};
  }
  if (ar == 0.0 && ai == 0.0) {
    // A NaN imaginary exponent counts as non-zero.
    if (br < 0.0 || bi != 0.0) return std::unexpected(zero_division_error());
    return ComplexPair{0.0, 0.0};
  }
  double vabs = libm::libm_hypot(ar, ai);
  double len = libm::libm_pow(vabs, br);
  double at = libm::libm_atan2(ai, ar);
  double phase = at * br;
  if (bi != 0.0) {
    len /= libm::libm_exp(at * bi);
    phase += bi * libm::libm_log(vabs);
  }
  return ComplexPair{len * libm::libm_cos(phase), len * libm::libm_sin(phase)};
}

}  // namespace

PyResult py_pow(const Value& a, const Value& b) {
  ValueKind ka = a.kind(), kb = b.kind();
  // No earlier path takes two Bool/Int operands.
  if (is_small_int_kind(ka) && is_small_int_kind(kb)) return small_int_pow(small_int_of(a), small_int_of(b));
  if (auto r = extension_path(a, b)) return std::move(*r);
  if (auto r = complex_path(a, b)) return std::move(*r);
  if (auto r = fraction_path(a, b)) return std::move(*r);
  if (ka == ValueKind::BigInt || kb == ValueKind::BigInt)
    if (auto r = bigint_path(a, b)) return std::move(*r);
  if (is_float_path_kind(ka) && is_float_path_kind(kb)) return float_path(a, b);
  return std::unexpected(unsupported_operand("**"));
}

PyResult float_pow(double a, double b) {
  if (b == 0.0) return Value::float64(1.0);
  if (std::isnan(a)) return Value::float64(a);
  if (std::isnan(b)) return Value::float64(a == 1.0 ? 1.0 : b);
  // 0.0 ** -inf is not refused: it is inf, from the maths library.
  if (b < 0.0 && a == 0.0 && std::isfinite(b)) return std::unexpected(zero_division_error());
  if (std::isfinite(b) && a < 0.0 && b != std::trunc(b)) {
    auto c = complex_pow({a, 0.0}, {b, 0.0});
    if (!c) return std::unexpected(c.error());
    return Value::complex(c->first, c->second);
  }
  double r = libm::libm_pow(a, b);
  if (std::isinf(r) && std::isfinite(a) && std::isfinite(b)) return std::unexpected(overflow_error());
  return Value::float64(r);
}

PyResultOf<ComplexPair> complex_pow(ComplexPair a, ComplexPair b) {
  auto r = complex_pow_parts(a, b);
  if (!r) return r;
  bool inputs_finite =
      std::isfinite(a.first) && std::isfinite(a.second) && std::isfinite(b.first) && std::isfinite(b.second);
  if (inputs_finite && (!std::isfinite(r->first) || !std::isfinite(r->second)))
    return std::unexpected(overflow_error());
  return r;
}

PyResult bigint_pow(mpz_srcptr base, std::uint64_t e) {
  std::size_t bits = mpz_sgn(base) == 0 ? 0 : mpz_sizeinbase(base, 2);
  // Refused from the base's size alone, before any big-integer work.
  if (bits > 1 && u128{bits - 1} * e > kMaxPowerBits) return std::unexpected(beyond_64_bits());
  if (e == 0) return Value::int64(1);
  if (bits == 0) return Value::int64(0);
  if (bits == 1) return Value::int64(mpz_sgn(base) < 0 && (e & 1) != 0 ? -1 : 1);
  Mpz r;
  mpz_pow_ui(r.get(), base, static_cast<unsigned long>(e));
  return int_normalise(std::move(r));
}

PyResult fraction_pow(const Rational& q, std::int64_t e) {
  if (e > kMaxExactPower || e < -kMaxExactPower) return std::unexpected(unsupported_error(std::string(kBeyondExactPower)));
  if (e < 0 && q.is_zero()) return std::unexpected(zero_division_error());
  if (e == 0) return make_fraction(Rational(1));
  Mpz num = q.numerator(), den = q.denominator();
  if (e < 0) {
    // The reciprocal, with the sign moved to the numerator.
    mpz_swap(num.get(), den.get());
    if (den.sign() < 0) {
      mpz_neg(num.get(), num.get());
      mpz_neg(den.get(), den.get());
    }
    e = -e;
  }
  // |n| < 2^L gives |n^e| < 2^(L*e): the bound holds for both parts before they are built.
  if (u128{std::max(num.bit_length(), den.bit_length())} * static_cast<std::uint64_t>(e) > kMaxMpzBits)
    return std::unexpected(unsupported_error(std::string(kBeyondSizeLimit)));
  // Powers of coprime parts stay coprime, so the result is already in lowest terms.
  Mpq r;
  mpz_pow_ui(mpq_numref(r.get()), num.get(), static_cast<unsigned long>(e));
  mpz_pow_ui(mpq_denref(r.get()), den.get(), static_cast<unsigned long>(e));
  return make_fraction(Rational::from_mpq(r.get()));
}

PyResultOf<std::int64_t> bigint_to_i64(mpz_srcptr z) {
  if (!mpz_fits_slong_p(z)) return std::unexpected(beyond_64_bits());
  return static_cast<std::int64_t>(mpz_get_si(z));
}

}  // namespace qv::py
