// Building and releasing shared records. BigInt and Fraction records are reused from per-thread
// free lists, so that exact arithmetic in a loop does not go back to the allocator for each result.
#include "py/records.hpp"

#include <new>

namespace qv::py {
namespace {

// Per-thread free list of records of one type. A record keeps its GMP storage while it waits,
// so a reused record seldom needs GMP to allocate either.
template <class Record>
class RecordPool {
 public:
  ~RecordPool() = default;
  std::unique_ptr<Record> take() {
    if (free_.empty()) return std::make_unique<Record>();
    auto record = std::move(free_.back());
    free_.pop_back();
    record->strong = 1;
    record->weak = 1;
    return record;
  }
  void give(Record* record) {
    std::unique_ptr<Record> owned(record);
    if (free_.size() < kKeep) free_.push_back(std::move(owned));
  }

 private:
  static constexpr std::size_t kKeep = 256;
  std::vector<std::unique_ptr<Record>> free_;
};

RecordPool<BigIntRecord>& bigint_pool() {
  thread_local RecordPool<BigIntRecord> pool;
  return pool;
}
RecordPool<FractionRecord>& fraction_pool() {
  thread_local RecordPool<FractionRecord> pool;
  return pool;
}

void free_str(StrRecord* record) {
  record->~StrRecord();
  ::operator delete(static_cast<void*>(record));
}

// Releasing deeply nested containers would recurse once per level; the elements of a released
// container are moved onto this per-thread stack instead and released in a loop. Pushed last to
// first and popped from the top, they are released in the order a recursive release would take.
// Only elements that hold a record are pushed: an inline number has nothing to release, and a list
// of a million Floats would otherwise be copied onto the stack only to be dropped again.
struct ReleaseQueue {
  std::vector<Value> pending;
  bool draining = false;
};
ReleaseQueue& release_queue() {
  thread_local ReleaseQueue queue;
  return queue;
}

template <class Items>
void defer_items(Items& items) {
  auto& q = release_queue().pending;
  for (auto item = items.rbegin(); item != items.rend(); ++item) {
    if constexpr (requires { item->first; }) {
      if (is_shared_kind(item->second.kind())) q.push_back(std::move(item->second));
      if (is_shared_kind(item->first.kind())) q.push_back(std::move(item->first));
    } else {
      if (is_shared_kind(item->kind())) q.push_back(std::move(*item));
    }
  }
}

}  // namespace

void Value::free_record(ValueKind kind, RecordHeader* record) noexcept {
  ReleaseQueue& queue = release_queue();
  switch (kind) {
    case ValueKind::BigInt: bigint_pool().give(static_cast<BigIntRecord*>(record)); return;
    case ValueKind::Fraction: fraction_pool().give(static_cast<FractionRecord*>(record)); return;
    case ValueKind::Str: free_str(static_cast<StrRecord*>(record)); return;
    case ValueKind::List:
    case ValueKind::Set: {
      std::unique_ptr<SeqRecord> owned(static_cast<SeqRecord*>(record));
      defer_items(owned->items);
      break;
    }
    case ValueKind::Tuple: {
      std::unique_ptr<TupleRecord> owned(static_cast<TupleRecord*>(record));
      defer_items(owned->items);
      break;
    }
    case ValueKind::Dict: {
      std::unique_ptr<DictRecord> owned(static_cast<DictRecord*>(record));
      defer_items(owned->items);
      break;
    }
    case ValueKind::Function: delete static_cast<FunctionRecord*>(record); return;
    case ValueKind::Pattern:
    case ValueKind::Match:
    case ValueKind::Expr:
    case ValueKind::Poly:
    case ValueKind::Mpf: delete static_cast<ObjectRecord*>(record); return;
    default: assert(false && "inline kinds have no record"); return;
  }
  // Containers: release what they held, first to last, without recursing per nesting level.
  if (queue.draining) return;
  queue.draining = true;
  while (!queue.pending.empty()) {
    Value item = std::move(queue.pending.back());
    queue.pending.pop_back();
    // Dropping `item` may push its own contents, which are then released before its siblings.
  }
  queue.draining = false;
}

Value int_normalise(mpz_srcptr z) {
  if (mpz_fits_slong_p(z)) return Value::int64(mpz_get_si(z));
  auto record = bigint_pool().take();
  mpz_set(record->value.get(), z);
  return Value::adopt(ValueKind::BigInt, record.release());
}

Value int_normalise(Mpz&& z) {
  if (z.fits_i64()) return Value::int64(z.to_i64());
  auto record = bigint_pool().take();
  mpz_swap(record->value.get(), z.get());
  return Value::adopt(ValueKind::BigInt, record.release());
}

PyResult int_size_guard(Mpz&& z) {
  if (z.bit_length() > kIntSizeGuardBits) return std::unexpected(unsupported_error(std::string(kBeyond64Bits)));
  return int_normalise(std::move(z));
}

Value make_fraction(Rational&& q) {
  auto record = fraction_pool().take();
  record->value = std::move(q);
  return Value::adopt(ValueKind::Fraction, record.release());
}

Value make_fraction(const Rational& q) { return make_fraction(Rational(q)); }

Value make_str(std::string_view text) {
  void* storage = ::operator new(sizeof(StrRecord) + text.size());
  auto* record = new (storage) StrRecord();
  if (!text.empty()) std::memcpy(record->bytes(), text.data(), text.size());
  return Value::adopt(ValueKind::Str, record, text.size());
}

Value make_list(std::vector<Value> items) {
  auto record = std::make_unique<SeqRecord>();
  record->items = std::move(items);
  return Value::adopt(ValueKind::List, record.release());
}

Value make_set(std::vector<Value> items) {
  auto record = std::make_unique<SeqRecord>();
  record->items = std::move(items);
  return Value::adopt(ValueKind::Set, record.release());
}

Value make_tuple(std::vector<Value> items) {
  auto record = std::make_unique<TupleRecord>();
  record->items = std::move(items);
  return Value::adopt(ValueKind::Tuple, record.release());
}

Value make_dict(std::vector<std::pair<Value, Value>> items) {
  auto record = std::make_unique<DictRecord>();
  record->items = std::move(items);
  return Value::adopt(ValueKind::Dict, record.release());
}

Value adopt_object(ValueKind kind, std::unique_ptr<ObjectRecord> record) {
  assert(kind >= ValueKind::Pattern);
  return Value::adopt(kind, record.release());
}

std::string_view py_type_name(ValueKind kind) {
  static constexpr std::string_view kNames[] = {
      "NoneType", "bool", "int", "int", "float", "complex", "Fraction", "str", "list",
      "tuple", "dict", "set", "function", "re.Pattern", "re.Match", "Expr", "Poly", "mpf",
  };
  return kNames[static_cast<std::size_t>(kind)];
}

std::string_view py_error_name(PyErrorKind kind) {
  static constexpr std::string_view kNames[] = {
      "Value", "ZeroDivision", "Overflow", "Type", "Key", "Index", "Unsupported", "Other",
  };
  return kNames[static_cast<std::size_t>(kind)];
}

std::string py_error_report(const PyError& error) {
  std::string report(py_error_name(error.kind));
  if (error.kind != PyErrorKind::ZeroDivision && error.kind != PyErrorKind::Overflow &&
      error.kind != PyErrorKind::Index)
    report += "(" + error.message + ")";
  return report;
}

}  // namespace qv::py
