// The exact routes' checks against injected faults on random matrices of their families: nearly
// singular Cholesky and QR requests, polar requests whose two smallest singular values lie far below
// the largest, the iterations on ordinary, graded and mixed matrices and
// interpolating polynomials, each at 1e-200, 1 and 1e200. Every entry of the compute's answer, moved
// by a millionth of itself (where a millionth moves its float), is withheld, and so is U reflected
// along its last column; the answer itself passes. A fixed seed, so a failure names its request.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lib/dispatch.hpp"
#include "pack/native.hpp"
#include "procedures/common/check.hpp"
#include "py/convert.hpp"
#include "py/json_bridge.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "py/value.hpp"

namespace qv::la {
namespace exact_route_fault_sweep_test {
namespace {

using Matrix = std::vector<std::vector<double>>;
using py::Value;
using py::ValueKind;

const DispatchRow* row_of(std::string_view key) {
  for (const DispatchRow& row : la_dispatch_table())
    if (row.key == key) return &row;
  return nullptr;
}

Matrix scaled(Matrix A, double s) {
  for (auto& row : A)
    for (double& x : row) x *= s;
  return A;
}

std::string text_of(const Matrix& A) {
  std::ostringstream out;
  out.precision(17);
  out << "[";
  for (std::size_t i = 0; i < A.size(); ++i) {
    out << (i ? ", [" : "[");
    for (std::size_t j = 0; j < A[i].size(); ++j) out << (j ? ", " : "") << A[i][j];
    out << "]";
  }
  out << "]";
  return out.str();
}

// A copy of v (new Lists throughout) with the entry at path[depth..] replaced by `replacement`.
Value replaced(const Value& v, const std::vector<std::size_t>& path, std::size_t depth, double replacement) {
  if (depth == path.size()) return Value::float64(replacement);
  const auto& items = py::seq_record(v).items;
  std::vector<Value> copy;
  for (std::size_t i = 0; i < items.size(); ++i)
    copy.push_back(i == path[depth] ? replaced(items[i], path, depth + 1, replacement) : items[i]);
  return py::make_list(std::move(copy));
}

struct Entry {
  std::string key;
  std::vector<std::size_t> path;
  double value;
};

void collect(const Value& v, const std::string& key, std::vector<std::size_t>& path, std::vector<Entry>& out) {
  if (v.is(ValueKind::List)) {
    const auto& items = py::seq_record(v).items;
    for (std::size_t i = 0; i < items.size(); ++i) {
      path.push_back(i);
      collect(items[i], key, path, out);
      path.pop_back();
    }
  } else if (v.is(ValueKind::Float)) {
    out.push_back(Entry{key, path, v.float_value()});
  }
}

Value with_output(const Value& result, const std::string& key, const Value& output) {
  std::vector<std::pair<Value, Value>> items;
  for (const auto& [k, v] : py::dict_record(result).items) items.emplace_back(k, py::py_str(k) == key ? output : v);
  return py::make_dict(std::move(items));
}

bool withheld(const DispatchRow& row, const Value& claim, const pack::InputMap& inputs) {
  return la_check_withheld(row.check(py::PyResult(claim), inputs));
}

struct Tally {
  int requests = 0, answered = 0, faults = 0;
  std::vector<std::string> escapes;
};

// One request: the compute's answer passes, each entry moved by a millionth is withheld.
void sweep_one(const DispatchRow& row, const pack::InputMap& inputs, const std::string& where, Tally& tally) {
  ++tally.requests;
  std::vector<Value> arguments;
  for (std::string_view symbol : row.inputs) arguments.push_back(py::py_from_input(inputs.at(std::string(symbol))));
  const py::PyResult computed = row.compute(arguments);
  if (!computed || !computed->is(ValueKind::Dict)) return;  // refused: nothing to inject
  if (withheld(row, *computed, inputs)) {
    tally.escapes.push_back(where + ": the answer itself is withheld");
    return;
  }
  ++tally.answered;
  std::vector<Entry> entries;
  for (const auto& [k, v] : py::dict_record(*computed).items) {
    std::vector<std::size_t> path;
    collect(v, py::py_str(k), path, entries);
  }
  for (const Entry& e : entries) {
    const double moved = e.value * (1 + 1e-6);
    if (moved == e.value) continue;
    ++tally.faults;
    const Value output = *py::py_getitem(*computed, py::make_str(e.key));
    const Value claim = with_output(*computed, e.key, replaced(output, e.path, 0, moved));
    if (!withheld(row, claim, inputs)) {
      std::ostringstream out;
      out.precision(17);
      out << where << ": " << e.key << " entry " << e.value << " a millionth off passes";
      tally.escapes.push_back(out.str());
    }
  }
  if (row.key != "polar_decomposition") return;
  ++tally.faults;
  const Value U = *py::py_getitem(*computed, py::make_str("U"));
  std::vector<Value> rows;
  for (const Value& r : py::seq_record(U).items) {
    std::vector<Value> items = py::seq_record(r).items;
    items.back() = Value::float64(-items.back().float_value());
    rows.push_back(py::make_list(std::move(items)));
  }
  if (!withheld(row, with_output(*computed, "U", py::make_list(std::move(rows))), inputs))
    tally.escapes.push_back(where + ": reflected U passes");
}

constexpr double kScales[] = {1e-200, 1.0, 1e200};

// Integer B^T B + diag, with its last row and column made the sum of the first two and a tiny
// excess added to its corner: positive definite as read, condition near 1 / tiny.
Matrix nearly_singular_spd(std::mt19937& g, std::size_t n) {
  std::uniform_int_distribution<int> d(-4, 4);
  Matrix B(n, std::vector<double>(n));
  for (auto& row : B)
    for (double& x : row) x = d(g);
  Matrix S(n, std::vector<double>(n, 0.0));
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      for (std::size_t k = 0; k < n; ++k) S[i][j] += B[k][i] * B[k][j];
      if (i == j) S[i][j] += 1;
    }
  // The last row and column a combination of the first two, plus a tiny diagonal excess.
  for (std::size_t j = 0; j < n; ++j) S[n - 1][j] = S[j][n - 1] = S[0][j] + S[1][j];
  S[n - 1][n - 1] = S[0][0] + 2 * S[0][1] + S[1][1];
  const double tiny[] = {1e-6, 1e-9, 1e-12};
  S[n - 1][n - 1] = S[n - 1][n - 1] * (1 + tiny[g() % 3]);
  return S;
}

// A random integer matrix whose last column is the sum of the first two plus a tiny excess in one
// entry: its smallest singular value near the excess.
Matrix nearly_dependent(std::mt19937& g, std::size_t m, std::size_t n) {
  std::uniform_int_distribution<int> d(-9, 9);
  Matrix A(m, std::vector<double>(n));
  for (auto& row : A)
    for (double& x : row) x = d(g);
  for (auto& row : A) row[n - 1] = row[0] + row[1];
  const double tiny[] = {1e-7, 1e-9, 1e-11};
  A[g() % m][n - 1] += tiny[g() % 3];
  return A;
}

// The first row coupled by 10^-k to a block of values far below it: polar factors with entries from
// 10^-k and below beside entries near 1.
// Every column after the first an integer multiple of it plus a tiny excess in one entry: nearly
// rank one, so that sigma_(n-1) + sigma_n lies far below sigma_1 (the polar factor's exact route).
Matrix nearly_rank_one(std::mt19937& g, std::size_t n) {
  std::uniform_int_distribution<int> d(-9, 9);
  Matrix A(n, std::vector<double>(n));
  for (auto& row : A) row[0] = d(g);
  A[0][0] = 10;
  const double tiny[] = {1e-7, 1e-9, 1e-11};
  for (std::size_t j = 1; j < n; ++j) {
    const int c = d(g);
    for (std::size_t i = 0; i < n; ++i) A[i][j] = c * A[i][0];
    A[(j + g()) % n][j] += tiny[g() % 3];
  }
  return A;
}

Matrix coupled(std::mt19937& g, std::size_t n) {
  std::uniform_int_distribution<int> d(1, 9);
  Matrix A(n, std::vector<double>(n, 0.0));
  A[0][0] = d(g);
  const int k = 20 + static_cast<int>(g() % 80);
  A[1 + g() % (n - 1)][0] = d(g) * std::pow(10.0, -k);
  for (std::size_t i = 1; i < n; ++i)
    for (std::size_t j = 1; j < n; ++j) A[i][j] = d(g) * std::pow(10.0, -7.0 - static_cast<double>(g() % 3));
  return A;
}

Matrix random_matrix(std::mt19937& g, std::size_t n, int family) {
  std::uniform_int_distribution<int> d(-9, 9);
  Matrix A(n, std::vector<double>(n));
  std::vector<int> grade(n);
  for (int& e : grade) e = static_cast<int>(g() % 121) - 60;
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) {
      const double x = d(g);
      if (family == 0) A[i][j] = x;
      else if (family == 1) A[i][j] = x * std::pow(10.0, (grade[i] + grade[j]) / 2);
      else A[i][j] = x * std::pow(10.0, 40.0 * static_cast<double>(static_cast<int>(g() % 3) - 1));
    }
  return A;
}

TEST(ExactRouteFaultSweep, EveryEntryAMillionthOffIsWithheld) {
  std::mt19937 g(78);
  Tally tally;
  const auto run = [&](std::string_view key, const pack::InputMap& inputs, const std::string& where) {
    const DispatchRow* row = row_of(key);
    ASSERT_NE(row, nullptr);
    sweep_one(*row, inputs, std::string(key) + " " + where, tally);
  };
  for (int t = 0; t < 8; ++t) {
    const std::size_t n = 3 + static_cast<std::size_t>(t % 3);
    const Matrix spd = nearly_singular_spd(g, n);
    const Matrix tall = nearly_dependent(g, n + 1, n);
    const Matrix square = nearly_rank_one(g, n);
    const Matrix block = coupled(g, n);
    for (double s : kScales) {
      run("cholesky", {{"A", scaled(spd, s)}}, text_of(scaled(spd, s)));
      run("qr_decomposition", {{"A", scaled(tall, s)}}, text_of(scaled(tall, s)));
      run("polar_decomposition", {{"A", scaled(square, s)}}, text_of(scaled(square, s)));
      run("polar_decomposition", {{"A", scaled(block, s)}}, text_of(scaled(block, s)));
    }
  }
  for (int t = 0; t < 9; ++t) {
    const std::size_t n = 2 + static_cast<std::size_t>(t % 3);
    const Matrix A = random_matrix(g, n, t % 3);
    for (double s : kScales) {
      if (t % 3 != 0 && s != 1.0) continue;  // graded and mixed entries reach the ends of the floats
      run("power_iteration", {{"A", scaled(A, s)}}, text_of(scaled(A, s)));
      run("inverse_iteration", {{"A", scaled(A, s)}}, text_of(scaled(A, s)));
    }
  }
  for (int t = 0; t < 4; ++t) {
    const std::size_t n = 2 + static_cast<std::size_t>(t);
    std::vector<double> x, y;
    for (std::size_t i = 0; i < n; ++i) {
      x.push_back(static_cast<double>(i) + 1 + (g() % 3) / 4.0);
      y.push_back(static_cast<double>(static_cast<int>(g() % 19) - 9));
    }
    for (double s : kScales) {
      const std::vector<double> ys = [&] { auto v = y; for (double& e : v) e *= s; return v; }();
      run("interpolating_polynomial", {{"x", py::InputVector(x)}, {"y", py::InputVector(ys)}}, "y at " + std::to_string(std::log10(s)));
      if (n <= 3) {
        const std::vector<double> xs = [&] { auto v = x; for (double& e : v) e *= s; return v; }();
        run("interpolating_polynomial", {{"x", py::InputVector(xs)}, {"y", py::InputVector(y)}},
            "x at " + std::to_string(std::log10(s)));
      }
    }
  }
  std::printf("%d requests, %d answered, %d faults\n", tally.requests, tally.answered, tally.faults);
  for (const std::string& e : tally.escapes) ADD_FAILURE() << e;
}

}  // namespace
}  // namespace exact_route_fault_sweep_test
}  // namespace qv::la
