// Exact numbers under the tower: RAII wrappers of GMP integers and rationals, and the rational
// that keeps small parts in machine words and moves to GMP only when they grow.
#pragma once

#include <gmp.h>

#include <cassert>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "py/error.hpp"

namespace qv::py {

class Mpz {
 public:
  Mpz() noexcept { mpz_init(z_); }  // GMP 6.2+: no allocation until a value needs limbs
  explicit Mpz(std::int64_t v) noexcept { mpz_init(z_); set(v); }
  explicit Mpz(mpz_srcptr v) noexcept { mpz_init_set(z_, v); }
  Mpz(const Mpz& o) noexcept { mpz_init_set(z_, o.z_); }
  Mpz(Mpz&& o) noexcept { mpz_init(z_); mpz_swap(z_, o.z_); }
  Mpz& operator=(const Mpz& o) noexcept { mpz_set(z_, o.z_); return *this; }
  Mpz& operator=(Mpz&& o) noexcept { mpz_swap(z_, o.z_); return *this; }
  ~Mpz() { mpz_clear(z_); }

  void set(std::int64_t v) noexcept;
  mpz_ptr get() noexcept { return z_; }
  mpz_srcptr get() const noexcept { return z_; }
  int sign() const noexcept { return mpz_sgn(z_); }
  bool fits_i64() const noexcept;
  std::int64_t to_i64() const noexcept;  // only when fits_i64()
  std::size_t bit_length() const noexcept { return sign() == 0 ? 0 : mpz_sizeinbase(z_, 2); }

 private:
  mpz_t z_;
};

class Mpq {
 public:
  Mpq() noexcept { mpq_init(q_); }
  Mpq(const Mpq& o) noexcept { mpq_init(q_); mpq_set(q_, o.q_); }
  Mpq(Mpq&& o) noexcept { mpq_init(q_); mpq_swap(q_, o.q_); }
  Mpq& operator=(const Mpq& o) noexcept { mpq_set(q_, o.q_); return *this; }
  Mpq& operator=(Mpq&& o) noexcept { mpq_swap(q_, o.q_); return *this; }
  ~Mpq() { mpq_clear(q_); }
  mpq_ptr get() noexcept { return q_; }
  mpq_srcptr get() const noexcept { return q_; }

 private:
  mpq_t q_;
};

// An mpq that is set up only when first written, so that a Rational in its small form costs no
// GMP work to build, copy or destroy (mpq_init allocates the denominator's limb).
class LazyMpq {
 public:
  LazyMpq() noexcept = default;
  LazyMpq(const LazyMpq& o) noexcept {
    if (o.ready_) mpq_set(get(), o.q_);
  }
  LazyMpq(LazyMpq&& o) noexcept { swap(o); }
  LazyMpq& operator=(const LazyMpq& o) noexcept {
    if (o.ready_) mpq_set(get(), o.q_);
    return *this;
  }
  LazyMpq& operator=(LazyMpq&& o) noexcept {
    swap(o);
    return *this;
  }
  ~LazyMpq() {
    if (ready_) mpq_clear(q_);
  }
  mpq_ptr get() noexcept {
    if (!ready_) {
      mpq_init(q_);
      ready_ = true;
    }
    return q_;
  }
  mpq_srcptr get() const noexcept {
    assert(ready_);
    return q_;
  }

 private:
  void swap(LazyMpq& o) noexcept {
    std::swap(ready_, o.ready_);
    std::swap(q_[0], o.q_[0]);
  }
  bool ready_ = false;
  mpq_t q_{};  // zeroed so that swapping an unset one reads defined bytes
};

// An exact rational in lowest terms with a positive denominator; zero is 0/1.
// Small form: both parts in int64 with the numerator never INT64_MIN (so negation stays small).
// Big form: a canonical mpq. A value may sit in the big form although it would fit the small one;
// every operation reads either form.
class Rational {
 public:
  Rational() noexcept = default;
  explicit Rational(std::int64_t n) noexcept { set_int(n); }
  // A copy of the small form leaves the mpq alone: after a move to the small form it may still
  // hold the old big value, which is meaningless there and costs two allocations to copy.
  Rational(const Rational& o) noexcept : big_(o.big_), num_(o.num_), den_(o.den_) {
    if (big_) q_ = o.q_;
  }
  Rational& operator=(const Rational& o) noexcept {
    big_ = o.big_;
    num_ = o.num_;
    den_ = o.den_;
    if (big_) q_ = o.q_;
    return *this;
  }
  Rational(Rational&&) noexcept = default;
  Rational& operator=(Rational&&) noexcept = default;
  static Rational from_mpz(mpz_srcptr n);
  static Rational from_mpq(mpq_srcptr q);        // q must be canonical
  static Rational from_parts(mpz_srcptr n, mpz_srcptr d);  // d != 0; reduced here
  // n/d with d > 0 already coprime (asserted in debug builds).
  static Rational from_small_canonical(std::int64_t n, std::int64_t d) noexcept;

  bool is_small() const noexcept { return !big_; }
  std::int64_t small_num() const noexcept { return num_; }
  std::int64_t small_den() const noexcept { return den_; }
  mpq_srcptr big() const noexcept { return q_.get(); }

  int sign() const noexcept;
  bool is_zero() const noexcept { return sign() == 0; }
  bool is_integer() const noexcept;  // denominator 1
  // Numerator and denominator as big integers (copies).
  Mpz numerator() const;
  Mpz denominator() const;
  // The canonical mpq of this value, written into out.
  void to_mpq(mpq_ptr out) const;

  void set_int(std::int64_t n) noexcept;
  void set_mpq(mpq_srcptr q);  // q canonical; stays big or moves small as it fits

  friend Rational operator+(const Rational& a, const Rational& b);
  friend Rational operator-(const Rational& a, const Rational& b);
  friend Rational operator*(const Rational& a, const Rational& b);
  // b must not be zero.
  friend Rational operator/(const Rational& a, const Rational& b);
  Rational operator-() const;
  Rational abs() const;
  friend int compare(const Rational& a, const Rational& b);  // -1, 0, 1
  friend bool operator==(const Rational& a, const Rational& b) { return compare(a, b) == 0; }

  Mpz floor() const;     // the greatest integer not above
  Mpz trunc() const;     // toward zero
  double to_double() const;  // correctly rounded; beyond the range an infinity

 private:
  void normalise_big();  // moves the big form to the small one when both parts fit
  // op(a, b) on GMP rationals, computed straight into the result's own mpq.
  static Rational big_op(void (*op)(mpq_ptr, mpq_srcptr, mpq_srcptr), const Rational& a, const Rational& b);

  bool big_ = false;
  std::int64_t num_ = 0;
  std::int64_t den_ = 1;
  LazyMpq q_;  // meaningful only in the big form
};

// The nearest double to n/d (d > 0), correctly rounded with ties to even, subnormals included;
// beyond the double range it is an infinity of the quotient's sign.
double ratio_to_double(mpz_srcptr n, mpz_srcptr d);
double mpz_to_double(mpz_srcptr n);

// The exact value of the shortest decimal that reads back as the finite double x, what
// Fraction(repr(x)) gives: 0.1 is 1/10, not the binary value; -0.0 is 0.
Rational rational_of_shortest_decimal(double x);

// The exact value of a finite double; NaN and infinities fail as float_as_ratio says.
PyResultOf<Rational> float_as_ratio(double x);

// The exact integer value of a finite double truncated toward zero.
Mpz mpz_from_double_trunc(double x);

// Decimal text of a big integer (GMP's digits, '-' for negatives).
std::string mpz_decimal_text(mpz_srcptr z);

}  // namespace qv::py
