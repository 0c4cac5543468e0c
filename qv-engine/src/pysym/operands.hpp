// The symbolic path of + - * / and **: taken whenever either operand is an Expr or a Poly.
#pragma once

#include <optional>
#include <string_view>

#include "py/value.hpp"

namespace qv::pysym {

// The result (an Expr or Poly value) or its failure; nullopt declines (neither operand symbolic).
std::optional<py::PyResult> pysym_binary_op(const py::Value& a, const py::Value& b, std::string_view op);

}  // namespace qv::pysym
