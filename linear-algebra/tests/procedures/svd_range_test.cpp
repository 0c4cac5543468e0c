// The capabilities of the Jacobi SVD over the whole float range: requests at the ends of the range
// where a squared length or a bound overflows or vanishes (a wrong value, a null, a false refusal or
// the engine-defect message would show it), and worked examples scaled by 10^s for every s from -300
// to 300. Within [1e-290, 1e290] (every input entry and every significant entry of
// the true answer) the scaled answer must come, passing its check; beyond, a refusal naming the range
// is as good. Never a wrong or null value, never NotHandled.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "capability_test_support.hpp"
#include "json/json.hpp"
#include "procedures/decompositions/decompositions.hpp"

namespace qv::la {
namespace svd_range_test {
namespace {

const CapabilityUnderTest kSingularValues{{"A"}, la_singular_values_compute, la_singular_values_check};
const CapabilityUnderTest kMatrixNorms{{"A"}, la_matrix_norms_compute, la_matrix_norms_check};
const CapabilityUnderTest kConditionNumber{{"A"}, la_condition_number_compute, la_condition_number_check};
const CapabilityUnderTest kPolar{{"A"}, la_polar_decomposition_compute, la_polar_decomposition_check};
const CapabilityUnderTest kLowRank{{"A", "k"}, la_low_rank_approximation_compute, la_low_rank_approximation_check};

// Solved outputs by symbol, each flattened; a null entry fails the test.
std::vector<std::pair<std::string, std::vector<double>>> solved_numbers(const pack::NativeResult& r) {
  std::vector<std::pair<std::string, std::vector<double>>> out;
  for (const auto& [symbol, value] : std::get<pack::Solved>(r).outputs) {
    auto numbers = numbers_of(value);
    EXPECT_TRUE(numbers.has_value()) << symbol << " = " << json::json_write(value);
    out.emplace_back(symbol, numbers.value_or(std::vector<double>{}));
  }
  return out;
}

double largest_magnitude(const std::vector<double>& xs) {
  double largest = 0.0;
  for (double x : xs) largest = std::fmax(largest, std::fabs(x));
  return largest;
}

// Each output within `tolerance` of the expected numbers, relative to the output's largest entry.
void expect_numbers(const std::vector<std::pair<std::string, std::vector<double>>>& got,
                    const std::vector<std::pair<std::string, std::vector<double>>>& want, double tolerance) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t o = 0; o < want.size(); ++o) {
    EXPECT_EQ(got[o].first, want[o].first);
    ASSERT_EQ(got[o].second.size(), want[o].second.size()) << want[o].first;
    const double scale = largest_magnitude(want[o].second);
    for (std::size_t i = 0; i < want[o].second.size(); ++i)
      EXPECT_LE(std::fabs(got[o].second[i] - want[o].second[i]), tolerance * scale)
          << want[o].first << "[" << i << "] = " << got[o].second[i] << ", want " << want[o].second[i];
  }
}

pack::InputMap matrix_input(const py::InputMatrix& A, std::optional<std::int64_t> k = std::nullopt) {
  pack::InputMap inputs{{"A", A}};
  if (k) inputs.emplace("k", *k);
  return inputs;
}

using Outputs = std::vector<std::pair<std::string, std::vector<double>>>;

// A request at an end of the range, with its right answer or the refusal it must get.
struct RangeCase {
  const char* name;
  const CapabilityUnderTest* capability;
  py::InputMatrix A;
  std::optional<std::int64_t> k;
  Outputs want;         // when answered
  std::string refusal;  // when refused: the message
};

TEST(SvdRange, RequestsAtTheEndsOfTheRange) {
  const RangeCase cases[] = {
      // The orthogonality bound tau sqrt(alpha beta) overflows here unless the matrix is scaled: every
      // pair would pass, and the column lengths would be taken as singular values (norm2 4.472e78).
      {"norms near 1e78",
       &kMatrixNorms,
       {{1e78, 2e78}, {3e78, 4e78}},
       {},
       {{"frobenius", {5.477225575051661e78}},
        {"norm1", {6e78}},
        {"norm_inf", {7e78}},
        {"norm2", {5.464985704219043e78}}},
       ""},
      {"rank one near 1e78",
       &kLowRank,
       {{1e78, 2e78}, {3e78, 4e78}},
       1,
       {{"approximation", {1.2735737130957590e78, 1.8072073527955748e78, 2.8789792276924396e78, 4.0852856613885680e78}},
        {"error2", {3.659661906262578e77}},
        {"errorF", {3.659661906262578e77}}},
       ""},
      // Squares below 1e-162 underflowed: [0.0, 0.0].
      {"singular values near 1e-170",
       &kSingularValues,
       {{3e-170, 0}, {4e-170, 5e-170}},
       {},
       {{"singular_values", {6.708203932499369e-170, 2.2360679774997894e-170}}},
       ""},
      {"norms near 1e-170",
       &kMatrixNorms,
       {{3e-170, 0}, {4e-170, 5e-170}},
       {},
       {{"frobenius", {7.0710678118654755e-170}},
        {"norm1", {7e-170}},
        {"norm_inf", {9e-170}},
        {"norm2", {6.708203932499369e-170}}},
       ""},
      // A subnormal answer is the subnormal float nearest it, as a determinant's is.
      {"subnormal entry", &kSingularValues, {{1e-320}}, {}, {{"singular_values", {1e-320}}}, ""},
      // Unscaled, sigma = sqrt(1e310) = inf and W = 0: the approximation inf * 0 would be [[null]].
      {"rank one of 1e155", &kLowRank, {{1e155}}, 1,
       {{"approximation", {1e155}}, {"error2", {0}}, {"errorF", {0}}}, ""},
      // Checks that square 1e200 unscaled would withhold these.
      {"norms of 1e200",
       &kMatrixNorms,
       {{1e200}},
       {},
       {{"frobenius", {1e200}}, {"norm1", {1e200}}, {"norm_inf", {1e200}}, {"norm2", {1e200}}},
       ""},
      {"singular value of 1e200", &kSingularValues, {{1e200}}, {}, {{"singular_values", {1e200}}}, ""},
      {"polar of 1e200", &kPolar, {{1e200}}, {}, {{"U", {1}}, {"P", {1e200}}}, ""},
      // A tie tolerance of 1e-9 absolute would call every gap of this matrix a tie.
      {"no tie near 1e-60",
       &kLowRank,
       {{3e-60, 1e-60}, {1e-60, 2e-60}},
       1,
       {{"approximation", {2.6180339887498946e-60, 1.6180339887498943e-60, 1.6180339887498946e-60, 1e-60}},
        {"error2", {1.381966011250105e-60}},
        {"errorF", {1.381966011250105e-60}}},
       ""},
      {"a tie stays a tie near 1e-60", &kLowRank, {{1e-60, 0}, {0, 1e-60}}, 1, {},
       "sigma_k = sigma_(k+1): the best rank-k approximation is not unique"},
      // Its check compared two decompositions' cond2 at a fixed 1e-9 and withheld it.
      {"cond2 about 1e8",
       &kConditionNumber,
       {{1, 2, 3}, {4, 5, 6}, {7, 8, 9.000001}},
       {},
       {{"cond2", {101088603.75697429}}, {"cond1", {143999989.999999}}},
       ""},
      // fsum of 1e308 + 1e308 raised Overflow: the engine-defect message.
      {"norms of 1e154",
       &kMatrixNorms,
       {{1e154, 1e154}, {1e154, 1e154}},
       {},
       {{"frobenius", {2e154}}, {"norm1", {2e154}}, {"norm_inf", {2e154}}, {"norm2", {2e154}}},
       ""},
      // sigma_min underflowed to 0.0 and cond2 divided by zero: the engine-defect message.
      {"cond of a subnormal", &kConditionNumber, {{1.5e-320}}, {}, {{"cond2", {1}}, {"cond1", {1}}}, ""},
      {"cond of 1e-200", &kConditionNumber, {{1e-200, 0}, {0, 1e-200}}, {}, {{"cond2", {1}}, {"cond1", {1}}}, ""},
      // A singular value that comes out near 1.4e308 for entries of 1e308 fits; 2e308 does not.
      {"polar of 1e308",
       &kPolar,
       {{1e308, -1e308}, {1e308, 1e308}},
       {},
       {{"U", {0.7071067811865475, -0.7071067811865475, 0.7071067811865475, 0.7071067811865475}},
        {"P", {1.4142135623730951e308, 0, 0, 1.4142135623730951e308}}},
       ""},
      {"singular value beyond the floats", &kSingularValues, {{1e308, 1e308}, {1e308, 1e308}}, {}, {},
       "with these inputs, singular_values comes out at about 2e308, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"norms beyond the floats", &kMatrixNorms, {{1e308, 1e308}, {1e308, 1e308}}, {}, {},
       "with these inputs, frobenius comes out at about 2e308, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"cond2 beyond the floats", &kConditionNumber, {{1e300, 0}, {0, 1e-10}}, {}, {},
       "with these inputs, cond2 comes out at about 1e310, larger than the largest number this program can represent "
       "(about 1.8e308)"},
      // Each column at its own scale: sigma_min = 1e-300 is found, and cond2 says its own size.
      {"cond far beyond the floats", &kConditionNumber, {{1e300, 0}, {0, 1e-300}}, {}, {},
       "with these inputs, cond2 comes out at about 1e600, larger than the largest number this program can represent "
       "(about 1.8e308)"},
      // A singular value of about 1e287 against 1e-6: found, and equal to the exact cond1 here.
      {"cond2 about 1e287",
       &kConditionNumber,
       {{2.3615608493295417, 1.139111234535382e-06}, {2.5169524771462997e+281, 2.1324330170676177e-201}},
       {},
       {{"cond2", {2.209575676929311e287}}, {"cond1", {2.209575676929311e287}}},
       ""},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const pack::NativeResult result = run_capability(*c.capability, matrix_input(c.A, c.k));
    if (!c.refusal.empty()) {
      EXPECT_EQ(describe(result), "Refused " + c.refusal);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<pack::Solved>(result)) << describe(result);
    EXPECT_LE(residual_of(result), 1e-9);
    expect_numbers(solved_numbers(result), c.want, c.name == std::string_view("cond2 about 1e8") ? 1e-8 : 1e-13);
  }
}

// Columns (or rows) far apart in scale: every number of the answer, the smallest included, to
// 1e-13 of its own size. With one power of two for the whole matrix the second column's squares
// vanish and sigma_min comes out as 0.0 (error2 0.0, the approximation's small column 0.0), and
// cond2 of rows at 1e-150 and 1e150 is withheld.
TEST(SvdRange, ColumnsFarApartInScale) {
  const RangeCase cases[] = {
      {"singular values, columns 1e200 apart", &kSingularValues, {{1e-100, 1e100}, {1e-100, 2e100}}, {},
       {{"singular_values", {2.2360679774997897e100, 4.4721359549995795e-101}}}, ""},
      {"singular values, columns 1e170 apart", &kSingularValues, {{3e-170, 1}, {4e-170, 2}}, {},
       {{"singular_values", {2.23606797749979, 8.94427190999916e-171}}}, ""},
      {"singular values, columns 1e600 apart", &kSingularValues, {{1e-300, 1e300}, {1e-300, 2e300}}, {},
       {{"singular_values", {2.23606797749979e300, 4.47213595499958e-301}}}, ""},
      {"rank one, columns 1e200 apart", &kLowRank, {{1e-100, 1e100}, {1e-100, 2e100}}, 1,
       {{"approximation", {6e-101, 1e100, 1.2e-100, 2e100}},
        {"error2", {4.4721359549995795e-101}},
        {"errorF", {4.4721359549995795e-101}}},
       ""},
      {"cond2, columns 1e200 apart", &kConditionNumber, {{1e-100, 1e100}, {1e-100, 2e100}}, {},
       {{"cond2", {4.9999999999999995e200}}, {"cond1", {6e200}}}, ""},
      {"cond2, rows at 1e-150 and 1e150", &kConditionNumber, {{1e-150, 2e-150}, {3e150, 4e150}}, {},
       {{"cond2", {1.25e301}}, {"cond1", {1.4e301}}}, ""},
      // Scaled on both sides (entries from 1e-170 to 1e121): the sweeps lose sigma_min, the values'
      // product against the exact determinant of A^T A says so, and the values are found exactly.
      {"scaled on both sides", &kSingularValues,
       {{-2.345e-52, -2e121, 5e6, -3e44},
        {0, -7.534e16, -0.49e-99, -8.596e-61},
        {6e-126, -2.964e47, 1.189e-68, 3e-30},
        {4e-170, 1.802e3, -6.175e-112, 1e-74}},
       {},
       {{"singular_values", {2e121, 7.446e-30, 1.7065020816545798e-98, 3.0771537959633543e-170}}},
       ""},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const pack::NativeResult result = run_capability(*c.capability, matrix_input(c.A, c.k));
    if (!c.refusal.empty()) {
      EXPECT_EQ(describe(result), "Refused " + c.refusal);
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<pack::Solved>(result)) << describe(result);
    EXPECT_LE(residual_of(result), 1e-9);
    const Outputs got = solved_numbers(result);
    ASSERT_EQ(got.size(), c.want.size());
    for (std::size_t o = 0; o < got.size(); ++o) {
      ASSERT_EQ(got[o].second.size(), c.want[o].second.size()) << c.want[o].first;
      for (std::size_t i = 0; i < got[o].second.size(); ++i) {
        const double want = c.want[o].second[i];
        EXPECT_LE(std::fabs(got[o].second[i] - want), 1e-13 * std::fabs(want))
            << c.want[o].first << "[" << i << "] = " << got[o].second[i] << ", want " << want;
      }
    }
  }
}

// A worked example or a variant, with each output's degree in A.
struct ScaledExample {
  const char* name;
  const CapabilityUnderTest* capability;
  std::vector<std::vector<std::string>> A;  // decimal texts, scaled by editing their exponent
  std::optional<std::int64_t> k;
  std::vector<int> degrees;  // per output, in the outputs' order
};

// The double of the decimal text `digits` times 10^s, as the input reader would parse "3e-170".
double scaled_entry(const std::string& digits, int s) {
  const std::string text = digits + "e" + std::to_string(s);
  return read_double(text);
}

// 10^e in long double by squaring: no scale of the range overflows it.
long double power_of_ten(int e) {
  long double result = 1.0L, base = 10.0L;
  for (int n = e < 0 ? -e : e; n > 0; n >>= 1, base *= base)
    if ((n & 1) != 0) result *= base;
  return e < 0 ? 1.0L / result : result;
}

bool within_range(double x) { return x == 0.0 || (std::fabs(x) >= 1e-290 && std::fabs(x) <= 1e290); }

TEST(SvdRange, WorkedExamplesScaledAcrossTheRange) {
  const ScaledExample examples[] = {
      {"singular values, worked example", &kSingularValues, {{"3", "0"}, {"4", "5"}}, {}, {1}},
      {"singular values, wide", &kSingularValues, {{"1", "2", "3"}, {"4", "5", "6"}}, {}, {1}},
      {"norms, worked example", &kMatrixNorms, {{"1", "-2"}, {"3", "4"}}, {}, {1, 1, 1, 1}},
      {"norms, decimals", &kMatrixNorms, {{"0.916", "2.12"}, {"3.24", "3.47"}}, {}, {1, 1, 1, 1}},
      {"cond, worked example", &kConditionNumber, {{"2", "0"}, {"0", "0.5"}}, {}, {0, 0}},
      {"cond, documented question", &kConditionNumber, {{"1", "2"}, {"3", "4"}}, {}, {0, 0}},
      {"cond, 3x3", &kConditionNumber, {{"4", "1", "0"}, {"1", "3", "1"}, {"0", "1", "2"}}, {}, {0, 0}},
      {"polar, worked example", &kPolar, {{"2", "0"}, {"0", "3"}}, {}, {0, 1}},
      {"polar, rotated", &kPolar, {{"1", "2"}, {"3", "4"}}, {}, {0, 1}},
      {"low rank, worked example", &kLowRank, {{"3", "0"}, {"0", "1"}}, 1, {1, 1, 1}},
      {"low rank, wide", &kLowRank, {{"1", "2", "3"}, {"4", "5", "6"}}, 1, {1, 1, 1}},
      {"low rank, near tie", &kLowRank, {{"3", "1"}, {"1", "2"}}, 1, {1, 1, 1}},
  };
  for (const ScaledExample& example : examples) {
    SCOPED_TRACE(example.name);
    auto matrix_at = [&](int s) {
      py::InputMatrix A;
      for (const auto& row : example.A) {
        std::vector<double> entries;
        for (const std::string& digits : row) entries.push_back(scaled_entry(digits, s));
        A.push_back(std::move(entries));
      }
      return A;
    };
    const pack::NativeResult unscaled = run_capability(*example.capability, matrix_input(matrix_at(0), example.k));
    ASSERT_TRUE(std::holds_alternative<pack::Solved>(unscaled)) << describe(unscaled);
    const Outputs base = solved_numbers(unscaled);
    ASSERT_EQ(base.size(), example.degrees.size());
    for (int s = -300; s <= 300; ++s) {
      SCOPED_TRACE("scale 1e" + std::to_string(s));
      const py::InputMatrix A = matrix_at(s);
      bool in_range = true;
      for (const auto& row : A)
        for (double x : row) in_range = in_range && within_range(x);
      Outputs want = base;
      for (std::size_t o = 0; o < want.size(); ++o) {
        const long double factor = power_of_ten(s * example.degrees[o]);
        for (double& x : want[o].second) x = static_cast<double>(static_cast<long double>(x) * factor);
        // Entries below 1e-12 of their output's largest are the rounding of a zero.
        const double largest = largest_magnitude(want[o].second);
        for (double x : want[o].second)
          if (std::fabs(x) >= 1e-12 * largest) in_range = in_range && within_range(x);
      }
      const pack::NativeResult result = run_capability(*example.capability, matrix_input(A, example.k));
      ASSERT_FALSE(std::holds_alternative<pack::NotHandled>(result));
      if (const auto* refused = std::get_if<pack::Refused>(&result)) {
        EXPECT_FALSE(in_range) << refused->message;
        EXPECT_NE(refused->message.find("this program can represent"), std::string::npos) << refused->message;
        continue;
      }
      EXPECT_LE(residual_of(result), 1e-9);
      expect_numbers(solved_numbers(result), want, 1e-12);
    }
  }
}

}  // namespace
}  // namespace svd_range_test
}  // namespace qv::la
