// Iteration, calls and variable cells.
#include "py/iter.hpp"

#include <memory>

#include "unicode/utf8.hpp"

namespace qv::py {

// Turns an iterable into a vector of elements up front, while a List handed to py_iter is instead
// read live through ValueIter, one index per call. The same file runs calls through Function
// values and keeps the counted records that copies of a Cell share.
PyResultOf<std::vector<Value>> py_iter_collect(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Str: {
      std::string_view text = str_view(v);
      std::vector<Value> chars;
      chars.reserve(text.size());
      // Steps by whole UTF-8 sequences, so "aé" (3 bytes) gives two one-character texts, at
      // offsets 0 and 1; the byte count reserved above is an upper bound.
      for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = unicode::unicode_sequence_length_at(text, i);
        chars.push_back(make_str(text.substr(i, n)));
        i += n;
      }
      return chars;
    }
    case ValueKind::List:
    case ValueKind::Set: {
      SeqRecord& r = seq_record(v);
      SharedBorrow borrow(r);
      return r.items;
    }
    case ValueKind::Tuple: return tuple_items(v);
    case ValueKind::Dict: {
      DictRecord& d = dict_record(v);
      SharedBorrow borrow(d);
      std::vector<Value> keys;
      keys.reserve(d.items.size());
      for (const auto& entry : d.items) keys.push_back(entry.first);
      return keys;
    }
    default: return std::unexpected(type_error("object is not iterable"));
  }
}

std::optional<Value> ValueIter::next() {
  if (list_.is(ValueKind::List)) {
    SeqRecord& r = seq_record(list_);
    // The borrow lasts for this call only, so a loop body can change the list between steps. The
    // size is read afresh each time: appending 3 while looping over [1, 2] makes the loop visit 3
    // too.
    SharedBorrow borrow(r);
    std::size_t i = index_++;
    if (i < r.items.size()) return r.items[i];
    return std::nullopt;
  }
  // Moving out is fine because index_ never returns to a slot.
  if (index_ < items_.size()) return std::move(items_[index_++]);
  return std::nullopt;
}

PyResultOf<ValueIter> py_iter(const Value& v) {
  if (v.is(ValueKind::List)) return ValueIter::live(v);
  auto items = py_iter_collect(v);
  if (!items) return std::unexpected(items.error());
  return ValueIter::owned(std::move(*items));
}

PyResult py_call(const Value& callee, std::span<const Value> args) {
  if (!callee.is(ValueKind::Function)) return std::unexpected(type_error("object is not callable"));
  return callee.record<FunctionRecord>()->call(args);
}

Cell::Cell() : record_(std::make_unique<CellRecord>().release()) {}

Cell& Cell::operator=(const Cell& other) noexcept {
  // Copying first raises the count before the old record is let go, so self-assignment cannot free
  // it; the old record leaves with copy.
  Cell copy(other);
  std::swap(record_, copy.record_);
  return *this;
}

Cell::~Cell() {
  // The last Cell takes back the ownership its constructor released, and gone deletes the record.
  if (--record_->strong == 0) std::unique_ptr<CellRecord> gone(record_);
}

PyResult py_cell_get(const Cell& cell) {
  SharedBorrow borrow(*cell.record_);
  if (!borrow.ok()) return std::unexpected(internal_error());
  if (!cell.record_->value) return std::unexpected(other_error("NameError"));
  return *cell.record_->value;
}

void py_cell_set(const Cell& cell, Value value) {
  ExclusiveBorrow borrow(*cell.record_);
  if (!borrow.ok()) return;  // cannot happen: no cell operation calls out while it holds a borrow
  cell.record_->value = std::move(value);
}

}  // namespace qv::py
