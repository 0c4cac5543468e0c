// Factors that the floats cannot determine on their own: nearly singular matrices, whose L, Q and U
// are formed exactly and rounded entry by entry; subnormal entries, factored on their digits as read;
// a graded square root; and eigenvectors of a cluster far below |A|, refused at every scale, beside
// graded eigenvectors that stay answered.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>

#include "capability_case_support.hpp"

namespace qv::la::test {
namespace nearly_singular_factors_test {
namespace {

TEST(NearlySingularFactors, AnsweredEntryByEntry) {
  const CapabilityCase cases[] = {
      // 1.000000000001 - 1 is 1e-12 on the decimals, so l_22 is 1e-6 (the recursion gave 1.00004e-6).
      {"Cholesky, second pivot 1e-12", "cholesky", R"({"A": [[1, 1], [1, 1.000000000001]]})",
       R"([["L",[[1.0,0.0],[1.0,1e-6]]]])"},
      // The last column of Q is (-1, 0, 1) / sqrt(2) exactly; the reflections gave a middle 2e-6.
      {"QR, columns 1e-10 from dependent", "qr_decomposition",
       R"({"A": [[1, 1, 1], [1, 1.0000000001, 1], [1, 1, 1.0000000002]]})",
       R"([["Q",[[0.5773502691896257,-0.408248290463863,-0.7071067811865476],[0.5773502691896257,0.816496580927726,0.0],)"
       R"([0.5773502691896257,-0.408248290463863,0.7071067811865476]]],)"
       R"(["R",[[1.7320508075688772,1.7320508076266123,1.7320508076843473],[0.0,8.16496580927726e-11,-8.16496580927726e-11],)"
       R"([0.0,0.0,1.414213562373095e-10]]]])"},
      // sigma_2 + sigma_3 near 1e-13 |A|: the sweeps' U was 2.5e-4 off.
      {"polar, two values far below the first", "polar_decomposition",
       R"({"A": [[14.000000000003, 21.000000000001, 7], [6.000000000003, 9, 3], [14.000000000008, 21.000000000002, 7]]})",
       R"([["U",[[-0.2587519382170186,0.8973209612675948,0.35757870034264605],)"
       R"([0.43820440723705323,-0.22085672556082941,0.8713203797987118],)"
       R"([0.8608277016609996,0.3821483995051505,-0.3360628941265204]]],)"
       R"(["P",[[11.058287131645478,16.587430697458544,5.5291435658190276],)"
       R"([16.587430697458544,24.881146046181847,8.293715348726728],)"
       R"([5.5291435658190276,8.293715348726728,2.7645717829090146]]]])"},
      // Exactly symmetric positive definite: U = I and P = A, with no rounding residues.
      {"polar of a positive definite matrix", "polar_decomposition", R"({"A": [[6, 1, 0], [1, 6, 1], [0, 1, 6]]})",
       R"([["U",[[1.0,0.0,0.0],[0.0,1.0,0.0],[0.0,0.0,1.0]]],["P",[[6.0,1.0,0.0],[1.0,6.0,1.0],[0.0,1.0,6.0]]]])", 0.0},
      // Subnormal entries keep their typed digits (the floats of 4e-320 and 2e-320 hold five).
      {"Cholesky of subnormals", "cholesky", R"({"A": [[4e-320, 2e-320], [2e-320, 3e-320]]})",
       R"([["L",[[2e-160,0.0],[1e-160,1.414213562373095e-160]]]])"},
      {"square root of subnormals", "matrix_square_root", R"({"A": [[5e-320, 4e-320], [4e-320, 5e-320]]})",
       R"([["sqrt",[[1.9999999999999993e-160,9.999999999999998e-161],[9.999999999999998e-161,1.9999999999999993e-160]]]])"},
      {"polar of a positive definite matrix of subnormals", "polar_decomposition",
       R"({"A": [[7e-320, -5e-320], [-5e-320, 12e-320]]})",
       R"([["U",[[1.0,0.0],[0.0,1.0]]],["P",[[7e-320,-5e-320],[-5e-320,1.2e-319]]]])", 0.0},
      {"QR of subnormals", "qr_decomposition", R"({"A": [[3e-320, 1e-320], [4e-320, 2e-320]]})",
       R"([["Q",[[0.5999999999999999,-0.8],[0.8,0.5999999999999999]]],["R",[[5e-320,2.2e-320],[0.0,4e-321]]]])"},
      // Graded: its smallest diagonal entry stays above the floats' range while the Jacobi rotations
      // run, so its root is right entry by entry (it was withheld).
      {"square root of a graded matrix", "matrix_square_root",
       R"({"A": [[2.2e+301, -2e+150, -4.0, 0.0], [-2e+150, 18.0, -5e-150, -2e+150], [-4.0, -5e-150, 1.8e-299, -3.0],)"
       R"( [0.0, -2e+150, -3.0, 1.5999999999999998e+301]]})",
       R"([["sqrt",[[4.6904157598234296e+150,-0.4264014327112209,-8.528028654224418e-151,-2.4532855762926376e-152],)"
       R"([-0.4264014327112209,4.191441496452243,-1.3691319247790317e-150,-0.5],)"
       R"([-8.528028654224418e-151,-1.3691319247790317e-150,3.851714559164287e-150,-7.5e-151],)"
       R"([-2.4532855762926376e-152,-0.5,-7.5e-151,4e+150]]]])", 1e-9},
  };
  run_capability_cases(cases);
}

// Eigenvector entries that are exactly 0 for the entries as read (the middle one of a tridiagonal
// Toeplitz matrix's middle eigenvector) are shown as 0.0, not as the rotations' 1e-16.
TEST(NearlySingularFactors, ExactlyZeroEigenvectorEntriesShownAsZero) {
  const CapabilityCase cases[] = {
      {"tridiagonal 3 x 3", "symmetric_eigenvectors", R"({"A": [[6, 1, 0], [1, 6, 1], [0, 1, 6]]})",
       R"([["eigenvalues",[4.585786437626906,6.0,7.414213562373092]],["eigenvectors",)"
       R"([[-0.5000000000000001,0.7071067811865477,-0.4999999999999997],[0.707106781186548,0.0,-0.7071067811865471],)"
       R"([0.4999999999999994,0.7071067811865475,0.5000000000000009]]]])"},
      {"tridiagonal 3 x 3 at 1e-200", "symmetric_eigenvectors",
       R"({"A": [[6e-200, 1e-200, 0], [1e-200, 6e-200, 1e-200], [0, 1e-200, 6e-200]]})",
       R"([["eigenvalues",[4.585786437626905e-200,6e-200,7.414213562373094e-200]],["eigenvectors",)"
       R"([[-0.4999999999999997,0.7071067811865478,-0.5000000000000002],[0.7071067811865478,0.0,-0.7071067811865472],)"
       R"([0.4999999999999999,0.7071067811865475,0.5000000000000003]]]])"},
      {"tridiagonal 5 x 5, four zeros", "symmetric_eigenvectors",
       R"({"A": [[2, 1, 0, 0, 0], [1, 2, 1, 0, 0], [0, 1, 2, 1, 0], [0, 0, 1, 2, 1], [0, 0, 0, 1, 2]]})",
       R"([["eigenvalues",[0.26794919243112264,0.9999999999999997,2.0,3.0,3.7320508075688776]],["eigenvectors",)"
       R"([[0.2886751345948128,-0.5000000000000002,0.5773502691896257,-0.5,0.28867513459481275],)"
       R"([0.5000000000000001,-0.5,0.0,0.49999999999999983,-0.5000000000000001],)"
       R"([0.5773502691896255,0.0,-0.5773502691896256,0.0,0.5773502691896261],)"
       R"([0.5000000000000009,0.5000000000000008,0.0,-0.49999999999999917,-0.49999999999999917],)"
       R"([0.2886751345948123,0.49999999999999917,0.5773502691896256,0.5000000000000009,0.2886751345948137]]]])"},
  };
  run_capability_cases(cases);
}

// A rank-one-like block beside one tiny diagonal entry: the diagonal looks graded, and its small
// eigenvalues lie far below what the rotations resolve against |A| = 1, but apart in their own size:
// each eigenvector is A's exact one for its eigenvalue (held here to an 80-digit reference, every
// eigenvalue to its last bit and every entry within a unit). At 1e-300 no exact pair is proved,
// and the capability's tolerance refuses it, saying so. A truly graded D B D is answered.
TEST(NearlySingularFactors, ClusteredEigenvectorsAnsweredFromTheExactPairs) {
  const double rows[5][5] = {
      {0.36000000008023336, -0.384000000018842, -0.23040000008092273, 0.0, 0.17280000005755503},
      {-0.384000000018842, 0.40960000000442487, 0.24576000001900386, 0.0, -0.1843200000135162},
      {-0.23040000008092273, 0.24576000001900386, 0.14745600008161808, 0.0, -0.11059200005804957},
      {0.0, 0.0, 0.0, 1e-35, 0.0},
      {0.17280000005755503, -0.1843200000135162, -0.11059200005804957, 0.0, 0.08294400004128685}};
  const std::pair<double, std::string> scales[] = {
      {1e-300,
       "refused: A's eigenvalues are distinct, but two lie closer together than this capability's tolerance for "
       "telling eigenvalues apart (1e-8 times the largest eigenvalue magnitude), so its eigenvectors are not given"},
      {1.0,
       R"([["eigenvalues",[1e-35,1.8748200109572388e-18,1.415672032852402e-17,6.259324183842553e-11,)"
       R"(1.0000000001449698]],["eigenvectors",[[0.0,0.0,0.0,1.0,0.0],)"
       R"([-0.4866954411291981,-0.17105348571376722,0.15633409069125495,0.0,0.8422754327991312],)"
       R"([0.5959371018595354,0.2443736591026032,0.719226955763719,0.0,0.2604862212611557],)"
       R"([0.21905825295174883,0.7081117283651749,-0.5575089579099205,0.0,0.37386498072914903],)"
       R"([-0.6000000000208672,0.6399999999325465,0.3840000000531073,0.0,-0.28800000003561377]]]])"},
  };
  for (const auto& [s, want] : scales) {
    std::string A = "[";
    for (int i = 0; i < 5; ++i) {
      A += i ? ", [" : "[";
      for (int j = 0; j < 5; ++j) {
        char text[40];
        std::snprintf(text, sizeof text, "%.17g", rows[i][j] * s);
        A += (j ? ", " : "") + std::string(text);
      }
      A += "]";
    }
    A += "]";
    const CapabilityCase cases[] = {
        {"cluster behind a tiny diagonal entry", "symmetric_eigenvectors", R"({"A": )" + A + "}", want},
    };
    SCOPED_TRACE(s);
    run_capability_cases(cases);
  }
  const json::JsonValue graded = parse_json(engine_solve_json(
      la_get_model(),
      R"({"key": "symmetric_eigenvectors", "inputs": {"A": [[47e58, 20e-20, 0, -16e-13, 49e-14], [20e-20, 56e-98, -12e-32,)"
      R"( 12e-91, 25e-92], [0, -12e-32, 51e34, 3e-25, 11e-26], [-16e-13, 12e-91, 3e-25, 89e-84, -5e-85],)"
      R"( [49e-14, 25e-92, 11e-26, -5e-85, 67e-86]]}})"));
  EXPECT_EQ(member_text(graded, "outcome"), "SOLVED") << member_text(graded, "message");
}

}  // namespace
}  // namespace nearly_singular_factors_test
}  // namespace qv::la::test
