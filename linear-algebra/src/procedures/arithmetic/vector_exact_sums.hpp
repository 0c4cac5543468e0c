// The exact sums that the vector measures take over whole vectors as read (Int, BigInt and Float
// entries), each entry at the exact value la_make_exact gives it: the dot product, the squared
// distance, the sum of magnitudes and the largest magnitude, each in a fast form and a term-by-term
// form (`_by_terms`) under one contract.
//
// The term-by-term form makes the entries' Fractions, forms every term and adds them from
// Fraction(0) as the runtime does. The fast form, taken when every entry is an Int or a Float,
// holds each entry as a machine integer times a power of ten (the digits of its shortest decimal),
// adds the terms as whole numbers per power of ten in 128-bit words, and reduces once at the end.
// A sum of exact values does not depend on how it is formed, so both give the same reduced
// Fraction. The fast form charges the steps the term-by-term form counts (one per product or
// difference, one per addition, one per comparison), in the same order, so the work count and the
// point where the work limit refuses are the same too.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "py/value.hpp"

namespace qv::la::vector_access {

// digits x 10^exponent, the exact value la_make_exact gives an Int or a finite Float; a zero is
// 0 x 10^0. A Float's shortest decimal has at most 17 digits, so its digits fit with room to spare.
struct MachineDecimal {
  std::int64_t digits = 0;
  int exponent = 0;
};

// A vector with, when every entry is an Int or a finite Float, its entries read once as the fast
// forms take them, for a caller that takes several sums over the same vectors; without them (a
// BigInt entry, or no List or Tuple) every sum takes its term-by-term form.
class DecimalEntries {
 public:
  explicit DecimalEntries(py::Value vector);
  const py::Value& vector() const { return vector_; }
  const std::vector<MachineDecimal>* decimals() const { return decimals_ ? &*decimals_ : nullptr; }

 private:
  py::Value vector_;
  std::optional<std::vector<MachineDecimal>> decimals_;
};

// The exact sum of a_i b_i over zip(a, b) from Fraction(0), a and b the exact entries of u and v
// of the same length: 2n steps.
py::PyResult exact_dot_of(const py::Value& u, const py::Value& v);
py::PyResult exact_dot_of(const DecimalEntries& u, const DecimalEntries& v);
py::PyResult exact_dot_of_by_terms(const py::Value& u, const py::Value& v);

// The exact sum of (a_i - b_i) ** 2 over zip(a, b) from Fraction(0): 2n steps.
py::PyResult exact_squared_distance_of(const py::Value& p, const py::Value& r);
py::PyResult exact_squared_distance_of_by_terms(const py::Value& p, const py::Value& r);

// sum(abs(a_i)) of the exact entries, a Fraction: n steps.
py::PyResult exact_magnitude_sum_of(const py::Value& v);
py::PyResult exact_magnitude_sum_of_by_terms(const py::Value& v);

// float(max(abs(a_i))) of the exact entries, v not empty: n - 1 steps. Rounding to the nearest
// float keeps order, so the fast form takes the largest of the rounded magnitudes.
py::PyResult largest_magnitude_of(const py::Value& v);
py::PyResult largest_magnitude_of_by_terms(const py::Value& v);

// [float(t * a_i)] for the exact entries a_i of v and an exact t (a Fraction or an integer):
// n steps. The fast form rounds each product once from its unreduced parts.
py::PyResult exact_multiples_of(const py::Value& t, const py::Value& v);
py::PyResult exact_multiples_of(const py::Value& t, const DecimalEntries& v);
py::PyResult exact_multiples_of_by_terms(const py::Value& t, const py::Value& v);

}  // namespace qv::la::vector_access
