// The eigenvalue capabilities: the spectrum of a general matrix, symmetric eigenvalues and
// eigenvectors, power and inverse iteration (eigenvalues.cpp), and the exact decisions: eigenvalues
// of a 2 x 2 matrix (eigenvalues_2x2.cpp), the characteristic polynomial (characteristic_polynomial.cpp)
// and positive definiteness (positive_definiteness.cpp).
// Each compute takes the input A in the pack's order and answers a dict of its outputs or the refusal.
#pragma once

#include <span>
#include <string_view>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kSingularForInverseIteration =
    "A is singular: its smallest eigenvalue is 0 and A cannot be inverted";

// A -> {"eigenvalues": canonical QR spectrum, "spectral_radius": its largest modulus}. The check wants
// the claim already in canonical form, then power sums and the radius against the claim.
py::PyResult la_general_eigenvalues_compute(std::span<const py::Value> inputs);
pack::NativeResult la_general_eigenvalues_check(py::PyResult computed, const pack::InputMap& inputs);

// Symmetric A -> {"eigenvalues": Jacobi eigenvalues, ascending}; checked by order and power sums.
py::PyResult la_symmetric_eigenvalues_compute(std::span<const py::Value> inputs);
pack::NativeResult la_symmetric_eigenvalues_check(py::PyResult computed, const pack::InputMap& inputs);

// Symmetric A with distinct eigenvalues -> {"eigenvalues": ascending, "eigenvectors": unit, sign-fixed
// rows in the same order}; eigenvalues within 1e-8 max(1, largest magnitude) are kRepeatedEigenvalue.
py::PyResult la_symmetric_eigenvectors_compute(std::span<const py::Value> inputs);
pack::NativeResult la_symmetric_eigenvectors_check(py::PyResult computed, const pack::InputMap& inputs);

// A -> {"eigenvalue", "eigenvector"} of largest (power) or smallest (inverse) modulus; inverse
// iteration refuses an exactly singular A with kSingularForInverseIteration before any float work.
py::PyResult la_power_iteration_compute(std::span<const py::Value> inputs);
pack::NativeResult la_power_iteration_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_inverse_iteration_compute(std::span<const py::Value> inputs);
pack::NativeResult la_inverse_iteration_check(py::PyResult computed, const pack::InputMap& inputs);

// 2 x 2 A -> {"lambda1", "lambda2"}: two Floats ascending, or a Complex pair with the positive
// imaginary part first; the kind decided on the exact discriminant. Checked by Vieta's relations.
py::PyResult la_eigenvalues_2x2_compute(std::span<const py::Value> inputs);
pack::NativeResult la_eigenvalues_2x2_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_check_eigenvalue_pair(const py::Value& inputs, const py::Value& outputs);

// A -> {"coefficients": [1, c1, ..., cn]} of det(l I - A) by Faddeev-LeVerrier, exact; checked by
// Newton's identities on the exact traces of the powers of A.
py::PyResult la_characteristic_polynomial_compute(std::span<const py::Value> inputs);
pack::NativeResult la_characteristic_polynomial_check(py::PyResult computed, const pack::InputMap& inputs);
py::PyResult la_check_characteristic_coefficients(const py::Value& inputs, const py::Value& outputs);

// Symmetric A -> {"positive_definite": every leading minor > 0, "leading_minors": D1 .. Dn}, exact;
// checked by a second run.
py::PyResult la_positive_definiteness_compute(std::span<const py::Value> inputs);
pack::NativeResult la_positive_definiteness_check(py::PyResult computed, const pack::InputMap& inputs);

}  // namespace qv::la
