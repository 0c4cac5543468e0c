// Integer entries with a machine-word form, the exact quotients of fraction-free elimination, and
// the passage between matrices of Fractions and integer matrices over one common denominator.
#include "exact/integer_matrix.hpp"

#include <algorithm>
#include <cassert>
#include <numeric>
#include <span>

#include "exact/exact_polynomial_integer.hpp"
#include "exact/float_range.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using i128 = __int128;
using u128 = unsigned __int128;

std::uint64_t magnitude(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

bool fits_small(i128 v) { return v > INT64_MIN && v <= INT64_MAX; }

}  // namespace

void IntegerEntry::set(std::int64_t v) noexcept {
  if (v == INT64_MIN) {
    mpz_set_si(big_, v);
    is_small_ = false;
    return;
  }
  small_ = v;
  is_small_ = true;
}

void IntegerEntry::set(i128 v) noexcept {
  if (fits_small(v)) {
    small_ = static_cast<std::int64_t>(v);
    is_small_ = true;
    return;
  }
  const u128 m = v < 0 ? 0 - static_cast<u128>(v) : static_cast<u128>(v);
  const std::uint64_t limbs[2] = {static_cast<std::uint64_t>(m), static_cast<std::uint64_t>(m >> 64)};
  mpz_import(big_, 2, -1, sizeof(std::uint64_t), 0, 0, limbs);
  if (v < 0) mpz_neg(big_, big_);
  is_small_ = false;
}

void IntegerEntry::set(mpz_srcptr v) noexcept {
  if (mpz_fits_slong_p(v) && mpz_cmp_si(v, INT64_MIN) != 0) {
    small_ = mpz_get_si(v);
    is_small_ = true;
    return;
  }
  mpz_set(big_, v);
  is_small_ = false;
}

void IntegerEntry::take(mpz_ptr v) noexcept {
  if (mpz_fits_slong_p(v) && mpz_cmp_si(v, INT64_MIN) != 0) {
    small_ = mpz_get_si(v);
    is_small_ = true;
    return;
  }
  mpz_swap(big_, v);
  is_small_ = false;
}

void IntegerEntry::settle() noexcept {
  is_small_ = false;
  if (mpz_fits_slong_p(big_) && mpz_cmp_si(big_, INT64_MIN) != 0) {
    small_ = mpz_get_si(big_);
    is_small_ = true;
  }
}

int compare_magnitudes(const IntegerEntry& a, const IntegerEntry& b) noexcept {
  if (a.is_small() && b.is_small()) {
    const std::uint64_t x = magnitude(a.small()), y = magnitude(b.small());
    return (x > y) - (x < y);
  }
  MpzView x(a), y(b);
  return mpz_cmpabs(x, y);
}

MpzView::MpzView(const IntegerEntry& e) noexcept {
  if (!e.is_small()) {
    ptr_ = e.big();
    return;
  }
  limb_ = magnitude(e.small());
  ptr_ = mpz_roinit_n(view_, &limb_, e.sign());
}

ExactDivisor::ExactDivisor(const IntegerEntry& d) noexcept : d_(&d) {
  assert(!d.is_zero());
  if (!d.is_small()) return;
  shift_ = static_cast<unsigned>(__builtin_ctzll(magnitude(d.small())));
  // Newton's iteration for the inverse of an odd o modulo 2^128: o is its own inverse modulo 8,
  // and every step doubles the bits that are right (3, 6, ..., 192).
  const u128 odd = static_cast<u128>(static_cast<i128>(d.small() >> shift_));
  u128 inverse = odd;
  for (int k = 0; k < 6; ++k) inverse *= 2 - odd * inverse;
  assert(odd * inverse == 1);
  inverse_ = inverse;
}

i128 ExactDivisor::divide(i128 x) const noexcept {
  return static_cast<i128>(static_cast<u128>(x >> shift_) * inverse_);
}

void fraction_free_update(IntegerEntry& a, const IntegerEntry& p, const IntegerEntry& f, const IntegerEntry& b,
                          const ExactDivisor& d) noexcept {
  if (p.is_small() && a.is_small() && f.is_small() && b.is_small() && d.value().is_small()) {
    const i128 x = static_cast<i128>(p.small()) * a.small() - static_cast<i128>(f.small()) * b.small();
    a.set(d.divide(x));
    return;
  }
  // The product goes to a per-thread scratch integer, not to `a`'s own storage: GMP allocates a
  // fresh product for an output that is also an input, and those allocations were most of the
  // time of a long elimination. The quotient then lands in `a`'s limbs.
  thread_local py::Mpz scratch;
  MpzView pv(p), av(a), fv(f), bv(b), dv(d.value());
  mpz_mul(scratch.get(), pv, av);
  if (!f.is_zero()) mpz_submul(scratch.get(), fv, bv);
  mpz_divexact(a.storage(), scratch.get(), dv);
  a.settle();
}

py::Rational ratio_of(const IntegerEntry& n, const IntegerEntry& d) {
  assert(!d.is_zero());
  if (n.is_small() && d.is_small()) {
    std::int64_t num = n.small(), den = d.small();
    const auto g = static_cast<std::int64_t>(std::gcd(magnitude(num), magnitude(den)));
    num /= g;
    den /= g;
    if (den < 0) {
      num = -num;
      den = -den;
    }
    return py::Rational::from_small_canonical(num, den);
  }
  MpzView nv(n), dv(d);
  return py::Rational::from_parts(nv, dv);
}

double double_of_ratio(const IntegerEntry& n, const IntegerEntry& d) {
  assert(!d.is_zero());
  constexpr std::int64_t kExact = std::int64_t{1} << 53;
  // Both parts exact in doubles: the one IEEE division is correctly rounded.
  if (n.is_small() && d.is_small() && n.small() >= -kExact && n.small() <= kExact && d.small() >= -kExact &&
      d.small() <= kExact && n.small() != 0)
    return static_cast<double>(n.small()) / static_cast<double>(d.small());
  MpzView nv(n), dv(d);
  // ratio_to_double wants a positive denominator; rounding to nearest is symmetric in the sign, and a
  // zero numerator gives +0.0 either way, as the Float of the Fraction 0 is.
  if (d.sign() > 0) return py::ratio_to_double(nv, dv);
  mpz_t magnitude;
  mpz_roinit_n(magnitude, mpz_limbs_read(dv), static_cast<mp_size_t>(mpz_size(dv)));
  return -py::ratio_to_double(nv, magnitude) + 0.0;
}

namespace {

// At most 4 stores of at most 4096 cells (a 64 x 64 matrix) are kept, and no entry keeps more than
// 4096 bits of limbs: what a run of ordinary kernels reuses, at most about 9 MB a thread, without
// holding on to what one huge matrix or product grew.
constexpr std::size_t kSpareStores = 4;
constexpr std::size_t kSpareCellsMost = 4096;
constexpr int kSpareLimbsMost = 64;

// The thread's spare cell stores. The pointer is set while the thread's store is alive, so that a
// matrix released during the thread's exit, after the store is gone, frees its cells instead.
using CellStore = std::vector<IntegerEntry>;
struct SpareCells {
  std::vector<CellStore> stores;
  SpareCells();
  ~SpareCells();
};
thread_local std::vector<CellStore>* spare_stores = nullptr;
SpareCells::SpareCells() {
  stores.reserve(kSpareStores);  // so that giving a store back never allocates
  spare_stores = &stores;
}
SpareCells::~SpareCells() { spare_stores = nullptr; }

CellStore take_cells(std::size_t count) {
  thread_local SpareCells spare;  // constructed on the thread's first matrix
  CellStore cells;
  if (count > 0 && spare_stores != nullptr && !spare_stores->empty()) {
    cells = std::move(spare_stores->back());
    spare_stores->pop_back();
    for (std::size_t k = 0; k < std::min(count, cells.size()); ++k) cells[k].set(std::int64_t{0});
  }
  if (cells.size() < count) cells.resize(count);
  return cells;
}

void give_cells(CellStore&& cells) {
  if (cells.empty() || spare_stores == nullptr || spare_stores->size() >= kSpareStores ||
      cells.size() > kSpareCellsMost)
    return;
  for (IntegerEntry& cell : cells)
    if (cell.storage()->_mp_alloc > kSpareLimbsMost) cell = IntegerEntry();
  spare_stores->push_back(std::move(cells));
}

}  // namespace

IntegerMatrix::IntegerMatrix(std::size_t rows, std::size_t cols)
    : rows_(rows), cols_(cols), cells_(take_cells(rows * cols)), order_(rows) {
  for (std::size_t i = 0; i < rows; ++i) order_[i] = i;
}

IntegerMatrix::IntegerMatrix(const IntegerMatrix& other)
    : rows_(other.rows_), cols_(other.cols_), cells_(take_cells(other.rows_ * other.cols_)), order_(other.order_) {
  for (std::size_t k = 0; k < rows_ * cols_; ++k) cells_[k] = other.cells_[k];
}

IntegerMatrix& IntegerMatrix::operator=(const IntegerMatrix& other) {
  if (this != &other) *this = IntegerMatrix(other);
  return *this;
}

IntegerMatrix::IntegerMatrix(IntegerMatrix&& other) noexcept
    : rows_(other.rows_), cols_(other.cols_), cells_(std::move(other.cells_)), order_(std::move(other.order_)) {
  other.rows_ = other.cols_ = 0;
  other.cells_.clear();
  other.order_.clear();
}

IntegerMatrix& IntegerMatrix::operator=(IntegerMatrix&& other) noexcept {
  std::swap(rows_, other.rows_);
  std::swap(cols_, other.cols_);
  cells_.swap(other.cells_);
  order_.swap(other.order_);
  return *this;
}

IntegerMatrix::~IntegerMatrix() { give_cells(std::move(cells_)); }

namespace {

// Rows [first, last) of `grid` times the least common denominator of their entries, written to the
// same rows of `out`; `denominator` becomes that least common denominator.
void scale_rows(const RationalGrid& grid, std::size_t first, std::size_t last, IntegerMatrix& out,
                py::Mpz& denominator) {
  denominator.set(std::int64_t{1});
  la_common_denominator(std::span(grid.entries).subspan(first * grid.cols, (last - first) * grid.cols), denominator);
  // The multiples in a machine word where the denominator is one.
  const bool small = mpz_fits_slong_p(denominator.get()) != 0;
  const std::int64_t small_lcm = small ? mpz_get_si(denominator.get()) : 0;

  py::Mpz scratch;
  for (std::size_t i = first; i < last; ++i)
    for (std::size_t j = 0; j < grid.cols; ++j) {
      const py::Rational& q = *grid.entries[i * grid.cols + j];
      IntegerEntry& cell = out.at(i, j);
      if (small && q.is_small()) {
        const std::int64_t multiple = small_lcm / q.small_den();
        cell.set(static_cast<i128>(q.small_num()) * multiple);
        continue;
      }
      py::Mpz num = q.numerator(), den = q.denominator();
      mpz_divexact(scratch.get(), denominator.get(), den.get());
      mpz_mul(scratch.get(), scratch.get(), num.get());
      cell.take(scratch.get());
    }
}

}  // namespace

ScaledMatrix scale_to_integers(const RationalGrid& grid) {
  assert(grid.entries.size() == grid.rows * grid.cols);
  ScaledMatrix out{IntegerMatrix(grid.rows, grid.cols), py::Mpz(1)};
  scale_rows(grid, 0, grid.rows, out.numerators, out.denominator);
  return out;
}

RowScaledMatrix scale_rows_to_integers(const RationalGrid& grid) {
  assert(grid.entries.size() == grid.rows * grid.cols);
  RowScaledMatrix out{IntegerMatrix(grid.rows, grid.cols), std::vector<IntegerEntry>(grid.rows)};
  py::Mpz denominator;
  for (std::size_t i = 0; i < grid.rows; ++i) {
    scale_rows(grid, i, i + 1, out.numerators, denominator);
    out.denominators[i].set(denominator.get());
  }
  return out;
}

namespace {

// Whether 5^m (`power`) divides the part `small` or `big` of an entry.
bool power_divides(mpz_srcptr power, bool is_small, std::uint64_t small, mpz_srcptr big) {
  if (is_small) return mpz_fits_ulong_p(power) != 0 && small % mpz_get_ui(power) == 0;
  return mpz_divisible_p(big, power) != 0;
}

// Whether the exponent of 5 in the nonzero x is at least `bound`, given 5^|bound| or, for a
// negative bound, 5^(|bound| + 1) in `power`: one divisibility test where counting the fives
// would take a division per five.
bool fives_at_least(const py::Rational& x, long bound, mpz_srcptr power) {
  const bool small = x.is_small();
  const std::uint64_t num = small ? magnitude(x.small_num()) : 0;
  const auto den = small ? static_cast<std::uint64_t>(x.small_den()) : 0;
  mpz_srcptr big_num = small ? nullptr : mpq_numref(x.big());
  mpz_srcptr big_den = small ? nullptr : mpq_denref(x.big());
  const bool five_below = small ? den % 5 == 0 : mpz_divisible_ui_p(big_den, 5) != 0;
  if (bound > 0) return !five_below && power_divides(power, small, num, big_num);
  return !five_below || !power_divides(power, small, den, big_den);
}

// A power of ten below 10^19 is left in the entries: it fits a machine word, so that dividing it
// out (a product per entry) would cost more than the shorter integers save. Decimals as typed,
// with a few digits after the point, are eliminated as they come.
constexpr long kLeastPowerTakenOut = 19;
constexpr std::uint64_t kFivesToTheLeast = 19073486328125;  // 5^19


}  // namespace

long take_out_power_of_ten(RationalGrid& grid, std::vector<py::Rational>& divided) {
  // k = min(least exponent of 2, least exponent of 5). The twos cost a bit scan each; the fives
  // are only tested against the twos' bound, and counted only where they fall below it.
  bool any = false, words_only = true;
  long k = 0;
  for (const py::Rational* x : grid.entries) {
    if (x->is_zero()) continue;
    const long twos = la_exponent_of_two(*x);
    k = any ? std::min(k, twos) : twos;
    any = true;
    // 5^19 dividing a machine-word denominator is the one way left for words to reach 10^-19.
    if (!x->is_small() || static_cast<std::uint64_t>(x->small_den()) % kFivesToTheLeast == 0) words_only = false;
  }
  // Machine-word entries hold no 10^19 (their numerators are below it), and without 2^19 or 5^19
  // in a denominator they need no 10^-19 either: an ordinary matrix stops here.
  if (!any || (words_only && k > -kLeastPowerTakenOut)) return 0;
  py::Mpz power;
  mpz_ui_pow_ui(power.get(), 5, static_cast<unsigned long>(k > 0 ? k : 1 - k));
  const long twos_bound = k;
  for (const py::Rational* x : grid.entries)
    if (!x->is_zero() && !fives_at_least(*x, twos_bound, power.get())) k = std::min<long>(k, la_exponent_of_five(*x));
  if (k > -kLeastPowerTakenOut && k < kLeastPowerTakenOut) return 0;
  const py::Mpz ten = la_integer_power_of_ten(static_cast<unsigned long>(k < 0 ? -k : k));
  const py::Rational factor = la_exact_power_of_ten(-k);
  divided.clear();
  divided.reserve(grid.entries.size());
  py::Mpq quotient;
  py::Mpz multiple;
  for (const py::Rational* x : grid.entries) {
    if (x->is_small()) {
      divided.push_back(*x * factor);
      continue;
    }
    // Neither way needs the gcds of a product. For k > 0 every numerator holds 10^k and no
    // denominator a 2 or a 5, so the quotient is in lowest terms as it stands; for k < 0 the
    // denominator of an entry typed as a decimal divides 10^-k, and the product is an integer.
    mpz_srcptr num = mpq_numref(x->big());
    mpz_srcptr den = mpq_denref(x->big());
    if (k > 0) {
      mpz_divexact(mpq_numref(quotient.get()), num, ten.get());
      mpz_set(mpq_denref(quotient.get()), den);
      divided.push_back(py::Rational::from_mpq(quotient.get()));
    } else if (mpz_divisible_p(ten.get(), den) != 0) {
      mpz_divexact(multiple.get(), ten.get(), den);
      mpz_mul(multiple.get(), multiple.get(), num);
      divided.push_back(py::Rational::from_mpz(multiple.get()));
    } else {
      divided.push_back(*x * factor);
    }
  }
  for (std::size_t t = 0; t < divided.size(); ++t) grid.entries[t] = &divided[t];
  return k;
}

IntegerEntry times_power_of_ten(const IntegerEntry& x, long k) {
  assert(k >= 0);
  MpzView xv(x);
  py::Mpz product = la_integer_power_of_ten(static_cast<unsigned long>(k));
  mpz_mul(product.get(), product.get(), xv);
  IntegerEntry out;
  out.take(product.get());
  return out;
}

bool gather_fractions(const py::Value& row, std::size_t count, std::vector<const py::Rational*>& out) {
  if (!row.is(py::ValueKind::List)) return false;
  const std::vector<py::Value>& items = py::seq_record(row).items;
  if (items.size() < count) return false;
  for (std::size_t j = 0; j < count; ++j) {
    if (!items[j].is(py::ValueKind::Fraction)) return false;
    out.push_back(&py::fraction_value(items[j]));
  }
  return true;
}

const std::vector<py::Value>* list_rows(const py::Value& A) {
  if (!A.is(py::ValueKind::List)) return nullptr;
  return &py::seq_record(A).items;
}

std::optional<RationalGrid> fraction_grid(const std::vector<py::Value>& rows, std::size_t cols, std::size_t longest) {
  RationalGrid grid{rows.size(), cols, {}};
  grid.entries.reserve(rows.size() * cols);
  for (const py::Value& row : rows) {
    if (!gather_fractions(row, cols, grid.entries)) return std::nullopt;
    if (py::seq_record(row).items.size() > longest) return std::nullopt;
  }
  return grid;
}

IntegerMatrix integer_product(const IntegerMatrix& X, const IntegerMatrix& Y) {
  assert(X.cols() == Y.rows());
  IntegerMatrix C(X.rows(), Y.cols());
  py::Mpz sum;
  for (std::size_t i = 0; i < X.rows(); ++i)
    for (std::size_t j = 0; j < Y.cols(); ++j) {
      // In 128 bits while every term and partial sum fits; from the first that does not, in GMP.
      i128 small_sum = 0;
      std::size_t t = 0;
      for (; t < X.cols(); ++t) {
        const IntegerEntry &x = X.at(i, t), &y = Y.at(t, j);
        if (!x.is_small() || !y.is_small() ||
            __builtin_add_overflow(small_sum, static_cast<i128>(x.small()) * y.small(), &small_sum))
          break;
      }
      if (t == X.cols()) {
        C.at(i, j).set(small_sum);
        continue;
      }
      mpz_set_ui(sum.get(), 0);
      for (t = 0; t < X.cols(); ++t) {
        const IntegerEntry &x = X.at(i, t), &y = Y.at(t, j);
        if (x.is_zero() || y.is_zero()) continue;
        MpzView xv(x), yv(y);
        mpz_addmul(sum.get(), xv, yv);
      }
      C.at(i, j).take(sum.get());
    }
  return C;
}

}  // namespace qv::la
