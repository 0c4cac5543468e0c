// The row-by-column products shared by the float and exact kernels; each kernel passes in how its
// terms are added up.
#include "reading/kernels_access.hpp"

#include <algorithm>
#include <vector>

#include "py/collections.hpp"
#include "py/iter.hpp"
#include "py/records.hpp"

namespace qv::la::kernel_access {
namespace {

const std::vector<py::Value>* items_of(const py::Value& sequence) {
  if (sequence.is(py::ValueKind::List)) return &py::seq_record(sequence).items;
  if (sequence.is(py::ValueKind::Tuple)) return &py::tuple_items(sequence);
  return nullptr;
}

}  // namespace

py::PyResult paired_sum(const py::Value& u, const py::Value& v, SumOfTerms sum_of_terms) {
  // Lists and Tuples are paired by position up to the shorter, as zip pairs them, without a Tuple
  // made for every pair: the same products in the same order.
  const std::vector<py::Value>* a = items_of(u);
  const std::vector<py::Value>* b = items_of(v);
  if (a != nullptr && b != nullptr) {
    const std::size_t n = std::min(a->size(), b->size());
    std::vector<py::Value> terms;
    terms.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      auto term = py::py_mul((*a)[i], (*b)[i]);
      if (!term) return term;
      terms.push_back(std::move(*term));
    }
    return sum_of_terms(std::move(terms));
  }
  const py::Value sources[] = {u, v};
  auto pairs = py::py_zip(sources);
  if (!pairs) return pairs;
  auto it = py::py_iter(*pairs);
  if (!it) return std::unexpected(it.error());
  std::vector<py::Value> terms;
  while (auto pair = py::py_iter_next(*it)) {
    const auto& ab = py::tuple_items(*pair);
    auto term = py::py_mul(ab[0], ab[1]);
    if (!term) return term;
    terms.push_back(std::move(*term));
  }
  return sum_of_terms(std::move(terms));
}

py::PyResult multiply_rows_by_columns(const py::Value& A, const py::Value& B, SumOfTerms sum_of_terms) {
  auto rows_of_b = py::py_iter_collect(B);
  if (!rows_of_b) return std::unexpected(rows_of_b.error());
  auto columns = py::py_zip(*rows_of_b);
  if (!columns) return columns;
  auto rows = py::py_iter(A);
  if (!rows) return std::unexpected(rows.error());
  std::vector<py::Value> product;
  while (auto row = py::py_iter_next(*rows)) {
    auto column_it = py::py_iter(*columns);
    if (!column_it) return std::unexpected(column_it.error());
    std::vector<py::Value> new_row;
    while (auto column = py::py_iter_next(*column_it)) {
      auto sum = paired_sum(*row, *column, sum_of_terms);
      if (!sum) return sum;
      new_row.push_back(std::move(*sum));
    }
    product.push_back(py::make_list(std::move(new_row)));
  }
  return py::make_list(std::move(product));
}

}  // namespace qv::la::kernel_access
