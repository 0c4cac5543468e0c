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
    // NaN and the infinities equal no fraction, so they stop here before either reading.
    if (!std::isfinite(f)) return std::nullopt;
    // The readings differ for most decimals: 0.1 is 1/10 here, but a fraction over a power of two
    // when read by its bits.
    if (reading == FloatReading::kShortestDecimal) return py::rational_of_shortest_decimal(f);
    auto ratio = py::float_as_ratio(f);
    if (!ratio) return std::nullopt;
    return std::move(*ratio);
  }
  // Tested ahead of the general conversion, so a Bool is turned down however that would treat it.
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
    // One unread entry discards the whole result, while an empty sequence gives an empty vector
    // rather than nothing.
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
    // The form is chosen row by row, so a bare number counts as a row of one entry and may stand
    // beside one-entry Lists.
    if (row.is(py::ValueKind::List)) {
      auto read = la_exact_entries(row, reading);
      if (!read) return std::nullopt;
      entries = std::move(*read);
    } else {
      auto q = la_exact_number(row, reading);
      if (!q) return std::nullopt;
      entries.push_back(std::move(*q));
    }
    // Comparing with the first row is enough to make all lengths equal. An empty outer List never
    // gets here and yields no rows.
    if (!rows.empty() && entries.size() != rows.front().size()) return std::nullopt;
    rows.push_back(std::move(entries));
  }
  return rows;
}

IntegerRows la_on_common_denominator(const ExactRows& rows) {
  IntegerRows out;
  // Scratch for the cofactor den / denominator, reused for every entry.
  py::Mpz d;
  // Floats' denominators are powers of two, and a power of ten divides another: the lcm is taken only
  // where the denominator does not already divide it.
  for (const auto& row : rows)
    for (const py::Rational& q : row) {
      if (q.is_small()) {
        // With den at 4, an entry 1/2 changes nothing, while 1/10 raises den to 20.
        if (q.small_den() == 1 || mpz_divisible_ui_p(out.den.get(), static_cast<unsigned long>(q.small_den()))) continue;
        mpz_lcm_ui(out.den.get(), out.den.get(), static_cast<unsigned long>(q.small_den()));
      } else if (!mpz_divisible_p(out.den.get(), mpq_denref(q.big()))) {
        mpz_lcm(out.den.get(), out.den.get(), mpq_denref(q.big()));
      }
    }
  // This second pass needs the final den, since only then does every denominator divide it.
  for (const auto& row : rows) {
    std::vector<py::Mpz> entries(row.size());
    for (std::size_t j = 0; j < row.size(); ++j) {
      const py::Rational& q = row[j];
      if (q.is_small()) {
        // The division is exact because den is a multiple of small_den. With den 20, the entry 3/4
        // becomes 5 * 3 = 15.
        mpz_divexact_ui(d.get(), out.den.get(), static_cast<unsigned long>(q.small_den()));
        mpz_mul_si(entries[j].get(), d.get(), static_cast<long>(q.small_num()));
      } else {
        mpz_divexact(d.get(), out.den.get(), mpq_denref(q.big()));
        mpz_mul(entries[j].get(), d.get(), mpq_numref(q.big()));
      }
    }
    out.num.push_back(std::move(entries));
  }
  return out;
}

}  // namespace qv::la
