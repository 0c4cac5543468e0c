// Complex double arithmetic shared by the evaluators (internal to the expression module). Each
// operation keeps an exactly real case real, so that real formulas give the real library results.
#pragma once

#include "expr/expr.hpp"

namespace qv::expr::detail {

double modulus(ExprComplex z);  // hypot of the two parts
// Real product with imaginary part 0 when both factors are real, else (a c - b d, a d + b c).
ExprComplex complex_mul(ExprComplex a, ExprComplex b);
// Smith's quotient, which for two real operands is the correctly rounded real quotient.
ExprComplex complex_div(ExprComplex a, ExprComplex b);
// (ln x, 0) for a positive real z, else (ln |z|, atan2(im, re)).
ExprComplex complex_log(ExprComplex z);
ExprComplex complex_exp(ExprComplex z);
// z^w with the real, zero-base and principal-value cases of the evaluators' power rule.
ExprComplex complex_power(ExprComplex z, ExprComplex w);

// The value of a call of func on z, for every function but log of a power (which reads the power's
// own base and exponent) and the Lambert W (which can fail).
ExprComplex complex_call(ExprFunc func, ExprComplex z);

// max and min that pass over a NaN operand, as the bound formulas need.
double max_number(double a, double b);
double min_number(double a, double b);

}  // namespace qv::expr::detail
