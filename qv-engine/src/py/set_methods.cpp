// The methods of a Set. Every call first snapshots the Set's elements and, except for add, discard
// and remove, materialises every argument, so that searches never read the live vector and a name
// the Set does not have fails only after its arguments were found iterable. Elements stay distinct
// under py_eq and in the order they were first added.
#include <algorithm>
#include <vector>

#include "py/arith.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/methods.hpp"
#include "py/repr.hpp"

namespace qv::py {
namespace {

PyResult fail(PyError error) { return std::unexpected(std::move(error)); }

// A linear scan with the stored element on the left of py_eq, so elements need no hash; the set
// operations built on it cost the product of the two sizes.
bool has_equal(const std::vector<Value>& items, const Value& item) {
  return std::ranges::any_of(items, [&item](const Value& x) { return py_eq(x, item); });
}

// Built once per call by set_method and handed to one body. Bodies may move elements out of
// snapshot and others, so neither can be relied on after a body, or a helper such as union_of, has
// run.
struct SetCall {
  const Value& set;
  std::string_view name;
  std::span<const Value> args;
  std::vector<Value> snapshot;            // the elements on entry, shared clones
  std::vector<std::vector<Value>> others;  // the materialised arguments (not for add, discard, remove)
};

using SetBody = PyResult (*)(SetCall&);

// Replaces the live vector: the record (and so identity and every alias) stays the same. The old
// elements are dropped after the borrow ends.
PyResult replace_items(const Value& set, std::vector<Value> items) {
  SeqRecord& r = seq_record(set);
  {
    ExclusiveBorrow borrow(r);
    if (!borrow.ok()) return fail(internal_error());
    // After the swap the parameter holds the old elements, and it outlives the inner block that
    // ends the borrow.
    std::swap(r.items, items);
  }
  return Value::none();
}

PyResult missing(std::string_view name) { return fail(type_error(std::string(name) + "() missing an argument")); }

PyResult set_add(SetCall& call) {
  PyResult item = method_arg(call.args, 0, call.name);
  if (!item) return item;
  // The comparison runs on the snapshot before the exclusive borrow is taken. An equal element
  // keeps its stored form: adding 1.0 to {1} leaves 1.
  if (has_equal(call.snapshot, *item)) return Value::none();
  SeqRecord& r = seq_record(call.set);
  ExclusiveBorrow borrow(r);
  if (!borrow.ok()) return fail(internal_error());
  r.items.push_back(std::move(*item));  // a Set may be added to itself
  return Value::none();
}

// Finds the element in the snapshot, then erases the same position from the live vector. This
// relies on both having the same order, so nothing between the snapshot and the erase may reorder
// the Set.
PyResult set_remove_item(SetCall& call, bool must_exist) {
  PyResult item = method_arg(call.args, 0, call.name);
  if (!item) return item;
  const auto found = std::ranges::find_if(call.snapshot, [&](const Value& x) { return py_eq(x, *item); });
  if (found == call.snapshot.end()) {
    if (must_exist) return fail(key_error(py_repr(*item)));
    return Value::none();
  }
  const auto k = found - call.snapshot.begin();
  SeqRecord& r = seq_record(call.set);
  // Must stay declared before the borrow, because locals are destroyed in reverse order.
  Value removed;  // dropped after the borrow ends
  ExclusiveBorrow borrow(r);
  if (!borrow.ok() || static_cast<std::size_t>(k) >= r.items.size()) return fail(internal_error());
  removed = std::move(r.items[static_cast<std::size_t>(k)]);
  // Erasing shifts the later elements down rather than swapping in the last one, which keeps
  // insertion order: {1, 2, 3} without 2 is {1, 3}.
  r.items.erase(r.items.begin() + k);
  return Value::none();
}
PyResult set_discard(SetCall& call) { return set_remove_item(call, false); }
PyResult set_remove(SetCall& call) { return set_remove_item(call, true); }

// Takes the element that was added first. Arguments are ignored here, though set_method has
// already required them to be iterable.
PyResult set_pop(SetCall& call) {
  // The inner quotes belong to the text: key_error is given a repr, as set_remove_item does with
  // py_repr.
  if (call.snapshot.empty()) return fail(key_error("'pop from an empty set'"));
  SeqRecord& r = seq_record(call.set);
  Value first;
  {
    ExclusiveBorrow borrow(r);
    if (!borrow.ok() || r.items.empty()) return fail(internal_error());
    first = std::move(r.items.front());
    r.items.erase(r.items.begin());
  }
  return first;
}

PyResult set_copy(SetCall& call) { return make_set(std::move(call.snapshot)); }

PyResult set_clear(SetCall& call) { return replace_items(call.set, {}); }

// Appended items join acc at once, so repeats within one argument or across several collapse: {1,
// 2} with [2, 3, 3] and [4] gives 1, 2, 3, 4. Without arguments the result equals the Set.
std::vector<Value> union_of(SetCall& call) {
  std::vector<Value> acc = std::move(call.snapshot);
  for (auto& other : call.others)
    for (Value& item : other)
      if (!has_equal(acc, item)) acc.push_back(std::move(item));
  return acc;
}
PyResult set_union(SetCall& call) { return make_set(union_of(call)); }
PyResult set_update(SetCall& call) { return replace_items(call.set, union_of(call)); }

// Keeps the Set's own elements in their order, not the arguments' equal ones: {1, 2, 3} with [3,
// 1.0] gives 1, 3. Without arguments all_of holds trivially and everything is kept.
std::vector<Value> intersection_of(SetCall& call) {
  std::vector<Value> kept;
  for (Value& item : call.snapshot)
    if (std::ranges::all_of(call.others, [&item](const auto& other) { return has_equal(other, item); }))
      kept.push_back(std::move(item));
  return kept;
}
PyResult set_intersection(SetCall& call) { return make_set(intersection_of(call)); }
// The new contents are complete before replace_items borrows the record, so the Set may be its own
// argument.
PyResult set_intersection_update(SetCall& call) { return replace_items(call.set, intersection_of(call)); }

// An element survives when no argument holds an equal one; without arguments all survive.
std::vector<Value> difference_of(SetCall& call) {
  std::vector<Value> kept;
  for (Value& item : call.snapshot)
    if (std::ranges::none_of(call.others, [&item](const auto& other) { return has_equal(other, item); }))
      kept.push_back(std::move(item));
  return kept;
}
PyResult set_difference(SetCall& call) { return make_set(difference_of(call)); }
PyResult set_difference_update(SetCall& call) { return replace_items(call.set, difference_of(call)); }

PyResult set_symmetric_difference(SetCall& call) {
  if (call.others.empty()) return missing(call.name);
  // The second loop checks against the snapshot, not the result, so repeats must go first: {1, 2}
  // with [2, 3, 3] gives 1, 3 rather than 1, 3, 3.
  const std::vector<Value> other = unique_values(std::move(call.others.front()));
  std::vector<Value> result;
  // Copied, not moved, since the second loop still searches the snapshot.
  for (const Value& item : call.snapshot)
    if (!has_equal(other, item)) result.push_back(item);
  for (const Value& item : other)
    if (!has_equal(call.snapshot, item)) result.push_back(item);
  return make_set(std::move(result));
}

// issubset and isdisjoint read the first argument only; further ones are ignored.
PyResult set_issubset(SetCall& call) {
  if (call.others.empty()) return missing(call.name);
  const auto& other = call.others.front();
  // Repeats in the argument do not matter, and an empty Set is a subset of anything iterable.
  return Value::boolean(std::ranges::all_of(call.snapshot, [&](const Value& x) { return has_equal(other, x); }));
}
PyResult set_isdisjoint(SetCall& call) {
  if (call.others.empty()) return missing(call.name);
  const auto& other = call.others.front();
  return Value::boolean(std::ranges::none_of(call.snapshot, [&](const Value& x) { return has_equal(other, x); }));
}
// Tests the argument's items against the snapshot, so an empty argument gives True. Further
// arguments are ignored.
PyResult set_issuperset(SetCall& call) {
  if (call.others.empty()) return missing(call.name);
  return Value::boolean(
      std::ranges::all_of(call.others.front(), [&](const Value& x) { return has_equal(call.snapshot, x); }));
}

// The three that read one item, not iterables.
constexpr MethodEntry<SetBody> kSetItemMethods[] = {
    {"add", set_add},
    {"discard", set_discard},
    {"remove", set_remove},
};

// Looked up after the arguments were materialised, so even copy and clear, which ignore them, fail
// on one that is not iterable.
constexpr MethodEntry<SetBody> kSetMethods[] = {
    {"pop", set_pop},
    {"copy", set_copy},
    {"clear", set_clear},
    {"union", set_union},
    {"update", set_update},
    {"intersection", set_intersection},
    {"intersection_update", set_intersection_update},
    {"difference", set_difference},
    {"difference_update", set_difference_update},
    {"symmetric_difference", set_symmetric_difference},
    {"issubset", set_issubset},
    {"isdisjoint", set_isdisjoint},
    {"issuperset", set_issuperset},
};

}  // namespace

PyResult set_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  SetCall call{receiver, name, args, {}, {}};
  {
    SeqRecord& r = seq_record(receiver);
    // This borrow must end before a body asks for an exclusive one on the same record.
    SharedBorrow borrow(r);
    if (!borrow.ok()) return fail(internal_error());
    call.snapshot = r.items;
  }
  // Dispatched before the loop below, since the argument is an element here: add(5) would
  // otherwise fail because 5 is not iterable.
  if (SetBody body = find_method(kSetItemMethods, name)) return body(call);
  call.others.reserve(args.size());
  for (const Value& arg : args) {
    auto items = py_iter_collect(arg);
    // The first argument that cannot be iterated ends the call with the Set unchanged.
    if (!items) return fail(std::move(items.error()));
    call.others.push_back(std::move(*items));
  }
  if (SetBody body = find_method(kSetMethods, name)) return body(call);
  return fail(unknown_method(ValueKind::Set, name));
}

}  // namespace qv::py
