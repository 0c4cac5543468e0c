// One exact eigenpair as the floats hold it: what the exact eigenvector search answers and a
// request's memo keeps, so that neither has to include the other.
#pragma once

#include <vector>

#include "py/exact.hpp"

namespace qv::la {

struct RoundedEigenpair {
  // The root, proved within a unit in its last place of many thousand bits, and its nearest double
  // (0 where it lies below half the least subnormal, a double beyond the floats where it is there).
  py::Rational root{0};
  double eigenvalue = 0.0;
  // y / |y|_2 of the settled iterate y, each entry its nearest double; the sign as the iteration
  // leaves it, for the caller's convention.
  std::vector<double> eigenvector;
};

}  // namespace qv::la
