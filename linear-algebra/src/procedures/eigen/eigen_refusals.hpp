// The refusals of ill-posed eigenvector problems, each in words true of its input: a tolerance in
// floats refuses eigenvalues that are only close, and the sentence then says so rather than that
// they are equal.
#pragma once

#include <string_view>

#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kCloseEigenvalues =
    "A's eigenvalues are distinct, but two lie too close together to separate in floating point, so "
    "its eigenvectors cannot be determined";

// The refusal of a symmetric A whose eigenvalues the eigenvector compute cannot tell apart:
// kRepeatedEigenvalue where A's exact characteristic polynomial has a repeated root, else
// kCloseEigenvalues.
py::PyResult la_refuse_unseparated_eigenvalues(const py::Value& A);

}  // namespace qv::la
