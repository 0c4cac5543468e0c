// How a check joins its float measures and its exact judge into one residual. The float measures
// judge an answer against the rounding of its own terms, which cannot confirm every right answer
// (rows 1e20 apart, x near 1e9); the exact judge measures it against the exact answer of the
// entries as read. Each policy is one rule, so that one claim meets one verdict in every check that
// follows it. The work limit (an Unsupported error of the float measures) is no verdict: it passes
// through as it is, and the exact judge is not asked.
#pragma once

#include <functional>

#include "py/error.hpp"
#include "py/value.hpp"

namespace qv::la {

// The exact judge: the residual of the answer against the exact one, asked only where a policy
// needs it.
using ExactJudge = std::function<py::PyResult()>;

// Whether the float measures confirm the answer: a residual the engine shows.
bool la_floats_confirm(const py::PyResult& floats);

// The float measures where they confirm the answer; elsewhere the exact judge alone. For a check
// whose float measures see every fault they pass.
py::PyResult la_floats_else_exact(py::PyResult floats, const ExactJudge& exact);

// The exact judge always judges: the larger of both where the float measures confirm the answer,
// the exact judge alone elsewhere (its error, where it fails, as it is). For a check whose float
// measures can pass a fault that the exact judge sees.
py::PyResult la_floats_and_exact(py::PyResult floats, const ExactJudge& exact);

}  // namespace qv::la
