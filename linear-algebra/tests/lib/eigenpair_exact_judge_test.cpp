// Power and inverse iteration where the residual A v - lambda v cannot judge the pair: an eigenvector
// entry far below the others beside entries of 1e300 (shown as rounding residue of the larger ones
// before), an entry that is exactly 0, an eigenvalue some units in its last place off, an
// eigenvalue below the floats, the Hilbert and Lotkin matrices, entries and eigenvalues below the
// normal floats, an eigenvalue far below the largest entry, and the refusals' texts. Each answer is held to the exact pair of the matrix as typed: the
// eigenvalue within four units in its last place, every eigenvector entry within four units of its
// own (the doubles nearest the exact values, computed apart at 3,000 digits).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "eigen_property_support.hpp"
#include "json/json.hpp"
#include "procedures/common/check_tolerance.hpp"
#include "procedures/eigen/eigenpair_forward.hpp"
#include "procedures/eigen/eigenvalues.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace eigenpair_exact_judge_test {
namespace {

using test::number_of;

bool within_four_units(double x, double exact) {
  const double spacing = exact == 0.0 ? std::numeric_limits<double>::denorm_min()
                                      : std::fabs(std::nextafter(exact, 2 * exact) - exact);
  return std::fabs(x - exact) <= 4 * spacing;
}

TEST(EigenpairExactJudge, EveryEntryIsRightToItsOwnDigits) {
  struct Case {
    const char* key;
    const char* A;
    double eigenvalue;
    std::vector<double> eigenvector;
  };
  const Case cases[] = {
      // 6.149891037462568e-17 in place of the first entry before.
      {"inverse_iteration", "[[1, 1e300, 1e300], [1e300, 1e150, -1e300], [1e300, -1, 1e300]]", 1e300,
       {-7.071067811865475e-151, 0.7071067811865476, -0.7071067811865476}},
      // -1.5372967345311091e-15 before.
      {"power_iteration", "[[1e-300, 1e150, -1e150], [-1, 1e-150, -1e150], [0, -1e-300, -1e150]]", -1e150,
       {7.071067811865475e-301, 0.7071067811865476, 0.7071067811865476}},
      // 2.000000000001819 and -1.0000000000018188e-300 before.
      {"inverse_iteration", "[[0, 1e-150, -1e300], [-1e300, 1, 0], [-1, -1e-300, 1e-300]]", 2.0,
       {-1e-300, 1.0, 0.0}},
      // 2.0000000000000013 before: six units of the root just below 2.
      {"inverse_iteration", "[[1, -1e300], [-1, -1e300]]", 2.0, {1.0, -1e-300}},
      // An entry exactly 0 answered as -1.7449631631503066e-16 before.
      {"inverse_iteration", "[[-7, 4, -6], [1, -7, 6], [0, 4, -9]]", -3.0, {0.0, 0.8320502943378437, 0.5547001962252291}},
      // -4.000000000000012 before.
      {"power_iteration", "[[-1, -3, 0, 0], [1, 3, 0, 0], [0, 0, -1, 0], [0, 0, 4, -4]]", -4.0, {0.0, 0.0, 0.0, 1.0}},
      // Answered as before: the documented example.
      {"inverse_iteration", "[[4, 1], [2, 3]]", 2.0, {-0.4472135954999579, 0.8944271909999159}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.A);
    const json::JsonValue outcome = test::solve_matrix(c.key, c.A);
    ASSERT_EQ(outcome.find("outcome")->as_string(), "SOLVED") << outcome.find("message")->as_string();
    const auto& values = outcome.find("values")->items();
    const double lambda = number_of(values[0].items()[1]);
    EXPECT_TRUE(within_four_units(lambda, c.eigenvalue)) << lambda;
    const auto& v = values[1].items()[1].items();
    ASSERT_EQ(v.size(), c.eigenvector.size());
    for (std::size_t i = 0; i < v.size(); ++i)
      EXPECT_TRUE(within_four_units(number_of(v[i]), c.eigenvector[i])) << i << ": " << number_of(v[i]);
  }
}

// The Hilbert matrix of order n as typed (each entry the shortest form of 1 / (i + j + 1), times s),
// and Lotkin's, whose first row is ones.
std::string hilbert(int n, double s = 1.0, bool lotkin = false) {
  std::vector<std::vector<double>> A(n, std::vector<double>(n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) A[i][j] = (lotkin && i == 0) ? 1.0 : 1.0 / (i + j + 1) * s;
  return test::text_of(A);
}

void expect_pair(const std::string& key, const std::string& A, double eigenvalue, const std::vector<double>& eigenvector) {
  SCOPED_TRACE(key + " " + A.substr(0, 120));
  const json::JsonValue outcome = test::solve_matrix(key, A);
  ASSERT_EQ(outcome.find("outcome")->as_string(), "SOLVED") << outcome.find("message")->as_string();
  const auto& values = outcome.find("values")->items();
  const double lambda = number_of(values[0].items()[1]);
  EXPECT_TRUE(within_four_units(lambda, eigenvalue)) << lambda;
  const auto& v = values[1].items()[1].items();
  ASSERT_EQ(v.size(), eigenvector.size());
  for (std::size_t i = 0; i < v.size(); ++i)
    EXPECT_TRUE(within_four_units(number_of(v[i]), eigenvector[i])) << i << ": " << number_of(v[i]);
}

// The check held these eigenvectors' entries to the exact pair while the compute kept its float
// entries, some 1e-8 of themselves off, so they were withheld; now both hold them to the exact pair.
// References at 200 digits of the matrices as typed.
TEST(EigenpairExactJudge, HilbertAndLotkinSmallestPairs) {
  struct Case {
    std::string A;
    double eigenvalue;
    std::vector<double> eigenvector;
  };
  const Case cases[] = {
      {hilbert(8), 1.1115389831570694e-10,
       {-4.715425093387813e-05, 0.0025345880399173498, -0.03317290789088365, 0.17986924202834534,
        -0.4850429530341056, 0.6872756297840624, -0.4896901662266968, 0.13830860823499336}},
      {hilbert(9), 3.499691087039303e-12,
       {8.936307017902194e-06, -0.0006197802536690561, 0.010534796627484223, -0.07547180371420559,
        0.2776471681888069, -0.5683288703640824, 0.6540969739758886, -0.39581459838036287, 0.09795375515375393}},
      {hilbert(10), 1.093349106754858e-13,
       {1.67403369730598e-06, -0.00014556770348897265, 0.00311588074682397, -0.02843756414721651,
        0.1360714515251241, -0.37503368736405723, 0.616652453532132, -0.5970175737579755, 0.31392150007510167,
        -0.0691297940781708}},
      {hilbert(10, 1.0, true), -1.2674461236084333e-13,
       {1.2036049864031328e-05, -0.0005234974983235963, 0.007472414419372729, -0.05115992866495217,
        0.19587205750857348, -0.4499445778323875, 0.6342153382796998, -0.5373259724723397, 0.2511651281646322,
        -0.04978299795413928}},
      {hilbert(8, 1e-200), 1.1115389734688507e-210,
       {-4.715425122656314e-05, 0.0025345880504808373, -0.033172907979814245, 0.17986924230702142,
        -0.4850429533536028, 0.687275629742066, -0.4896901659058219, 0.13830860807535356}},
      {hilbert(8, 1e200), 1.1115390566110426e+190,
       {-4.715425110945234e-05, 0.00253458804616907, -0.03317290794316583, 0.179869242191527, -0.4850429532206242,
        0.6872756297592751, -0.4896901660394948, 0.13830860814198104}},
  };
  for (const Case& c : cases) expect_pair("inverse_iteration", c.A, c.eigenvalue, c.eigenvector);
}

// Entries read by their typed digits (a typed 5e-324 is 5 10^-324; its float is 4.94e-324, which
// gave 2.470328229206232e-24), eigenvalues that are subnormal floats, and a smallest eigenvalue
// that the float spectrum of the scaled matrix loses (-1e-300 beside entries of 1e300).
TEST(EigenpairExactJudge, SubnormalAndMixedScalePairs) {
  struct Case {
    const char* key;
    const char* A;
    double eigenvalue;
    std::vector<double> eigenvector;
  };
  const Case cases[] = {
      {"power_iteration", "[[3e-300, 0], [5e-324, 1e-300]]", 3e-300, {1.0, 2.5e-24}},
      {"power_iteration", "[[3e-300, 0], [1e-323, 1e-300]]", 3e-300, {1.0, 5e-24}},
      {"inverse_iteration", "[[1e-300, 0], [1e-323, 3e-300]]", 1e-300, {1.0, -5e-24}},
      {"power_iteration", "[[5e-324, 1e300], [0, 1e-320]]", 1e-320, {1.0, 0.0}},
      {"inverse_iteration", "[[1, 0], [0, 1e-315]]", 1e-315, {0.0, 1.0}},
      {"inverse_iteration", "[[1e-320, 0], [1, -1]]", 1e-320, {0.7071067811865476, 0.7071067811865476}},
      {"inverse_iteration", "[[5e-324, 0], [5e-324, 1]]", 5e-324, {1.0, -5e-324}},
      {"inverse_iteration", "[[1e+300, 1e-300, 1e+150], [1e-300, 1e-300, 1.0], [1e+150, 1.0, 5e+299]]", -1e-300,
       {0.0, 1.0, -2e-300}},
      // The smallest, 6.1e-222, is 1e-1570 of the largest entry once scaled to it.
      {"inverse_iteration", "[[3e-222, 7e11], [4e11, -9e244]]", 6.111111111111112e-222, {1.0, 4.4444444444444444e-234}},
      // A subnormal entry whose float is 1e-5 of itself off its digits, and a subnormal eigenvalue
      // held to its root only to its spacing: "did not converge" before.
      {"power_iteration", "[[4e-10, -2], [-4e-320, 2e-50]]", 4e-10, {1.0, -1e-310}},
      {"inverse_iteration", "[[-1e-320, 5e-300], [-1e-320, 4]]", -1e-320, {1.0, 2.5e-321}},
      {"inverse_iteration", "[[5e-324, 5e-160], [5e-160, -2]]", 1.25004e-319, {1.0, 2.5e-160}},
      {"inverse_iteration", "[[3, -4e-320, -1e-323, 0], [-4e-320, 4, 2e-10, 5e-10], [-1e-323, 2e-10, 4e-320, 0], [0, 5e-10, 0, 0]]",
       3.448e-320, {5e-324, -2.561315009339e-311, 0.9284766908852593, -0.3713906763541037}},
      // The eigenvalue rounds to the largest float itself: withheld before, the circle about it past
      // the floats.
      {"power_iteration", "[[1.7976931348623157e308, 1e300, 0], [1e300, 1e-300, 5], [0, 5, 1]]",
       1.7976931348623157e308, {1.0, 5.562684646268004e-09, 1.54717304e-316}},
  };
  for (const Case& c : cases) expect_pair(c.key, c.A, c.eigenvalue, c.eigenvector);
}

// Each refusal against what is true of its matrix: two moduli a ten-millionth apart are single and
// real but closer than the 20000 steps separate, and so are two that only a tiny entry parts (a pair
// +-2 moved by 5e-50, a real root of x^3 - 8 - 1e-50 x^2 beside its complex pair, moduli 1e-50 to
// 1e-246 of themselves apart, which no float circle parts, and such a pair beside a repeated
// eigenvalue); equal moduli, exactly (+-2, the three cube roots of 8) or as a complex pair, have no
// single real extreme eigenvalue.
TEST(EigenpairExactJudge, RefusalsSayWhatIsTrue) {
  const std::string close =
      " magnitude and the next one differ in magnitude by less than a millionth of the size of A, closer than the "
      "iteration separates within its 20000 steps, so the iteration does not converge.";
  struct Case {
    const char* key;
    const char* A;
    std::string message;
  };
  const Case cases[] = {
      {"power_iteration", "[[1, 0], [0, 1.0000001]]",
       "Dominant eigenvalue by power iteration: the eigenvalue of largest" + close},
      {"inverse_iteration", "[[1, 0], [0, 1.0000001]]",
       "Smallest eigenvalue by inverse iteration: the eigenvalue of smallest" + close},
      {"power_iteration", "[[1e300, 0], [0, -1e300]]",
       "Dominant eigenvalue by power iteration: there is no single real eigenvalue of largest magnitude, so the "
       "iteration does not converge."},
      {"inverse_iteration", "[[1, 0, 0], [0, 1e-300, -1e-300], [0, 1e-300, 1e-300]]",
       "Smallest eigenvalue by inverse iteration: there is no single real eigenvalue of smallest magnitude, so the "
       "iteration does not converge."},
      {"power_iteration", "[[0, 0, 0], [0, 0, -2], [0, -2, 5e-50]]",
       "Dominant eigenvalue by power iteration: the eigenvalue of largest" + close},
      {"inverse_iteration", "[[0, 4, 6e-50], [-1e-323, -1, 6e-300], [6e-100, 1e-300, -1e-320]]",
       "Smallest eigenvalue by inverse iteration: the eigenvalue of smallest" + close},
      {"power_iteration", "[[0, 0, 8], [1, 0, 0], [0, 1, 1e-50]]",
       "Dominant eigenvalue by power iteration: the eigenvalue of largest" + close},
      // The same pair beside a repeated eigenvalue 1, told apart on the square-free part.
      {"power_iteration", "[[1, 0, 0, 0], [0, 0, -2, 0], [0, -2, 5e-50, 0], [0, 0, 0, 1]]",
       "Dominant eigenvalue by power iteration: the eigenvalue of largest" + close},
      // A pair +-9.09e300 some 1e-300 of itself apart, whose polynomial is too long to search: the
      // words say only what the floats show.
      {"power_iteration",
       "[[6e-300, -7, -8e300, -7e-300, 0, 6], [-7, 7e-300, -5, -1e300, 8, -4], [-8e300, -5, 5e-300, 5, 9e-300, "
       "-2e300], [-7e-300, -1e300, 5, 0, 9e-300, -8e300], [0, 8, 9e-300, 9e-300, -2, -2], [6, -4, -2e300, -8e300, "
       "-2, -9e-300]]",
       "Dominant eigenvalue by power iteration: the eigenvalue of largest magnitude and the next one differ in "
       "magnitude by at most a millionth of their own size (they may be equal, or a complex pair), so the iteration "
       "does not converge."},
      // The smallest, 7e-319, and the next, some 1.6e-100, both within a millionth of |A|: that
      // tolerance refuses them, not the steps.
      {"inverse_iteration", "[[5e-311, 1e-300, 0, 0], [4e-323, 2e-300, 2e-314, 2], [0, 8e-300, 7e-319, 0], [-2, 0, 0, 4e-300]]",
       "Smallest eigenvalue by inverse iteration: the eigenvalue of smallest magnitude and the next one are distinct, "
       "but their magnitudes lie closer together than this capability's tolerance for telling them apart (a "
       "millionth of the size of A), so the iteration's eigenpair is not given."},
      {"power_iteration", "[[0, 2], [2, 0]]",
       "Dominant eigenvalue by power iteration: there is no single real eigenvalue of largest magnitude, so the "
       "iteration does not converge."},
      {"power_iteration", "[[0, 0, 8], [1, 0, 0], [0, 1, 0]]",
       "Dominant eigenvalue by power iteration: there is no single real eigenvalue of largest magnitude, so the "
       "iteration does not converge."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.A);
    const json::JsonValue outcome = test::solve_matrix(c.key, c.A);
    EXPECT_EQ(outcome.find("outcome")->as_string(), "INVALID_INPUT");
    EXPECT_EQ(outcome.find("message")->as_string(), c.message);
  }
}

// An eigenvalue just beyond the largest float (1.7976931348623157e308 + 1.5e292, which the float
// iteration holds as the largest float itself) is named by its own leading digits, not as 1e308.
TEST(EigenpairExactJudge, AnEigenvalueBeyondTheFloatsIsRefusedWithItsSize) {
  const std::string text =
      "Dominant eigenvalue by power iteration: with these inputs, eigenvalue comes out at about 1.8e308, larger "
      "than the largest number this program can represent (about 1.8e308).";
  for (const char* A : {"[[1.7976931348623157e308, 1.64e300], [1.64e300, 1]]",
                        "[[1.7976931348623157e308, 1.64e300, 0], [1.64e300, 1e-300, 5], [0, 5, 1]]"}) {
    SCOPED_TRACE(A);
    const json::JsonValue outcome = test::solve_matrix("power_iteration", A);
    EXPECT_EQ(outcome.find("outcome")->as_string(), "INVALID_INPUT");
    EXPECT_EQ(outcome.find("message")->as_string(), text);
  }
}

// A smallest eigenvalue below the floats is refused with its size: about 1e-450, a float on the
// scale the iteration works on and 0.0 once scaled back; about 1e-470, subnormal even there (A's
// largest entry 6e-150 scales up, not down); about 1e-619 beside 1, where A is not scaled at all.
TEST(EigenpairExactJudge, AnEigenvalueBelowTheFloatsIsRefusedWithItsSize) {
  const struct {
    const char* A;
    const char* order;
  } cases[] = {
      {"[[0, -1e-300], [1e-300, 1e-150]]", "1e-450"},
      {"[[6e-150, -2.5e-310], [-2.5e-310, 0]]", "1e-470"},
      {"[[1, -3.5e-310], [-3.5e-310, 0]]", "1e-619"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.A);
    const json::JsonValue outcome = test::solve_matrix("inverse_iteration", c.A);
    EXPECT_EQ(outcome.find("outcome")->as_string(), "INVALID_INPUT");
    EXPECT_EQ(outcome.find("message")->as_string(),
              std::string("Smallest eigenvalue by inverse iteration: with these inputs, eigenvalue comes out at about ") +
                  c.order + ", smaller than the smallest number this program can represent (about 5e-324): it is "
                  "effectively zero.");
  }
  // Its largest eigenvalue, 1e-150, is answered.
  const json::JsonValue largest = test::solve_matrix("power_iteration", "[[0, -1e-300], [1e-300, 1e-150]]");
  EXPECT_EQ(largest.find("outcome")->as_string(), "SOLVED");
}


// A millionth in one eigenvector entry, one entry at a time, is withheld by the checks, the entry
// the residual cannot see among them, on each matrix times 1e-200, 1 and 1e200; the answer itself
// passes. Such an entry is judged against the check's own eigenvector, so that a fault the
// compute's exact eigenpair shared would not pass.
TEST(EigenpairExactJudge, AMillionthInAnyEntryIsWithheldAtEveryScale) {
  struct Case {
    const char* key;
    std::vector<std::vector<double>> A;
  };
  const Case cases[] = {
      {"inverse_iteration", {{1, 1e100, 1e100}, {1e100, 1e50, -1e100}, {1e100, -1, 1e100}}},
      {"power_iteration", {{1e-100, 1e50, -1e50}, {-1, 1e-50, -1e50}, {0, -1e-100, -1e50}}},
      {"inverse_iteration", {{0, 1e-50, -1e100}, {-1e100, 1, 0}, {-1, -1e-100, 1e-100}}},
      {"power_iteration", {{1, 1e-40, 1e-80}, {1e-40, 2e-80, 3e-120}, {1e-80, 3e-120, 5e-160}}},
  };
  for (const Case& c : cases) {
    for (const double scale : {1e-200, 1.0, 1e200}) {
      std::vector<std::vector<double>> A = c.A;
      std::vector<py::Value> rows;
      for (auto& row : A) {
        std::vector<py::Value> entries;
        for (double& a : row) entries.push_back(py::Value::float64(a *= scale));
        rows.push_back(py::make_list(std::move(entries)));
      }
      const py::Value matrix = py::make_list(std::move(rows));
      const std::string text = test::text_of(A);
      SCOPED_TRACE(std::string(c.key) + " " + text);
      const json::JsonValue outcome = test::solve_matrix(c.key, text);
      ASSERT_EQ(outcome.find("outcome")->as_string(), "SOLVED") << outcome.find("message")->as_string();
      const auto& values = outcome.find("values")->items();
      const double lambda = number_of(values[0].items()[1]);
      std::vector<double> v;
      for (const auto& x : values[1].items()[1].items()) v.push_back(number_of(x));
      const auto check = std::string(c.key) == "power_iteration" ? la_power_iteration_check : la_inverse_iteration_check;
      const auto residual = [&](const std::vector<double>& claimed) {
        std::vector<py::Value> entries;
        for (const double x : claimed) entries.push_back(py::Value::float64(x));
        const py::Value claim = py::make_dict({{py::make_str("eigenvalue"), py::Value::float64(lambda)},
                                               {py::make_str("eigenvector"), py::make_list(std::move(entries))}});
        const pack::NativeResult result = check(claim, {{"A", A}});
        const auto* solved = std::get_if<pack::Solved>(&result);
        return solved == nullptr ? HUGE_VAL : solved->residual;
      };
      EXPECT_LE(residual(v), kCheckTolerance);
      bool hidden = false;
      for (std::size_t i = 0; i < v.size(); ++i) {
        if (v[i] == 0.0) continue;
        std::vector<double> faulty = v;
        faulty[i] *= 1 + 1e-6;
        hidden = hidden || la_eigenpair_needs_exact_judge(matrix, lambda, faulty);
        EXPECT_GT(residual(faulty), kCheckTolerance) << "entry " << i << " of " << v[i];
      }
      // Some entry is one the residual cannot see.
      EXPECT_TRUE(hidden);
    }
  }
}

}  // namespace
}  // namespace eigenpair_exact_judge_test
}  // namespace qv::la
