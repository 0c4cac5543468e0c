// The eight eigenvalue capabilities through the dispatcher and the engine's JSON entry: answers
// against independent values (closed forms, hand-computed minors and roots), every refusal text, the
// residual of each answer, and each check fed wrong answers directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <variant>
#include <vector>

#include "json/json.hpp"
#include "lib/dispatch.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"
#include "procedures/common/check.hpp"
#include "procedures/eigen/eigenvalues.hpp"
#include "py/json_bridge.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace eigenvalues_test {
namespace {

using py::InputMatrix;
using py::Value;

const double kNan = std::nan("");
const double r2 = 1 / std::sqrt(2.0);
const double r5 = 1 / std::sqrt(5.0);

// Numbers within tol of each other at every position; everything else equal.
bool near(const json::JsonValue& a, const json::JsonValue& b, double tol) {
  if (a.is_number() && b.is_number())
    return std::abs(std::strtod(std::string(a.number_text()).c_str(), nullptr) - std::strtod(std::string(b.number_text()).c_str(), nullptr)) <=
           tol;
  if (a.is_array() && b.is_array()) {
    if (a.items().size() != b.items().size()) return false;
    for (std::size_t i = 0; i < a.items().size(); ++i)
      if (!near(a.items()[i], b.items()[i], tol)) return false;
    return true;
  }
  if (a.is_object() && b.is_object()) {
    if (a.members().size() != b.members().size()) return false;
    for (std::size_t i = 0; i < a.members().size(); ++i)
      if (a.members()[i].key != b.members()[i].key || !near(a.members()[i].value, b.members()[i].value, tol))
        return false;
    return true;
  }
  return a == b;
}

// The outputs of a Solved result as one JSON object in output order.
json::JsonValue outputs_of(const pack::Solved& solved) {
  json::JsonValue object = json::JsonValue::object();
  for (const auto& [symbol, value] : solved.outputs) object.append_member(symbol, value);
  return object;
}

InputMatrix diagonal(std::vector<double> d) {
  InputMatrix m(d.size(), std::vector<double>(d.size(), 0.0));
  for (std::size_t k = 0; k < d.size(); ++k) m[k][k] = d[k];
  return m;
}

InputMatrix identity(std::size_t n) { return diagonal(std::vector<double>(n, 1.0)); }

std::string number(double x) { return json::json_write(py::py_to_json(Value::float64(x))); }

struct Case {
  const char* name;
  std::string_view key;
  InputMatrix A;
  // The outputs as a JSON object, or "Refused <message>".
  std::string want;
  // Allowed distance of each number; 0 where the answer is known to the last bit.
  double tol = 1e-12;
};

void run(const Case& c) {
  SCOPED_TRACE(c.name);
  const pack::InputMap inputs{{"A", c.A}};
  const pack::NativeResult result = la_dispatch(c.key, inputs);
  if (c.want.starts_with("Refused ")) {
    const auto* refused = std::get_if<pack::Refused>(&result);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ("Refused " + refused->message, c.want);
    return;
  }
  const auto* solved = std::get_if<pack::Solved>(&result);
  ASSERT_NE(solved, nullptr);
  const auto want = json::json_parse(c.want);
  ASSERT_TRUE(want) << c.want;
  const json::JsonValue got = outputs_of(*solved);
  EXPECT_TRUE(near(got, *want, c.tol)) << json::json_write(got);
  EXPECT_LE(solved->residual, 1e-12) << json::json_write(got);
  // The exact capabilities' checks recompute exactly.
  if (c.key == "characteristic_polynomial" || c.key == "positive_definiteness") {
    EXPECT_EQ(solved->residual, 0.0);
  }
}

const std::string kTooLarge = "Refused A may have at most 10 rows and columns";
const std::string kNotSquare = "Refused A must be square";
const std::string kNotSymmetric = "Refused A must be symmetric";
const std::string kRepeated = "Refused A has a repeated eigenvalue, so its eigenvectors are not determined up to sign";
const std::string kNoLargest =
    "Refused there is no single real eigenvalue of largest magnitude, so the iteration does not converge";
const std::string kNoSmallest =
    "Refused there is no single real eigenvalue of smallest magnitude, so the iteration does not converge";
const std::string kSingular = "Refused A is singular: its smallest eigenvalue is 0 and A cannot be inverted";
// The gaps refuse distinct eigenvalues too; the sentence then says so.
const std::string kClose =
    "Refused A's eigenvalues are distinct, but two lie closer together than this capability's tolerance for telling "
    "eigenvalues apart (1e-8 times the largest eigenvalue magnitude), so its eigenvectors are not given";
const std::string kCloseLargest =
    "Refused the eigenvalue of largest magnitude and the next one differ in magnitude by less than a millionth of the "
    "size of A, closer than the iteration separates within its 20000 steps, so the iteration does not converge";
const std::string kCloseSmallest =
    "Refused the eigenvalue of smallest magnitude and the next one differ in magnitude by less than a millionth of "
    "the size of A, closer than the iteration separates within its 20000 steps, so the iteration does not converge";

// Couplings of 1e-300 beside 1e-12 and 0.5: two eigenvalues lie some 1e-588 from 1, closer than any
// precision separates them one by one, while 1.5 is single.
const InputMatrix kFarCouplings = {{1, 1e-300, 0, 0, 0, 0}, {1e-300, 1, 1e-12, 0, 0, 0}, {0, 1e-12, 1, 1e-300, 0, 0},
                                   {0, 0, 1e-300, 1, 0.5, 0},   {0, 0, 0, 0.5, 1, 1e-300}, {0, 0, 0, 0, 1e-300, 1}};

TEST(EigenvalueCapabilities, GeneralEigenvalues) {
  const Case cases[] = {
      {"worked example", "general_eigenvalues", {{1, 2, 0}, {0, 3, 0}, {2, -4, 2}},
       R"({"eigenvalues": [1.0, 2.0, 3.0], "spectral_radius": 3.0})", 1e-14},
      {"rotation: a pair, positive imaginary part first", "general_eigenvalues", {{0, -1}, {1, 0}},
       R"({"eigenvalues": [{"re": 0.0, "im": 1.0}, {"re": 0.0, "im": -1.0}], "spectral_radius": 1.0})"},
      {"1x1 without a QR step", "general_eigenvalues", {{-4}}, R"({"eigenvalues": [-4.0], "spectral_radius": 4.0})", 0},
      {"real and complex", "general_eigenvalues", {{2, 0, 0}, {0, 1, -1}, {0, 1, 1}},
       R"({"eigenvalues": [2.0, {"re": 1.0, "im": 1.0}, {"re": 1.0, "im": -1.0}], "spectral_radius": 2.0})"},
      {"two eigenvalues closer than any float", "general_eigenvalues", kFarCouplings,
       R"({"eigenvalues": [0.5, 0.999999999999, 1.0, 1.0, 1.000000000001, 1.5], "spectral_radius": 1.5})", 0},
      {"not square", "general_eigenvalues", {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}}, kNotSquare},
      {"11x11", "general_eigenvalues", identity(11), kTooLarge},
      {"no rows", "general_eigenvalues", {}, "Refused A must be a matrix (a list of rows)"},
      {"NaN", "general_eigenvalues", {{1, kNan}, {0, 1}}, "Refused A must contain finite real numbers"},
  };
  for (const Case& c : cases) run(c);
}

TEST(EigenvalueCapabilities, SymmetricEigenvalues) {
  const std::string worked = "[" + number(2 - std::sqrt(2.0)) + ", 2.0, " + number(2 + std::sqrt(2.0)) + "]";
  const Case cases[] = {
      {"worked example", "symmetric_eigenvalues", {{2, 1, 0}, {1, 2, 1}, {0, 1, 2}},
       R"({"eigenvalues": )" + worked + "}", 1e-14},
      {"diagonal sorted", "symmetric_eigenvalues", {{3, 0}, {0, 1}}, R"({"eigenvalues": [1.0, 3.0]})", 0},
      {"repeated listed twice", "symmetric_eigenvalues", {{2, 0}, {0, 2}}, R"({"eigenvalues": [2.0, 2.0]})", 0},
      {"symmetry is exact", "symmetric_eigenvalues", {{1, 2}, {2.0000001, 1}}, kNotSymmetric},
      {"not square", "symmetric_eigenvalues", {{1, 2, 3}}, kNotSquare},
      {"11x11", "symmetric_eigenvalues", identity(11), kTooLarge},
  };
  for (const Case& c : cases) run(c);
}

TEST(EigenvalueCapabilities, SymmetricEigenvectors) {
  const Case cases[] = {
      // For the eigenvalue 1 both entries tie, so the first decides and is positive.
      {"worked example", "symmetric_eigenvectors", {{2, 1}, {1, 2}},
       R"({"eigenvalues": [1.0, 3.0], "eigenvectors": [[)" + number(r2) + ", " + number(-r2) + "], [" + number(r2) +
           ", " + number(r2) + "]]}",
       1e-15},
      {"1x1", "symmetric_eigenvectors", {{5}}, R"({"eigenvalues": [5.0], "eigenvectors": [[1.0]]})", 0},
      {"1x1 negative", "symmetric_eigenvectors", {{-5}}, R"({"eigenvalues": [-5.0], "eigenvectors": [[1.0]]})", 0},
      {"vectors follow the eigenvalues", "symmetric_eigenvectors", diagonal({3, 1, 2}),
       R"({"eigenvalues": [1.0, 2.0, 3.0], "eigenvectors": [[0.0, 1.0, 0.0], [0.0, 0.0, 1.0], [1.0, 0.0, 0.0]]})", 0},
      // The first entry of the vector of 0 is the larger one and positive.
      {"singular matrix", "symmetric_eigenvectors", {{1, 2}, {2, 4}},
       R"({"eigenvalues": [0.0, 5.0], "eigenvectors": [[)" + number(2 * r5) + ", " + number(-r5) + "], [" +
           number(r5) + ", " + number(2 * r5) + "]]}",
       1e-15},
      {"identity", "symmetric_eigenvectors", identity(2), kRepeated},
      {"multiple of the identity", "symmetric_eigenvectors", {{2, 0}, {0, 2}}, kRepeated},
      {"gap 5e-9 is too close", "symmetric_eigenvectors", diagonal({1, 1 + 5e-9}), kClose},
      {"a repeated eigenvalue beside another", "symmetric_eigenvectors", diagonal({3, 1, 3}), kRepeated},
      // Eigenvalues 1, 1.0000000000666667 and 4.0000000000333333: distinct, 6.7e-11 apart.
      {"distinct eigenvalues 6.7e-11 apart", "symmetric_eigenvectors", {{2, 1, 1}, {1, 2.0000000001, 1}, {1, 1, 2}},
       kClose},
      {"gap 2e-8 is distinct", "symmetric_eigenvectors", diagonal({1, 1 + 2e-8}),
       R"({"eigenvalues": [1.0, )" + number(1 + 2e-8) + R"(], "eigenvectors": [[1.0, 0.0], [0.0, 1.0]]})", 0},
      {"the gap grows with the eigenvalues", "symmetric_eigenvectors", diagonal({1000, 1000.000005}), kClose},
      {"not symmetric", "symmetric_eigenvectors", {{1, 2}, {3, 4}}, kNotSymmetric},
      {"11x11", "symmetric_eigenvectors", identity(11), kTooLarge},
  };
  for (const Case& c : cases) run(c);
}

// A graded matrix's pair apart in its own size is distinct and its eigenvectors are determined,
// though -5 and 5 lie within 1e-8 of 2e250: answered from the exact route where the rotations
// cannot be trusted with them, in either order of the rows. Two eigenvalues within the tolerance
// of an ungraded matrix are refused by it, and the refusal says so.
TEST(EigenvalueCapabilities, GradedEigenvectorsAnsweredWhereDetermined) {
  const std::string half = number(0.7071067811865476);
  const Case cases[] = {
      {"a pair of 5 and -5 beside 2e250", "symmetric_eigenvectors",
       {{2e250, -9e-250, -8e-250}, {-9e-250, 8e-300, 5}, {-8e-250, 5, 9e-250}},
       R"({"eigenvalues": [-5.0, 5.0, 2e+250], "eigenvectors": [[0.0, )" + half + ", " + number(-0.7071067811865476) +
           "], [0.0, " + half + ", " + half + "], [1.0, 0.0, 0.0]]}",
       0},
      {"the same, 2e250 last", "symmetric_eigenvectors",
       {{9e-250, 5, -8e-250}, {5, 8e-300, -9e-250}, {-8e-250, -9e-250, 2e250}},
       R"({"eigenvalues": [-5.0, 5.0, 2e+250], "eigenvectors": [[)" + half + ", " + number(-0.7071067811865476) +
           ", 0.0], [" + half + ", " + half + ", 0.0], [0.0, 0.0, 1.0]]}",
       0},
      {"ungraded 1 and 1 + 5e-9", "symmetric_eigenvectors", {{1, 0}, {0, 1.000000005}}, kClose},
      {"ungraded at 1e200", "symmetric_eigenvectors", {{1e200, 0}, {0, 1.000000005e200}}, kClose},
      {"repeated beside a graded diagonal", "symmetric_eigenvectors", diagonal({1e-200, 1e200, 1e-200}), kRepeated},
  };
  for (const Case& c : cases) run(c);
}

// An eigenvalue of about 1e-450 ([[0, -1e-300], [1e-300, 1e-150]] and a symmetric 3 x 3 whose
// determinant is -1e-300) has no float: every capability that answers it refuses it with its size,
// in the one sentence of answers out of range, where the general QR once answered 0.0.
TEST(EigenvalueCapabilities, EigenvalueBelowTheFloatsRefusedWithItsSize) {
  const InputMatrix pair = {{0, -1e-300}, {1e-300, 1e-150}};
  const InputMatrix symmetric = {{1e300, 1e150, 0}, {1e150, 1, 1e-300}, {0, 1e-300, 1e-150}};
  const auto below = [](std::string_view symbol, int order) {
    return "Refused with these inputs, " + std::string(symbol) + " comes out at about 1e" + std::to_string(order) +
           ", smaller than the smallest number this program can represent (about 5e-324): it is effectively zero";
  };
  const Case cases[] = {
      {"general, 2 x 2", "general_eigenvalues", pair, below("eigenvalues", -450)},
      // Read by its binary entries: det A is 1e-600 less a rounding, its root just below 1e-450.
      {"2 x 2 formula", "eigenvalues_2x2", pair, below("lambda1", -451)},
      {"general, 3 x 3", "general_eigenvalues", symmetric, below("eigenvalues", -451)},
      {"symmetric eigenvalues", "symmetric_eigenvalues", symmetric, below("eigenvalues", -451)},
      {"symmetric eigenvectors", "symmetric_eigenvectors", symmetric, below("eigenvalues", -451)},
      {"inverse iteration, 3 x 3", "inverse_iteration", symmetric, below("eigenvalue", -451)},
  };
  for (const Case& c : cases) run(c);
}

TEST(EigenvalueCapabilities, PowerAndInverseIteration) {
  const Case cases[] = {
      {"power worked example", "power_iteration", {{4, 1}, {2, 3}},
       R"({"eigenvalue": 5.0, "eigenvector": [)" + number(r2) + ", " + number(r2) + "]}"},
      // The eigenvector of 2 is a multiple of (1, -2): its second entry is the largest and positive.
      {"inverse worked example", "inverse_iteration", {{4, 1}, {2, 3}},
       R"({"eigenvalue": 2.0, "eigenvector": [)" + number(-r5) + ", " + number(2 * r5) + "]}"},
      {"power diagonal", "power_iteration", {{3, 0}, {0, 1}}, R"({"eigenvalue": 3.0, "eigenvector": [1.0, 0.0]})"},
      {"inverse diagonal", "inverse_iteration", {{3, 0}, {0, 1}}, R"({"eigenvalue": 1.0, "eigenvector": [0.0, 1.0]})"},
      {"power equal moduli", "power_iteration", {{2, 0}, {0, -2}}, kNoLargest},
      {"inverse equal moduli", "inverse_iteration", {{2, 0}, {0, -2}}, kNoSmallest},
      {"power complex extreme", "power_iteration", {{0, -1}, {1, 0}}, kNoLargest},
      {"inverse complex extreme", "inverse_iteration", {{0, -1}, {1, 0}}, kNoSmallest},
      {"inverse singular", "inverse_iteration", {{1, 2}, {2, 4}}, kSingular},
      {"power of a singular matrix", "power_iteration", {{1, 2}, {2, 4}},
       R"({"eigenvalue": 5.0, "eigenvector": [)" + number(r5) + ", " + number(2 * r5) + "]}"},
      {"power moduli 1e-7 apart", "power_iteration", {{1, 0}, {0, 1.0000001}}, kCloseLargest},
      {"inverse moduli 1e-7 apart", "inverse_iteration", {{1, 0}, {0, 1.0000001}}, kCloseSmallest},
      {"power moduli 1e-6 apart", "power_iteration", {{2, 0}, {0, 1.999999}}, kCloseLargest},
      {"power: a repeated dominant eigenvalue", "power_iteration", {{3, 0, 0}, {0, 1, 0}, {0, 0, 3}}, kNoLargest},
      // Scaled, the entry 1e-300 is 0 and the scaled A sends e1 to the zero vector: that start ends
      // there, and the others find the golden ratio.
      {"power: an iterate sent to zero", "power_iteration", {{0, 1e300}, {1e-300, 1}},
       R"({"eigenvalue": 1.618033988749895, "eigenvector": [1.0, 1.618033988749895e-300]})", 1e-15},
      // Eigenvalues 0.618, -1.618 and -1e300: the QR spectrum misses the two small ones by 1e-9 of
      // |A| (a pair of modulus 1e-8 |A|), and the exact polynomial judges the answer instead.
      {"inverse beside entries 1e300 coupled through 1e-300", "inverse_iteration",
       {{1e-150, -1e-300, 1e-150}, {-1e300, -1, 1e-150}, {-1e300, 1e-300, -1e300}},
       R"({"eigenvalue": 0.6180339887498949, "eigenvector": [-1.618033988749895e-300, 1.0, 1.618033988749895e-300]})",
       1e-15},
      // The eigenvector's entries 1.4e-300 and 2.8e-312 are its own; the one of 5.6e-612 is 0.
      {"power beside eigenvalues closer than any float", "power_iteration", kFarCouplings,
       R"({"eigenvalue": 1.5, "eigenvector": [0.0, 2.828427124745e-312, 1.414213562373095e-300, )" + number(r2) + ", " +
           number(r2) + ", 1.414213562373095e-300]}",
       1e-15},
      // The two smallest, -2.8e-10 and 1.28e-9, have moduli 1e-9 apart beside the eigenvalue 1, and
      // a ratio of 0.22, which the iteration separates at once (the pair to 60 digits: -2.81024967705806432e-10,
      // 0.72447153672194764, -0.54335365296561613, 0.42415539639224262).
      {"inverse: the two smallest 1e-9 apart beside 1", "inverse_iteration",
       {{0.36, 0.48, 0}, {0.48, 0.64, 1e-9}, {0, 1e-9, 1e-9}},
       R"({"eigenvalue": -2.8102496770580643e-10, "eigenvector": [0.7244715367219476, -0.5433536529656161, 0.4241553963922426]})",
       1e-15},
      {"power negative dominant", "power_iteration", {{-5, 0}, {0, 1}}, R"({"eigenvalue": -5.0, "eigenvector": [1.0, 0.0]})"},
      // 1 x 1: the entry is the eigenvalue, [1.0] the eigenvector (the gap test has nothing to compare).
      {"power 1x1", "power_iteration", {{7}}, R"({"eigenvalue": 7.0, "eigenvector": [1.0]})", 0},
      {"inverse 1x1", "inverse_iteration", {{-0.5}}, R"({"eigenvalue": -0.5, "eigenvector": [1.0]})", 0},
      {"power 1x1 zero", "power_iteration", {{0}}, R"({"eigenvalue": 0.0, "eigenvector": [1.0]})", 0},
      {"inverse 1x1 zero", "inverse_iteration", {{0}}, kSingular},
      {"power not square", "power_iteration", {{1, 2, 3}, {4, 5, 6}}, kNotSquare},
      {"inverse not square", "inverse_iteration", {{1, 2, 3}, {4, 5, 6}}, kNotSquare},
      {"power 11x11", "power_iteration", identity(11), kTooLarge},
      {"inverse 11x11", "inverse_iteration", identity(11), kTooLarge},
  };
  for (const Case& c : cases) run(c);
}

// Every number of a JSON value in order (a complex eigenvalue as its real and imaginary parts).
void numbers_in(const json::JsonValue& v, std::vector<double>& out) {
  if (v.is_number()) out.push_back(std::strtod(std::string(v.number_text()).c_str(), nullptr));
  if (v.is_array())
    for (const json::JsonValue& item : v.items()) numbers_in(item, out);
  if (v.is_object())
    for (const json::JsonMember& member : v.members()) numbers_in(member.value, out);
}

// A subnormal entry is the number typed (a typed 1e-320 is 10^-320, where its float holds
// 9.99989e-321), in every eigen capability and its check: [[0, -1], [1e-320, 0]] has the
// eigenvalues +-1e-160 i, which the float's matrix moves by 6e-6 of themselves, and its check once
// withheld them. A subnormal claim is held to the rounding a subnormal float allows. Each value is
// the matrix's own (60 digits) rounded once, to within three units of its last place.
TEST(EigenvalueCapabilities, SubnormalEntriesReadByTheirTypedDigits) {
  struct Row {
    const char* name;
    std::string_view key;
    InputMatrix A;
    std::string symbol;
    std::vector<double> want;
  };
  const Row rows[] = {
      {"a pair +-1e-160 i", "general_eigenvalues", {{0, -1}, {1e-320, 0}}, "eigenvalues", {0, 1e-160, 0, -1e-160}},
      {"its spectral radius", "general_eigenvalues", {{0, -1}, {1e-320, 0}}, "spectral_radius", {1e-160}},
      {"a pair +-sqrt(1.2e-329) i", "general_eigenvalues", {{0, -3e-10}, {4e-320, 0}}, "eigenvalues",
       {0, 3.4641016151377545e-165, 0, -3.4641016151377545e-165}},
      {"a real pair +-sqrt(2e-323)", "general_eigenvalues", {{-4e-320, 1e-323}, {2, -1e-320}}, "eigenvalues",
       {-4.47213595499958e-162, 4.47213595499958e-162}},
      {"subnormal eigenvalues beside a 4", "general_eigenvalues", {{7e-322, 4}, {0, 1.5e-323}}, "eigenvalues",
       {1.5e-323, 7e-322}},
      {"power iteration, the entry 2.5e-24", "power_iteration", {{3e-300, 0}, {5e-324, 1e-300}}, "eigenvector",
       {1.0, 2.5e-24}},
      {"inverse iteration, the entry -5e-24", "inverse_iteration", {{1e-300, 0}, {1e-323, 3e-300}}, "eigenvector",
       {1.0, -5e-24}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const pack::NativeResult result = la_dispatch(row.key, pack::InputMap{{"A", row.A}});
    const auto* solved = std::get_if<pack::Solved>(&result);
    ASSERT_NE(solved, nullptr);
    EXPECT_FALSE(la_check_withheld(result));
    std::vector<double> got;
    for (const auto& [symbol, value] : solved->outputs)
      if (symbol == row.symbol) numbers_in(value, got);
    ASSERT_EQ(got.size(), row.want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], row.want[i], 6e-16 * std::fabs(row.want[i]) + 1e-323) << i;
  }
}

// The words of each refusal are true of the matrix typed. The iterations' gap refusal says that the
// two extreme moduli lie within a millionth of A's size and closer than the 20000 steps separate.
// (The single real extreme eigenvalues far from the next that no run found, 4e-10 beside 2e-50,
// -1e-320 beside 4, 1.25e-319 beside -2 and 3.45e-320 beside -7.25e-20, are answered now: their
// pairs are in the exact judge's table.)
TEST(EigenvalueCapabilities, RefusalTextsTrueOfTheirInputs) {
  const Case cases[] = {
      {"power, two moduli 1e-7 of themselves apart at 1e-200", "power_iteration", {{1e-200, 0}, {0, 1.0000001e-200}},
       kCloseLargest},
      {"inverse, two moduli 1e-10 of themselves apart beside 1", "inverse_iteration",
       {{1e-300, 0, 0}, {0, 1.0000000001e-300, 0}, {0, 0, 1}}, kCloseSmallest},
      {"symmetric, two eigenvalues 5e-9 apart at 1e200", "symmetric_eigenvectors", {{1e200, 0}, {0, 1.000000005e200}},
       kClose},
  };
  for (const Case& c : cases) run(c);
}

TEST(EigenvalueCapabilities, PositiveDefiniteness) {
  const Case cases[] = {
      {"worked example", "positive_definiteness", {{2, -1}, {-1, 2}},
       R"({"positive_definite": true, "leading_minors": [2.0, 3.0]})", 0},
      {"indefinite", "positive_definiteness", {{1, 2}, {2, 1}}, R"({"positive_definite": false, "leading_minors": [1.0, -3.0]})", 0},
      {"semidefinite", "positive_definiteness", {{1, 1}, {1, 1}}, R"({"positive_definite": false, "leading_minors": [1.0, 0.0]})", 0},
      {"zero first minor", "positive_definiteness", {{0, 0}, {0, 1}}, R"({"positive_definite": false, "leading_minors": [0.0, 0.0]})", 0},
      {"every minor reported", "positive_definiteness", {{0, 1}, {1, 0}}, R"({"positive_definite": false, "leading_minors": [0.0, -1.0]})", 0},
      {"1x1 positive", "positive_definiteness", {{3}}, R"({"positive_definite": true, "leading_minors": [3.0]})", 0},
      {"1x1 negative", "positive_definiteness", {{-3}}, R"({"positive_definite": false, "leading_minors": [-3.0]})", 0},
      {"1x1 zero", "positive_definiteness", {{0}}, R"({"positive_definite": false, "leading_minors": [0.0]})", 0},
      // Exactly 10^-10, which floats would lose.
      {"tiny exact minor", "positive_definiteness", {{1, 1}, {1, 1.0000000001}},
       R"({"positive_definite": true, "leading_minors": [1.0, 1e-10]})", 0},
      {"tenths", "positive_definiteness", {{1, 0.1}, {0.1, 1}}, R"({"positive_definite": true, "leading_minors": [1.0, 0.99]})", 0},
      {"3x3", "positive_definiteness", {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}},
       R"({"positive_definite": true, "leading_minors": [2.0, 3.0, 4.0]})", 0},
      // The exact minor 1e-400 would show as 0.0 beside "positive_definite": true.
      {"minor below the float range", "positive_definiteness", {{1e-200, 0}, {0, 1e-200}},
       "Refused with these inputs, leading_minors comes out at about 1e-400, smaller than the smallest number this "
       "program can represent (about 5e-324): it is effectively zero"},
      {"not symmetric", "positive_definiteness", {{1, 2}, {3, 4}}, kNotSymmetric},
      {"11x11", "positive_definiteness", identity(11), kTooLarge},
  };
  for (const Case& c : cases) run(c);
}

TEST(EigenvalueCapabilities, EigenvaluesTwoByTwo) {
  const Case cases[] = {
      {"worked example", "eigenvalues_2x2", {{2, 1}, {1, 2}}, R"({"lambda1": 1.0, "lambda2": 3.0})", 0},
      {"double root", "eigenvalues_2x2", {{1, 1}, {0, 1}}, R"({"lambda1": 1.0, "lambda2": 1.0})", 0},
      {"double root of tenths", "eigenvalues_2x2", {{0.1, 0}, {0, 0.1}}, R"({"lambda1": 0.1, "lambda2": 0.1})", 0},
      {"zero trace", "eigenvalues_2x2", {{1, 0}, {0, -1}}, R"({"lambda1": -1.0, "lambda2": 1.0})", 0},
      {"zero determinant", "eigenvalues_2x2", {{1, 2}, {2, 4}}, R"({"lambda1": 0.0, "lambda2": 5.0})", 0},
      {"rotation", "eigenvalues_2x2", {{0, -1}, {1, 0}},
       R"({"lambda1": {"re": 0.0, "im": 1.0}, "lambda2": {"re": 0.0, "im": -1.0}})", 0},
      {"complex pair", "eigenvalues_2x2", {{1, -2}, {3, 1}},
       R"({"lambda1": {"re": 1.0, "im": )" + number(std::sqrt(24.0) / 2) + R"(}, "lambda2": {"re": 1.0, "im": )" +
           number(-std::sqrt(24.0) / 2) + "}}",
       0},
      {"3x3", "eigenvalues_2x2", identity(3), "Refused A must have 2 rows"},
      {"2x3", "eigenvalues_2x2", {{1, 2, 3}, {4, 5, 6}}, kNotSquare},
      {"3x2", "eigenvalues_2x2", {{1, 2}, {3, 4}, {5, 6}}, kNotSquare},
      {"1x1", "eigenvalues_2x2", {{7}}, "Refused A must have 2 rows"},
  };
  for (const Case& c : cases) run(c);
}

TEST(EigenvalueCapabilities, CharacteristicPolynomial) {
  const Case cases[] = {
      {"worked example", "characteristic_polynomial", {{2, 1}, {1, 2}}, R"({"coefficients": [1.0, -4.0, 3.0]})", 0},
      {"order 1", "characteristic_polynomial", {{5}}, R"({"coefficients": [1.0, -5.0]})", 0},
      {"identity", "characteristic_polynomial", identity(3), R"({"coefficients": [1.0, -3.0, 3.0, -1.0]})", 0},
      {"tenths exactly", "characteristic_polynomial", {{0.1, 0.2}, {0.3, 0.4}}, R"({"coefficients": [1.0, -0.5, -0.02]})", 0},
      {"coefficient above the float range", "characteristic_polynomial", {{1e200, 0}, {0, 1e200}},
       "Refused with these inputs, coefficients comes out at about 1e400, larger than the largest number this program "
       "can represent (about 1.8e308)"},
      {"not square", "characteristic_polynomial", {{1, 2, 3}, {4, 5, 6}}, kNotSquare},
      {"11x11", "characteristic_polynomial", identity(11), kTooLarge},
  };
  for (const Case& c : cases) run(c);
  // The zero matrix's coefficients are positive zeros: they stay exact until the last step.
  const auto result = la_dispatch("characteristic_polynomial", {{"A", InputMatrix{{0, 0}, {0, 0}}}});
  const auto* solved = std::get_if<pack::Solved>(&result);
  ASSERT_NE(solved, nullptr);
  EXPECT_EQ(json::json_write(outputs_of(*solved)), R"({"coefficients":[1.0,0.0,0.0]})");
}

// ---- checks fed wrong answers -------------------------------------------------------------------

Value floats(std::vector<double> xs) {
  std::vector<Value> out;
  for (double x : xs) out.push_back(Value::float64(x));
  return py::make_list(std::move(out));
}

Value rows(std::vector<std::vector<double>> m) {
  std::vector<Value> out;
  for (auto& row : m) out.push_back(floats(std::move(row)));
  return py::make_list(std::move(out));
}

Value values(std::vector<Value> xs) { return py::make_list(std::move(xs)); }

Value outputs(std::vector<std::pair<std::string, Value>> members) {
  std::vector<std::pair<Value, Value>> items;
  for (auto& [key, value] : members) items.emplace_back(py::make_str(key), std::move(value));
  return py::make_dict(std::move(items));
}

struct ClaimCase {
  const char* name;
  CheckFn check;
  InputMatrix A;
  Value claim;
  double residual;
  double tol = 0;  // 0: exactly this residual
};

void judge(const ClaimCase& c) {
  SCOPED_TRACE(c.name);
  const pack::NativeResult result = c.check(c.claim, {{"A", c.A}});
  const auto* solved = std::get_if<pack::Solved>(&result);
  ASSERT_NE(solved, nullptr);
  if (c.tol == 0) {
    EXPECT_EQ(solved->residual, c.residual);
  } else {
    EXPECT_NEAR(solved->residual, c.residual, c.tol);
  }
}

TEST(EigenvalueChecks, WithholdWrongClaims) {
  const InputMatrix worked = {{1, 2, 0}, {0, 3, 0}, {2, -4, 2}};
  const InputMatrix rotation = {{0, -1}, {1, 0}};
  const auto general = [](std::vector<Value> eigenvalues, double radius) {
    return outputs({{"eigenvalues", values(std::move(eigenvalues))}, {"spectral_radius", Value::float64(radius)}});
  };
  const auto f = Value::float64;
  const auto c = Value::complex;
  const auto symmetric = [](std::vector<double> eigenvalues, std::vector<std::vector<double>> vectors) {
    return outputs({{"eigenvalues", floats(std::move(eigenvalues))}, {"eigenvectors", rows(std::move(vectors))}});
  };
  const auto pair = [](double eigenvalue, std::vector<double> eigenvector) {
    return outputs({{"eigenvalue", Value::float64(eigenvalue)}, {"eigenvector", floats(std::move(eigenvector))}});
  };
  const auto roots = [](Value l1, Value l2) { return outputs({{"lambda1", std::move(l1)}, {"lambda2", std::move(l2)}}); };
  const auto minors = [](bool positive, std::vector<double> d) {
    return outputs({{"positive_definite", Value::boolean(positive)}, {"leading_minors", floats(std::move(d))}});
  };
  const auto coefficients = [](std::vector<double> cs) { return outputs({{"coefficients", floats(std::move(cs))}}); };
  const ClaimCase cases[] = {
      {"general: exact claim", la_general_eigenvalues_check, worked, general({f(1), f(2), f(3)}, 3), 0},
      {"general: pair with the negative part first", la_general_eigenvalues_check, rotation,
       general({c(0, -1), c(0, 1)}, 1), 1},
      {"general: a real eigenvalue as a complex", la_general_eigenvalues_check, worked,
       general({f(1), f(2), c(3, 1e-13)}, 3), 1},
      {"general: descending", la_general_eigenvalues_check, worked, general({f(3), f(2), f(1)}, 3), 1},
      {"general: one too few", la_general_eigenvalues_check, worked, general({f(1), f(2)}, 3), 1},
      {"general: one too many", la_general_eigenvalues_check, worked, general({f(1), f(2), f(3), f(0)}, 3), 1},
      {"general: lone complex", la_general_eigenvalues_check, rotation, general({f(0), c(0, 1)}, 1), 1},
      // 0.03 over the larger modulus 3.03.
      {"general: radius 1% too large", la_general_eigenvalues_check, worked, general({f(1), f(2), f(3)}, 3.03),
       0.03 / 3.03, 1e-15},
      {"general: a wrong eigenvalue", la_general_eigenvalues_check, {{2, 0}, {0, 3}},
       general({f(2), f(3.0000001)}, 3.0000001), (3.0000001 * 3.0000001 - 9) / 13, 1e-14},

      {"symmetric eigenvalues: descending", la_symmetric_eigenvalues_check, {{3, 0}, {0, 1}},
       outputs({{"eigenvalues", floats({3, 1})}}), 1},
      {"symmetric eigenvalues: ascending", la_symmetric_eigenvalues_check, {{3, 0}, {0, 1}},
       outputs({{"eigenvalues", floats({1, 3})}}), 0},
      // Each value is judged against itself on the exact characteristic polynomial: 2 is no root.
      {"symmetric eigenvalues: wrong values", la_symmetric_eigenvalues_check, {{3, 0}, {0, 1}},
       outputs({{"eigenvalues", floats({1, 2})}}), 1},

      {"eigenvectors: exact", la_symmetric_eigenvectors_check, {{2, 0}, {0, 1}}, symmetric({1, 2}, {{0, 1}, {1, 0}}), 0},
      {"eigenvectors: descending", la_symmetric_eigenvectors_check, {{2, 0}, {0, 1}},
       symmetric({2, 1}, {{1, 0}, {0, 1}}), 1},
      {"eigenvectors: one negated", la_symmetric_eigenvectors_check, {{2, 0}, {0, 1}},
       symmetric({1, 2}, {{0, -1}, {1, 0}}), 1},
      // 1.1^2 - 1 from orthonormality alone.
      {"eigenvectors: scaled by 1.1", la_symmetric_eigenvectors_check, {{2, 0}, {0, 1}},
       symmetric({1, 2}, {{0, 1.1}, {1.1, 0}}), 1.1 * 1.1 - 1, 1e-15},
      // A millionth off is no root of the exact characteristic polynomial.
      {"eigenvectors: eigenvalue off by 1e-6", la_symmetric_eigenvectors_check, {{2, 0}, {0, 1}},
       symmetric({1, 2.000001}, {{0, 1}, {1, 0}}), 1},
      {"eigenvectors: one eigenvalue", la_symmetric_eigenvectors_check, {{2, 0}, {0, 1}}, symmetric({1}, {{0, 1}, {1, 0}}),
       1},
      {"eigenvectors: a row of three", la_symmetric_eigenvectors_check, {{2, 0}, {0, 1}},
       symmetric({1, 2}, {{0, 1, 0}, {1, 0}}), 1},

      {"power: exact", la_power_iteration_check, {{2, 0}, {0, 1}}, pair(2, {1, 0}), 0},
      {"power: opposite sign", la_power_iteration_check, {{4, 1}, {2, 3}}, pair(5, {-r2, -r2}), 1},
      {"power: length 2", la_power_iteration_check, {{4, 1}, {2, 3}}, pair(5, {2 * r2, 2 * r2}), 1},
      {"power: length 1 + 2e-12", la_power_iteration_check, {{2, 0}, {0, 1}}, pair(2, {1 + 2e-12, 0}), 1},
      {"power: one entry short", la_power_iteration_check, {{2, 0}, {0, 1}}, pair(2, {1}), 1},
      // |A v - (-5) v| = 10 over the Frobenius norm sqrt(30).
      {"power: wrong sign of the eigenvalue", la_power_iteration_check, {{4, 1}, {2, 3}}, pair(-5, {r2, r2}),
       10 / std::sqrt(30.0), 1e-14},
      // An eigenpair, but not the extreme one: the root 2 of A's polynomial lies beyond 1.
      {"power: the other eigenpair", la_power_iteration_check, {{2, 0}, {0, 1}}, pair(1, {0, 1}), 1},
      {"inverse: the smallest pair", la_inverse_iteration_check, {{2, 0}, {0, 1}}, pair(1, {0, 1}), 0},
      {"inverse: the dominant pair", la_inverse_iteration_check, {{2, 0}, {0, 1}}, pair(2, {1, 0}), 1},
      // Where the QR spectrum cannot confirm the eigenvalue (it misses 0.618 by 1e-9 of |A|), the
      // exact polynomial still withholds a millionth in it: the root 0.618 then lies below the claim.
      {"inverse: a millionth off where the QR spectrum is far off", la_inverse_iteration_check,
       {{1e-150, -1e-300, 1e-150}, {-1e300, -1, 1e-150}, {-1e300, 1e-300, -1e300}},
       pair(0.6180339887498949 * (1 + 1e-6), {-1.618033988749895e-300, 1, 1.618033988749895e-300}), 1},
      {"inverse: a millionth below where the QR spectrum is far off", la_inverse_iteration_check,
       {{1e-150, -1e-300, 1e-150}, {-1e300, -1, 1e-150}, {-1e300, 1e-300, -1e300}},
       pair(0.6180339887498949 * (1 - 1e-6), {-1.618033988749895e-300, 1, 1.618033988749895e-300}), 1e-6, 1e-8},

      {"2x2: exact", la_eigenvalues_2x2_check, {{2, 1}, {1, 2}}, roots(f(1), f(3)), 0},
      {"2x2: descending", la_eigenvalues_2x2_check, {{2, 1}, {1, 2}}, roots(f(3), f(1)), 1},
      {"2x2: negative imaginary part first", la_eigenvalues_2x2_check, {{0, -1}, {1, 0}}, roots(c(0, -1), c(0, 1)), 1},
      {"2x2: not a conjugate pair", la_eigenvalues_2x2_check, {{0, -1}, {1, 0}}, roots(c(0, 1), c(0.5, -1)), 1},
      // The sum misses the trace by 1 and the product the determinant by 1: over scale 5 and 25 that
      // is 0.2, and over the claims' own sizes, 4 for the sum and 1 * 4 for the product, 0.25.
      {"2x2: wrong roots", la_eigenvalues_2x2_check, {{2, 1}, {1, 2}}, roots(f(1), f(4)), 0.25, 1e-15},

      {"definiteness: exact", la_positive_definiteness_check, {{2, -1}, {-1, 2}}, minors(true, {2, 3}), 0},
      {"definiteness: flipped", la_positive_definiteness_check, {{2, -1}, {-1, 2}}, minors(false, {2, 3}), 1},
      {"definiteness: a minor too few", la_positive_definiteness_check, {{2, -1}, {-1, 2}}, minors(true, {2}), 1},
      {"definiteness: 2 reported as 1", la_positive_definiteness_check, {{2, -1}, {-1, 2}}, minors(true, {1, 3}), 0.5},

      {"polynomial: exact", la_characteristic_polynomial_check, {{2, 1}, {1, 2}}, coefficients({1, -4, 3}), 0},
      {"polynomial: one too many", la_characteristic_polynomial_check, {{2, 1}, {1, 2}}, coefficients({1, -4, 3, 0}), 1},
      {"polynomial: one too few", la_characteristic_polynomial_check, {{2, 1}, {1, 2}}, coefficients({1, -4}), 1},
      // Measured as the coefficients of A / 4, the constant one scaled by 4^-2, against the leading 1.
      {"polynomial: a wrong coefficient", la_characteristic_polynomial_check, {{2, 1}, {1, 2}},
       coefficients({1, -4, 3.5}), 0.5 / 16},
  };
  for (const ClaimCase& c : cases) judge(c);
}

// ---- through the engine's JSON entry ------------------------------------------------------------

TEST(EigenvalueCapabilities, ThroughTheEngine) {
  struct EngineCase {
    const char* name;
    std::string request;
    std::string outcome;
    std::string message;
    std::string value;  // the primary output's value, when solved (a list: the first output's)
  };
  const EngineCase cases[] = {
      {"general", R"({"key": "general_eigenvalues", "inputs": {"A": "[[0, -1], [1, 0]]"}})", "SOLVED", "", "0.9999999999999998"},
      {"2x2 complex", R"({"key": "eigenvalues_2x2", "inputs": {"A": "[[0, -1], [1, 0]]"}})", "SOLVED", "", ""},
      {"polynomial", R"({"key": "characteristic_polynomial", "inputs": {"A": "[[2, 1], [1, 2]]"}})", "SOLVED", "", ""},
      {"definiteness", R"({"key": "positive_definiteness", "inputs": {"A": "[[1, 2], [2, 1]]"}})", "SOLVED", "", ""},
      {"power", R"({"key": "power_iteration", "inputs": {"A": "[[3, 0], [0, 1]]"}})", "SOLVED", "", "3.0"},
      {"inverse singular", R"({"key": "inverse_iteration", "inputs": {"A": "[[1, 2], [2, 4]]"}})", "INVALID_INPUT",
       "Smallest eigenvalue by inverse iteration: A is singular: its smallest eigenvalue is 0 and A cannot be inverted.", ""},
      {"repeated eigenvalue", R"({"key": "symmetric_eigenvectors", "inputs": {"A": "[[2, 0], [0, 2]]"}})",
       "INVALID_INPUT", "Eigenvalues and eigenvectors of a symmetric matrix: A has a repeated eigenvalue, so its eigenvectors are not determined up to sign.", ""},
      {"not symmetric", R"({"key": "symmetric_eigenvalues", "inputs": {"A": "[[1, 2], [3, 4]]"}})", "INVALID_INPUT",
       "Eigenvalues of a symmetric matrix: A must be symmetric.", ""},
      // Eigenvalues 1e500 apart: the small one, lost below the floats once the matrix is scaled to
      // its largest entry, answered from the matrix's own exact roots.
      {"triangular, 1e-250 beside 1e250",
       R"({"key": "general_eigenvalues", "inputs": {"A": "[[1e-250, 0], [1, 1e250]]"}})", "SOLVED", "", "1e+250"},
      // The companion matrix of x^3 (x - 1.5)^2 (x - 3): the QR does not converge on its Jordan
      // block at 0, and the eigenvalue 3 is judged by its exact measures.
      {"power: a companion matrix with a triple 0",
       R"({"key": "power_iteration", "inputs": {"A": "[[6, -11.25, 6.75, 0, 0, 0], [1, 0, 0, 0, 0, 0], [0, 1, 0, 0, 0, 0], [0, 0, 1, 0, 0, 0], [0, 0, 0, 1, 0, 0], [0, 0, 0, 0, 1, 0]]"}})",
       "SOLVED", "", "2.9999999999999996"},
      // -2 - 1e-300 and -2 + 1e-300 round to one float: the pair is judged by counting its roots.
      {"symmetric: two eigenvalues closer than their rounding beside 1e300",
       R"({"key": "symmetric_eigenvalues", "inputs": {"A": "[[-2, -1e-300, 0], [-1e-300, -2, 1e-150], [0, 1e-150, 1e300]]"}})",
       "SOLVED", "", "[-2.0,-2.0,1e+300]"},
      {"no dominant eigenvalue", R"({"key": "power_iteration", "inputs": {"A": "[[0, 1], [1, 0]]"}})", "INVALID_INPUT",
       "Dominant eigenvalue by power iteration: there is no single real eigenvalue of largest magnitude, so the iteration does not converge.", ""},
  };
  for (const EngineCase& c : cases) {
    SCOPED_TRACE(c.name);
    const auto outcome = json::json_parse(engine_solve_json(la_get_model(), c.request));
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->find("outcome")->as_string(), c.outcome);
    EXPECT_EQ(outcome->find("message")->as_string(), c.message);
    // A list answer has no single value: the first output's list is compared instead.
    if (c.value.starts_with("[")) {
      EXPECT_EQ(json::json_write(outcome->find("values")->items()[0].items()[1]), c.value);
    } else if (!c.value.empty()) {
      EXPECT_EQ(json::json_write(*outcome->find("value")), c.value);
    }
  }
}

}  // namespace
}  // namespace eigenvalues_test
}  // namespace qv::la
