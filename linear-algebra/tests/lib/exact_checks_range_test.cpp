// Answers whose inputs reach the ends of the float range, judged by the checks that work on exact
// values and the norms that keep a scale: each gets its right answer, or a refusal whose reason is
// true, where a norm of 0.0, a float residual that overflowed or the floats of subnormal inputs
// gave a wrong answer, withheld a right one or reported a defect.
#include <gtest/gtest.h>

#include "capability_case_support.hpp"

namespace qv::la::test {
namespace exact_checks_range_test {
namespace {

TEST(ExactChecksRange, RequestsAnsweredOrRefusedWithTheirSize) {
  const CapabilityCase cases[] = {
      // The difference of the unit vectors is 1e-200: an angle, where a norm of 0.0 called the
      // vectors parallel.
      {"angle of 1e-200", "angle_between_vectors", R"({"u": [1.0, 0.0], "v": [1.0, 1e-200]})",
       R"([["angle_degrees",5.729577951308232e-199],["angle_radians",1e-200]])", 1e-15},
      // Their determinant is 1e-200: independent, where a rest of norm 0.0 refused them.
      {"Gram-Schmidt of a rest of 1e-200", "gram_schmidt", R"({"vectors": [[1.0, 0.0], [1.0, 1e-200]]})",
       R"([["orthonormal",[[1.0,0.0],[0.0,1.0]]]])", 1e-15},
      // B x overflows for the probes, C x does not.
      {"zero times the largest floats", "matrix_multiplication", R"({"A": [[0.0]], "B": [[1e300, 1.7e308]]})",
       R"([["product",[[0.0,0.0]]]])", 0.0},
      // A subnormal entry is read through its decimal, as the compute reads it.
      {"subnormal times a large entry", "matrix_multiplication", R"({"A": [[7.457e-320]], "B": [[-9.793e100]]})",
       R"([["product",[[-7.3026401e-219]]]])", 1e-15},
      {"solve with a subnormal b", "solve_linear_system",
       R"({"A": [[1e-100, 0.0], [0.0, 1.0]], "b": [7.457e-320, 1.0]})", R"([["solution",[7.457e-220,1.0]]])", 1e-15},
      // Every coefficient a float, one term 1e300 times 1e100 beside the others.
      {"interpolating terms beyond the floats", "interpolating_polynomial",
       R"({"x": [1e-100, 1.0, 1e100], "y": [1e-300, 1e300, 5.0]})", R"([["coefficients",[-1e+200,1e+300,-1e+200]]])",
       1e-15},
      // Pivots 1e-120 apart: the fourth, about 1e-361, is no float, where its 0.0 was a division by zero.
      {"LU pivots below the floats", "lu_decomposition",
       R"({"A": [[0.8814, 3.479e-61, -3.832e-121, -7.31e-181, 2.641e-241],)"
       R"( [-5.038e-61, 4.793e-121, -9.054e-181, -3.914e-241, -1.899e-301],)"
       R"( [-5.863e-122, -6.249e-181, 6.934e-241, 9.377e-301, 0.0], [4.337e-181, -1.624e-241, 7.093e-301, 0.0, 0.0],)"
       R"( [8.163e-241, 8.447e-301, 0.0, 0.0, 0.0]]})",
       "refused: with these inputs, U comes out at about 1e-361, smaller than the smallest number this program "
       "can represent (about 5e-324): it is effectively zero"},
  };
  run_capability_cases(cases);
}

}  // namespace
}  // namespace exact_checks_range_test
}  // namespace qv::la::test
