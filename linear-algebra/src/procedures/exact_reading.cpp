// Exact rationals of numbers, vectors and matrices, by the one rule exact_reading.hpp states.
#include "procedures/exact_reading.hpp"

#include <cmath>
#include <utility>

#include "py/convert.hpp"
#include "py/records.hpp"

namespace qv::la {

std::optional<py::Rational> la_exact_number(const py::Value& x, FloatReading reading) {
  if (x.is(py::ValueKind::Float)) {
    const double f = x.float_value();
    if (!std::isfinite(f)) return std::nullopt;
    if (reading == FloatReading::kShortestDecimal) return py::rational_of_shortest_decimal(f);
    auto ratio = py::float_as_ratio(f);
    if (!ratio) return std::nullopt;
    return std::move(*ratio);
  }
  if (x.is(py::ValueKind::Bool)) return std::nullopt;
  return py::py_as_exact(x);
}

std::optional<std::vector<py::Rational>> la_exact_entries(const py::Value& v, FloatReading reading) {
  if (!v.is(py::ValueKind::List) && !v.is(py::ValueKind::Tuple)) return std::nullopt;
  const auto& items = v.is(py::ValueKind::List) ? py::seq_record(v).items : py::tuple_items(v);
  std::vector<py::Rational> out;
  out.reserve(items.size());
  for (const py::Value& x : items) {
    auto q = la_exact_number(x, reading);
    if (!q) return std::nullopt;
    out.push_back(std::move(*q));
  }
  return out;
}

std::optional<ExactRows> la_exact_rows(const py::Value& x, FloatReading reading) {
  if (!x.is(py::ValueKind::List)) return std::nullopt;
  ExactRows rows;
  for (const py::Value& row : py::seq_record(x).items) {
    std::vector<py::Rational> entries;
    if (row.is(py::ValueKind::List)) {
      auto read = la_exact_entries(row, reading);
      if (!read) return std::nullopt;
      entries = std::move(*read);
    } else {
      auto q = la_exact_number(row, reading);
      if (!q) return std::nullopt;
      entries.push_back(std::move(*q));
    }
    if (!rows.empty() && entries.size() != rows.front().size()) return std::nullopt;
    rows.push_back(std::move(entries));
  }
  return rows;
}

IntegerRows la_on_common_denominator(const ExactRows& rows) {
  IntegerRows out;
  for (const auto& row : rows)
    for (const py::Rational& q : row) {
      const py::Mpz d = q.denominator();
      mpz_lcm(out.den.get(), out.den.get(), d.get());
    }
  py::Mpz factor;
  for (const auto& row : rows) {
    std::vector<py::Mpz> entries(row.size());
    for (std::size_t j = 0; j < row.size(); ++j) {
      const py::Mpz d = row[j].denominator();
      mpz_divexact(factor.get(), out.den.get(), d.get());
      entries[j] = row[j].numerator();
      mpz_mul(entries[j].get(), entries[j].get(), factor.get());
    }
    out.num.push_back(std::move(entries));
  }
  return out;
}

}  // namespace qv::la
