// The vector measures, projections, QR, Gram-Schmidt, least squares and change of basis at the ends
// of the float range: requests whose squares overflow or underflow answered right, answers beyond
// the floats refused with their size, and worked examples scaled by powers of two answering what
// they answer at 1, scaled by the output's power.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "capability_case_support.hpp"
#include "procedures/decompositions/decompositions.hpp"
#include "procedures/common/kernels_float.hpp"
#include "procedures/arithmetic/vectors.hpp"
#include "py/records.hpp"

namespace qv::la::test {
namespace vector_float_range_test {
namespace {

const std::string kBeyond = " comes out larger than the largest number this program can represent (about 1.8e308)";

TEST(VectorFloatRange, RequestsAtTheEndsOfTheRange) {
  const CapabilityCase cases[] = {
      // The exact coordinate 1e310 is no float: refused with its size, never shown as null.
      {"coordinates beyond the floats", "change_of_basis", R"({"basis": [[1e-10, 0.0], [0.0, 1.0]], "v": [1e300, 1.0]})",
       "refused: with these inputs, coordinates comes out at about 1e310, larger than the largest number this "
       "program can represent (about 1.8e308)"},
      // Every exact coordinate below the floats: refused, never shown as zeros.
      {"coordinates below the floats", "change_of_basis",
       R"({"basis": [[5.288447750321989e+123, 9.242595204427927e-274], [3.8893845486632136e-62, -8.618206661096855e+214]],)"
       R"( "v": [3.121871123894846e-258, 3.5910604374153675e-189]})",
       "refused: with these inputs, coordinates comes out at about 1e-382, smaller than the smallest number this "
       "program can represent (about 5e-324): it is effectively zero"},
      // v . v = 2e-320 is subnormal: the length comes from the exact sum, not its float.
      {"scalar projection of tiny vectors", "vector_projection", R"({"u": [2e-160, 3e-160], "v": [1e-160, 1e-160]})",
       R"([["projection",[2.5e-160,2.5e-160]],["scalar_projection",3.5355339059327374e-160]])", 1e-15},
      // u . v / v . v = 5e-601 is below the floats, the scalar projection 1.58e-300 is not: it comes
      // from the exact quotient, where 0.0 |v| made the check withhold the answer.
      {"tiny u onto a huge v", "vector_projection", R"({"u": [1e-300, 2e-300], "v": [-1e300, 3e300]})",
       R"([["projection",[-5e-301,1.5e-300]],["scalar_projection",1.5811388300841896e-300]])", 1e-15},
      // |v| is subnormal and keeps too few digits to multiply: u . v / |v| comes from the exact
      // quotient (u . v)^2 / v . v.
      {"an ordinary u onto a subnormal v", "vector_projection", R"({"u": [3, 3], "v": [1e-320, 1e-320]})",
       R"([["projection",[3.0,3.0]],["scalar_projection",4.242640687119285]])", 1e-15},
      {"9 / sqrt(5) onto a subnormal v", "vector_projection", R"({"u": [3, 3], "v": [1e-310, 2e-310]})",
       R"([["projection",[1.8,3.6]],["scalar_projection",4.024922359499621]])", 1e-15},
      {"projection of huge vectors", "vector_projection", R"({"u": [2e160, 3e160], "v": [1e160, 0.0]})",
       R"([["projection",[2e+160,0.0]],["scalar_projection",2e+160]])", 1e-15},
      {"norm of huge entries", "vector_norm", R"({"v": [3e160, 4e160]})",
       R"([["norm",4.9999999999999996e+160],["norm1",7e+160],["norm_inf",4e+160]])", 1e-15},
      {"norm of tiny entries", "vector_norm", R"({"v": [3e-170, 4e-170]})",
       R"([["norm",5e-170],["norm1",7e-170],["norm_inf",4e-170]])", 1e-15},
      {"unit vector of huge entries", "unit_vector", R"({"v": [3e160, 4e160]})", R"([["unit",[0.6,0.8]]])", 1e-15},
      {"unit vector of three 1e308", "unit_vector", R"({"v": [1e308, 1e308, 1e308]})",
       R"([["unit",[0.5773502691896258,0.5773502691896258,0.5773502691896258]]])", 1e-15},
      {"angle of huge vectors", "angle_between_vectors", R"({"u": [1e160, 0.0], "v": [1e160, 1e160]})",
       R"([["angle_degrees",45.0],["angle_radians",0.7853981633974483]])", 1e-15},
      {"Gram-Schmidt of huge vectors", "gram_schmidt", R"({"vectors": [[1e160, 1e160], [1e160, 0.0]]})",
       R"([["orthonormal",[[0.7071067811865475,0.7071067811865475],[0.7071067811865475,-0.7071067811865475]]]])",
       1e-15},
      // The norm of 1e-308 was 0.0 and the division by it the engine's defect.
      {"Gram-Schmidt of a subnormal-square vector", "gram_schmidt", R"({"vectors": [[1e-308]]})",
       R"([["orthonormal",[[1.0]]]])", 0.0},
      // Exactly independent, but the second remainder rounds to nothing beside 1e267: refused, where
      // the division by its norm 0.0 was the engine's defect.
      {"Gram-Schmidt of a remainder lost in floats", "gram_schmidt", R"({"vectors": [[1e267, 1e-233], [1e267, 2e-233]]})",
       "refused: the vectors are dependent to working precision: their orthonormal basis cannot be computed in "
       "floating point"},
      {"QR of huge entries", "qr_decomposition", R"({"A": [[3e160, 1e160], [4e160, 2e160]]})",
       R"([["Q",[[0.5999999999999999,-0.8],[0.8,0.5999999999999999]]],)"
       R"(["R",[[5e+160,2.1999999999999996e+160],[0.0,3.999999999999998e+159]]]])",
       1e-15},
      // b lies within 1.6e-326 of A's column space: no float holds that residual, and 0.0 would say
      // that b lies in it. A subnormal residual is shown as the floats hold it.
      {"least squares with a residual below the floats", "least_squares_solution",
       R"({"A": [[1e-10], [1.0000000000000002e-10]], "b": [1e-310, 1e-310]})",
       "refused: with these inputs, residual_norm comes out at about 1e-326, smaller than the smallest number this "
       "program can represent (about 5e-324): it is effectively zero"},
      {"least squares with a subnormal residual", "least_squares_solution",
       R"({"A": [[1e-20], [1.0000000000000002e-20]], "b": [1e-300, 1e-300]})",
       R"([["solution",[1e-280]],["residual_norm",1.41421355e-316]])", 1e-15},
      {"least squares of huge entries", "least_squares_solution",
       R"({"A": [[1e160, 0.0], [0.0, 1e160], [1e160, 1e160]], "b": [1e160, 2e160, 4e160]})",
       R"([["solution",[1.3333333333333333,2.3333333333333335]],["residual_norm",5.773502691896258e+159]])", 1e-15},
      {"least squares residual beyond the floats", "least_squares_solution",
       R"({"A": [[1.0], [1.0]], "b": [1e308, -1e308]})",
       R"([["solution",[0.0]],["residual_norm",1.4142135623730951e+308]])", 1e-15},
      {"area beyond the floats", "parallelogram_area", R"({"u": [1e160, 0.0], "v": [0.0, 1e160]})",
       "refused: with these inputs, area" + kBeyond},
      // An area below the normal floats is answered as every such answer is; one whose nearest float
      // is 0 is refused with its size, and so is a triangle half the least subnormal.
      {"a subnormal area", "parallelogram_area", R"({"u": [1e-160, 0.0], "v": [0.0, 1e-160]})",
       R"([["area",1e-320],["triangle_area",5e-321]])"},
      {"area below the floats", "parallelogram_area", R"({"u": [1e-163, 0.0], "v": [0.0, 1e-162]})",
       "refused: with these inputs, area comes out at about 1e-325, smaller than the smallest number this program "
       "can represent (about 5e-324): it is effectively zero"},
      {"area an exact power of ten below the floats", "parallelogram_area",
       R"({"u": [5e-150, -5e-150], "v": [-9e-200, 7e-200]})",
       "refused: with these inputs, area comes out at about 1e-349, smaller than the smallest number this program "
       "can represent (about 5e-324): it is effectively zero"},
      {"triangle below the floats", "parallelogram_area", R"({"u": [1e-162, 0.0], "v": [0.0, 4e-162]})",
       "refused: with these inputs, triangle_area comes out at about 1e-324, smaller than the smallest number this "
       "program can represent (about 5e-324): it is effectively zero"},
  };
  run_capability_cases(cases);
}

// A worked example of a capability, every input scaled by 2^k together; each output then scales by
// 2^(degree k). The float methods answer the same bits scaled; those that take the inputs' decimals
// exactly answer within a few units of the last place of the output's largest entry.
struct ScaledExample {
  const char* key;
  std::map<std::string, std::vector<std::vector<double>>> matrices;
  std::map<std::string, std::vector<double>> vectors;
  std::map<std::string, int> degrees;
  int largest_shift;
};

pack::InputMap scaled_inputs(const ScaledExample& example, int k) {
  pack::InputMap map;
  for (const auto& [symbol, rows] : example.matrices) {
    py::InputMatrix scaled;
    for (const auto& row : rows) {
      std::vector<double> entries;
      for (double x : row) entries.push_back(la_times_power_of_two(x, k));
      scaled.push_back(std::move(entries));
    }
    map.emplace(symbol, std::move(scaled));
  }
  for (const auto& [symbol, entries] : example.vectors) {
    py::InputVector scaled;
    for (double x : entries) scaled.push_back(la_times_power_of_two(x, k));
    map.emplace(symbol, std::move(scaled));
  }
  return map;
}

double largest_number(const json::JsonValue& v) {
  if (v.is_number()) return std::fabs(std::strtod(std::string(v.number_text()).c_str(), nullptr));
  double largest = 0.0;
  for (const json::JsonValue& item : v.items()) largest = std::max(largest, largest_number(item));
  return largest;
}

// Every number of `scaled` is the matching number of `base` times 2^shift, within `tolerance`.
void expect_scaled(const json::JsonValue& base, const json::JsonValue& scaled, int shift, double tolerance,
                   const std::string& where) {
  if (base.is_number()) {
    ASSERT_TRUE(scaled.is_number()) << where;
    const double b = std::strtod(std::string(base.number_text()).c_str(), nullptr);
    const double s = std::strtod(std::string(scaled.number_text()).c_str(), nullptr);
    EXPECT_LE(std::fabs(s - la_times_power_of_two(b, shift)), tolerance)
        << where << ": " << base.number_text() << " against " << scaled.number_text();
    return;
  }
  ASSERT_EQ(base.items().size(), scaled.items().size()) << where;
  for (std::size_t i = 0; i < base.items().size(); ++i)
    expect_scaled(base.items()[i], scaled.items()[i], shift, tolerance, where);
}

TEST(VectorFloatRange, ScaledExamplesScaleExactly) {
  const ScaledExample examples[] = {
      {"vector_norm", {}, {{"v", {3, 4}}}, {{"norm", 1}, {"norm1", 1}, {"norm_inf", 1}}, 600},
      {"unit_vector", {}, {{"v", {1, 2, 2}}}, {{"unit", 0}}, 1000},
      {"distance_between_points", {}, {{"p", {1, 2}}, {"r", {4, 6}}}, {{"distance", 1}}, 600},
      {"vector_projection", {}, {{"u", {2, 3}}, {"v", {1, 1}}}, {{"projection", 1}, {"scalar_projection", 1}}, 500},
      {"angle_between_vectors", {}, {{"u", {1, 2, 3}}, {"v", {4, 5, 6}}}, {{"angle_degrees", 0}, {"angle_radians", 0}},
       1000},
      {"parallelogram_area", {}, {{"u", {1, 2, 3}}, {"v", {4, 5, 6}}}, {{"area", 2}, {"triangle_area", 2}}, 480},
      {"gram_schmidt", {{"vectors", {{3, 4}, {1, 0}}}}, {}, {{"orthonormal", 0}}, 1000},
      {"qr_decomposition", {{"A", {{3, 1}, {4, 2}}}}, {}, {{"Q", 0}, {"R", 1}}, 1000},
      {"least_squares_solution", {{"A", {{1, 0}, {0, 1}, {1, 1}}}}, {{"b", {1, 2, 4}}},
       {{"solution", 0}, {"residual_norm", 1}}, 1000},
      {"change_of_basis", {{"basis", {{1, 1}, {1, -1}}}}, {{"v", {3, 1}}}, {{"coordinates", 0}}, 1000},
  };
  for (const ScaledExample& example : examples) {
    const pack::NativeResult base = la_dispatch(example.key, scaled_inputs(example, 0));
    const auto* base_solved = std::get_if<pack::Solved>(&base);
    ASSERT_NE(base_solved, nullptr) << example.key;
    for (int k : {-1000, -600, -540, -480, -300, 300, 480, 540, 600, 1000}) {
      if (k > example.largest_shift || -k > example.largest_shift) continue;
      const std::string where = std::string(example.key) + " at 2^" + std::to_string(k);
      const pack::NativeResult result = la_dispatch(example.key, scaled_inputs(example, k));
      const auto* solved = std::get_if<pack::Solved>(&result);
      ASSERT_NE(solved, nullptr) << where;
      EXPECT_LE(solved->residual, 1e-12) << where;
      ASSERT_EQ(solved->outputs.size(), base_solved->outputs.size()) << where;
      for (std::size_t i = 0; i < solved->outputs.size(); ++i) {
        const auto& [symbol, value] = solved->outputs[i];
        const json::JsonValue& at_one = base_solved->outputs[i].second;
        const int shift = example.degrees.at(symbol) * k;
        const double tolerance = la_times_power_of_two(1e-15 * largest_number(at_one), shift);
        expect_scaled(at_one, value, shift, tolerance, where + " " + symbol);
      }
    }
  }
}

// A wrong claim fails its check at 1e-170 as it does at 1: the residuals are relative to the problem.
TEST(VectorFloatRange, ChecksFailWrongClaimsAtEveryScale) {
  for (double scale : {1.0, 1e-170, 1e200}) {
    SCOPED_TRACE(scale);
    pack::InputMap inputs;
    inputs.emplace("A", py::InputMatrix{{3 * scale, 1 * scale}, {4 * scale, 2 * scale}});
    // R off by a tenth of its size.
    const py::Value Q = py::make_list({py::make_list({py::Value::float64(0.6), py::Value::float64(-0.8)}),
                                       py::make_list({py::Value::float64(0.8), py::Value::float64(0.6)})});
    const py::Value R = py::make_list({py::make_list({py::Value::float64(5.5 * scale), py::Value::float64(2.2 * scale)}),
                                       py::make_list({py::Value::float64(0.0), py::Value::float64(0.4 * scale)})});
    const pack::NativeResult qr = la_qr_decomposition_check(
        py::make_dict({{py::make_str("Q"), Q}, {py::make_str("R"), R}}), inputs);
    const auto* solved = std::get_if<pack::Solved>(&qr);
    ASSERT_NE(solved, nullptr);
    EXPECT_GT(solved->residual, 1e-3);

    pack::InputMap vectors;
    vectors.emplace("u", py::InputVector{2 * scale, 3 * scale});
    vectors.emplace("v", py::InputVector{1 * scale, 0.0});
    const pack::NativeResult projection = la_vector_projection_check(
        py::make_dict({{py::make_str("projection"),
                        py::make_list({py::Value::float64(2.1 * scale), py::Value::float64(0.0)})},
                       {py::make_str("scalar_projection"), py::Value::float64(2.1 * scale)}}),
        vectors);
    solved = std::get_if<pack::Solved>(&projection);
    ASSERT_NE(solved, nullptr);
    EXPECT_GT(solved->residual, 1e-3);
  }
}

}  // namespace
}  // namespace vector_float_range_test
}  // namespace qv::la::test
