// General eigenvalues of the matrices whose spectra a float QR judged against |A| gets wrong: graded
// symmetric D B D (also permuted), triangular and block triangular matrices with entries spread over
// 1e+-150, diagonal similarities D B D^-1, and rotations [[1, -b], [b, 1]] with b down to 1e-15 and
// their 3 x 3 extensions. Every SOLVED eigenvalue must lie within 1e-10 of its reference relative to
// itself, real exactly where the reference is real; and the check must withhold the compute's answer
// with its largest or smallest eigenvalue moved by a millionth. References are closed forms where the
// family has one (the diagonal of a triangular matrix, T's diagonal under a similarity, 1 +- b i), and
// otherwise the roots of the exact characteristic polynomial in MPFR with a proved inclusion.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "eigen_property_support.hpp"
#include "lib/dispatch.hpp"
#include "pack/native.hpp"
#include "procedures/eigen/eigen_exact_spectrum.hpp"
#include "py/convert.hpp"
#include "py/json_bridge.hpp"
#include "py/records.hpp"
#include "py/subscript.hpp"

namespace qv::la {
namespace general_eigenvalue_families_test {
namespace {

using Entries = std::vector<std::vector<double>>;
using Spectrum = std::vector<std::complex<double>>;
using test::text_of;

// The roots of A's exact characteristic polynomial, proved in MPFR.
Spectrum exact_spectrum(const Entries& A) {
  std::vector<py::Value> rows;
  for (const auto& row : A) {
    std::vector<py::Value> entries;
    for (double x : row) entries.push_back(py::Value::float64(x));
    rows.push_back(py::make_list(std::move(entries)));
  }
  auto exact = la_exact_characteristic(py::make_list(std::move(rows)), 0);
  EXPECT_TRUE(exact);
  const auto roots = la_exact_eigenvalues(*exact);
  EXPECT_TRUE(roots);
  Spectrum out;
  for (const py::Value& z : *roots) {
    const auto parts = *py::py_as_complex(z);
    out.emplace_back(parts.first, z.is(py::ValueKind::Complex) ? parts.second : 0.0);
  }
  return out;
}

// The answer's eigenvalues against `want`: as many, the same number of reals (a float in the
// answer, an imaginary part 0 in the reference), each within 1e-10 of its nearest unmatched
// reference relative to that reference.
void expect_spectrum(const std::string& text, const Spectrum& want) {
  SCOPED_TRACE(text);
  const json::JsonValue outcome = test::solve_matrix("general_eigenvalues", text);
  ASSERT_EQ(outcome.find("outcome")->as_string(), "SOLVED") << outcome.find("message")->as_string();
  const json::JsonValue& list = outcome.find("values")->items()[0].items()[1];
  Spectrum got;
  std::size_t reals = 0;
  for (const json::JsonValue& v : list.items()) {
    if (v.is_number()) {
      got.emplace_back(test::number_of(v), 0.0);
      ++reals;
    } else {
      got.emplace_back(test::number_of(*v.find("re")), test::number_of(*v.find("im")));
    }
  }
  ASSERT_EQ(got.size(), want.size()) << json::json_write(list);
  EXPECT_EQ(reals, static_cast<std::size_t>(std::count_if(want.begin(), want.end(), [](auto z) { return z.imag() == 0; })))
      << json::json_write(list);
  std::vector<bool> taken(want.size(), false);
  for (const auto& z : got) {
    std::size_t best = want.size();
    const auto miss = [&](std::size_t r) { return std::abs(z - want[r]) / std::max(std::abs(want[r]), 1e-300); };
    for (std::size_t r = 0; r < want.size(); ++r)
      if (!taken[r] && (best == want.size() || miss(r) < miss(best))) best = r;
    taken[best] = true;
    EXPECT_LE(miss(best), 1e-10) << json::json_write(list);
  }
}

TEST(GeneralEigenvalueFamilies, EigenvaluesFarBelowTheLargestEntryOrNearlyReal) {
  struct Case {
    const char* name;
    const char* A;
    Spectrum want;
  };
  const Case cases[] = {
      {"a subdiagonal small only beside the huge entry", "[[1e40, 3e20], [3e20, 10]]", {1.0, 1e40}},
      {"det 1 far below the large eigenvalue", "[[1e-8, 1e8], [1e-8, 2e8]]", {5e-9, 2e8}},
      {"det 1 at 1e100", "[[1e-100, 1e100], [1e-100, 2e100]]", {5e-101, 2e100}},
      {"symmetric at 1e100", "[[1e-100, 1], [1, 2e100]]", {5e-101, 2e100}},
      {"the same spectrum transposed", "[[2e100, 1e100], [1e-100, 1e-100]]", {5e-101, 2e100}},
      {"lower triangular", "[[1.242e-15, 0], [-8.447e61, 0.194]]", {1.242e-15, 0.194}},
      {"lower triangular 4 x 4",
       "[[-1.955e-40, 0, 0, 0], [-1.634e63, 1.584e53, 0, 0], [1.459e141, -1.97e-117, -1.781e-134, 0], "
       "[-7.493e112, 1.626e-62, -1.738e118, -1.892e-141]]",
       {-1.955e-40, 1.584e53, -1.781e-134, -1.892e-141}},
      {"a rotation by 1e-8", "[[1, -1e-8], [1e-8, 1]]", {{1, 1e-8}, {1, -1e-8}}},
      {"a rotation by 1e-14", "[[1, -1e-14], [1e-14, 1]]", {{1, 1e-14}, {1, -1e-14}}},
      {"a rotation by 1e-12 beside 5", "[[2, -1e-12, 0], [1e-12, 2, 1], [0, 0, 5]]", {{2, 1e-12}, {2, -1e-12}, 5}},
      {"a rotation at 1e137", "[[1.924e137, -1.924e125, 0], [1.924e125, 1.924e137, 0], [0, 0, 5.772e137]]",
       {{1.924e137, 1.924e125}, {1.924e137, -1.924e125}, 5.772e137}},
      {"the pair +-i beside 1e12", "[[0, -1, 0], [1, 0, 0], [0, 0, 1e12]]", {{0, 1}, {0, -1}, 1e12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_spectrum(c.A, c.want);
  }
}

double spread(std::mt19937& rng, double span) {
  return std::pow(10.0, std::uniform_real_distribution<double>(-span, span)(rng));
}

double unit(std::mt19937& rng) {
  const double x = std::uniform_real_distribution<double>(0.1, 1.0)(rng);
  return std::bernoulli_distribution(0.5)(rng) ? x : -x;
}

Entries graded_symmetric(std::mt19937& rng, std::size_t n, double span) {
  std::vector<double> d(n);
  for (double& x : d) x = spread(rng, span);
  Entries A(n, std::vector<double>(n));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i; j < n; ++j) A[i][j] = A[j][i] = d[i] * unit(rng) * d[j];
  return A;
}

Entries permuted(std::mt19937& rng, const Entries& A) {
  std::vector<std::size_t> p(A.size());
  for (std::size_t i = 0; i < p.size(); ++i) p[i] = i;
  std::shuffle(p.begin(), p.end(), rng);
  Entries B = A;
  for (std::size_t i = 0; i < p.size(); ++i)
    for (std::size_t j = 0; j < p.size(); ++j) B[i][j] = A[p[i]][p[j]];
  return B;
}

// Lower or upper triangular with every entry of its triangle spread over 1e+-span; optionally one
// full 2 x 2 diagonal block (block triangular), whose eigenvalues the reference finds exactly.
Entries triangular(std::mt19937& rng, std::size_t n, bool lower, bool block, double span) {
  Entries A(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j)
      if (lower ? j <= i : j >= i) A[i][j] = unit(rng) * spread(rng, span);
  if (block) {
    const std::size_t k = std::uniform_int_distribution<std::size_t>(0, n - 2)(rng);
    const double s = spread(rng, span * 0.6);
    A[k][k] = unit(rng) * s, A[k][k + 1] = unit(rng) * s, A[k + 1][k] = unit(rng) * s, A[k + 1][k + 1] = unit(rng) * s;
  }
  return A;
}

// D B D^-1 with B = S T S^-1 in floats: T upper triangular with distinct integer diagonal, S unit
// lower triangular. Returns the matrix and T's diagonal.
std::pair<Entries, Spectrum> similarity(std::mt19937& rng, std::size_t n, double span) {
  std::vector<int> lambda(19);
  for (int k = 0; k < 19; ++k) lambda[static_cast<std::size_t>(k)] = k + 1;
  std::shuffle(lambda.begin(), lambda.end(), rng);
  Entries T(n, std::vector<double>(n, 0.0)), S(n, std::vector<double>(n, 0.0)), Si(n, std::vector<double>(n, 0.0));
  Spectrum want;
  for (std::size_t i = 0; i < n; ++i) {
    const double l = lambda[i] * (std::bernoulli_distribution(0.5)(rng) ? 1.0 : -1.0);
    want.emplace_back(l, 0.0);
    T[i][i] = l;
    for (std::size_t j = i + 1; j < n; ++j) T[i][j] = unit(rng);
    S[i][i] = 1.0;
    for (std::size_t j = 0; j < i; ++j) S[i][j] = 0.5 * unit(rng);
  }
  for (std::size_t c = 0; c < n; ++c)
    for (std::size_t i = 0; i < n; ++i) {
      double v = i == c ? 1.0 : 0.0;
      for (std::size_t k = 0; k < i; ++k) v -= S[i][k] * Si[k][c];
      Si[i][c] = v;
    }
  std::vector<double> d(n);
  for (double& x : d) x = spread(rng, span);
  Entries A(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      double b = 0.0;
      for (std::size_t k = 0; k < n; ++k) {
        double st = 0.0;
        for (std::size_t l = 0; l < n; ++l) st += S[i][l] * T[l][k];
        b += st * Si[k][j];
      }
      A[i][j] = b * d[i] / d[j];
    }
  return {std::move(A), std::move(want)};
}

// [[s, -b s], [b s, s]] alone or beside a third row and column; its pair is s (1 +- b i).
std::pair<Entries, Spectrum> rotation(std::mt19937& rng, int form) {
  const double b = std::pow(10.0, -std::uniform_real_distribution<double>(2, 15)(rng));
  const double s = std::vector<double>{1, 2, 5, 1e-3, 1e3}[std::uniform_int_distribution<std::size_t>(0, 4)(rng)];
  const double c = spread(rng, 5);
  const Spectrum pair = {{s, b * s}, {s, -b * s}};
  if (form == 0) return {{{1, -b}, {b, 1}}, {{1, b}, {1, -b}}};
  Spectrum want = pair;
  want.emplace_back(c, 0.0);
  if (form == 1) return {{{s, -b * s, 0}, {b * s, s, unit(rng)}, {0, 0, c}}, want};
  return {{{c, unit(rng), unit(rng)}, {0, s, -b * s}, {0, b * s, s}}, want};
}

TEST(GeneralEigenvalueFamilies, EverySolvedEigenvalueIsRightAgainstItself) {
  std::mt19937 rng(20261216);
  for (int trial = 0; trial < 12; ++trial) {
    const std::size_t n = 2 + static_cast<std::size_t>(trial % 5);
    const Entries graded = graded_symmetric(rng, n, trial % 2 ? 50 : 20);
    expect_spectrum(text_of(graded), exact_spectrum(graded));
    const Entries shuffled = permuted(rng, graded_symmetric(rng, n, 40));
    expect_spectrum(text_of(shuffled), exact_spectrum(shuffled));
    for (bool lower : {true, false}) {
      const Entries T = triangular(rng, n, lower, false, 150);
      Spectrum diagonal;
      for (std::size_t i = 0; i < n; ++i) diagonal.emplace_back(T[i][i], 0.0);
      expect_spectrum(text_of(T), diagonal);
      const Entries block = triangular(rng, n, lower, true, 150);
      expect_spectrum(text_of(block), exact_spectrum(block));
    }
    const auto [similar, lambda] = similarity(rng, n, trial % 2 ? 100 : 10);
    expect_spectrum(text_of(similar), lambda);
    const auto [turned, pair] = rotation(rng, trial % 3);
    expect_spectrum(text_of(turned), pair);
  }
}

// The check of each family's answer withholds it with its largest or smallest eigenvalue moved by a
// millionth of itself, at 1e-200, 1 and 1e200 (the families' entries kept within 1e+-50, so that
// every scaled entry is a float).
TEST(GeneralEigenvalueFamilies, TheCheckWithholdsAMillionthOfTheLargestAndSmallest) {
  std::mt19937 rng(7);
  const DispatchRow* row = nullptr;
  for (const DispatchRow& r : la_dispatch_table())
    if (r.key == "general_eigenvalues") row = &r;
  ASSERT_NE(row, nullptr);
  std::vector<Entries> families = {graded_symmetric(rng, 4, 12),          permuted(rng, graded_symmetric(rng, 3, 12)),
                                   triangular(rng, 4, true, false, 25),    triangular(rng, 4, false, true, 25),
                                   similarity(rng, 4, 25).first,           rotation(rng, 0).first,
                                   rotation(rng, 1).first,                 rotation(rng, 2).first};
  for (const Entries& base : families) {
    for (const double s : {1e-200, 1.0, 1e200}) {
      py::InputMatrix scaled = base;
      for (auto& r : scaled)
        for (double& x : r) x *= s;
      const std::string where = text_of(scaled);
      const pack::InputMap inputs = {{"A", scaled}};
      const py::PyResult computed = row->compute(std::vector<py::Value>{py::py_from_input(inputs.at("A"))});
      ASSERT_TRUE(computed && computed->is(py::ValueKind::Dict)) << where;
      const pack::NativeResult answered = row->check(*computed, inputs);
      const auto* solved = std::get_if<pack::Solved>(&answered);
      ASSERT_TRUE(solved != nullptr && solved->residual <= 1e-9) << where << ": the answer itself is withheld";
      const py::Value list = *py::py_getitem(*computed, py::make_str("eigenvalues"));
      const auto& values = py::seq_record(list).items;
      std::size_t largest = values.size(), smallest = values.size();
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i].is(py::ValueKind::Float) || values[i].float_value() == 0.0) continue;
        const double size = std::fabs(values[i].float_value());
        if (largest == values.size() || size > std::fabs(values[largest].float_value())) largest = i;
        if (smallest == values.size() || size < std::fabs(values[smallest].float_value())) smallest = i;
      }
      if (largest == values.size()) continue;  // a pair alone: no float to move
      for (const std::size_t k : {largest, smallest}) {
        std::vector<py::Value> moved = values;
        moved[k] = py::Value::float64(values[k].float_value() * (1 + 1e-6));
        const py::Value answer = py::make_dict({{py::make_str("eigenvalues"), py::make_list(std::move(moved))},
                                                {py::make_str("spectral_radius"),
                                                 *py::py_getitem(*computed, py::make_str("spectral_radius"))}});
        const pack::NativeResult moved_answer = row->check(answer, inputs);
        const auto* judged = std::get_if<pack::Solved>(&moved_answer);
        EXPECT_TRUE(judged != nullptr && judged->residual > 1e-9)
            << where << ": eigenvalue " << values[k].float_value() << " moved, "
            << (judged ? "residual " + std::to_string(judged->residual) : "not judged");
      }
    }
  }
}

}  // namespace
}  // namespace general_eigenvalue_families_test
}  // namespace qv::la
