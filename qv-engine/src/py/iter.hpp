// Iteration (a List is iterated live, every other iterable over a copy of its elements), calls
// through Function values, and the variable cells that closures share with their procedure.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "py/records.hpp"

namespace qv::py {

PyResultOf<std::vector<Value>> py_iter_collect(const Value& v);

class ValueIter {
 public:
  static ValueIter live(Value list) { return ValueIter(std::move(list)); }
  static ValueIter owned(std::vector<Value> items) { return ValueIter(std::move(items)); }
  std::optional<Value> next();

 private:
  explicit ValueIter(Value list) : list_(std::move(list)) {}
  explicit ValueIter(std::vector<Value> items) : items_(std::move(items)) {}
  Value list_;                // the live form: a List, else None
  std::size_t index_ = 0;
  std::vector<Value> items_;  // the owned form
};

PyResultOf<ValueIter> py_iter(const Value& v);
inline std::optional<Value> py_iter_next(ValueIter& it) { return it.next(); }

PyResult py_call(const Value& callee, std::span<const Value> args);

// A shared variable cell, empty until first assigned. Copies of a Cell share the one record.
class Cell {
 public:
  Cell();
  Cell(const Cell& other) noexcept : record_(other.record_) { ++record_->strong; }
  Cell& operator=(const Cell& other) noexcept;
  ~Cell();

 private:
  friend PyResult py_cell_get(const Cell& cell);
  friend void py_cell_set(const Cell& cell, Value value);
  CellRecord* record_;
};

PyResult py_cell_get(const Cell& cell);
void py_cell_set(const Cell& cell, Value value);

}  // namespace qv::py
