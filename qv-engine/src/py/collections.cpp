// The collection builtins. Sections: min and max; sorted (the runtime's own stable sort, which
// runs on past a failing comparison); sum; zip, enumerate, reversed, set and range; +=.
#include "py/collections.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "py/arith.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/work.hpp"

namespace qv::py {
namespace {

// The most elements one builtin may put into a new list, as for list repetition: past it the
// builtin fails with kBeyondSizeLimit rather than exhausting memory.
constexpr std::size_t kMaxBuildItems = kMaxBuildSize / 16;

PyError beyond_size_limit() { return unsupported_error(std::string(kBeyondSizeLimit)); }

// max() reports the same text as min(), as the reference texts of this runtime do.
PyError empty_sequence_error() { return value_error("min() arg is an empty sequence"); }

PyResult call_key(const Value& key, const Value& element) { return py_call(key, std::span<const Value>(&element, 1)); }

// True when `candidate` replaces `best`: best < candidate for max, candidate < best for min.
PyResultOf<bool> replaces(const Value& best, const Value& candidate, bool is_max) {
  return is_max ? py_lt(best, candidate) : py_lt(candidate, best);
}

PyResult choose(std::vector<Value> candidates, bool is_max) {
  if (candidates.empty()) return std::unexpected(empty_sequence_error());
  std::size_t best = 0;
  for (std::size_t c = 1; c < candidates.size(); ++c) {
    auto better = replaces(candidates[best], candidates[c], is_max);
    if (!better) return std::unexpected(better.error());
    if (*better) best = c;
  }
  return std::move(candidates[best]);
}

// ---- sorted ---------------------------------------------------------------------------------

// A stable sort of positions into `keys`: a later position moves before an earlier one only when
// py_cmp says its key is Less (Greater when `descending`). A failed comparison answers "not
// less" and is remembered, the last one replacing any earlier, so the sort always runs to its end.
class StableSort {
 public:
  StableSort(std::span<const Value> keys, bool descending) : keys_(keys), descending_(descending) {}

  std::vector<std::size_t> run() {
    std::vector<std::size_t> order(keys_.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::vector<std::size_t> buffer(order.size() / 2 + 1);
    sort(order.data(), order.size(), buffer.data());
    return order;
  }
  const std::optional<PyError>& error() const { return error_; }

 private:
  // Runs this short are sorted by insertion, which compares fewer pairs than merging them.
  static constexpr std::size_t kInsertionRun = 20;

  bool less(std::size_t a, std::size_t b) {
    auto order = py_cmp(keys_[a], keys_[b]);
    if (!order) {
      error_ = order.error();
      return false;
    }
    return *order == (descending_ ? Ordering::Greater : Ordering::Less);
  }

  void insertion_sort(std::size_t* first, std::size_t n) {
    for (std::size_t k = 1; k < n; ++k)
      for (std::size_t j = k; j > 0 && less(first[j], first[j - 1]); --j) std::swap(first[j], first[j - 1]);
  }

  // Top-down merge sort; `buffer` holds at least n / 2 + 1 positions.
  void sort(std::size_t* first, std::size_t n, std::size_t* buffer) {
    if (n <= kInsertionRun) {
      insertion_sort(first, n);
      return;
    }
    const std::size_t half = n / 2;
    sort(first, half, buffer);
    sort(first + half, n - half, buffer);
    std::copy(first, first + half, buffer);
    std::size_t left = 0, right = half, out = 0;
    while (left < half && right < n) first[out++] = less(first[right], buffer[left]) ? first[right++] : buffer[left++];
    while (left < half) first[out++] = buffer[left++];
  }

  std::span<const Value> keys_;
  bool descending_;
  std::optional<PyError> error_;
};

// `keys` may be `items` itself; the elements are moved out only after the sort.
PyResult sorted_by(std::vector<Value>& items, std::span<const Value> keys, bool descending) {
  StableSort sorter(keys, descending);
  std::vector<std::size_t> order = sorter.run();
  if (sorter.error()) return std::unexpected(*sorter.error());
  std::vector<Value> out;
  out.reserve(items.size());
  for (std::size_t at : order) out.push_back(std::move(items[at]));
  return make_list(std::move(out));
}

// ---- sum ------------------------------------------------------------------------------------

bool is_integer_kind(ValueKind k) { return k == ValueKind::Bool || k == ValueKind::Int || k == ValueKind::BigInt; }
bool is_float_path_kind(ValueKind k) { return is_real_kind(k) || k == ValueKind::Mpf; }

// Neumaier's compensated summation, as Python 3.12's sum of floats; it counts no work steps.
PyResult float_sum(const Value& start, std::span<const Value> rest) {
  auto first = py_as_f64(start);
  if (!first) return std::unexpected(first.error());
  double s = *first, c = 0.0;
  for (const Value& element : rest) {
    auto x = py_as_f64(element);
    if (!x) return std::unexpected(x.error());
    double t = s + *x;
    c += std::fabs(s) >= std::fabs(*x) ? (s - t) + *x : (*x - t) + s;
    s = t;
  }
  return Value::float64(c != 0.0 && std::isfinite(c) ? s + c : s);
}

bool is_exact_run_kind(ValueKind k) {
  return k == ValueKind::Int || k == ValueKind::BigInt || k == ValueKind::Fraction;
}

// A run of Int, BigInt and Fraction terms added to a Fraction, on one common denominator with one
// reduction at the end, where adding term by term reduces every partial sum: the same rational and
// the same Fraction, since the sum of exact values does not depend on how it is formed. One work
// step per term is charged at once, and the limit stops it as the addition that passed it would.
// `rest` is advanced past the run.
PyResult exact_run_sum(const Rational& start, std::span<const Value>& rest) {
  std::size_t count = 0;
  while (count < rest.size() && is_exact_run_kind(rest[count].kind())) ++count;
  if (!work_step_many(count)) return std::unexpected(work_limit_error());
  Mpz num = start.numerator(), den = start.denominator(), p, q, g, cofactor;
  for (std::size_t k = 0; k < count; ++k) {
    const Value& term = rest[k];
    if (term.is(ValueKind::Int)) {
      p.set(term.int_value());
      q.set(std::int64_t{1});
    } else if (term.is(ValueKind::BigInt)) {
      mpz_set(p.get(), bigint_value(term));
      q.set(std::int64_t{1});
    } else {
      const Rational& r = fraction_value(term);
      if (r.is_small()) {
        p.set(r.small_num());
        q.set(r.small_den());
      } else {
        p = r.numerator();
        q = r.denominator();
      }
    }
    if (mpz_cmp(q.get(), den.get()) == 0) {
      mpz_add(num.get(), num.get(), p.get());
      continue;
    }
    // num/den + p/q = (num (q/g) + p (den/g)) / (den (q/g)), g = gcd(den, q).
    mpz_gcd(g.get(), den.get(), q.get());
    mpz_divexact(cofactor.get(), q.get(), g.get());
    mpz_mul(num.get(), num.get(), cofactor.get());
    mpz_mul(den.get(), den.get(), cofactor.get());
    mpz_divexact(g.get(), den.get(), q.get());
    mpz_addmul(num.get(), p.get(), g.get());
  }
  rest = rest.subspan(count);
  return make_fraction(Rational::from_parts(num.get(), den.get()));
}

}  // namespace

PyResult py_min_max(std::span<const Value> args, bool is_max) {
  // The compiled code passes at least one argument; none is read as an empty sequence.
  if (args.size() != 1) return choose(std::vector<Value>(args.begin(), args.end()), is_max);
  auto candidates = py_iter_collect(args[0]);
  if (!candidates) return std::unexpected(candidates.error());
  return choose(std::move(*candidates), is_max);
}

PyResult py_min_max_key(const Value& iterable, const Value& key, bool is_max) {
  auto candidates = py_iter_collect(iterable);
  if (!candidates) return std::unexpected(candidates.error());
  if (candidates->empty()) return std::unexpected(empty_sequence_error());
  if (!key.is(ValueKind::Function)) return std::unexpected(type_error("object is not callable"));
  std::size_t best = 0;
  auto best_key = call_key(key, (*candidates)[0]);
  if (!best_key) return best_key;
  for (std::size_t c = 1; c < candidates->size(); ++c) {
    auto candidate_key = call_key(key, (*candidates)[c]);
    if (!candidate_key) return candidate_key;
    auto better = replaces(*best_key, *candidate_key, is_max);
    if (!better) return std::unexpected(better.error());
    if (*better) {
      best = c;
      best_key = std::move(candidate_key);
    }
  }
  return std::move((*candidates)[best]);
}

PyResult py_sorted(const Value& iterable, bool reverse) {
  auto items = py_iter_collect(iterable);
  if (!items) return std::unexpected(items.error());
  auto sorted = sorted_by(*items, *items, false);
  // Reversing the ascending result puts equal elements in the reverse of their input order,
  // where Python keeps it; callers rely on this order.
  if (sorted && reverse) std::ranges::reverse(seq_record(*sorted).items);
  return sorted;
}

PyResult py_sorted_key(const Value& iterable, const Value& key, bool reverse) {
  auto items = py_iter_collect(iterable);
  if (!items) return std::unexpected(items.error());
  if (!items->empty() && !key.is(ValueKind::Function)) return std::unexpected(type_error("object is not callable"));
  std::vector<Value> keys;
  keys.reserve(items->size());
  for (const Value& element : *items) {
    auto k = call_key(key, element);
    if (!k) return std::unexpected(k.error());
    keys.push_back(std::move(*k));
  }
  // With a key the comparison itself is inverted, so equal keys keep their input order.
  return sorted_by(*items, keys, reverse);
}

PyResult py_sum(const Value& iterable, const std::optional<Value>& start) {
  Value total = start ? *start : Value::int64(0);
  auto collected = py_iter_collect(iterable);
  if (!collected) return std::unexpected(collected.error());
  std::span<const Value> rest = *collected;
  // A Bool start does not take this run: sum([1, 2], True) is the Float 4.0.
  while (!rest.empty() && (total.is(ValueKind::Int) || total.is(ValueKind::BigInt)) &&
         is_integer_kind(rest.front().kind())) {
    auto next = py_add(total, rest.front());
    if (!next) return next;
    total = std::move(*next);
    rest = rest.subspan(1);
  }
  if (rest.empty()) return total;
  if (total.is(ValueKind::Fraction) || (is_exact_run_kind(total.kind()) && rest.front().is(ValueKind::Fraction))) {
    std::optional<Rational> converted = py_as_exact(total);
    auto run = exact_run_sum(*converted, rest);
    if (!run) return run;
    total = std::move(*run);
    if (rest.empty()) return total;
  }
  if (is_float_path_kind(total.kind()) &&
      std::ranges::all_of(rest, [](const Value& x) { return is_float_path_kind(x.kind()); }))
    return float_sum(total, rest);
  for (const Value& element : rest) {
    auto next = py_add(total, element);
    if (!next) return next;
    total = std::move(*next);
  }
  return total;
}

PyResult py_zip(std::span<const Value> args) {
  std::vector<std::vector<Value>> columns;
  columns.reserve(args.size());
  for (const Value& arg : args) {
    auto items = py_iter_collect(arg);
    if (!items) return std::unexpected(items.error());
    columns.push_back(std::move(*items));
  }
  std::size_t length = 0;
  if (!columns.empty())
    length = std::ranges::min(columns, {}, [](const std::vector<Value>& c) { return c.size(); }).size();
  std::vector<Value> rows;
  rows.reserve(length);
  for (std::size_t r = 0; r < length; ++r) {
    std::vector<Value> row;
    row.reserve(columns.size());
    for (auto& column : columns) row.push_back(std::move(column[r]));
    rows.push_back(make_tuple(std::move(row)));
  }
  return make_list(std::move(rows));
}

PyResult py_enumerate(const Value& iterable, std::int64_t start) {
  auto items = py_iter_collect(iterable);
  if (!items) return std::unexpected(items.error());
  std::vector<Value> pairs;
  pairs.reserve(items->size());
  for (std::size_t k = 0; k < items->size(); ++k) {
    std::int64_t index = 0;
    Value number;
    // Past the 64-bit range the index becomes a BigInt, as Python's integers do.
    if (!__builtin_add_overflow(start, static_cast<std::int64_t>(k), &index)) {
      number = Value::int64(index);
    } else {
      Mpz big(start);
      mpz_add_ui(big.get(), big.get(), static_cast<unsigned long>(k));
      number = int_normalise(std::move(big));
    }
    std::vector<Value> pair;
    pair.reserve(2);
    pair.push_back(std::move(number));
    pair.push_back(std::move((*items)[k]));
    pairs.push_back(make_tuple(std::move(pair)));
  }
  return make_list(std::move(pairs));
}

PyResult py_reversed(const Value& iterable) {
  auto items = py_iter_collect(iterable);
  if (!items) return std::unexpected(items.error());
  std::ranges::reverse(*items);
  return make_list(std::move(*items));
}

PyResult py_set(const Value& iterable) {
  auto items = py_iter_collect(iterable);
  if (!items) return std::unexpected(items.error());
  return make_set(unique_values(std::move(*items)));
}

PyResult py_range(std::int64_t start, std::int64_t stop, std::int64_t step) {
  if (step == 0) return std::unexpected(value_error("range() arg 3 must not be zero"));
  // The distance is taken in unsigned arithmetic: stop - start may not fit in 64 signed bits.
  std::uint64_t count = 0;
  if (step > 0 && start < stop)
    count = (static_cast<std::uint64_t>(stop) - static_cast<std::uint64_t>(start) - 1) / static_cast<std::uint64_t>(step) + 1;
  else if (step < 0 && start > stop)
    count = (static_cast<std::uint64_t>(start) - static_cast<std::uint64_t>(stop) - 1) / (0 - static_cast<std::uint64_t>(step)) + 1;
  if (count > kMaxBuildItems) return std::unexpected(beyond_size_limit());
  std::vector<Value> items;
  items.reserve(count);
  // Wrapping unsigned steps land exactly on each element, which lies between start and stop.
  auto at = static_cast<std::uint64_t>(start);
  for (std::uint64_t k = 0; k < count; ++k, at += static_cast<std::uint64_t>(step))
    items.push_back(Value::int64(static_cast<std::int64_t>(at)));
  return make_list(std::move(items));
}

PyResult py_iadd(const Value& left, const Value& right) {
  if (!left.is(ValueKind::List) || !(right.is(ValueKind::List) || right.is(ValueKind::Tuple)))
    return py_add(left, right);
  // The right side is collected before the left is written, so xs += xs doubles xs.
  auto tail = py_iter_collect(right);
  if (!tail) return std::unexpected(tail.error());
  SeqRecord& r = seq_record(left);
  ExclusiveBorrow borrow(r);
  if (!borrow.ok()) return std::unexpected(internal_error());
  if (tail->size() > kMaxBuildItems - std::min(r.items.size(), kMaxBuildItems))
    return std::unexpected(beyond_size_limit());
  r.items.insert(r.items.end(), std::make_move_iterator(tail->begin()), std::make_move_iterator(tail->end()));
  return left;
}

}  // namespace qv::py
