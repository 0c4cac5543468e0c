// Singular values and symmetric eigenvalues right relative to themselves: bidiagonal and graded
// matrices whose smallest value lies far below the largest, clusters and multiple values that a
// judge dividing by p'(x) would withhold (each value to 4 units in its last place, zeros exactly), and faults in the
// smallest value that the checks must see. The expected values are the exact matrices' (the entries' decimal values) to
// 20 digits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "lib/dispatch.hpp"
#include "pack/native.hpp"
#include "py/convert.hpp"
#include "py/json_bridge.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "py/value.hpp"

namespace qv::la {
namespace singular_spectrum_test {
namespace {

using py::Value;
using py::ValueKind;

constexpr double kBound = 1e-9;

const DispatchRow& row_of(std::string_view key) {
  for (const DispatchRow& row : la_dispatch_table())
    if (row.key == key) return row;
  std::abort();
}

py::InputMatrix upper_bidiagonal(int n, double superdiagonal) {
  py::InputMatrix A(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
  for (int i = 0; i < n; ++i) {
    A[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = i + 1;
    if (i + 1 < n) A[static_cast<std::size_t>(i)][static_cast<std::size_t>(i + 1)] = superdiagonal;
  }
  return A;
}

py::InputMatrix hilbert(int n) {
  py::InputMatrix H(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n)));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) H[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = 1.0 / (i + j + 1);
  return H;
}

py::InputMatrix times(py::InputMatrix A, double s) {
  for (auto& row : A)
    for (double& x : row) x *= s;
  return A;
}

struct Answered {
  Value outputs;
  pack::NativeResult judged;
};

Answered answer(std::string_view key, const pack::InputMap& inputs) {
  const DispatchRow& row = row_of(key);
  std::vector<Value> arguments;
  for (std::string_view symbol : row.inputs) arguments.push_back(py::py_from_input(inputs.at(std::string(symbol))));
  const py::PyResult computed = row.compute(arguments);
  if (!computed) return {Value::none(), pack::NotHandled{}};
  return {*computed, row.check(*computed, inputs)};
}

bool passes(const pack::NativeResult& judged) {
  const auto* solved = std::get_if<pack::Solved>(&judged);
  return solved != nullptr && solved->residual <= kBound;
}

// The Float at outputs[key] (a number) or outputs[key][index] (a list).
double output_at(const Value& outputs, std::string_view key, int index) {
  auto value = py::py_getitem(outputs, py::make_str(key));
  if (!value) return NAN;
  if (index >= 0) value = py::py_getitem(*value, Value::int64(index));
  if (!value) return NAN;
  auto d = py::py_as_f64(*value);
  return d ? *d : NAN;
}

// The distance from got to want in units of want's last place.
double units_apart(double got, double want) {
  const double unit = std::nextafter(std::fabs(want), INFINITY) - std::fabs(want);
  return std::fabs(got - want) / unit;
}

struct TruthCase {
  std::string_view name;
  std::string_view key;
  pack::InputMap inputs;
  std::string_view output;
  int index;  // -1 for a number
  const char* truth;
};

TEST(SingularSpectrum, EachValueIsRightToItsLastPlace) {
  const py::InputMatrix graded{{1e-20, 5e-11, 0.25}, {5e-11, 1, 5e9}, {0.25, 5e9, 1e20}};
  const py::InputMatrix spread{{1, 1e10, 0}, {0, 1e-5, 3e5}, {0, 0, 2e-10}};
  const py::InputMatrix B{{1, 2, 3}, {4, 5, 6}, {7, 8, 10}};
  const auto beside_one = [](double x) { return py::InputMatrix{{1, 0}, {0, x}}; };
  const py::InputMatrix subnormal_block{{1, 0, 0}, {0, 3e-320, 1e-320}, {0, 1e-320, 2e-320}};
  const py::InputMatrix coupled{{1, 1e-170}, {1e-170, 2e-320}};
  const std::vector<TruthCase> cases{
      {"bidiagonal 7, 1e6",
       "singular_values",
       {{"A", upper_bidiagonal(7, 1e6)}},
       "singular_values",
       6,
       "5.0399999998740000000e-33"},
      {"bidiagonal 7, 1e6",
       "singular_values",
       {{"A", upper_bidiagonal(7, 1e6)}},
       "singular_values",
       0,
       "1000004.1832574981547"},
      {"bidiagonal 6, 1e8",
       "singular_values",
       {{"A", upper_bidiagonal(6, 1e8)}},
       "singular_values",
       5,
       "7.19999999999998668e-38"},
      {"bidiagonal 7, 1e6",
       "low_rank_approximation",
       {{"A", upper_bidiagonal(7, 1e6)}, {"k", std::int64_t{6}}},
       "error2",
       -1,
       "5.0399999998740000000e-33"},
      {"bidiagonal 6, 1e8",
       "low_rank_approximation",
       {{"A", upper_bidiagonal(6, 1e8)}, {"k", std::int64_t{5}}},
       "errorF",
       -1,
       "7.19999999999998668e-38"},
      {"bidiagonal 7, 1e6",
       "condition_number",
       {{"A", upper_bidiagonal(7, 1e6)}},
       "cond2",
       -1,
       "1.9841352842906711495e+38"},
      {"graded D B D", "singular_values", {{"A", graded}}, "singular_values", 2, "7.49999999999999999998125e-21"},
      {"graded D B D", "singular_values", {{"A", graded}}, "singular_values", 1, "0.75"},
      {"triangular over 1e+-10",
       "singular_values",
       {{"A", spread}},
       "singular_values",
       2,
       "6.666666666666666666633333e-31"},
      {"B times 1e-300",
       "singular_values",
       {{"A", times(B, 1e-300)}},
       "singular_values",
       2,
       "1.9686652111743021598e-301"},
      {"B times 1e300", "singular_values", {{"A", times(B, 1e300)}}, "singular_values", 2, "1.9686652111743021598e299"},
      {"Hilbert 6", "symmetric_eigenvalues", {{"A", hilbert(6)}}, "eigenvalues", 0, "1.082799484445325843e-7"},
      {"Hilbert 6", "symmetric_eigenvalues", {{"A", hilbert(6)}}, "eigenvalues", 1, "0.000012570757122632252035"},
      {"Hilbert 6", "symmetric_eigenvectors", {{"A", hilbert(6)}}, "eigenvalues", 0, "1.082799484445325843e-7"},
      {"Hilbert 6", "singular_values", {{"A", hilbert(6)}}, "singular_values", 5, "1.082799484445325843e-7"},
      {"graded D B D", "symmetric_eigenvalues", {{"A", graded}}, "eigenvalues", 0, "7.49999999999999999998125e-21"},
      // Subnormal values beside 1, to the last place of the subnormals: the float of 1e-320 is 1e-5
      // of itself below 10^-320, and 2^-1074 stands for 5e-324.
      {"1 beside 1e-320", "symmetric_eigenvalues", {{"A", beside_one(1e-320)}}, "eigenvalues", 0, "1e-320"},
      {"1 beside 1e-320", "symmetric_eigenvectors", {{"A", beside_one(1e-320)}}, "eigenvalues", 0, "1e-320"},
      {"1 beside 1e-320", "singular_values", {{"A", beside_one(1e-320)}}, "singular_values", 1, "1e-320"},
      {"1 beside 1e-320",
       "low_rank_approximation",
       {{"A", beside_one(1e-320)}, {"k", std::int64_t{1}}},
       "error2",
       -1,
       "1e-320"},
      {"1 beside 5e-324", "symmetric_eigenvalues", {{"A", beside_one(5e-324)}}, "eigenvalues", 0, "5e-324"},
      {"1 beside 5e-324", "singular_values", {{"A", beside_one(5e-324)}}, "singular_values", 1, "5e-324"},
      {"1 beside -1e-320", "symmetric_eigenvalues", {{"A", beside_one(-1e-320)}}, "eigenvalues", 0, "-1e-320"},
      {"1e-288 beside 1e-320",
       "singular_values",
       {{"A", py::InputMatrix{{1e-288, 0}, {0, 1e-320}}}},
       "singular_values",
       1,
       "1e-320"},
      // Rotated: (5 -+ sqrt 5) / 2 10^-320, and 2e-320 less 1e-340.
      {"a subnormal block", "symmetric_eigenvalues", {{"A", subnormal_block}}, "eigenvalues", 0,
       "1.3819660112501051518e-320"},
      {"a subnormal block", "symmetric_eigenvectors", {{"A", subnormal_block}}, "eigenvalues", 1,
       "3.6180339887498948482e-320"},
      {"a subnormal block", "singular_values", {{"A", subnormal_block}}, "singular_values", 2,
       "1.3819660112501051518e-320"},
      {"a subnormal block",
       "low_rank_approximation",
       {{"A", subnormal_block}, {"k", std::int64_t{1}}},
       "error2",
       -1,
       "3.6180339887498948482e-320"},
      {"1 coupled to 2e-320", "symmetric_eigenvalues", {{"A", coupled}}, "eigenvalues", 0,
       "1.99999999999999999999e-320"},
      {"1 coupled to 2e-320", "singular_values", {{"A", coupled}}, "singular_values", 1,
       "1.99999999999999999999e-320"},
  };
  for (const TruthCase& c : cases) {
    const Answered got = answer(c.key, c.inputs);
    const std::string where = std::string(c.name) + ", " + std::string(c.key) + " " + std::string(c.output);
    EXPECT_TRUE(passes(got.judged)) << where << ": withheld";
    const double value = output_at(got.outputs, c.output, c.index);
    EXPECT_LE(units_apart(value, std::strtod(c.truth, nullptr)), 4.0) << where << ": " << value;
  }
}

// The product of the values, as a fraction and a binary exponent, against a product w known
// exactly: |prod / w - 1| in units of 2^-53. A wrong smallest value shows in the product in full.
double product_units_off(const std::vector<double>& values, double w_fraction, int w_exponent) {
  double fraction = 1.0;
  int exponent = 0;
  for (double v : values) {
    int e = 0;
    fraction *= std::frexp(v, &e);
    exponent += e;
    fraction = std::frexp(fraction, &e);
    exponent += e;
  }
  return std::fabs(std::ldexp(fraction / w_fraction, exponent - w_exponent) - 1.0) / 0x1p-53;
}

std::vector<double> values_of(const Value& outputs, std::string_view key, std::size_t n) {
  std::vector<double> values;
  for (std::size_t i = 0; i < n; ++i) values.push_back(output_at(outputs, key, static_cast<int>(i)));
  return values;
}

// Families: the upper bidiagonal matrix with diagonal 1 .. n and a large superdiagonal, times 2^t
// (singular values 2^t apart from their product n!, the smallest about n! / sup^(n-1)), and
// D B D with D = diag(1, 10^-k, 10^-2k) and B fixed (det 0.5625 10^-6k). Every value must come with
// its check passed and the product of all of them within 2n units of the exact determinant.
TEST(SingularSpectrum, BidiagonalAndGradedFamiliesKeepTheirProduct) {
  for (int n = 2; n <= 7; ++n)
    for (double superdiagonal : {1e2, 1e4, 1e6, 1e8})
      for (int t : {-600, 0, 600}) {
        const std::string where =
            "bidiagonal " + std::to_string(n) + ", " + std::to_string(superdiagonal) + ", 2^" + std::to_string(t);
        const Answered got =
            answer("singular_values", {{"A", times(upper_bidiagonal(n, superdiagonal), std::ldexp(1.0, t))}});
        EXPECT_TRUE(passes(got.judged)) << where << ": withheld";
        double factorial = 1.0;
        for (int i = 2; i <= n; ++i) factorial *= i;
        int e = 0;
        const double f = std::frexp(factorial, &e);
        EXPECT_LE(
            product_units_off(values_of(got.outputs, "singular_values", static_cast<std::size_t>(n)), f, e + n * t),
            2.0 * n)
            << where;
      }
  for (int k : {3, 5, 10, 20, 50}) {
    auto entry = [k](double b, int power) {
      return std::strtod((std::to_string(b) + "e-" + std::to_string(k * power)).c_str(), nullptr);
    };
    const py::InputMatrix A{{entry(1, 0), entry(0.5, 1), entry(0.25, 2)},
                            {entry(0.5, 1), entry(1, 2), entry(0.5, 3)},
                            {entry(0.25, 2), entry(0.5, 3), entry(1, 4)}};
    const std::string where = "D B D, 10^-" + std::to_string(k);
    int e = 0;
    const double w = std::strtod(("0.5625e-" + std::to_string(6 * k)).c_str(), nullptr);
    const double f = std::frexp(w, &e);
    for (std::string_view key : {"singular_values", "symmetric_eigenvalues"}) {
      const Answered got = answer(key, {{"A", A}});
      EXPECT_TRUE(passes(got.judged)) << where << ", " << key << ": withheld";
      const auto values = values_of(got.outputs, key == "singular_values" ? "singular_values" : "eigenvalues", 3);
      EXPECT_LE(product_units_off(values, f, e), 8.0) << where << ", " << key;
    }
  }
}

struct ClusterCase {
  std::string_view name;
  std::string_view key;
  py::InputMatrix A;
  std::vector<double> want;
};

TEST(SingularSpectrum, ClustersAndMultipleValuesAreAnswered) {
  const std::vector<ClusterCase> cases{
      {"identity", "singular_values", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {1, 1, 1}},
      {"rank one", "singular_values", {{1, 2}, {2, 4}}, {5, 0}},
      {"zeros", "singular_values", {{0, 0}, {0, 0}}, {0, 0}},
      {"a pair 1e-20 apart", "singular_values", {{1, 1e-20}, {1e-20, 1}}, {1, 1}},
      {"a subnormal value", "singular_values", {{1e-300, 0}, {0, 1e-320}}, {1e-300, 1e-320}},
      {"rank one at 1e300", "singular_values", {{1e300, 1e300}, {1e300, 1e300}}, {2e300, 0}},
      {"a tie at 1e300", "singular_values", {{3e300, 0}, {0, 3e300}}, {3e300, 3e300}},
      {"a pair 1e-20 apart", "symmetric_eigenvalues", {{1, 1e-20}, {1e-20, 1}}, {1, 1}},
      {"singular", "symmetric_eigenvalues", {{1, 1}, {1, 1}}, {0, 2}},
      {"a triple root", "symmetric_eigenvalues", {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, {2, 2, 2}},
      {"at 1e-300", "symmetric_eigenvalues", {{2e-300, 0}, {0, 2e-300}}, {2e-300, 2e-300}},
  };
  for (const ClusterCase& c : cases) {
    const Answered got = answer(c.key, {{"A", c.A}});
    const std::string output = c.key == "singular_values" ? "singular_values" : "eigenvalues";
    EXPECT_TRUE(passes(got.judged)) << c.name << ", " << c.key << ": withheld";
    for (std::size_t i = 0; i < c.want.size(); ++i) {
      const double value = output_at(got.outputs, output, static_cast<int>(i));
      if (c.want[i] == 0.0)
        EXPECT_EQ(value, 0.0) << c.name << ", " << c.key << " " << i;
      else
        EXPECT_LE(units_apart(value, c.want[i]), 4.0) << c.name << ", " << c.key << " " << i << ": " << value;
    }
  }
}

// Columns 1e-100 and 1e-150 beside 1 that are no well-conditioned matrix times a diagonal one: the
// per-column sweeps leave the smallest column shrinking by rounding in every sweep, and the values
// are found on the exact Gram polynomial instead; the norms and the condition number with them.
TEST(SingularSpectrum, SweepsThatDoNotSettleHandOverToTheExactValues) {
  // From 400-digit arithmetic on the entries as read.
  const double sigma[] = {1.8477590650225735, 0.76536686473017954, 7.0710678118654752e-151};
  const double cond2 = 2.6131259297527531e+150;
  // Below 1e-100 the entry 1e-150 s leaves the floats, and the matrix is another.
  for (const double s : {1e-100, 1.0, 1e100, 1e200, 1e300}) {
    const py::InputMatrix A = {{s, s, 1e-100 * s}, {s, 0, 0}, {s, 0, 1e-150 * s}};
    const std::string where = "at " + std::to_string(static_cast<int>(std::log10(s)));
    const Answered values = answer("singular_values", {{"A", A}});
    EXPECT_TRUE(passes(values.judged)) << where << ": singular values withheld";
    for (int i = 0; i < 3; ++i)
      EXPECT_LE(units_apart(output_at(values.outputs, "singular_values", i), sigma[i] * s), 4.0) << where << " " << i;
    const Answered norms = answer("matrix_norms", {{"A", A}});
    EXPECT_TRUE(passes(norms.judged)) << where << ": norms withheld";
    EXPECT_LE(units_apart(output_at(norms.outputs, "norm2", -1), sigma[0] * s), 4.0) << where;
    const Answered condition = answer("condition_number", {{"A", A}});
    EXPECT_TRUE(passes(condition.judged)) << where << ": condition number withheld";
    EXPECT_LE(units_apart(output_at(condition.outputs, "cond2", -1), cond2), 4.0) << where;
  }
}

// outputs with outputs[key][index] replaced by f(it).
template <typename F>
Value with_value(const Value& outputs, std::string_view key, int index, F f) {
  std::vector<std::pair<Value, Value>> items;
  for (const auto& [k, v] : py::dict_record(outputs).items) {
    if (py::py_str(k) != key) {
      items.emplace_back(k, v);
      continue;
    }
    std::vector<Value> entries = py::seq_record(v).items;
    const auto i = static_cast<std::size_t>(index < 0 ? static_cast<int>(entries.size()) + index : index);
    entries[i] = Value::float64(f(entries[i].float_value()));
    items.emplace_back(k, py::make_list(std::move(entries)));
  }
  return py::make_dict(std::move(items));
}

struct FaultCase {
  std::string_view name;
  std::string_view key;
  py::InputMatrix A;
  double (*fault)(double);
};

TEST(SingularSpectrum, ChecksWithholdAFaultInTheSmallestValue) {
  const std::vector<FaultCase> cases{
      {"Hilbert 5, sigma_min 0", "singular_values", hilbert(5), [](double) { return 0.0; }},
      {"Hilbert 4, sigma_min 10% high", "singular_values", hilbert(4), [](double x) { return x * 1.1; }},
      {"B, sigma_min a millionth off",
       "singular_values",
       {{1, 2, 3}, {4, 5, 6}, {7, 8, 10}},
       [](double x) { return x * (1 + 1e-6); }},
      {"Hilbert 6, lambda_min 1% off", "symmetric_eigenvalues", hilbert(6), [](double x) { return x * 1.01; }},
      {"Hilbert 6, lambda_min a millionth off", "symmetric_eigenvectors", hilbert(6),
       [](double x) { return x * (1 + 1e-6); }},
      // 3 units of 2^-1074 off a subnormal value: beyond its last place, though within 1e-9 of |A|.
      {"1 beside 1e-320, lambda_min 3 units off", "symmetric_eigenvalues", {{1, 0}, {0, 1e-320}},
       [](double x) { return x + 3 * 0x1p-1074; }},
      {"1 beside 1e-320, lambda_min 3 units off", "symmetric_eigenvectors", {{1, 0}, {0, 1e-320}},
       [](double x) { return x - 3 * 0x1p-1074; }},
      {"1 beside 1e-320, sigma_min 3 units off", "singular_values", {{1, 0}, {0, 1e-320}},
       [](double x) { return x + 3 * 0x1p-1074; }},
      {"1 beside 1e-320, sigma_min 0", "singular_values", {{1, 0}, {0, 1e-320}}, [](double) { return 0.0; }},
  };
  for (const FaultCase& c : cases) {
    const pack::InputMap inputs{{"A", c.A}};
    const Answered got = answer(c.key, inputs);
    ASSERT_TRUE(passes(got.judged)) << c.name << ": the answer itself is withheld";
    const bool singular = c.key == "singular_values";
    const Value moved =
        with_value(got.outputs, singular ? "singular_values" : "eigenvalues", singular ? -1 : 0, c.fault);
    EXPECT_FALSE(passes(row_of(c.key).check(moved, inputs))) << c.name;
  }
}

// A matrix of decimals typed with 17 digits, each followed by e<exponent>: the whole matrix scaled
// by a power of ten, exactly as typed.
py::InputMatrix typed(const std::vector<std::vector<const char*>>& rows, int exponent) {
  py::InputMatrix A;
  for (const auto& row : rows) {
    std::vector<double> entries;
    for (const char* x : row) entries.push_back(std::strtod((std::string(x) + "e" + std::to_string(exponent)).c_str(), nullptr));
    A.push_back(std::move(entries));
  }
  return A;
}

// The decimal truth times 10^exponent ("0" stays 0).
double shifted(std::string_view truth, int exponent) {
  const std::size_t e = truth.find('e');
  const std::string mantissa(truth.substr(0, e));
  const int own = e == std::string_view::npos ? 0 : std::stoi(std::string(truth.substr(e + 1)));
  return std::strtod((mantissa + "e" + std::to_string(own + exponent)).c_str(), nullptr);
}

struct FamilyCase {
  std::string_view name;
  std::string_view key;
  std::vector<std::vector<const char*>> A;
  std::vector<std::string_view> truth;  // ascending eigenvalues, or descending singular values
};

// Nearly rank-deficient symmetric matrices, near rank-one matrices and repeated eigenvalues, typed
// with 17 digits as a whole at 1e-200, 1 and 1e200: the float methods leave their small values far
// off, or a multiple value units off; every value must come right to 4 units of its last place,
// zeros exactly (the truths are those of the unscaled decimals), and a millionth's fault in the
// smallest value other than 0 must be withheld at every scale.
TEST(SingularSpectrum, NearlyDeficientFamiliesAreRightRelativeToThemselves) {
  const std::vector<FamilyCase> cases{
      {"nearly rank one, 3 x 3",
       "symmetric_eigenvalues",
       {{"2.4351961950059453", "-1.8263971462544590", "3.1961950059453032"},
        {"-1.8263971462544590", "1.3697978596908442", "-2.3971462544589774"},
        {"3.1961950059453032", "-2.3971462544589774", "4.1950059453032105"}},
       {"-3.4438948903612588626e-16", "5.2369983386371207209e-16", "8.0000000000000000207"}},
      {"nearly rank one, 4 x 4",
       "symmetric_eigenvalues",
       {{"4.23188354824764", "1.3954993513476364", "4.18307005335233", "-2.8272195470802846"},
        {"1.3954993513476364", "0.46017770040436734", "1.3794026890253417", "-0.9322995302414735"},
        {"4.18307005335233", "1.3794026890253417", "4.134819607335073", "-2.794608425966975"},
        {"-2.8272195470802846", "-0.9322995302414735", "-2.794608425966975", "1.888797334865866"}},
       {"-4.9204579955785733074e-16", "-1.8280043384506780758e-16", "-4.0322664409682587240e-17",
        "10.715678190852947055"}},
      {"near rank one of rank 3, 5 x 5",
       "singular_values",
       {{"2.272189349112426", "-1.514792899408284", "2.272189349112426", "-0.757396449704142", "0.6627218934911243"},
        {"-1.514792899408284", "1.009861932938856", "-1.514792899408284", "0.504930966469428", "-0.4418145956607495"},
        {"2.272189349112426", "-1.514792899408284", "2.272189349112426", "-0.757396449704142", "0.6627218934911243"},
        {"-0.757396449704142", "0.504930966469428", "-0.757396449704142", "0.252465483234714", "-0.22090729783037474"},
        {"0.6627218934911243", "-0.4418145956607495", "0.6627218934911243", "-0.22090729783037474",
         "0.1932938856015779"}},
       {"5.9999999999999999274", "5.3509892052880040381e-17", "2.6106867726778790682e-17", "0", "0"}},
      {"near rank one, 3 x 4",
       "singular_values",
       {{"1.3567411006318986", "-1.138902528163753", "-1.1179858880859197", "1.1780686579609028"},
        {"1.3723707141639674", "-1.1520226483971603", "-1.1308650493031567", "1.191639970740914"},
        {"0.7298034899150079", "-0.6126261225076878", "-0.6013748698412879", "0.6336939431840949"}},
       {"3.6546061864890769514", "1.4591778089201271349e-16", "2.8350586102824608336e-17"}},
      {"double roots 2 +- 2 sqrt 5 and 4",
       "symmetric_eigenvalues",
       {{"0", "-4", "0", "0", "0", "0", "0", "0"},
        {"-4", "4", "0", "0", "0", "0", "0", "0"},
        {"0", "0", "4", "0", "0", "0", "0", "0"},
        {"0", "0", "0", "4", "0", "0", "0", "0"},
        {"0", "0", "0", "0", "0", "-4", "0", "0"},
        {"0", "0", "0", "0", "-4", "0", "4", "0"},
        {"0", "0", "0", "0", "0", "4", "0", "4"},
        {"0", "0", "0", "0", "0", "0", "4", "0"}},
       {"-6.4721359549995793928", "-2.4721359549995793928", "-2.4721359549995793928", "2.4721359549995793928",
        "4", "4", "6.4721359549995793928", "6.4721359549995793928"}},
  };
  for (const FamilyCase& c : cases)
    for (int exponent : {-200, 0, 200}) {
      const std::string where = std::string(c.name) + " at 1e" + std::to_string(exponent);
      const pack::InputMap inputs{{"A", typed(c.A, exponent)}};
      const Answered got = answer(c.key, inputs);
      ASSERT_TRUE(passes(got.judged)) << where << ": withheld";
      const std::string output = c.key == "singular_values" ? "singular_values" : "eigenvalues";
      int smallest = -1;
      for (std::size_t i = 0; i < c.truth.size(); ++i) {
        const double want = shifted(c.truth[i], exponent);
        const double value = output_at(got.outputs, output, static_cast<int>(i));
        if (want == 0.0) {
          EXPECT_EQ(value, 0.0) << where << " " << i;
          continue;
        }
        // The scaled entries' floats are other decimals, whose small values are their own.
        if (exponent == 0) {
          EXPECT_LE(units_apart(value, want), 4.0) << where << " " << i << ": " << value;
        }
        if (smallest < 0 || std::fabs(want) < std::fabs(shifted(c.truth[static_cast<std::size_t>(smallest)], exponent)))
          smallest = static_cast<int>(i);
      }
      const Value moved = with_value(got.outputs, output, smallest, [](double x) { return x * (1 + 1e-6); });
      EXPECT_FALSE(passes(row_of(c.key).check(moved, inputs))) << where << ": a fault passes";
    }
}

}  // namespace
}  // namespace singular_spectrum_test
}  // namespace qv::la
