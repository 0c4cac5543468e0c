// A small pack for the figure tests with toy native procedures: scaled_count (a number k and a
// whole count n, answering y = k n and whether y exceeds 10, refusing n above 20, costing n * 100
// runtime steps), toy_matrix (a matrix A, answering 2A, its diagonal and its trace) and
// turned_roots (an angle t, answering the complex pair cos t +- i sin t on the unit circle
// and a radius 1 + sin^2 t that follows t).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "json/json.hpp"
#include "libm/libm.hpp"
#include "num/float_text.hpp"
#include "pack/pack.hpp"
#include "py/work.hpp"

namespace qv::figures::testing {

inline json::JsonValue json_number(double x) { return json::JsonValue::number(num::num_json_float_text(x)); }

// The counts scaled_count was asked for on this thread, in order, so tests can see what was solved.
inline std::vector<double>& sample_counts_seen() {
  thread_local std::vector<double> seen;
  return seen;
}

inline pack::NativeResult sample_compute(std::string_view key, const pack::InputMap& inputs) {
  if (key == "scaled_count") {
    const double k = std::get<double>(inputs.at("k"));
    const auto n = inputs.at("n");
    const double count = n.index() == 1 ? static_cast<double>(std::get<std::int64_t>(n)) : std::get<double>(n);
    sample_counts_seen().push_back(count);
    if (!py::work_step_many(static_cast<std::uint64_t>(count) * 100 + 1)) return pack::NotHandled{};
    if (count > 20) return pack::Refused{"n must be at most 20"};
    const double y = k * count;
    return pack::Solved{{{"y", json_number(y)}, {"big", json::JsonValue::boolean(y > 10)}}, 0.0};
  }
  if (key == "toy_matrix") {
    const auto& a = std::get<py::InputMatrix>(inputs.at("A"));
    if (!py::work_step_many(10)) return pack::NotHandled{};
    json::JsonValue m = json::JsonValue::array();
    json::JsonValue diagonal = json::JsonValue::array();
    double trace = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
      json::JsonValue row = json::JsonValue::array();
      for (double x : a[i]) row.push(json_number(2 * x));
      m.push(std::move(row));
      if (i < a[i].size()) {
        diagonal.push(json_number(a[i][i]));
        trace += a[i][i];
      }
    }
    return pack::Solved{{{"M", std::move(m)}, {"eig", std::move(diagonal)}, {"tr", json_number(trace)}}, 0.0};
  }
  if (key == "turned_roots") {
    const double t = std::get<double>(inputs.at("t"));
    if (!py::work_step_many(10)) return pack::NotHandled{};
    auto root = [](double re, double im) {
      json::JsonValue z = json::JsonValue::object();
      z.append_member("re", json_number(re));
      z.append_member("im", json_number(im));
      return z;
    };
    const double c = libm::libm_cos(t);
    const double s = libm::libm_sin(t);
    return pack::Solved{{{"l1", root(c, s)}, {"l2", root(c, -s)}, {"radius", json_number(1.0 + s * s)}}, 0.0};
  }
  return pack::NotHandled{};
}

inline const pack::Pack& sample_pack() {
  static const pack::Pack pack = [] {
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/sample_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    auto loaded = pack::pack_load(text.str());
    if (!loaded) ADD_FAILURE() << loaded.error();
    pack::Pack p = loaded ? std::move(*loaded) : pack::Pack{};
    p.native_compute = &sample_compute;
    return p;
  }();
  return pack;
}

}  // namespace qv::figures::testing
