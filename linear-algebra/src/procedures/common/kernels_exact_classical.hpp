// The exact kernels written on the runtime's values, one counted operator per arithmetic step: the
// reference for the fraction-free kernels and the path of every input those do not take. Each has
// the contract of the kernel of the same name without the suffix (kernels_exact.hpp).
#pragma once

#include <cstdint>

#include "py/value.hpp"

namespace qv::la {

py::PyResult la_compute_determinant_classical(const py::Value& A);
py::PyResult la_compute_rref_classical(const py::Value& A);
py::PyResult la_compute_rank_classical(const py::Value& A);
py::PyResult la_solve_square_system_classical(const py::Value& A, const py::Value& b);
py::PyResult la_invert_matrix_classical(const py::Value& A);
py::PyResult la_multiply_matrices_classical(const py::Value& A, const py::Value& B);
py::PyResult la_power_matrix_classical(const py::Value& A, std::int64_t k);
py::PyResult la_power_matrix_successive_classical(const py::Value& A, std::int64_t k);

}  // namespace qv::la
