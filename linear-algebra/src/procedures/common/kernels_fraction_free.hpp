// The fraction-free exact kernels: the fast paths of the kernels of kernels_exact.hpp, taken when
// every entry that the kernel reads is a Fraction and the shapes are regular. Each gives nothing
// (std::nullopt) for any other input, which then takes the classical kernel.
#pragma once

#include <cstdint>
#include <optional>

#include "py/value.hpp"

namespace qv::la {

std::optional<py::PyResult> la_compute_determinant_fraction_free(const py::Value& A);
std::optional<py::PyResult> la_compute_rref_fraction_free(const py::Value& A);
std::optional<py::PyResult> la_compute_rank_fraction_free(const py::Value& A);
std::optional<py::PyResult> la_solve_square_system_fraction_free(const py::Value& A, const py::Value& b);
std::optional<py::PyResult> la_invert_matrix_fraction_free(const py::Value& A);
// The same inverse with each entry a Float, rounded once from the unreduced quotient.
std::optional<py::PyResult> la_invert_matrix_to_floats_fraction_free(const py::Value& A);
std::optional<py::PyResult> la_multiply_matrices_fraction_free(const py::Value& A, const py::Value& B);

// The order of a power's products: la_power_matrix's repeated squaring or la_power_matrix_successive's.
enum class PowerOrder { Squaring, Successive };
std::optional<py::PyResult> la_power_matrix_fraction_free(const py::Value& A, std::int64_t k, PowerOrder order);

}  // namespace qv::la
