// The shared records behind the non-inline kinds, their builders, and the borrow flag of the
// mutable ones. A BigInt record never holds a value that fits in 64 bits; a Fraction record is
// always in lowest terms with a positive denominator (both asserted in debug builds).
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "py/exact.hpp"
#include "py/value.hpp"

namespace qv::py {

struct BigIntRecord : RecordHeader {
  Mpz value;
};

struct FractionRecord : RecordHeader {
  Rational value;
};

// The text's bytes follow the header; the Value's second word holds the length.
struct StrRecord : RecordHeader {
  char* bytes() noexcept { return reinterpret_cast<char*>(this + 1); }
};

// Borrow flag: 0 free, n > 0 while n readers hold it, -1 while one writer holds it.
struct Borrowable {
  std::int64_t borrow = 0;
};

// List and Set share this record; a Set's elements are distinct under py_eq, in insertion order.
struct SeqRecord : RecordHeader, Borrowable {
  std::vector<Value> items;
};

struct TupleRecord : RecordHeader {
  std::vector<Value> items;
};

struct DictRecord : RecordHeader, Borrowable {
  std::vector<std::pair<Value, Value>> items;  // keys distinct under py_eq, insertion order
};

// A closure: the C++ callable's own vtable plays the part of the operation table. Arguments are
// borrowed; an argument at or beyond the count reads as None (py_arg).
struct FunctionRecord : RecordHeader {
  virtual ~FunctionRecord() = default;
  virtual PyResult call(std::span<const Value> args) = 0;
};

// A variable cell shared by a procedure and the closures that capture one of its locals.
struct CellRecord : RecordHeader, Borrowable {
  std::optional<Value> value;
};

// The records of the kinds built by their own modules (Pattern, Match, Expr, Poly, Mpf).
struct ObjectRecord : RecordHeader {
  virtual ~ObjectRecord() = default;
};

// ---- borrows ----------------------------------------------------------------------------------

// A borrow is held for one read or one write only. A conflict cannot arise from the runtime's own
// operations; should one ever occur, ok() is false and the operation reports "internal error".
class SharedBorrow {
 public:
  explicit SharedBorrow(Borrowable& r) noexcept : r_(r), ok_(r.borrow >= 0) {
    if (ok_) ++r_.borrow;
  }
  ~SharedBorrow() {
    if (ok_) --r_.borrow;
  }
  SharedBorrow(const SharedBorrow&) = delete;
  SharedBorrow& operator=(const SharedBorrow&) = delete;
  bool ok() const noexcept { return ok_; }

 private:
  Borrowable& r_;
  bool ok_;
};

class ExclusiveBorrow {
 public:
  explicit ExclusiveBorrow(Borrowable& r) noexcept : r_(r), ok_(r.borrow == 0) {
    if (ok_) r_.borrow = -1;
  }
  ~ExclusiveBorrow() {
    if (ok_) r_.borrow = 0;
  }
  ExclusiveBorrow(const ExclusiveBorrow&) = delete;
  ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;
  bool ok() const noexcept { return ok_; }

 private:
  Borrowable& r_;
  bool ok_;
};

inline PyError internal_error() { return other_error("internal error"); }

// ---- builders ---------------------------------------------------------------------------------

// An Int when the value fits in 64 bits, a new BigInt otherwise.
Value int_normalise(Mpz&& z);
Value int_normalise(mpz_srcptr z);
// As int_normalise, refusing magnitudes of more than 4,194,304 bits.
PyResult int_size_guard(Mpz&& z);
inline constexpr std::size_t kIntSizeGuardBits = std::size_t{1} << 22;

Value make_fraction(Rational&& q);
Value make_fraction(const Rational& q);
Value make_str(std::string_view text);
Value make_list(std::vector<Value> items = {});
Value make_tuple(std::vector<Value> items = {});
// The items must already be distinct under py_eq (see unique_values).
Value make_set(std::vector<Value> items = {});
Value make_dict(std::vector<std::pair<Value, Value>> items = {});
Value adopt_object(ValueKind kind, std::unique_ptr<ObjectRecord> record);

template <class F>
struct ClosureRecord final : FunctionRecord {
  explicit ClosureRecord(F f) : fn(std::move(f)) {}
  PyResult call(std::span<const Value> args) override { return fn(args); }
  F fn;
};

// A Function value over a C++ callable taking (std::span<const Value>) and returning PyResult.
template <class F>
Value make_function(F fn) {
  auto record = std::make_unique<ClosureRecord<F>>(std::move(fn));
  return Value::adopt(ValueKind::Function, record.release());
}

// ---- readers ----------------------------------------------------------------------------------

inline std::string_view str_view(const Value& v) {
  assert(v.is(ValueKind::Str));
  return {v.record<StrRecord>()->bytes(), static_cast<std::size_t>(v.second_word())};
}
inline SeqRecord& seq_record(const Value& v) {
  assert(v.is(ValueKind::List) || v.is(ValueKind::Set));
  return *v.record<SeqRecord>();
}
inline const std::vector<Value>& tuple_items(const Value& v) {
  assert(v.is(ValueKind::Tuple));
  return v.record<TupleRecord>()->items;
}
inline DictRecord& dict_record(const Value& v) {
  assert(v.is(ValueKind::Dict));
  return *v.record<DictRecord>();
}
inline const Rational& fraction_value(const Value& v) {
  assert(v.is(ValueKind::Fraction));
  return v.record<FractionRecord>()->value;
}
inline mpz_srcptr bigint_value(const Value& v) {
  assert(v.is(ValueKind::BigInt));
  return v.record<BigIntRecord>()->value.get();
}
// Same shared record (identity of containers and texts).
inline bool same_record(const Value& a, const Value& b) {
  return a.kind() == b.kind() && is_shared_kind(a.kind()) && a.header() == b.header();
}

// The largest text or sequence a single operation may build. Far above every size a capability
// computes; past it an operation fails with this message instead of exhausting memory.
inline constexpr std::size_t kMaxBuildSize = std::size_t{1} << 30;
inline constexpr std::string_view kBeyondSizeLimit = "a result beyond the size limit";

}  // namespace qv::py
