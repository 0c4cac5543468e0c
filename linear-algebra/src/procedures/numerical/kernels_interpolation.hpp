// The exact sums of the interpolation capabilities over a table already made exact: the divided
// differences, the Lagrange form and Neville's recurrence at a point. Each plain name takes the
// fraction-free path when every value is a Fraction and the abscissas are distinct (and not mostly
// decimal scale apart, as 1e290 beside 1e307), and the
// value-level form (one counted operator per arithmetic step) for anything else.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "py/value.hpp"

namespace qv::la {

// la_float_answers of the List of f[x0], f[x0,x1], ..., f[x0..x(n-1)] of the points (xs[i], ys[i])
// for the output `symbol`: the Floats, or the refusal of an answer beyond the floats. xs and ys are
// of one length n >= 1.
py::PyResult la_divided_differences_float_answers(const std::vector<py::Value>& xs, const std::vector<py::Value>& ys,
                                                  std::string_view symbol);

// la_float_answers of sum_i ys[i] prod_(j != i) (t - xs[j]) / (xs[i] - xs[j]) for the output `symbol`.
py::PyResult la_lagrange_sum_float_answer(const std::vector<py::Value>& xs, const std::vector<py::Value>& ys,
                                          const py::Value& t, std::string_view symbol);

// Neville's value at t of the interpolant through (xs[i], ys[i]), as a Float. Fewer ys than xs, or
// none, fail with the runtime's index error.
py::PyResult la_neville_value(const std::vector<py::Value>& xs, const std::vector<py::Value>& ys, const py::Value& t);

// The value-level forms, the fallback of the plain names and the tests' reference, with the steps
// they count:
// the divided differences column by column, the first ys[0] itself, one -, - and / per entry;
py::PyResultOf<std::vector<py::Value>> la_divided_differences_classical(const std::vector<py::Value>& xs,
                                                                        const std::vector<py::Value>& ys);
// the Lagrange sum from Fraction(0), for each i a product from Fraction(1) of one -, -, / and * per
// j != i, then one * and one +=;
py::PyResult la_lagrange_sum_classical(const std::vector<py::Value>& xs, const std::vector<py::Value>& ys,
                                       const py::Value& t);
// Neville's p[i] = ((t - xs[i+k]) p[i] + (xs[i] - t) p[i+1]) / (xs[i] - xs[i+k]) for k = 1 .. n-1
// and ascending i, seven operators each, p[0] rounded at the end.
py::PyResult la_neville_value_classical(const std::vector<py::Value>& xs, const std::vector<py::Value>& ys,
                                        const py::Value& t);

// The fraction-free paths: nothing (std::nullopt) for an input they do not take (another kind than
// Fraction, lengths that differ, no point, two equal abscissas, abscissas whose differences are
// mostly powers of ten), which the classical form then takes.
// The exact ones give the classical forms' Fractions; the rounded ones round each answer from its
// unreduced quotient and reduce it only for the refusals, which read the exact values.
std::optional<py::PyResultOf<std::vector<py::Value>>> la_divided_differences_fraction_free(
    const std::vector<py::Value>& xs, const std::vector<py::Value>& ys);
std::optional<py::PyResult> la_divided_differences_float_answers_fraction_free(const std::vector<py::Value>& xs,
                                                                               const std::vector<py::Value>& ys,
                                                                               std::string_view symbol);
std::optional<py::PyResult> la_lagrange_sum_fraction_free(const std::vector<py::Value>& xs,
                                                          const std::vector<py::Value>& ys, const py::Value& t);
std::optional<py::PyResult> la_lagrange_sum_float_answer_fraction_free(const std::vector<py::Value>& xs,
                                                                       const std::vector<py::Value>& ys,
                                                                       const py::Value& t, std::string_view symbol);
std::optional<py::PyResult> la_neville_value_fraction_free(const std::vector<py::Value>& xs,
                                                           const std::vector<py::Value>& ys, const py::Value& t);

}  // namespace qv::la
