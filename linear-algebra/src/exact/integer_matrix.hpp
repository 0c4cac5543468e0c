// Integer matrices for the fraction-free kernels: every entry a machine word while it fits and a GMP
// integer from the first value that does not. A matrix of Fractions enters as the integer matrix of
// its entries times one common denominator, and leaves as reduced Fractions.
#pragma once

#include <gmp.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// One integer in one of two forms. Small: |v| <= INT64_MAX in `small_` (INT64_MIN is left to the
// big form, so that a product of two small values stays below 2^126 and a difference of two such
// products inside 128 signed bits). Big: the GMP integer `big_`, a value that does not fit the small
// form. `big_` is initialised without storage (GMP 6.2) and keeps its limbs when the entry returns
// to the small form, so that a matrix stops allocating once its entries have grown.
class IntegerEntry {
 public:
  IntegerEntry() noexcept { mpz_init(big_); }
  IntegerEntry(const IntegerEntry& other) noexcept : small_(other.small_), is_small_(other.is_small_) {
    mpz_init(big_);
    if (!is_small_) mpz_set(big_, other.big_);
  }
  IntegerEntry& operator=(const IntegerEntry& other) noexcept {
    small_ = other.small_;
    is_small_ = other.is_small_;
    if (!is_small_) mpz_set(big_, other.big_);
    return *this;
  }
  IntegerEntry(IntegerEntry&& other) noexcept : IntegerEntry() { swap(other); }
  IntegerEntry& operator=(IntegerEntry&& other) noexcept {
    swap(other);
    return *this;
  }
  ~IntegerEntry() { mpz_clear(big_); }
  void swap(IntegerEntry& other) noexcept {
    std::swap(small_, other.small_);
    std::swap(is_small_, other.is_small_);
    mpz_swap(big_, other.big_);
  }

  bool is_small() const noexcept { return is_small_; }
  std::int64_t small() const noexcept { return small_; }
  mpz_srcptr big() const noexcept { return big_; }
  int sign() const noexcept { return is_small_ ? (small_ > 0) - (small_ < 0) : mpz_sgn(big_); }
  bool is_zero() const noexcept { return is_small_ && small_ == 0; }

  void set(std::int64_t v) noexcept;
  void set(__int128 v) noexcept;
  void set(mpz_srcptr v) noexcept;
  // Takes the value of `v` by exchanging storage: `v` is left with this entry's old limbs.
  void take(mpz_ptr v) noexcept;
  // The entry's own GMP integer, to compute a new value in place (its limbs stay with the entry, so a
  // growing matrix reallocates only when an entry outgrows its own storage); settle() after writing.
  mpz_ptr storage() noexcept { return big_; }
  void settle() noexcept;

 private:
  std::int64_t small_ = 0;
  bool is_small_ = true;
  mpz_t big_;
};

// |a| compared with |b|: negative, zero or positive.
int compare_magnitudes(const IntegerEntry& a, const IntegerEntry& b) noexcept;

// A read-only GMP view of an entry, made without allocating; it lives on the stack beside its use.
class MpzView {
 public:
  explicit MpzView(const IntegerEntry& e) noexcept;
  MpzView(const MpzView&) = delete;
  MpzView& operator=(const MpzView&) = delete;
  operator mpz_srcptr() const noexcept { return ptr_; }

 private:
  mp_limb_t limb_ = 0;
  mpz_t view_;
  mpz_srcptr ptr_;
};

// A nonzero divisor of exact quotients. For a small divisor 2^t * o (o odd) the quotient of a
// 128-bit multiple is (x >> t) times the inverse of o modulo 2^128: the quotient's low 128 bits,
// which are all of it since it is no larger than x.
class ExactDivisor {
 public:
  explicit ExactDivisor(const IntegerEntry& d) noexcept;
  const IntegerEntry& value() const noexcept { return *d_; }
  __int128 divide(__int128 x) const noexcept;

 private:
  const IntegerEntry* d_;
  unsigned shift_ = 0;
  unsigned __int128 inverse_ = 1;
};

// The fraction-free update a = (p a - f b) / d, whose division is exact; `b` is another entry than `a`.
void fraction_free_update(IntegerEntry& a, const IntegerEntry& p, const IntegerEntry& f, const IntegerEntry& b,
                          const ExactDivisor& d) noexcept;

// n / d in lowest terms (d nonzero, of either sign).
py::Rational ratio_of(const IntegerEntry& n, const IntegerEntry& d);

// The nearest double to n / d (d nonzero), what the Float of ratio_of(n, d) is, without the gcd that
// lowest terms cost: a correctly rounded quotient does not depend on the fraction's form.
double double_of_ratio(const IntegerEntry& n, const IntegerEntry& d);

// A rows x cols matrix of entries with a row order that exchanges cost nothing. The cells come from,
// and go back to, a few spare cell stores kept per thread: entries keep their GMP limbs there, so a
// kernel run after another allocates nothing for the integers its elimination grows.
class IntegerMatrix {
 public:
  IntegerMatrix(std::size_t rows, std::size_t cols);
  IntegerMatrix(const IntegerMatrix& other);
  IntegerMatrix& operator=(const IntegerMatrix& other);
  IntegerMatrix(IntegerMatrix&& other) noexcept;
  IntegerMatrix& operator=(IntegerMatrix&& other) noexcept;
  ~IntegerMatrix();

  std::size_t rows() const noexcept { return rows_; }
  std::size_t cols() const noexcept { return cols_; }
  IntegerEntry& at(std::size_t i, std::size_t j) noexcept { return cells_[order_[i] * cols_ + j]; }
  const IntegerEntry& at(std::size_t i, std::size_t j) const noexcept { return cells_[order_[i] * cols_ + j]; }
  void exchange_rows(std::size_t i, std::size_t j) noexcept { std::swap(order_[i], order_[j]); }

 private:
  std::size_t rows_, cols_;
  std::vector<IntegerEntry> cells_;  // at least rows * cols; the first rows * cols are the matrix's
  std::vector<std::size_t> order_;
};

// The exact values of a rational matrix's entries, each a Fraction, row by row; the numerators of
// the integer matrix are laid out in this order.
struct RationalGrid {
  std::size_t rows = 0, cols = 0;
  std::vector<const py::Rational*> entries;  // rows * cols, borrowed from the Fractions they came from
};

// The integer matrix N and the positive integer D with grid = N / D, D the least common denominator.
struct ScaledMatrix {
  IntegerMatrix numerators;
  py::Mpz denominator;
};
ScaledMatrix scale_to_integers(const RationalGrid& grid);

// The integer matrix N and one positive integer D_i per row with row i of grid = N_i / D_i, D_i the
// least common denominator of that row alone: much smaller entries than one common denominator
// when the rows' denominators differ (a spline system's right-hand sides, each over its own widths).
struct RowScaledMatrix {
  IntegerMatrix numerators;
  std::vector<IntegerEntry> denominators;
};
RowScaledMatrix scale_rows_to_integers(const RationalGrid& grid);

// The grid's common power of ten 10^k taken out, k the largest integer such that every entry
// divided by 10^k has neither 2 nor 5 in its denominator: where |k| >= 19, `grid` is made to point
// into `divided` at its entries divided by 10^k, and k is returned; otherwise nothing is changed
// and 0 is returned. A matrix scaled as a whole by a power of ten (typed with "e300" or "e-300")
// has the same divided entries for every such scale, so an elimination on them runs on the same
// integers; a matrix of integers with an entry that is no multiple of 10, or of decimals with a
// few digits after the point, is left as it is. `divided` must outlive the grid's use.
long take_out_power_of_ten(RationalGrid& grid, std::vector<py::Rational>& divided);

// x times 10^k (k >= 0), exactly.
IntegerEntry times_power_of_ten(const IntegerEntry& x, long k);

// The rows of a List, or nothing for any other value.
const std::vector<py::Value>* list_rows(const py::Value& A);

// The first `cols` entries of each of the rows, each a Fraction; rows shorter than `cols` or longer
// than `longest`, or holding another kind there, give nothing.
std::optional<RationalGrid> fraction_grid(const std::vector<py::Value>& rows, std::size_t cols, std::size_t longest);

// X Y, exactly.
IntegerMatrix integer_product(const IntegerMatrix& X, const IntegerMatrix& Y);

// The Fraction of each entry of `row` (a List of at least `count` Fractions) among its first
// `count`, appended to `out`; false when the row is no List, is shorter or holds another kind.
bool gather_fractions(const py::Value& row, std::size_t count, std::vector<const py::Rational*>& out);

}  // namespace qv::la
