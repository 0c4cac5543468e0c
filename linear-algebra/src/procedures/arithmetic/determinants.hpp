// The determinant capabilities: the 2 x 2 and 3 x 3 closed formulas and general elimination (one
// shared check against elimination), minors and cofactors, and the adjugate. All arithmetic is exact
// over Fractions; every answered number is converted to a Float once, at the end.
#pragma once

#include <cstdint>
#include <span>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

// Each compute takes its declared inputs in the pack's order and answers a dict of its outputs, or a
// Value error whose text is one of the capability's conditions.

// inputs: A. {"det": ad - bc}.
py::PyResult la_determinant_2x2_compute(std::span<const py::Value> inputs);
// inputs: A. {"det": the rule of Sarrus}.
py::PyResult la_determinant_3x3_compute(std::span<const py::Value> inputs);
// inputs: A. {"det": elimination with partial pivoting}, A square and at most MAX_DIM rows.
py::PyResult la_determinant_compute(std::span<const py::Value> inputs);
// The check of all three determinant computes: the claimed "det" against the exact determinant of
// input A computed afresh by elimination, so the closed formulas are verified by another method.
pack::NativeResult la_determinant_check(py::PyResult computed, const pack::InputMap& inputs);

// inputs: A, i, j (1-based). {"minor": M_ij, "cofactor": (-1)^(i+j) M_ij}.
py::PyResult la_minor_cofactor_compute(std::span<const py::Value> inputs);
pack::NativeResult la_minor_cofactor_check(py::PyResult computed, const pack::InputMap& inputs);

// inputs: A, square and at most 7 x 7 (n^2 eliminations, none shared). {"adjugate": rows of Floats}.
py::PyResult la_adjugate_compute(std::span<const py::Value> inputs);
pack::NativeResult la_adjugate_check(py::PyResult computed, const pack::InputMap& inputs);

// The exact determinant of the square matrix of Fractions `A` without row `row` and column `column`
// (0-based). Unchecked: the callers pass at least 2 x 2 and indices below n. A is not changed.
py::PyResult la_compute_minor(const py::Value& A, std::int64_t row, std::int64_t column);

}  // namespace qv::la
