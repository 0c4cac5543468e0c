// The runtime's dynamic value: a one-byte kind, the Bool flag byte and two payload words.
// None, Bool, Int, Float and Complex live inline; every other kind refers to a shared record whose
// plain (non-atomic) strong count is owned by the values that refer to it. Copying a Value is
// py_clone (one more reference), destroying it is py_drop, moving it is free.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <span>
#include <string_view>
#include <utility>

#include "py/error.hpp"

namespace qv::py {

enum class ValueKind : std::uint8_t {
  None, Bool, Int, BigInt, Float, Complex, Fraction, Str, List, Tuple, Dict, Set,
  Function, Pattern, Match, Expr, Poly, Mpf,
};

inline constexpr bool is_shared_kind(ValueKind k) {
  return k == ValueKind::BigInt || static_cast<std::uint8_t>(k) >= static_cast<std::uint8_t>(ValueKind::Fraction);
}

// The Python type name of a kind, as messages write it ("int" for both integer kinds).
std::string_view py_type_name(ValueKind kind);

// Every shared record begins with the two counts. The weak count is 1 while any strong reference
// exists; the runtime hands out no weak references of its own.
struct RecordHeader {
  std::uint64_t strong = 1;
  std::uint64_t weak = 1;
};

class Value;
using PyResult = std::expected<Value, PyError>;

class Value {
 public:
  Value() noexcept = default;  // None
  Value(const Value& other) noexcept : kind_(other.kind_), flag_(other.flag_), w1_(other.w1_), w2_(other.w2_) {
    if (is_shared_kind(kind_)) retain(w1_.record);
  }
  Value(Value&& other) noexcept : kind_(other.kind_), flag_(other.flag_), w1_(other.w1_), w2_(other.w2_) {
    other.kind_ = ValueKind::None;
  }
  Value& operator=(const Value& other) noexcept {
    Value copy(other);
    swap(copy);
    return *this;
  }
  Value& operator=(Value&& other) noexcept {
    Value taken(std::move(other));
    swap(taken);
    return *this;
  }
  ~Value() {
    if (is_shared_kind(kind_)) release(kind_, w1_.record);
  }
  void swap(Value& other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(flag_, other.flag_);
    std::swap(w1_, other.w1_);
    std::swap(w2_, other.w2_);
  }

  static Value none() noexcept { return Value(); }
  static Value boolean(bool b) noexcept {
    Value v;
    v.kind_ = ValueKind::Bool;
    v.flag_ = b ? 1 : 0;
    return v;
  }
  static Value int64(std::int64_t i) noexcept {
    Value v;
    v.kind_ = ValueKind::Int;
    v.w1_.i = i;
    return v;
  }
  static Value float64(double f) noexcept {
    Value v;
    v.kind_ = ValueKind::Float;
    v.w1_.f = f;
    return v;
  }
  static Value complex(double re, double im) noexcept {
    Value v;
    v.kind_ = ValueKind::Complex;
    v.w1_.f = re;
    v.w2_.f = im;
    return v;
  }
  // Takes over one strong reference to a record of the given shared kind; `extra` is the second
  // payload word (the byte length of a Str).
  static Value adopt(ValueKind kind, RecordHeader* record, std::uint64_t extra = 0) noexcept {
    assert(is_shared_kind(kind) && record != nullptr);
    Value v;
    v.kind_ = kind;
    v.w1_.record = record;
    v.w2_.u = extra;
    return v;
  }

  ValueKind kind() const noexcept { return kind_; }
  bool is(ValueKind k) const noexcept { return kind_ == k; }
  bool flag() const noexcept {
    assert(kind_ == ValueKind::Bool);
    return flag_ != 0;
  }
  std::int64_t int_value() const noexcept {
    assert(kind_ == ValueKind::Int);
    return w1_.i;
  }
  double float_value() const noexcept {
    assert(kind_ == ValueKind::Float);
    return w1_.f;
  }
  double re() const noexcept {
    assert(kind_ == ValueKind::Complex);
    return w1_.f;
  }
  double im() const noexcept {
    assert(kind_ == ValueKind::Complex);
    return w2_.f;
  }
  // The record of a shared kind, as its concrete type.
  template <class Record>
  Record* record() const noexcept {
    assert(is_shared_kind(kind_));
    return static_cast<Record*>(w1_.record);
  }
  RecordHeader* header() const noexcept {
    assert(is_shared_kind(kind_));
    return w1_.record;
  }
  std::uint64_t second_word() const noexcept { return w2_.u; }

 private:
  static void retain(RecordHeader* record) noexcept {
    // A count this large is never reached by a real program; wrapping would free live storage.
    if (record->strong == UINT64_MAX) std::abort();
    ++record->strong;
  }
  static void release(ValueKind kind, RecordHeader* record) noexcept {
    if (--record->strong == 0) free_record(kind, record);
  }
  static void free_record(ValueKind kind, RecordHeader* record) noexcept;

  ValueKind kind_ = ValueKind::None;
  std::uint8_t flag_ = 0;
  union Word {
    std::int64_t i;
    std::uint64_t u;
    double f;
    RecordHeader* record;
  };
  Word w1_{.u = 0};
  Word w2_{.u = 0};
};

inline Value py_clone(const Value& v) { return v; }
inline void py_drop(Value&& v) { Value gone(std::move(v)); }

// A closure argument read by position: a missing argument reads as None.
inline const Value& py_arg(std::span<const Value> args, std::size_t i) {
  static const Value none;
  return i < args.size() ? args[i] : none;
}

}  // namespace qv::py
