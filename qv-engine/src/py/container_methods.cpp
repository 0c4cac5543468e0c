// The methods of a List (append, extend, insert, remove, update, discard, popleft, reverse) and of a
// Dict (values, update). Each body reads and materialises its arguments first and borrows the
// receiver only around one search or one change, so an argument may be the receiver itself.
#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/methods.hpp"
#include "py/subscript.hpp"

namespace qv::py {
namespace {

PyResult fail(PyError error) { return std::unexpected(std::move(error)); }

// The position of the first element equal to item, searched under a shared borrow.
PyResultOf<std::optional<std::size_t>> find_equal(SeqRecord& r, const Value& item) {
  SharedBorrow borrow(r);
  if (!borrow.ok()) return std::unexpected(internal_error());
  for (std::size_t k = 0; k < r.items.size(); ++k)
    if (py_eq(r.items[k], item)) return std::optional<std::size_t>(k);
  return std::optional<std::size_t>();
}

// Removes position k under an exclusive borrow; the element is dropped after the borrow ends.
PyResultOf<Value> take_at(SeqRecord& r, std::size_t k) {
  Value removed;
  {
    ExclusiveBorrow borrow(r);
    if (!borrow.ok() || k >= r.items.size()) return std::unexpected(internal_error());
    removed = std::move(r.items[k]);
    r.items.erase(r.items.begin() + static_cast<std::ptrdiff_t>(k));
  }
  return removed;
}

PyResultOf<std::size_t> length_of(SeqRecord& r) {
  SharedBorrow borrow(r);
  if (!borrow.ok()) return std::unexpected(internal_error());
  return r.items.size();
}

// ---- List ---------------------------------------------------------------------------------------

PyResult list_append(const Value& list, std::string_view name, std::span<const Value> args) {
  PyResult item = method_arg(args, 0, name);
  if (!item) return item;
  SeqRecord& r = seq_record(list);
  ExclusiveBorrow borrow(r);
  if (!borrow.ok()) return fail(internal_error());
  r.items.push_back(std::move(*item));  // the List may now hold itself
  return Value::none();
}

PyResult list_extend(const Value& list, std::string_view name, std::span<const Value> args) {
  PyResult arg = method_arg(args, 0, name);
  if (!arg) return arg;
  // Materialised before the List is touched, so extending a List with itself doubles it.
  auto more = py_iter_collect(*arg);
  if (!more) return fail(std::move(more.error()));
  SeqRecord& r = seq_record(list);
  ExclusiveBorrow borrow(r);
  if (!borrow.ok()) return fail(internal_error());
  // The same element budget as list repetition: a List of 2^26 elements, far beyond any procedure.
  if (more->size() > kMaxBuildSize / 16 - std::min(r.items.size(), kMaxBuildSize / 16))
    return fail(unsupported_error(std::string(kBeyondSizeLimit)));
  std::ranges::move(*more, std::back_inserter(r.items));
  return Value::none();
}

PyResult list_insert(const Value& list, std::string_view name, std::span<const Value> args) {
  SeqRecord& r = seq_record(list);
  auto length = length_of(r);
  if (!length) return fail(std::move(length.error()));
  const auto n = static_cast<std::int64_t>(*length);
  PyResult index_arg = method_arg(args, 0, name);
  if (!index_arg) return index_arg;
  auto index = py_as_i64(*index_arg);
  if (!index) return fail(std::move(index.error()));
  // Python's normalisation: a negative index counts from the end, and nothing is out of range.
  const std::int64_t at = *index >= 0 ? std::min(*index, n) : std::max(*index + n, std::int64_t{0});
  PyResult item = method_arg(args, 1, name);
  if (!item) return item;
  ExclusiveBorrow borrow(r);
  if (!borrow.ok() || at > static_cast<std::int64_t>(r.items.size())) return fail(internal_error());
  r.items.insert(r.items.begin() + at, std::move(*item));
  return Value::none();
}

// remove and discard: the first equal element goes; remove fails when there is none.
PyResult list_remove_first(const Value& list, std::string_view name, std::span<const Value> args, bool must_exist) {
  PyResult item = method_arg(args, 0, name);
  if (!item) return item;
  SeqRecord& r = seq_record(list);
  auto found = find_equal(r, *item);
  if (!found) return fail(std::move(found.error()));
  if (!*found) {
    if (must_exist) return fail(value_error("list.remove(x): x not in list"));
    return Value::none();
  }
  auto removed = take_at(r, **found);
  if (!removed) return fail(std::move(removed.error()));
  return Value::none();
}
PyResult list_remove(const Value& list, std::string_view name, std::span<const Value> args) {
  return list_remove_first(list, name, args, true);
}
PyResult list_discard(const Value& list, std::string_view name, std::span<const Value> args) {
  return list_remove_first(list, name, args, false);
}

// As on a set: each element not yet present is appended, so repeats inside the argument go in once.
PyResult list_update(const Value& list, std::string_view name, std::span<const Value> args) {
  PyResult arg = method_arg(args, 0, name);
  if (!arg) return arg;
  auto more = py_iter_collect(*arg);
  if (!more) return fail(std::move(more.error()));
  SeqRecord& r = seq_record(list);
  for (Value& item : *more) {
    auto found = find_equal(r, item);
    if (!found) return fail(std::move(found.error()));
    if (*found) continue;
    ExclusiveBorrow borrow(r);
    if (!borrow.ok()) return fail(internal_error());
    r.items.push_back(std::move(item));
  }
  return Value::none();
}

PyResult list_popleft(const Value& list, std::string_view, std::span<const Value>) {
  SeqRecord& r = seq_record(list);
  auto length = length_of(r);
  if (!length) return fail(std::move(length.error()));
  if (*length == 0) return fail(index_error());
  return take_at(r, 0);
}

PyResult list_reverse(const Value& list, std::string_view, std::span<const Value>) {
  SeqRecord& r = seq_record(list);
  ExclusiveBorrow borrow(r);
  if (!borrow.ok()) return fail(internal_error());
  std::ranges::reverse(r.items);
  return Value::none();
}

using ContainerBody = PyResult (*)(const Value&, std::string_view, std::span<const Value>);
constexpr MethodEntry<ContainerBody> kListMethods[] = {
    {"append", list_append},   {"extend", list_extend},   {"insert", list_insert},
    {"remove", list_remove},   {"update", list_update},   {"discard", list_discard},
    {"popleft", list_popleft}, {"reverse", list_reverse},
};

// ---- Dict ---------------------------------------------------------------------------------------

PyResult dict_values(const Value& dict, std::string_view, std::span<const Value>) {
  DictRecord& d = dict_record(dict);
  SharedBorrow borrow(d);
  if (!borrow.ok()) return fail(internal_error());
  std::vector<Value> values;
  values.reserve(d.items.size());
  for (const auto& entry : d.items) values.push_back(entry.second);
  return make_list(std::move(values));
}

PyResult dict_update(const Value& dict, std::string_view name, std::span<const Value> args) {
  PyResult other = method_arg(args, 0, name);
  if (!other) return other;
  if (!other->is(ValueKind::Dict)) return fail(unsupported_error("dict.update with a non-dict"));
  // The pairs as they are before the first store: updating a Dict with itself leaves it as it was.
  std::vector<std::pair<Value, Value>> pairs;
  {
    DictRecord& o = dict_record(*other);
    SharedBorrow borrow(o);
    if (!borrow.ok()) return fail(internal_error());
    pairs = o.items;
  }
  // Stored as subscript assignment stores: an equal key keeps its own key object.
  for (auto& [key, value] : pairs)
    if (auto stored = py_setitem(dict, key, std::move(value)); !stored) return fail(std::move(stored.error()));
  return Value::none();
}

constexpr MethodEntry<ContainerBody> kDictMethods[] = {
    {"values", dict_values},
    {"update", dict_update},
};

}  // namespace

PyResult list_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  if (ContainerBody body = find_method(kListMethods, name)) return body(receiver, name, args);
  return fail(unknown_method(ValueKind::List, name));
}

PyResult dict_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  if (ContainerBody body = find_method(kDictMethods, name)) return body(receiver, name, args);
  return fail(unknown_method(ValueKind::Dict, name));
}

}  // namespace qv::py
