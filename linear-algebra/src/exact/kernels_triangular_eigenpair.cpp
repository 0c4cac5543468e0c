// The triangular eigenpair in exact rationals: the diagonal entries are compared and the eigenvector
// found by substitution exactly, so the answer is the nearest float of the exact one entry by entry.
#include "exact/kernels_triangular_eigenpair.hpp"

#include <cstddef>

#include "py/exact.hpp"

namespace qv::la {
namespace {

using py::Rational;

bool is_upper(const ExactRows& T) {
  for (std::size_t i = 0; i < T.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (!T[i][j].is_zero()) return false;
  return true;
}

bool is_lower(const ExactRows& T) {
  for (std::size_t i = 0; i < T.size(); ++i)
    for (std::size_t j = i + 1; j < T.size(); ++j)
      if (!T[i][j].is_zero()) return false;
  return true;
}

}  // namespace

std::optional<TriangularEigenpair> la_triangular_extreme_eigenpair(const ExactRows& T, bool is_max, double gap) {
  const std::size_t n = T.size();
  if (n < 2) return std::nullopt;
  for (const auto& row : T)
    if (row.size() != n) return std::nullopt;
  const bool upper = is_upper(T);
  if (!upper && !is_lower(T)) return std::nullopt;
  // The extreme modulus, the first among equals, and the next one.
  std::size_t k = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const int c = compare(T[i][i].abs(), T[k][k].abs());
    if (is_max ? c > 0 : c < 0) k = i;
  }
  std::optional<Rational> next;
  for (std::size_t i = 0; i < n; ++i) {
    if (i == k) continue;
    const Rational m = T[i][i].abs();
    if (!next || (is_max ? compare(m, *next) > 0 : compare(m, *next) < 0)) next = m;
  }
  const Rational top = T[k][k].abs();
  const Rational larger = compare(top, *next) > 0 ? top : *next;
  auto tolerance = py::float_as_ratio(gap);
  if (!tolerance) return std::nullopt;
  TriangularEigenpair out;
  if (compare((top - *next).abs(), *tolerance * larger) <= 0) return out;
  // (T - d I) v = 0 with v_k = 1: the entries on the far side of k are 0, the others follow by
  // substitution towards the near end; no other diagonal entry equals d, whose modulus is apart.
  const Rational& d = T[k][k];
  std::vector<Rational> v(n);
  v[k] = Rational(1);
  if (upper) {
    for (std::size_t i = k; i-- > 0;) {
      Rational sum;
      for (std::size_t j = i + 1; j <= k; ++j) sum = sum + T[i][j] * v[j];
      v[i] = -sum / (T[i][i] - d);
    }
  } else {
    for (std::size_t i = k + 1; i < n; ++i) {
      Rational sum;
      for (std::size_t j = k; j < i; ++j) sum = sum + T[i][j] * v[j];
      v[i] = -sum / (T[i][i] - d);
    }
  }
  Rational largest;
  for (const Rational& x : v)
    if (compare(x.abs(), largest) > 0) largest = x.abs();
  out.separated = true;
  out.eigenvalue = d.to_double();
  for (const Rational& x : v) out.direction.push_back((x / largest).to_double());
  return out;
}

}  // namespace qv::la
