// Speed of the runtime core's operators: the Int and Float fast paths (with a count of heap and GMP
// allocations per operation, which must be zero), Fraction + and * with small and with 200-digit
// parts, and an exact 10 x 10 Gauss-Jordan inverse over Lists of Lists of Fractions.
#include <benchmark/benchmark.h>
#include <gmp.h>

#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "py/arith.hpp"
#include "py/records.hpp"
#include "py/work.hpp"

// ---- allocation counting ----------------------------------------------------------------------

// Every operator new of this program and every GMP allocation is counted, so that a benchmark can
// report its allocations per operation.
namespace {
std::uint64_t allocations = 0;
}  // namespace

// Out of line, so that the compiler does not pair the inlined malloc and free across the two.
[[gnu::noinline]] void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

void* gmp_allocate(std::size_t size) {
  ++allocations;
  return std::malloc(size);
}
void* gmp_reallocate(void* p, std::size_t, std::size_t size) {
  ++allocations;
  return std::realloc(p, size);
}
void gmp_free(void* p, std::size_t) { std::free(p); }

// Installed before main and before any GMP number exists, so every block GMP frees came from here.
const bool gmp_counted = [] {
  mp_set_memory_functions(gmp_allocate, gmp_reallocate, gmp_free);
  return true;
}();

using namespace qv::py;

void report_allocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs/op"] =
      benchmark::Counter(static_cast<double>(allocations - before), benchmark::Counter::kAvgIterations);
}

// ---- the fast paths ---------------------------------------------------------------------------

void BM_py_add_int(benchmark::State& state) {
  Value total = Value::int64(0);
  const Value step = Value::int64(3);
  std::uint64_t before = allocations;
  for (auto _ : state) {
    total = *py_add(total, step);
    benchmark::DoNotOptimize(total);
  }
  report_allocations(state, before);
}
BENCHMARK(BM_py_add_int);

void BM_py_add_float(benchmark::State& state) {
  Value total = Value::float64(0.0);
  const Value step = Value::float64(0.5);
  std::uint64_t before = allocations;
  for (auto _ : state) {
    total = *py_add(total, step);
    benchmark::DoNotOptimize(total);
  }
  report_allocations(state, before);
}
BENCHMARK(BM_py_add_float);

// ---- Fractions --------------------------------------------------------------------------------

Value fraction(std::string_view num, std::string_view den) {
  Mpz n, d;
  mpz_set_str(n.get(), std::string(num).c_str(), 10);
  mpz_set_str(d.get(), std::string(den).c_str(), 10);
  return make_fraction(Rational::from_parts(n.get(), d.get()));
}

std::string random_digits(std::mt19937_64& random, int digits) {
  std::string text(1, static_cast<char>('1' + random() % 9));
  for (int k = 1; k < digits; ++k) text += static_cast<char>('0' + random() % 10);
  return text;
}

// Operands are fixed and each result is released at once, as in an expression's temporaries.
template <PyResult (*Op)(const Value&, const Value&)>
void fraction_benchmark(benchmark::State& state, const Value& a, const Value& b) {
  std::uint64_t before = allocations;
  for (auto _ : state) benchmark::DoNotOptimize(Op(a, b));
  report_allocations(state, before);
}

void BM_fraction_add_small(benchmark::State& state) {
  fraction_benchmark<py_add>(state, fraction("355", "113"), fraction("-22", "7"));
}
BENCHMARK(BM_fraction_add_small);

void BM_fraction_mul_small(benchmark::State& state) {
  fraction_benchmark<py_mul>(state, fraction("355", "113"), fraction("-226", "7"));
}
BENCHMARK(BM_fraction_mul_small);

void BM_fraction_add_200_digits(benchmark::State& state) {
  std::mt19937_64 random(200);
  Value a = fraction(random_digits(random, 200), random_digits(random, 200));
  Value b = fraction(random_digits(random, 200), random_digits(random, 200));
  fraction_benchmark<py_add>(state, a, b);
}
BENCHMARK(BM_fraction_add_200_digits);

void BM_fraction_mul_200_digits(benchmark::State& state) {
  std::mt19937_64 random(201);
  Value a = fraction(random_digits(random, 200), random_digits(random, 200));
  Value b = fraction(random_digits(random, 200), random_digits(random, 200));
  fraction_benchmark<py_mul>(state, a, b);
}
BENCHMARK(BM_fraction_mul_200_digits);

// ---- an exact kernel --------------------------------------------------------------------------

// Element access, standing in for the subscripts of compiled code.
const Value& at(const Value& matrix, std::size_t r, std::size_t c) {
  return seq_record(seq_record(matrix).items[r]).items[c];
}

bool is_zero(const Value& v) {
  static const Value zero = Value::int64(0);
  return py_eq(v, zero);
}

// Gauss-Jordan on [A | I] written only with the operators, as a procedure would: the pivot is the
// first non-zero entry of the column, the pivot row is divided through, and every other row has
// its multiple of the pivot row subtracted. Returns the right half (A's inverse), or an error.
PyResultOf<Value> gauss_jordan_inverse(const Value& a) {
  const std::size_t n = seq_record(a).items.size();
  std::vector<Value> rows;
  for (std::size_t r = 0; r < n; ++r) {
    std::vector<Value> row = seq_record(seq_record(a).items[r]).items;
    row.resize(2 * n);  // room for the identity's columns
    for (std::size_t c = 0; c < n; ++c) row[n + c] = Value::int64(r == c ? 1 : 0);
    rows.push_back(make_list(std::move(row)));
  }
  Value m = make_list(std::move(rows));
  std::vector<Value>& mr = seq_record(m).items;
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    while (pivot < n && is_zero(at(m, pivot, col))) ++pivot;
    if (pivot == n) return std::unexpected(value_error("singular"));
    std::swap(mr[pivot], mr[col]);
    const Value p = at(m, col, col);
    std::vector<Value> scaled;
    for (std::size_t c = 0; c < 2 * n; ++c) {
      auto q = py_truediv(at(m, col, c), p);
      if (!q) return std::unexpected(q.error());
      scaled.push_back(std::move(*q));
    }
    mr[col] = make_list(std::move(scaled));
    for (std::size_t r = 0; r < n; ++r) {
      if (r == col) continue;
      const Value factor = at(m, r, col);
      if (is_zero(factor)) continue;
      std::vector<Value> updated;
      for (std::size_t c = 0; c < 2 * n; ++c) {
        auto product = py_mul(factor, at(m, col, c));
        if (!product) return std::unexpected(product.error());
        auto difference = py_sub(at(m, r, c), *product);
        if (!difference) return std::unexpected(difference.error());
        updated.push_back(std::move(*difference));
      }
      mr[r] = make_list(std::move(updated));
    }
  }
  std::vector<Value> inverse;
  for (std::size_t r = 0; r < n; ++r) {
    const std::vector<Value>& row = seq_record(mr[r]).items;
    inverse.push_back(make_list(std::vector<Value>(row.begin() + static_cast<std::ptrdiff_t>(n), row.end())));
  }
  return make_list(std::move(inverse));
}

constexpr std::size_t kOrder = 10;

Value hilbert_matrix() {
  std::vector<Value> rows;
  for (std::size_t r = 0; r < kOrder; ++r) {
    std::vector<Value> row;
    for (std::size_t c = 0; c < kOrder; ++c) {
      Mpz one(1), den(static_cast<std::int64_t>(r + c + 1));
      row.push_back(make_fraction(Rational::from_parts(one.get(), den.get())));
    }
    rows.push_back(make_list(std::move(row)));
  }
  return make_list(std::move(rows));
}

// Entries with three decimals in [-9.999, 9.999], as Fractions k/1000 (reduced).
Value decimal_matrix() {
  std::mt19937_64 random(1000);
  std::uniform_int_distribution<std::int64_t> thousandths(-9999, 9999);
  std::vector<Value> rows;
  for (std::size_t r = 0; r < kOrder; ++r) {
    std::vector<Value> row;
    for (std::size_t c = 0; c < kOrder; ++c) {
      Mpz k(thousandths(random)), thousand(1000);
      row.push_back(make_fraction(Rational::from_parts(k.get(), thousand.get())));
    }
    rows.push_back(make_list(std::move(row)));
  }
  return make_list(std::move(rows));
}

void inverse_benchmark(benchmark::State& state, const Value& a, std::int64_t corner) {
  auto check = gauss_jordan_inverse(a);
  if (!check) {
    state.SkipWithError("the inverse failed");
    return;
  }
  // The Hilbert inverse has integer entries; its corner is n^2.
  if (corner != 0 && !py_eq(at(*check, 0, 0), Value::int64(corner))) {
    state.SkipWithError("wrong inverse");
    return;
  }
  std::uint64_t steps = work_steps(), before = allocations;
  for (auto _ : state) benchmark::DoNotOptimize(gauss_jordan_inverse(a));
  state.counters["ops/inverse"] =
      benchmark::Counter(static_cast<double>(work_steps() - steps), benchmark::Counter::kAvgIterations);
  report_allocations(state, before);
}

void BM_gauss_jordan_hilbert_10(benchmark::State& state) {
  inverse_benchmark(state, hilbert_matrix(), static_cast<std::int64_t>(kOrder * kOrder));
}
BENCHMARK(BM_gauss_jordan_hilbert_10)->Unit(benchmark::kMicrosecond);

void BM_gauss_jordan_decimals_10(benchmark::State& state) {
  inverse_benchmark(state, decimal_matrix(), 0);
}
BENCHMARK(BM_gauss_jordan_decimals_10)->Unit(benchmark::kMicrosecond);

}  // namespace
