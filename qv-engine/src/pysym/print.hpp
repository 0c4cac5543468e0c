// The plain text of an expression: sums highest degree first, products as one fraction with the
// factors of negative exponent below the line, square roots as sqrt(...).
#pragma once

#include <string>

#include "pysym/expr.hpp"

namespace qv::pysym {

std::string pysym_print(const Expr& e);
// The key of the printing order of sums.
Rational pysym_term_degree(const Expr& e);

}  // namespace qv::pysym
