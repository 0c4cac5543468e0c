// Subscripts, slices and len. Texts are indexed by code point (decoding the whole text each time);
// dicts are searched linearly with py_eq, stored key on the left, so any value can be a key.
#include "py/subscript.hpp"

#include <string>
#include <vector>

#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/repr.hpp"
#include "unicode/utf8.hpp"

namespace qv::py {
namespace {

// Python's negative-index rule: the length is added once, and the result must then lie in [0, n).
std::optional<std::size_t> normalise_index(std::int64_t index, std::size_t n) {
  const auto length = static_cast<std::int64_t>(n);
  if (index < 0) index += length;
  if (index < 0 || index >= length) return std::nullopt;
  return static_cast<std::size_t>(index);
}

// The byte offset at which each code point starts, followed by the text's length. A truncated
// sequence at the end counts as one code point, as iteration splits it.
std::vector<std::size_t> code_point_starts(std::string_view text) {
  std::vector<std::size_t> starts;
  starts.reserve(text.size() + 1);
  for (std::size_t at = 0; at < text.size();) {
    starts.push_back(at);
    at += unicode::unicode_sequence_length_at(text, at);
  }
  starts.push_back(text.size());
  return starts;
}

PyResult str_getitem(const Value& text_value, const Value& key) {
  auto index = py_as_i64(key);
  if (!index) return std::unexpected(index.error());
  std::string_view text = str_view(text_value);
  std::vector<std::size_t> starts = code_point_starts(text);
  auto at = normalise_index(*index, starts.size() - 1);
  if (!at) return std::unexpected(index_error());
  return make_str(text.substr(starts[*at], starts[*at + 1] - starts[*at]));
}

PyResult items_getitem(const std::vector<Value>& items, const Value& key) {
  auto index = py_as_i64(key);
  if (!index) return std::unexpected(index.error());
  auto at = normalise_index(*index, items.size());
  if (!at) return std::unexpected(index_error());
  return items[*at];
}

// The position of the first entry whose key equals `key`.
PyResultOf<std::optional<std::size_t>> dict_find(DictRecord& d, const Value& key) {
  SharedBorrow borrow(d);
  if (!borrow.ok()) return std::unexpected(internal_error());
  for (std::size_t at = 0; at < d.items.size(); ++at)
    if (py_eq(d.items[at].first, key)) return at;
  return std::nullopt;
}

PyResult dict_getitem(const Value& dict, const Value& key) {
  DictRecord& d = dict_record(dict);
  auto at = dict_find(d, key);
  if (!at) return std::unexpected(at.error());
  if (!*at) return std::unexpected(key_error(py_repr(key)));
  SharedBorrow borrow(d);
  return d.items[**at].second;
}

// The positions a slice takes, in order, over a sequence of n elements (the bounds already
// adjusted for negatives). Counting in unsigned arithmetic keeps steps near the 64-bit limits exact.
std::vector<std::size_t> slice_positions(std::size_t n, std::optional<std::int64_t> start,
                                         std::optional<std::int64_t> stop, std::int64_t step) {
  const auto length = static_cast<std::int64_t>(n);
  auto adjusted = [length](std::int64_t bound) { return bound < 0 ? bound + length : bound; };
  auto clamp = [](std::int64_t x, std::int64_t lo, std::int64_t hi) { return x < lo ? lo : x > hi ? hi : x; };
  std::vector<std::size_t> positions;
  if (step > 0) {
    std::int64_t first = start ? clamp(adjusted(*start), 0, length) : 0;
    std::int64_t end = stop ? clamp(adjusted(*stop), 0, length) : length;
    if (first >= end) return positions;
    const auto stride = static_cast<std::uint64_t>(step);
    const std::uint64_t count = static_cast<std::uint64_t>(end - first - 1) / stride + 1;
    positions.reserve(count);
    for (std::uint64_t k = 0; k < count; ++k) positions.push_back(static_cast<std::size_t>(first) + k * stride);
    return positions;
  }
  std::int64_t first = start ? clamp(adjusted(*start), -1, length - 1) : length - 1;
  std::int64_t end = stop ? clamp(adjusted(*stop), -1, length - 1) : -1;
  if (first <= end) return positions;
  const std::uint64_t stride = 0 - static_cast<std::uint64_t>(step);  // |step|, also for INT64_MIN
  const std::uint64_t count = static_cast<std::uint64_t>(first - end - 1) / stride + 1;
  positions.reserve(count);
  for (std::uint64_t k = 0; k < count; ++k) positions.push_back(static_cast<std::size_t>(first) - k * stride);
  return positions;
}

}  // namespace

PyResult py_getitem(const Value& container, const Value& key) {
  switch (container.kind()) {
    case ValueKind::Str: return str_getitem(container, key);
    case ValueKind::List: {
      SeqRecord& r = seq_record(container);
      SharedBorrow borrow(r);
      if (!borrow.ok()) return std::unexpected(internal_error());
      return items_getitem(r.items, key);
    }
    case ValueKind::Tuple: return items_getitem(tuple_items(container), key);
    case ValueKind::Dict: return dict_getitem(container, key);
    case ValueKind::Match:
      if (auto hook = extension_paths().match_getitem) return hook(container, key);
      break;
    default: break;
  }
  return std::unexpected(type_error("object is not subscriptable"));
}

PyResultOf<void> py_setitem(const Value& container, const Value& key, Value value) {
  if (container.is(ValueKind::List)) {
    auto index = py_as_i64(key);
    if (!index) return std::unexpected(index.error());
    SeqRecord& r = seq_record(container);
    Value replaced;  // released after the borrow is given back
    ExclusiveBorrow borrow(r);
    if (!borrow.ok()) return std::unexpected(internal_error());
    auto at = normalise_index(*index, r.items.size());
    if (!at) return std::unexpected(index_error());
    replaced = std::exchange(r.items[*at], std::move(value));
    return {};
  }
  if (container.is(ValueKind::Dict)) {
    DictRecord& d = dict_record(container);
    auto at = dict_find(d, key);
    if (!at) return std::unexpected(at.error());
    Value replaced;
    ExclusiveBorrow borrow(d);
    if (!borrow.ok()) return std::unexpected(internal_error());
    // An equal key keeps its stored form and position: d[1.0] = v where d holds 1 leaves the key 1.
    if (*at) replaced = std::exchange(d.items[**at].second, std::move(value));
    else d.items.emplace_back(key, std::move(value));
    return {};
  }
  return std::unexpected(type_error("object does not support item assignment"));
}

PyResult py_slice(const Value& sequence, std::optional<std::int64_t> start, std::optional<std::int64_t> stop,
                  std::optional<std::int64_t> step) {
  if (sequence.is(ValueKind::Str)) {
    if (step && *step == 0) return std::unexpected(value_error("slice step cannot be zero"));
    std::string_view text = str_view(sequence);
    std::vector<std::size_t> starts = code_point_starts(text);
    std::string out;
    for (std::size_t at : slice_positions(starts.size() - 1, start, stop, step.value_or(1)))
      out.append(text.substr(starts[at], starts[at + 1] - starts[at]));
    return make_str(out);
  }
  auto items = py_iter_collect(sequence);
  if (!items) return std::unexpected(items.error());
  if (step && *step == 0) return std::unexpected(value_error("slice step cannot be zero"));
  std::vector<Value> taken;
  for (std::size_t at : slice_positions(items->size(), start, stop, step.value_or(1)))
    taken.push_back(std::move((*items)[at]));  // each position is taken at most once
  if (sequence.is(ValueKind::Tuple)) return make_tuple(std::move(taken));
  return make_list(std::move(taken));
}

PyResult py_len(const Value& x) {
  switch (x.kind()) {
    case ValueKind::Str: {
      std::int64_t count = 0;
      for (char byte : str_view(x)) count += !unicode::unicode_is_continuation(static_cast<unsigned char>(byte));
      return Value::int64(count);
    }
    case ValueKind::List:
    case ValueKind::Set: {
      SeqRecord& r = seq_record(x);
      SharedBorrow borrow(r);
      if (!borrow.ok()) return std::unexpected(internal_error());
      return Value::int64(static_cast<std::int64_t>(r.items.size()));
    }
    case ValueKind::Tuple: return Value::int64(static_cast<std::int64_t>(tuple_items(x).size()));
    case ValueKind::Dict: {
      DictRecord& d = dict_record(x);
      SharedBorrow borrow(d);
      if (!borrow.ok()) return std::unexpected(internal_error());
      return Value::int64(static_cast<std::int64_t>(d.items.size()));
    }
    default: return std::unexpected(type_error("object has no len()"));
  }
}

}  // namespace qv::py
