// The refusals of ill-posed eigenvector problems, each in words true of its input: an eigenvalue
// repeated exactly, and distinct eigenvalues closer together than the capability's tolerance for
// telling them apart, which says that it is the tolerance that refuses them.
#pragma once

#include <string_view>

#include "py/value.hpp"

namespace qv::la {

inline constexpr std::string_view kRepeatedEigenvalue =
    "A has a repeated eigenvalue, so its eigenvectors are not determined up to sign";
inline constexpr std::string_view kCloseEigenvalues =
    "A's eigenvalues are distinct, but two lie closer together than this capability's tolerance for telling "
    "eigenvalues apart (1e-8 times the largest eigenvalue magnitude), so its eigenvectors are not given";

// The refusal of a symmetric A whose eigenvalues the eigenvector compute does not tell apart:
// kRepeatedEigenvalue where A's exact characteristic polynomial has a repeated root, else
// kCloseEigenvalues.
py::PyResult la_refuse_unseparated_eigenvalues(const py::Value& A);

}  // namespace qv::la
