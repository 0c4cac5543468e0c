// Balancing by powers of two. The sweeps work on the entries' fractions and binary exponents, never
// on scaled copies of them, so that an entry made tiny in one sweep is not lost for the next; the
// balanced matrix is formed once at the end, each entry by one power of two. Nothing here is a runtime
// operator: balancing costs no work steps, and a matrix left as it is counts only its own steps.
#include "procedures/eigen/kernels_eigen_balance.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "libm/libm.hpp"
#include "procedures/eigen/eigen_scaling.hpp"
#include "exact/float_range.hpp"
#include "py/iter.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace {

using py::PyResultOf;
using py::Value;

// A nonnegative number f 2^e with f in [1/2, 1), or 0 (f = 0): the size of any sum of squares of
// entries, however far apart their exponents.
struct Wide {
  double f = 0.0;
  std::int64_t e = 0;
};

Wide wide_of(double x) {
  const int e = la_binary_exponent(x);
  return {la_times_power_of_two(std::fabs(x), -e), e};
}

Wide normalised(double f, std::int64_t e) {
  Wide w = wide_of(f);
  if (w.f != 0.0) w.e += e;
  return w;
}

// x 2^k, rounded once (exact wherever the result is a normal float); k is clamped to the span
// beyond which every double gives 0 or infinity anyway.
double shifted(double x, std::int64_t k) {
  constexpr std::int64_t kSpan = float_range::kWidestExponentSpan;
  return la_times_power_of_two(x, static_cast<int>(std::clamp(k, -kSpan, kSpan)));
}

// x 2^k as read (la_as_read_times_power_of_two): a subnormal entry scaled up keeps the digits it
// was typed with (a typed 1e-320 is 10^-320, where its float holds 9.99989e-321, which moved the
// eigenvalues +-1e-160 i of [[0, -1], [1e-320, 0]] by 6e-6 of themselves); a normal one is the
// same float as x scaled.
double as_read_shifted(double x, std::int64_t k) {
  constexpr std::int64_t kSpan = float_range::kWidestExponentSpan;
  return la_as_read_times_power_of_two(x, static_cast<int>(std::clamp(k, -kSpan, kSpan)));
}

bool has_subnormal(std::span<const double> entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [](double x) { return x != 0.0 && std::fabs(x) < float_range::kSmallestNormal; });
}

// The balanced matrix: entry (i, j) is a_ij 2^(k_i - k_j - e), each rounded at most once.
Value as_read_shifted(std::span<const double> entries, std::size_t n, const std::vector<int>& k, int e) {
  std::vector<Value> rows;
  rows.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::vector<Value> row;
    row.reserve(n);
    for (std::size_t j = 0; j < n; ++j)
      row.push_back(Value::float64(as_read_shifted(entries[i * n + j], std::int64_t{k[i]} - k[j] - e)));
    rows.push_back(py::make_list(std::move(row)));
  }
  return py::make_list(std::move(rows));
}

Wide sum(Wide a, Wide b) {
  if (a.f == 0.0) return b;
  if (b.f == 0.0) return a;
  const std::int64_t top = std::max(a.e, b.e);
  return normalised(shifted(a.f, a.e - top) + shifted(b.f, b.e - top), top);
}

Wide times(Wide a, double factor) { return a.f == 0.0 ? a : normalised(a.f * factor, a.e); }

Wide times_two_to(Wide a, std::int64_t k) { return a.f == 0.0 ? a : Wide{a.f, a.e + k}; }

Wide root(Wide a) {
  if (a.f == 0.0) return a;
  // sqrt(f 2^e) = sqrt(f 2^(e mod 2)) 2^(e div 2), with e mod 2 taken as 0 or 1.
  const std::int64_t odd = a.e & 1;
  return normalised(libm::libm_sqrt(odd ? 2.0 * a.f : a.f), (a.e - odd) / 2);
}

bool less(Wide a, Wide b) {
  if (a.f == 0.0 || b.f == 0.0) return b.f != 0.0;
  return a.e != b.e ? a.e < b.e : a.f < b.f;
}

// The sweep bound: the balancing converges in a handful of sweeps; a matrix still changing after
// this many keeps the similarity reached so far, which is as exact as any other.
constexpr int kMaxSweeps = 100;
// A rescaling must lower the row's and column's norms together by this factor to be made.
constexpr double kImprovement = 0.95;

}  // namespace

std::vector<int> la_balance_exponents(std::span<const double> entries, std::size_t n) {
  std::vector<Wide> sizes;
  sizes.reserve(entries.size());
  for (double x : entries) sizes.push_back(wide_of(x));
  std::vector<std::int64_t> k(n, 0);
  // The 2-norm of row i (along = true) or column i of the matrix balanced by k so far.
  const auto norm = [&](std::size_t i, bool along) {
    Wide squares;
    for (std::size_t j = 0; j < n; ++j) {
      const Wide a = along ? sizes[i * n + j] : sizes[j * n + i];
      const std::int64_t shift = along ? k[i] - k[j] : k[j] - k[i];
      squares = sum(squares, normalised(a.f * a.f, 2 * (a.e + shift)));
    }
    return root(squares);
  };
  for (int sweep = 0; sweep < kMaxSweeps; ++sweep) {
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      Wide c = norm(i, false);
      Wide r = norm(i, true);
      if (c.f == 0.0 || r.f == 0.0) continue;
      const Wide before = sum(c, r);
      // Column i grows by 2^t and row i shrinks by 2^-t until the two are within a factor 2.
      std::int64_t t = 0;
      while (less(c, times_two_to(r, -1))) {
        c = times_two_to(c, 1);
        r = times_two_to(r, -1);
        ++t;
      }
      while (!less(times_two_to(c, -1), r)) {
        c = times_two_to(c, -1);
        r = times_two_to(r, 1);
        --t;
      }
      if (t == 0 || !less(sum(c, r), times(before, kImprovement))) continue;
      k[i] -= t;
      changed = true;
    }
    if (!changed) break;
  }
  const auto [low, high] = std::minmax_element(k.begin(), k.end());
  std::vector<int> exponents(n, 0);
  if (n == 0 || *high - *low <= kBalancingSpread) return exponents;
  for (std::size_t i = 0; i < n; ++i) exponents[i] = static_cast<int>(k[i]);
  return exponents;
}

IsolatedEigenvalues la_isolate_eigenvalues(std::span<const double> entries, std::size_t n) {
  IsolatedEigenvalues split;
  split.block.resize(n);
  for (std::size_t i = 0; i < n; ++i) split.block[i] = i;
  // Whether row (along = true) or column i is 0 off the diagonal within the remaining block.
  const auto bare = [&](std::size_t i, bool along) {
    return std::all_of(split.block.begin(), split.block.end(), [&](std::size_t j) {
      return j == i || (along ? entries[i * n + j] : entries[j * n + i]) == 0.0;
    });
  };
  for (bool found = true; found && !split.block.empty();) {
    found = false;
    for (bool along : {true, false}) {
      const auto at = std::find_if(split.block.begin(), split.block.end(), [&](std::size_t i) { return bare(i, along); });
      if (at == split.block.end()) continue;
      split.isolated.push_back(*at);
      split.block.erase(at);
      found = true;
      break;
    }
  }
  return split;
}

PyResultOf<BalancedMatrix> la_balance_matrix(const Value& A) {
  QV_TRY(rows, py::py_iter_collect(A));
  const std::size_t n = rows.size();
  std::vector<double> entries;
  entries.reserve(n * n);
  for (const Value& row : rows) {
    QV_TRY(items, py::py_iter_collect(row));
    for (const Value& x : items) {
      QV_TRY(f, py::py_float(x));
      entries.push_back(f.float_value());
    }
  }
  if (entries.size() != n * n) {
    QV_TRY(e, eigen_scaling::largest_exponent(A));
    QV_TRY(scaled, eigen_scaling::scaled_matrix(A, -e));
    return BalancedMatrix{std::move(scaled), std::vector<int>(n, 0), e};
  }
  std::vector<int> k = la_balance_exponents(entries, n);
  if (std::all_of(k.begin(), k.end(), [](int x) { return x == 0; })) {
    QV_TRY(e, eigen_scaling::largest_exponent(A));
    if (!has_subnormal(entries)) {
      QV_TRY(scaled, eigen_scaling::scaled_matrix(A, -e));
      return BalancedMatrix{std::move(scaled), std::move(k), e};
    }
    return BalancedMatrix{as_read_shifted(entries, n, k, e), std::move(k), e};
  }
  // The binary exponent of the largest balanced entry, found from the exponents alone: the balanced
  // entries are formed only once e is known, so each is rounded at most once.
  bool any = false;
  Wide largest;
  std::int64_t largest_exponent = 0;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const Wide a = wide_of(entries[i * n + j]);
      if (a.f == 0.0) continue;
      const std::int64_t exponent = a.e + k[i] - k[j];
      if (!any || exponent > largest_exponent || (exponent == largest_exponent && a.f > largest.f)) {
        largest = a;
        largest_exponent = exponent;
        any = true;
      }
    }
  // f in [1/2, 1): 2^(exponent - 1) <= |entry| < 2^exponent.
  const int e = eigen_scaling::scaling_exponent(static_cast<int>(largest_exponent - 1));
  Value balanced = as_read_shifted(entries, n, k, e);
  return BalancedMatrix{std::move(balanced), std::move(k), e};
}

}  // namespace qv::la
