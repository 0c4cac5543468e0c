// The sparse-matrix capabilities: dense matrices from CSR arrays, the CSR matrix-vector product, and
// the compressed sparse row and column forms of a dense matrix. Compressed arrays are (data,
// indices, indptr): line k (a row in CSR, a column in CSC) holds data[indptr[k]:indptr[k+1]] at the
// positions indices[indptr[k]:indptr[k+1]]; indptr starts at 0, never decreases and ends at
// len(data). The canonical form stores no zero and keeps the indices of each line increasing.
#pragma once

#include <span>
#include <string_view>

#include "pack/native.hpp"
#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kNcolsRange = "ncols must be a whole number from 1 to 50";
inline constexpr std::string_view kInconsistentCsr =
    "inconsistent CSR arrays: indptr must start at 0, never decrease and end at len(data) = len(indices)";
inline constexpr std::string_view kCsrIndexRange =
    "every index must be a whole number from 0 to ncols - 1 (at most 50 rows)";

// data, indices, indptr, ncols -> {"dense": rows of Floats}; duplicates summed exactly. The one
// reader and validator of CSR arrays: sparse_matvec passes len(x) as ncols, so both capabilities
// refuse bad arrays with the same messages in the same order.
py::PyResult la_csr_to_dense_compute(std::span<const py::Value> inputs);
pack::NativeResult la_csr_to_dense_check(py::PyResult computed, const pack::InputMap& inputs);

// data, indices, indptr, x -> {"product": A x}, exact row sums rounded once.
py::PyResult la_sparse_matvec_compute(std::span<const py::Value> inputs);
pack::NativeResult la_sparse_matvec_check(py::PyResult computed, const pack::InputMap& inputs);

// A and the direction (a Bool, true for rows) -> {"data", "indices", "indptr", "nnz", "density"} in
// canonical form; A at most 50 x 50.
py::PyResult la_compress_sparse(const py::Value& A, const py::Value& by_rows);
py::PyResult la_csr_format_compute(std::span<const py::Value> inputs);
py::PyResult la_csc_format_compute(std::span<const py::Value> inputs);
pack::NativeResult la_csr_format_check(py::PyResult computed, const pack::InputMap& inputs);
pack::NativeResult la_csc_format_check(py::PyResult computed, const pack::InputMap& inputs);

// The dense matrix of compressed lines: line_count lines of line_length 0.0s plus the stored
// values (repeated positions summed), the lines as rows (by_rows true) or as columns. The caller
// has checked that every index lies in 0 .. line_length - 1.
py::PyResult la_expand_sparse(const py::Value& data, const py::Value& indices, const py::Value& indptr,
                              const py::Value& line_count, const py::Value& line_length, const py::Value& by_rows);

}  // namespace qv::la
