// General eigenvalues that lie closer together than a unit in their last place, or coincide: pairs
// and triples g apart (g from 1e-20 to 1e-8), exact multiple eigenvalues, each beside a distinct one
// or alone, at 1e-300, 1 and 1e300. A check that judges each claim by a Newton step divides by
// p'(l), 0 or tiny there, and withholds the right answer. Every answer must be SOLVED, with each
// eigenvalue within a few units in its last place of the closed form (relative to its modulus), and
// the check must withhold it with its smallest float moved by a millionth.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstddef>
#include <string>
#include <variant>
#include <vector>

#include "eigen_property_support.hpp"
#include "lib/dispatch.hpp"
#include "pack/native.hpp"
#include "py/convert.hpp"
#include "py/json_bridge.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"

namespace qv::la {
namespace general_eigenvalue_clusters_test {
namespace {

using Entries = std::vector<std::vector<double>>;
using Spectrum = std::vector<std::complex<double>>;
using test::text_of;

// A few units in the last place, relative to the modulus.
constexpr double kUlps = 8 * 0x1p-52;

// A family: the matrix at scale s with cluster size g, and its spectrum in closed form.
struct Family {
  const char* name;
  Entries (*matrix)(double s, double g);
  Spectrum (*spectrum)(double s, double g);
};

const Family kFamilies[] = {
    // [[c, b], [b, c]]: c +- b.
    {"symmetric pair", [](double s, double g) -> Entries { return {{s, g * s}, {g * s, s}}; },
     [](double s, double g) -> Spectrum { return {s - g * s, s + g * s}; }},
    // [[c, 2b], [b/2, c]] beside 5c: c +- b and 5c.
    {"pair beside another", [](double s, double g) -> Entries {
       return {{3 * s, 2 * g * s, 0}, {g * s / 2, 3 * s, 0}, {0, 0, 5 * s}};
     },
     [](double s, double g) -> Spectrum { return {3 * s - g * s, 3 * s + g * s, 5 * s}; }},
    // [[c, a, 0], [0, c, a], [a, 0, c]] with a = g c: c + a w for the cube roots w of 1.
    {"triple", [](double s, double g) -> Entries {
       return {{2 * s, g * s, 0}, {0, 2 * s, g * s}, {g * s, 0, 2 * s}};
     },
     [](double s, double g) -> Spectrum {
       const double h = std::sqrt(3.0) / 2;
       return {2 * s + g * s, {2 * s - g * s / 2, h * g * s}, {2 * s - g * s / 2, -h * g * s}};
     }},
    // A Jordan block of 3 beside a distinct eigenvalue: c exactly, three times.
    {"exact triple", [](double s, double) -> Entries {
       return {{2 * s, s, 0, 0}, {0, 2 * s, s, 0}, {0, 0, 2 * s, 0}, {0, 0, s, -7 * s}};
     },
     [](double s, double) -> Spectrum { return {-7 * s, 2 * s, 2 * s, 2 * s}; }},
    // An exact double eigenvalue from a pair whose perturbation is exactly 0 below the block.
    {"exact double", [](double s, double) -> Entries { return {{4 * s, s}, {0, 4 * s}}; },
     [](double s, double) -> Spectrum { return {4 * s, 4 * s}; }},
};

// The answer's eigenvalues matched to `want`, each within kUlps of its nearest unmatched reference.
void expect_spectrum(const std::string& text, const Spectrum& want) {
  SCOPED_TRACE(text);
  const json::JsonValue outcome = test::solve_matrix("general_eigenvalues", text);
  ASSERT_EQ(outcome.find("outcome")->as_string(), "SOLVED") << outcome.find("message")->as_string();
  const json::JsonValue& list = outcome.find("values")->items()[0].items()[1];
  Spectrum got;
  for (const json::JsonValue& v : list.items()) {
    if (v.is_number()) {
      got.emplace_back(test::number_of(v), 0.0);
    } else {
      got.emplace_back(test::number_of(*v.find("re")), test::number_of(*v.find("im")));
    }
  }
  ASSERT_EQ(got.size(), want.size());
  std::vector<bool> taken(want.size(), false);
  for (const auto& z : got) {
    std::size_t best = want.size();
    const auto miss = [&](std::size_t r) { return std::abs(z - want[r]) / std::abs(want[r]); };
    for (std::size_t r = 0; r < want.size(); ++r)
      if (!taken[r] && (best == want.size() || miss(r) < miss(best))) best = r;
    taken[best] = true;
    EXPECT_LE(miss(best), kUlps) << "eigenvalue " << z;
  }
}

TEST(GeneralEigenvalueClusters, ClustersAndMultipleEigenvaluesAreAnsweredToTheirLastPlace) {
  for (const Family& family : kFamilies)
    for (const double g : {1e-20, 1e-16, 1e-12, 1e-8})
      for (const double s : {1e-300, 1.0, 1e300}) {
        SCOPED_TRACE(std::string(family.name) + " g=" + std::to_string(g));
        expect_spectrum(text_of(family.matrix(s, g)), family.spectrum(s, g));
      }
}

TEST(GeneralEigenvalueClusters, TheMatricesOfTheReportAreAnswered) {
  expect_spectrum("[[1, 1e-20], [1e-20, 1]]", {1.0, 1.0});
  expect_spectrum("[[2, 1], [1e-300, 2]]", {2.0, 2.0});
  expect_spectrum("[[3, 1, 0], [1e-40, 3, 0], [0, 0, 5]]", {3.0, 3.0, 5.0});
  for (double b = 1e-16; b > 1e-300; b /= 1e7) expect_spectrum(text_of({{1, b}, {b, 1}}), {1 - b, 1 + b});
}

// The compute's answer passes its check; with its smallest float moved by a millionth it does not.
TEST(GeneralEigenvalueClusters, TheCheckWithholdsAMillionthOfTheSmallest) {
  const DispatchRow* row = nullptr;
  for (const DispatchRow& r : la_dispatch_table())
    if (r.key == "general_eigenvalues") row = &r;
  ASSERT_NE(row, nullptr);
  for (const Family& family : kFamilies)
    for (const double g : {1e-20, 1e-8})
      for (const double s : {1e-300, 1.0, 1e300}) {
        const py::InputMatrix A = family.matrix(s, g);
        const std::string where = std::string(family.name) + " " + text_of(A);
        const pack::InputMap inputs = {{"A", A}};
        const py::PyResult computed = row->compute(std::vector<py::Value>{py::py_from_input(inputs.at("A"))});
        ASSERT_TRUE(computed && computed->is(py::ValueKind::Dict)) << where;
        const pack::NativeResult answered = row->check(*computed, inputs);
        const auto* solved = std::get_if<pack::Solved>(&answered);
        ASSERT_TRUE(solved != nullptr && solved->residual <= 1e-9) << where << ": the answer itself is withheld";
        const py::Value list = *py::py_getitem(*computed, py::make_str("eigenvalues"));
        std::vector<py::Value> moved = py::seq_record(list).items;
        std::size_t smallest = moved.size();
        for (std::size_t i = 0; i < moved.size(); ++i)
          if (moved[i].is(py::ValueKind::Float) &&
              (smallest == moved.size() || std::fabs(moved[i].float_value()) < std::fabs(moved[smallest].float_value())))
            smallest = i;
        ASSERT_LT(smallest, moved.size()) << where;
        moved[smallest] = py::Value::float64(moved[smallest].float_value() * (1 + 1e-6));
        const py::Value answer =
            py::make_dict({{py::make_str("eigenvalues"), py::make_list(std::move(moved))},
                           {py::make_str("spectral_radius"), *py::py_getitem(*computed, py::make_str("spectral_radius"))}});
        const pack::NativeResult judged = row->check(answer, inputs);
        const auto* passed = std::get_if<pack::Solved>(&judged);
        EXPECT_TRUE(passed != nullptr && passed->residual > 1e-9) << where << ": the moved answer passes";
      }
}

}  // namespace
}  // namespace general_eigenvalue_clusters_test
}  // namespace qv::la
