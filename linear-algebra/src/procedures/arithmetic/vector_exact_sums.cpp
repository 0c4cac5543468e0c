// The vector measures' exact sums: each entry as its shortest decimal's digits in a machine word
// times a power of ten, the terms added per power of ten in 128-bit words with a big integer beside
// each for the carries, one reduction at the end; and the term-by-term forms they must equal.
#include "procedures/arithmetic/vector_exact_sums.hpp"

#include <gmp.h>

#include <cmath>
#include <cstdint>
#include <algorithm>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "exact/float_range.hpp"
#include "num/decimal.hpp"
#include "reading/readers.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/convert.hpp"
#include "py/exact.hpp"
#include "py/numeric_builtins.hpp"
#include "py/pow.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

namespace qv::la::vector_access {
namespace {

using py::Mpz;
using py::PyResult;
using py::Rational;
using py::Value;
using Wide = __int128;
using UnsignedWide = unsigned __int128;

// A Float's shortest decimal in a machine word, as rational_of_shortest_decimal takes it too.
MachineDecimal decimal_of_float(double x) {
  if (x == 0.0) return {};
  const double magnitude = std::fabs(x);
  const auto [digits, scale] = num::num_decimal_parts(magnitude);
  const auto signed_digits = static_cast<std::int64_t>(digits);
  return {x < 0 ? -signed_digits : signed_digits, scale};
}

// The entries of a List or Tuple of Ints and finite Floats as machine decimals; none when any
// entry is of another kind (a BigInt takes the term-by-term form).
std::optional<std::vector<MachineDecimal>> decimals_of(const Value& vector) {
  const std::vector<Value>* items = vector.is(py::ValueKind::List)    ? &py::seq_record(vector).items
                                    : vector.is(py::ValueKind::Tuple) ? &py::tuple_items(vector)
                                                                      : nullptr;
  if (items == nullptr) return std::nullopt;
  std::vector<MachineDecimal> decimals;
  decimals.reserve(items->size());
  for (const Value& x : *items) {
    if (x.is(py::ValueKind::Int)) {
      decimals.push_back({x.int_value(), 0});
    } else if (x.is(py::ValueKind::Float) && std::isfinite(x.float_value())) {
      decimals.push_back(decimal_of_float(x.float_value()));
    } else {
      return std::nullopt;
    }
  }
  return decimals;
}

// Both vectors' decimals, when both have them and of the same length; none sends the caller to its
// term-by-term form.
using DecimalsPair = std::pair<const std::vector<MachineDecimal>*, const std::vector<MachineDecimal>*>;
std::optional<DecimalsPair> both_decimals(const DecimalEntries& u, const DecimalEntries& v) {
  const auto* a = u.decimals();
  const auto* b = v.decimals();
  if (a == nullptr || b == nullptr || a->size() != b->size()) return std::nullopt;
  return DecimalsPair{a, b};
}

// sum(u's entries, v's entries), each vector read once, and once in all when v is u itself (u . u).
template <class Sum>
PyResult over_entries(const Value& u, const Value& v, Sum sum) {
  const DecimalEntries a(u);
  const bool same = u.is(py::ValueKind::List) && v.is(py::ValueKind::List) && &py::seq_record(u) == &py::seq_record(v);
  return same ? sum(a, a) : sum(a, DecimalEntries(v));
}


// z + w, for any 128-bit w.
void add_wide(Mpz& z, Wide w) {
  const UnsignedWide magnitude = w < 0 ? -static_cast<UnsignedWide>(w) : static_cast<UnsignedWide>(w);
  const std::uint64_t words[2] = {static_cast<std::uint64_t>(magnitude), static_cast<std::uint64_t>(magnitude >> 64)};
  Mpz m;
  mpz_import(m.get(), 2, -1, sizeof(std::uint64_t), 0, 0, words);
  if (w < 0) mpz_sub(z.get(), z.get(), m.get());
  else mpz_add(z.get(), z.get(), m.get());
}

// A sum of whole numbers times powers of ten from `lowest` to `highest`, one bucket per power. A
// bucket adds in a 128-bit word and moves the word into its big integer only when the next term
// would overflow it, so the usual term costs one machine addition and no allocation.
class DecimalSum {
 public:
  DecimalSum(int lowest, int highest) : lowest_(lowest), buckets_(static_cast<std::size_t>(highest - lowest + 1)) {}

  void add(Wide term, int exponent) {
    Bucket& b = buckets_[static_cast<std::size_t>(exponent - lowest_)];
    b.used = true;
    Wide sum;
    if (__builtin_add_overflow(b.word, term, &sum)) {
      add_wide(b.carried, b.word);
      b.word = term;
    } else {
      b.word = sum;
    }
  }

  void add(const Mpz& term, int exponent) {
    Bucket& b = buckets_[static_cast<std::size_t>(exponent - lowest_)];
    b.used = true;
    mpz_add(b.carried.get(), b.carried.get(), term.get());
  }

  // The sum, reduced: the buckets joined from the highest power down (Horner's rule over the
  // powers in use), then one division by the common power of ten when it is negative.
  Rational total() {
    Mpz acc;
    int last = 0;
    bool any = false;
    for (std::size_t k = buckets_.size(); k-- > 0;) {
      Bucket& b = buckets_[k];
      if (!b.used) continue;
      const int exponent = lowest_ + static_cast<int>(k);
      add_wide(b.carried, b.word);
      if (any) {
        mpz_mul(acc.get(), acc.get(), la_integer_power_of_ten(static_cast<unsigned long>(last - exponent)).get());
        mpz_add(acc.get(), acc.get(), b.carried.get());
      } else {
        mpz_swap(acc.get(), b.carried.get());
        any = true;
      }
      last = exponent;
    }
    if (acc.sign() == 0) return Rational();
    if (last >= 0) {
      mpz_mul(acc.get(), acc.get(), la_integer_power_of_ten(static_cast<unsigned long>(last)).get());
      return Rational::from_mpz(acc.get());
    }
    return Rational::from_parts(acc.get(), la_integer_power_of_ten(static_cast<unsigned long>(-last)).get());
  }

 private:
  struct Bucket {
    Wide word = 0;
    Mpz carried;
    bool used = false;
  };
  int lowest_;
  std::vector<Bucket> buckets_;
};

// The range of the exponents a sum will see, from the exponents of its nonzero terms; {0, 0} when
// there are none.
struct ExponentRange {
  int lowest = 0;
  int highest = 0;
  bool any = false;
  void include(int e) {
    if (!any || e < lowest) lowest = e;
    if (!any || e > highest) highest = e;
    any = true;
  }
};

// The steps of n operations, each counted where the runtime counts it.
bool charged(std::size_t n) { return py::work_step_many(n); }

// 10^0 to 10^18, each fitting an int64.
constexpr std::int64_t kWordPowersOfTen[] = {1,
                                             10,
                                             100,
                                             1000,
                                             10000,
                                             100000,
                                             1000000,
                                             10000000,
                                             100000000,
                                             1000000000,
                                             10000000000,
                                             100000000000,
                                             1000000000000,
                                             10000000000000,
                                             100000000000000,
                                             1000000000000000,
                                             10000000000000000,
                                             100000000000000000,
                                             1000000000000000000};
constexpr int kLargestWordPower = 18;

// A square below 2^126 still fits a signed 128-bit word.
constexpr Wide kSquareableBelow = Wide{1} << 63;

// (a - b)^2 at the power 10^(2 min(e_a, e_b)) added to `sum`; a zero's exponent takes no part.
void add_squared_difference(DecimalSum& sum, const MachineDecimal& a, const MachineDecimal& b) {
  if (a.digits == 0 && b.digits == 0) return;
  const MachineDecimal* high = &a;
  const MachineDecimal* low = &b;
  if (a.digits == 0 || (b.digits != 0 && b.exponent > a.exponent)) std::swap(high, low);
  // high x 10^k - low at low's power, with k = 0 when low is zero.
  const int exponent = low->digits == 0 ? high->exponent : low->exponent;
  const int k = high->exponent - exponent;
  if (k <= kLargestWordPower) {
    // |high| 10^k < 2^63 2^60 and |low| < 2^63: the difference fits with room.
    const Wide scaled = static_cast<Wide>(high->digits) * kWordPowersOfTen[k];
    const Wide difference = scaled - low->digits;
    if (difference > -kSquareableBelow && difference < kSquareableBelow) {
      sum.add(difference * difference, 2 * exponent);
      return;
    }
  }
  Mpz difference(high->digits);
  if (k > 0) mpz_mul(difference.get(), difference.get(), la_integer_power_of_ten(static_cast<unsigned long>(k)).get());
  Mpz other(low->digits);
  mpz_sub(difference.get(), difference.get(), other.get());
  mpz_mul(difference.get(), difference.get(), difference.get());
  sum.add(difference, 2 * exponent);
}

}  // namespace

DecimalEntries::DecimalEntries(Value vector) : vector_(std::move(vector)), decimals_(decimals_of(vector_)) {}

// ---- the dot product ------------------------------------------------------------------------------

PyResult exact_dot_of_by_terms(const Value& u, const Value& v) {
  QV_TRY(a, la_make_exact_vector(u));
  QV_TRY(b, la_make_exact_vector(v));
  return exact_dot(a, b);
}

PyResult exact_dot_of(const Value& u, const Value& v) {
  return over_entries(u, v, [](const DecimalEntries& a, const DecimalEntries& b) { return exact_dot_of(a, b); });
}

PyResult exact_dot_of(const DecimalEntries& u, const DecimalEntries& v) {
  const auto decimals = both_decimals(u, v);
  if (!decimals) return exact_dot_of_by_terms(u.vector(), v.vector());
  const auto& a = *decimals->first;
  const auto& b = *decimals->second;
  // The n products, then the n additions of the sum.
  if (!charged(a.size()) || !charged(a.size())) return std::unexpected(py::work_limit_error());
  ExponentRange range;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].digits != 0 && b[i].digits != 0) range.include(a[i].exponent + b[i].exponent);
  DecimalSum sum(range.lowest, range.highest);
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].digits == 0 || b[i].digits == 0) continue;
    // Each product is below 2^126 in size.
    sum.add(static_cast<Wide>(a[i].digits) * b[i].digits, a[i].exponent + b[i].exponent);
  }
  return py::make_fraction(sum.total());
}

// ---- the squared distance -------------------------------------------------------------------------

PyResult exact_squared_distance_of_by_terms(const Value& p, const Value& r) {
  QV_TRY(a, la_make_exact_vector(p));
  QV_TRY(b, la_make_exact_vector(r));
  const Value sources[] = {a, b};
  QV_TRY(pairs, py::py_zip(sources));
  std::vector<Value> terms;
  for (const Value& pair : py::seq_record(pairs).items) {
    const auto& ab = py::tuple_items(pair);
    QV_TRY(d, py::py_sub(ab[0], ab[1]));
    QV_TRY(square, py::py_pow(d, Value::int64(2)));
    terms.push_back(std::move(square));
  }
  return exact_sum(std::move(terms));
}

namespace {

PyResult exact_squared_distance_of(const DecimalEntries& p, const DecimalEntries& r) {
  const auto decimals = both_decimals(p, r);
  if (!decimals) return exact_squared_distance_of_by_terms(p.vector(), r.vector());
  const auto& a = *decimals->first;
  const auto& b = *decimals->second;
  // The n differences (the squares count no step), then the n additions.
  if (!charged(a.size()) || !charged(a.size())) return std::unexpected(py::work_limit_error());
  ExponentRange range;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].digits == 0 && b[i].digits == 0) continue;
    const int e = a[i].digits == 0 ? b[i].exponent
                  : b[i].digits == 0 ? a[i].exponent
                                     : std::min(a[i].exponent, b[i].exponent);
    range.include(2 * e);
  }
  DecimalSum sum(range.lowest, range.highest);
  for (std::size_t i = 0; i < a.size(); ++i) add_squared_difference(sum, a[i], b[i]);
  return py::make_fraction(sum.total());
}

}  // namespace

PyResult exact_squared_distance_of(const Value& p, const Value& r) {
  return over_entries(p, r, [](const DecimalEntries& a, const DecimalEntries& b) {
    return exact_squared_distance_of(a, b);
  });
}

// ---- the sum and the largest of the magnitudes ------------------------------------------------------

namespace {

// The List of |x| over the exact entries of v, as the term-by-term forms below take them.
PyResult exact_magnitudes(const Value& v) {
  QV_TRY(e, la_make_exact_vector(v));
  std::vector<Value> sizes;
  for (const Value& x : py::seq_record(e).items) {
    QV_TRY(size, py::py_abs(x));
    sizes.push_back(std::move(size));
  }
  return py::make_list(std::move(sizes));
}

}  // namespace

PyResult exact_magnitude_sum_of_by_terms(const Value& v) {
  QV_TRY(sizes, exact_magnitudes(v));
  return py::py_sum(sizes);
}

PyResult exact_magnitude_sum_of(const Value& v) {
  const auto a = decimals_of(v);
  if (!a || a->empty()) return exact_magnitude_sum_of_by_terms(v);
  if (!charged(a->size())) return std::unexpected(py::work_limit_error());
  ExponentRange range;
  for (const MachineDecimal& x : *a)
    if (x.digits != 0) range.include(x.exponent);
  DecimalSum sum(range.lowest, range.highest);
  for (const MachineDecimal& x : *a)
    if (x.digits != 0) sum.add(x.digits < 0 ? -static_cast<Wide>(x.digits) : static_cast<Wide>(x.digits), x.exponent);
  // sum() from the Int 0 over Fractions: a Fraction, also when every term is zero.
  return py::make_fraction(sum.total());
}

PyResult largest_magnitude_of_by_terms(const Value& v) {
  QV_TRY(list, exact_magnitudes(v));
  QV_TRY(largest, py::py_min_max(std::span<const Value>(&list, 1), true));
  return py::py_float(largest);
}

PyResult largest_magnitude_of(const Value& v) {
  const std::vector<Value>* items = v.is(py::ValueKind::List) ? &py::seq_record(v).items : nullptr;
  if (items == nullptr || items->empty()) return largest_magnitude_of_by_terms(v);
  double largest = 0.0;
  for (const Value& x : *items) {
    double size = 0.0;
    if (x.is(py::ValueKind::Int)) size = std::fabs(static_cast<double>(x.int_value()));
    else if (x.is(py::ValueKind::Float) && std::isfinite(x.float_value())) size = std::fabs(x.float_value());
    else return largest_magnitude_of_by_terms(v);
    if (size > largest) largest = size;
  }
  // max() compares each candidate with the best so far.
  if (!charged(items->size() - 1)) return std::unexpected(py::work_limit_error());
  return Value::float64(largest);
}

// ---- the rounded multiples ------------------------------------------------------------------------

PyResult exact_multiples_of_by_terms(const Value& t, const Value& v) {
  QV_TRY(e, la_make_exact_vector(v));
  std::vector<Value> multiples;
  for (const Value& x : py::seq_record(e).items) {
    QV_TRY(exact, py::py_mul(t, x));
    QV_TRY(rounded, py::py_float(exact));
    multiples.push_back(std::move(rounded));
  }
  return py::make_list(std::move(multiples));
}

PyResult exact_multiples_of(const Value& t, const Value& v) { return exact_multiples_of(t, DecimalEntries(v)); }

PyResult exact_multiples_of(const Value& t, const DecimalEntries& v) {
  const std::optional<Rational> ratio = py::py_as_exact(t);
  const auto* a = v.decimals();
  if (!ratio || a == nullptr) return exact_multiples_of_by_terms(t, v.vector());
  if (!charged(a->size())) return std::unexpected(py::work_limit_error());
  const Mpz p = ratio->numerator();
  const Mpz q = ratio->denominator();
  // The numerator's and the denominator's factor for each power of ten, made once per power.
  std::vector<std::optional<Mpz>> scaled_parts;
  auto scaled = [&](int exponent) -> const Mpz& {
    const std::size_t k = static_cast<std::size_t>(exponent < 0 ? -exponent : exponent);
    if (scaled_parts.size() <= 2 * k + 1) scaled_parts.resize(2 * k + 2);
    std::optional<Mpz>& part = scaled_parts[2 * k + (exponent < 0 ? 1 : 0)];
    if (!part) {
      part.emplace(exponent < 0 ? q : p);
      mpz_mul(part->get(), part->get(), la_integer_power_of_ten(static_cast<unsigned long>(k)).get());
    }
    return *part;
  };
  std::vector<Value> multiples;
  multiples.reserve(a->size());
  Mpz numerator;
  for (const MachineDecimal& x : *a) {
    if (x.digits == 0 || p.sign() == 0) {
      multiples.push_back(Value::float64(0.0));
      continue;
    }
    // t x = p d 10^e / q, rounded once: the nearest double does not depend on the parts' common factors.
    const Mpz& n = x.exponent >= 0 ? scaled(x.exponent) : p;
    const Mpz& d = x.exponent < 0 ? scaled(x.exponent) : q;
    mpz_mul_si(numerator.get(), n.get(), x.digits);
    multiples.push_back(Value::float64(py::ratio_to_double(numerator.get(), d.get())));
  }
  return py::make_list(std::move(multiples));
}

}  // namespace qv::la::vector_access
