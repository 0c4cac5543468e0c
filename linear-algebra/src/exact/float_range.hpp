// The float range in one place: the binary exponent of a double, exact scaling by powers of two over
// the whole range (subnormals included) and the exponent that brings an input near 1; the bands at
// which the float methods start to scale are named in float_range_constants.hpp, and the scaled-back
// answers with their size refusals in answer_range.hpp. A compute or check whose answer is homogeneous in an input
// runs on the input scaled near 1 and scales its answer back; inside its band an input runs
// unchanged, so that every problem of ordinary size is computed bit for bit as with no scaling.
#pragma once

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "exact/float_range_constants.hpp"
#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::la {

// A number held as a double beside a binary exponent of its own, fraction 2^exponent: it keeps
// every bit of a value that no double holds (beyond the float range, or far below the others it is
// computed with). As la_fraction_and_exponent makes it, the fraction lies in [1/2, 1) in magnitude,
// and 0 is {0.0, 0}.
struct ScaledDouble {
  double fraction = 0.0;
  int exponent = 0;
  friend bool operator==(const ScaledDouble&, const ScaledDouble&) = default;
};

// 2^k exactly, for k from kLowestSubnormal to kHighestExponent (the subnormal powers included).
double la_power_of_two(int k);
// 2^k as an exact Rational, for any k (1 / 2^-k for a negative k).
py::Rational la_exact_power_of_two(std::int64_t k);
// 10^n as a big integer: every power of ten the exact layers form is formed here.
py::Mpz la_integer_power_of_ten(unsigned long n);
// 10^k as an exact Rational, for any k.
py::Rational la_exact_power_of_ten(std::int64_t k);

// la_exact_power_of_ten for the exponents one computation asks for, each formed once: the entries
// of a matrix typed at 1e300 share a few.
class PowersOfTen {
 public:
  const py::Rational& operator()(std::int64_t k) {
    for (const auto& [exponent, power] : made_)
      if (exponent == k) return power;
    return made_.emplace_back(k, la_exact_power_of_ten(k)).second;
  }

 private:
  std::vector<std::pair<std::int64_t, py::Rational>> made_;
};
// numerator / denominator times 10^k exactly: 10^|k| multiplied onto the numerator for k > 0, onto
// the denominator for k < 0.
void la_times_power_of_ten(py::Mpz& numerator, py::Mpz& denominator, std::int64_t k);
// The exponents of 2 and of 5 in a Rational other than 0: their multiplicity in its numerator, or
// less that in its denominator (one of the two, in lowest terms).
std::int64_t la_exponent_of_two(const py::Rational& x);
std::int64_t la_exponent_of_five(const py::Rational& x);
// The f and e with x = f 2^e and f in [1/2, 1) in magnitude (e = la_binary_exponent(x)), for a finite
// x other than 0, subnormals included; {x, 0} otherwise.
ScaledDouble la_fraction_and_exponent(double x);
// The spacing of the doubles at the finite x: 2^(e-53) for a normal x in [2^(e-1), 2^e), the least
// subnormal for a subnormal x or 0.
double la_unit_in_last_place(double x);
// Whether the double x lies within `units` units in the last place of `reference` from it.
bool la_within_units(double x, double reference, double units);
// The exact values r of which the finite double x other than 0 lies within `units` units in r's own
// last place: about x by `units` spacings of the doubles at x, the end toward 0 raised where it
// passes into the binade below x's, whose spacing is half (so that 2.0000000000000013 is six units
// from a root just below 2, not three). Beyond x's binade the spacing doubles, which the far end
// does not take up: at most a few values more are excluded than need be.
std::pair<py::Rational, py::Rational> la_values_within_units(double x, int units);
// The e with 2^(e-1) <= |x| < 2^e, for a finite x other than 0 (subnormals included); 0 otherwise.
int la_binary_exponent(double x);
// The bit length of q's numerator less that of its denominator, d: for a q other than 0,
// 2^(d-1) <= |q| < 2^(d+1), near enough to choose a scaling or a first guess of a decimal order.
// The same of num / den, in lowest terms or not (den > 0).
std::int64_t la_rough_binary_exponent(const py::Rational& q);
std::int64_t la_rough_binary_exponent(const py::Mpz& num, const py::Mpz& den);
// floor(log2 |num / den|) for num other than 0 and den > 0: |num| / den lies in [2^(d-1), 2^(d+1))
// for d the rough exponent, and one comparison tells which half. `scratch` is any integer, reused
// across calls.
std::int64_t la_floor_log2(const py::Mpz& num, const py::Mpz& den, py::Mpz& scratch);
// e log10(2) rounded toward zero, log10(2) taken as 0.30103: within one of the decimal order of a
// number with binary exponent e, near enough to choose a power of ten to divide by or to start an
// exact search for the order from.
std::int64_t la_rough_decimal_exponent(std::int64_t e);
// floor(e / 2): 4^la_half_exponent(e) lies within a factor 2 of 2^e, the scaling of a square root's
// problem where 2^e would scale the problem itself.
int la_half_exponent(int e);
std::int64_t la_half_exponent(std::int64_t e);
// la_binary_exponent of the largest |x| among `values` (as std::max keeps it, so a NaN is passed
// over); 0 when they are all 0. The same over the entries of all the rows.
int la_largest_binary_exponent(std::span<const double> values);
int la_largest_binary_exponent(std::span<const std::vector<double>> rows);
// The s with x 2^-2s in [1/2, 2), for a finite x > 0 (subnormals included): la_half_exponent of
// la_binary_exponent(x); 0 otherwise. The symmetric scaling D A D with D = diag(2^-s_i) of a_ii
// brings a positive diagonal near 1.
int la_half_binary_exponent(double x);
// x 2^k for any k, rounded once: exact unless the result is subnormal or beyond the floats (0 times
// any 2^k is 0). For k from kLowestSubnormal to kHighestExponent it is the one multiplication
// x la_power_of_two(k); beyond, it is still the exact product rounded once, which stays finite and
// nonzero for some x up to |k| = 2097 (2^-1074 2^2097 is 2^1023); past kWidestExponentSpan every
// finite x gives 0 or infinity.
double la_times_power_of_two(double x, int k);
// The e with 2^(e-1) <= m < 2^e for m the largest magnitude among the numbers of x (a number, or
// Lists and Tuples of them at any depth; Ints and Fractions by their floats): x 2^-e has its largest
// entry in [1/2, 1). 0 when there is no finite number other than 0.
int la_largest_exponent(const py::Value& x);
// The largest magnitude among the finite numbers of x (as la_largest_exponent reads them), as a
// float; 0.0 when there is none.
double la_largest_magnitude(const py::Value& x);
// The e by which x is divided (as x 2^-e) to bring the largest magnitude among its numbers (a
// number, or Lists and Tuples of them at any depth; Ints and Fractions by their floats) into
// [1/2, 1); 0 when that magnitude already lies within [2^-kBalancedBand, 2^kBalancedBand], so that
// inputs of ordinary size run unchanged bit for bit; 0 too when there is no finite number other
// than 0.
int la_balancing_exponent(const py::Value& x);
// The e of the float eigen-solvers' scaling A 2^-e for a largest magnitude m with 2^b <= m <
// 2^(b + 1): 0 for b in [0, kUnscaledEigenLimit), so that matrices of ordinary size run unchanged;
// above, the e that brings m into [2^(kUnscaledEigenLimit - 1), 2^kUnscaledEigenLimit); below
// (subnormals included) b, which brings m into [1, 2).
int la_eigen_scaling_exponent(int b);
// The k by which the roots of l^2 - tr l + det are scaled (l 2^-k): la_eigen_scaling_exponent of
// R = max(|tr|, sqrt|det|), the size of the larger root (which lies within [R/2, 2R]). The roots'
// size, not the entries', decides: a triangular matrix with entries of 1 and 1e-200 on its diagonal
// has roots of 1e-200, whose determinant 2e-400 no float holds unscaled.
int la_root_scaling_exponent(const py::Rational& tr, const py::Rational& det);
// x with every number multiplied by 2^k, in the same shape (new Lists; Tuples become Lists): Floats
// by la_times_power_of_two, Ints and Fractions exactly (as Fractions); anything else unchanged.
// For k = 0, x itself.
py::PyResult la_scaled_by_power_of_two(const py::Value& x, int k);
// x 2^k for an entry x as read: x times 2^k where both are normal floats (the same float as its
// shortest digits scaled), else the exact value of x's shortest digits times 2^k rounded once, so
// that a subnormal entry keeps the digits it was typed with and a scaled entry that falls below the
// normal range is rounded once from them.
double la_as_read_times_power_of_two(double x, int k);
// la_scaled_by_power_of_two with every Float by la_as_read_times_power_of_two.
py::PyResult la_as_read_scaled_by_power_of_two(const py::Value& x, int k);

}  // namespace qv::la
