// The arithmetic operators + - * / and unary -, over the number tower (Int, BigInt, Fraction,
// Float, Complex) with Python's results, plus text and sequence concatenation and repetition.
#pragma once

#include <span>
#include <vector>

#include "py/convert.hpp"

namespace qv::py {

PyResult py_add(const Value& a, const Value& b);
PyResult py_sub(const Value& a, const Value& b);
PyResult py_mul(const Value& a, const Value& b);
PyResult py_truediv(const Value& a, const Value& b);
PyResult py_neg(const Value& a);

// The first of equal elements under py_eq, in first-seen order (quadratic, no hashing).
std::vector<Value> unique_values(std::vector<Value> values);

// The Euclidean norm of the absolute values `values`, given their maximum and whether any input
// was NaN (left out of the maximum). Correctly rounded in nearly all cases.
double vector_norm(std::span<const double> values, bool found_nan, double max);

}  // namespace qv::py
