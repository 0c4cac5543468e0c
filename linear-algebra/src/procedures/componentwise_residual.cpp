// The componentwise residual in exact arithmetic. The floats of the answer are exact binary values and
// the inputs are the exact values the compute used, so the only deviation left is the answer's own
// rounding: at most u |y| + 2^-1075 an entry, with u = 2^-53. The denominator holds |M| |Y| and the
// smallest normal 2^-1022 times the rounded factor's share, so that the deviation is at most u of it
// also where an entry of the answer lies below the normal floats (2^-1075 = u 2^-1022).
// Each matrix is brought to integers over one common denominator (a power of two for floats, a power
// of ten for decimal entries), so that the products are integer multiply-adds with no gcd; every
// ratio is the same exact rational as entry by entry, rounded once by ratio_to_double. Sums that fit
// in 128 bits are formed there.
#include "procedures/componentwise_residual.hpp"

#include <gmp.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <vector>

#include "procedures/check.hpp"
#include "procedures/exact_reading.hpp"
#include "procedures/float_range.hpp"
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

}  // namespace

PyResult la_componentwise_residual(const Value& M, const Value& Y, const Value& T, bool target_in_scale,
                                   RoundedFactor rounded) {
  const auto m_rows = la_exact_rows(M);
  const auto y_rows = m_rows ? la_exact_rows(Y) : std::nullopt;
  const auto t_rows = y_rows ? la_exact_rows(T) : std::nullopt;
  if (!t_rows || m_rows->empty() || y_rows->empty() || t_rows->size() != m_rows->size() ||
      m_rows->front().size() != y_rows->size() || t_rows->front().size() != y_rows->front().size())
    return la_get_fail_residual();
  QV_TRY(residual, la_exact_componentwise_residual(*m_rows, *y_rows, *t_rows, target_in_scale, rounded));
  if (!residual) return la_get_fail_residual();
  return Value::float64(*residual);
}

py::PyResultOf<std::optional<double>> la_exact_componentwise_residual(const ExactRows& m_rows, const ExactRows& y_rows,
                                                                      const ExactRows& t_rows, bool target_in_scale,
                                                                      RoundedFactor rounded) {
  const std::size_t n = m_rows.size(), p = y_rows.size(), q = y_rows.front().size();
  // Two products and two sums a term, as the runtime's operators would count them.
  if (!py::work_step_many(4 * n * p * q)) return std::unexpected(py::work_limit_error());
  const IntegerRows m = la_on_common_denominator(m_rows);
  const IntegerRows y = la_on_common_denominator(y_rows);
  const IntegerRows t = la_on_common_denominator(t_rows);
  const bool right = rounded == RoundedFactor::kRight;

  // Everything below is the residual's terms times dm dy dt: the deviation |P dt - T dm dy| with
  // P = Nm Ny, the size |Nm| |Ny| dt (+ |T| dm dy), and the floor's share times dy dt (the row sums
  // of |Nm|, over dm) or dm dt (the column sums of |Ny|, over dy). The floor 2^-1022 is carried as
  // a shift of the other two terms by 1022 bits.
  const mp_bitcnt_t floor_shift = static_cast<mp_bitcnt_t>(-float_range::kLowestNormal);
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
  // size, as for a matrix of decimals and its rounded inverse), the sums are formed in 128 bits.
  const std::size_t sum_bits = largest_bit_length(m) + largest_bit_length(y) + std::bit_width(p);
  const bool small = sum_bits < 126;
  std::vector<std::vector<__int128>> small_m, small_y;
  if (small) {
    for (const auto& row : m.num) {
      small_m.emplace_back();
      for (const Mpz& x : row) small_m.back().push_back(to_int128(x));
    }
    for (const auto& row : y.num) {
      small_y.emplace_back();
      for (const Mpz& x : row) small_y.back().push_back(to_int128(x));
    }
  }
  double worst = 0.0;
  Mpz product, size, term, deviation;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < q; ++j) {
      if (small) {
        __int128 exact_product = 0, exact_size = 0;
        for (std::size_t k = 0; k < p; ++k) {
          const __int128 t = small_m[i][k] * small_y[k][j];
          exact_product += t;
          exact_size += t < 0 ? -t : t;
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
      mpz_mul_2exp(size.get(), size.get(), floor_shift);
      mpz_add(size.get(), size.get(), share[right ? i : j].get());
      if (size.sign() == 0) return std::optional<double>();
      mpz_mul_2exp(deviation.get(), deviation.get(), floor_shift);
      const double ratio = py::ratio_to_double(deviation.get(), size.get());
      if (!(ratio <= worst)) worst = ratio;
    }
  }
  return std::optional<double>(worst);
}

}  // namespace qv::la
