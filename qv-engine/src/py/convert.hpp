// Truth values, numeric conversions and equality: the readers every operator and builtin shares.
#pragma once

#include <optional>
#include <utility>

#include "py/exact.hpp"
#include "py/extension.hpp"
#include "py/records.hpp"

namespace qv::py {

bool py_truthy(const Value& v);
PyResultOf<double> py_as_f64(const Value& v);
PyResultOf<std::int64_t> py_as_i64(const Value& v);
std::optional<std::pair<double, double>> py_as_complex(const Value& v);

// An integer operand read exactly without copying a big integer's limbs. get() materialises a
// small value into the view's own storage.
class IntView {
 public:
  explicit IntView(std::int64_t small) : small_(small) {}
  explicit IntView(mpz_srcptr big) : big_(big) {}
  bool is_small() const { return big_ == nullptr; }
  std::int64_t small() const { return small_; }
  mpz_srcptr get() {
    if (big_ != nullptr) return big_;
    scratch_.set(small_);
    return scratch_.get();
  }
  int sign() const { return big_ ? mpz_sgn(big_) : (small_ > 0) - (small_ < 0); }

 private:
  std::int64_t small_ = 0;
  mpz_srcptr big_ = nullptr;
  Mpz scratch_;
};

// Bool, Int and BigInt as an exact integer; any other kind declines.
std::optional<IntView> py_as_bigint(const Value& v);
// Bool, Int, BigInt and Fraction as an exact rational; any other kind (Float included) declines.
std::optional<Rational> py_as_exact(const Value& v);
std::optional<Value> py_as_expr(const Value& v);
double mpf_to_f64(const Value& v);

PyResultOf<Ordering> num_cmp_exact(const Value& a, const Value& b);
Ordering mpf_cmp(const Value& a, const Value& b);

bool py_eq(const Value& a, const Value& b);
inline bool py_ne(const Value& a, const Value& b) { return !py_eq(a, b); }

inline bool is_small_int_kind(ValueKind k) { return k == ValueKind::Bool || k == ValueKind::Int; }
// Bool or Int as its 64-bit value.
inline std::int64_t small_int_of(const Value& v) { return v.is(ValueKind::Bool) ? v.flag() : v.int_value(); }
inline bool is_real_kind(ValueKind k) {  // Bool, Int, BigInt, Float
  return k == ValueKind::Bool || k == ValueKind::Int || k == ValueKind::BigInt || k == ValueKind::Float;
}

// Containers nested deeper than this are not followed by equality, ordering or printing: a list
// that holds itself would otherwise recurse without end.
inline constexpr int kMaxNesting = 1000;
class NestingGuard {
 public:
  NestingGuard() noexcept : ok_(++depth() <= kMaxNesting) {}
  ~NestingGuard() { --depth(); }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;
  bool ok() const noexcept { return ok_; }

 private:
  static int& depth() noexcept {
    thread_local int d = 0;
    return d;
  }
  bool ok_;
};
inline PyError nesting_error() { return other_error("maximum recursion depth exceeded"); }

}  // namespace qv::py
