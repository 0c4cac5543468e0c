// Helpers shared by the value runtime's core tests: building values tersely, a debug text that needs
// no printer, and result matching by kind and exact value (a Float by its bits, so -0.0 and NaN count).
#pragma once

#include <gmp.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "py/convert.hpp"
#include "py/records.hpp"

namespace qv::py::test {

// A malformed text is recorded as a failure and the function still returns z, since gtest's
// ASSERT_ macros need a void function. The view may not end in a NUL, so it is copied into a
// std::string before GMP reads it.
inline Mpz mpz_of(std::string_view decimal) {
  Mpz z;
  int rc = mpz_set_str(z.get(), std::string(decimal).c_str(), 10);
  EXPECT_EQ(rc, 0) << "bad decimal text " << decimal;
  return z;
}
// 2^k + add.
inline Mpz mpz_pow2(unsigned long k, long add = 0) {
  Mpz z(1);
  mpz_mul_2exp(z.get(), z.get(), k);
  // GMP's add and subtract take unsigned operands, so the sign of add picks the call: mpz_pow2(53,
  // 1) is 9007199254740993 and mpz_pow2(4, -1) is 15.
  if (add >= 0) mpz_add_ui(z.get(), z.get(), static_cast<unsigned long>(add));
  else mpz_sub_ui(z.get(), z.get(), static_cast<unsigned long>(-add));
  return z;
}
// Passing through int_normalise leaves the choice of integer kind to the runtime, which matters
// because `identical` compares kinds before contents.
inline Value big(std::string_view decimal) { return int_normalise(mpz_of(decimal)); }
inline Value pow2(unsigned long k, long add = 0) { return int_normalise(mpz_pow2(k, add)); }
inline Value neg_pow2(unsigned long k) {
  Mpz z = mpz_pow2(k);
  mpz_neg(z.get(), z.get());
  return int_normalise(std::move(z));
}
inline Value ten_pow(unsigned long k) {
  Mpz z;
  mpz_ui_pow_ui(z.get(), 10, k);
  return int_normalise(std::move(z));
}
inline Value i(std::int64_t v) { return Value::int64(v); }
inline Value f(double v) { return Value::float64(v); }
inline Value b(bool v) { return Value::boolean(v); }
inline Value c(double re, double im) { return Value::complex(re, im); }
inline Value s(std::string_view text) { return make_str(text); }
inline Value none() { return Value::none(); }
// The parts need not be in lowest terms, because from_parts reduces them: frac(2, 4) and frac(1,
// 2) hold the same fraction.
inline Value frac(std::int64_t n, std::int64_t d) {
  Mpz nz(n), dz(d);
  return make_fraction(Rational::from_parts(nz.get(), dz.get()));
}
inline Value frac(const Mpz& n, const Mpz& d) { return make_fraction(Rational::from_parts(n.get(), d.get())); }
inline Value list(std::initializer_list<Value> items = {}) { return make_list(std::vector<Value>(items)); }
inline Value tuple(std::initializer_list<Value> items = {}) { return make_tuple(std::vector<Value>(items)); }
inline Value set(std::initializer_list<Value> items = {}) { return make_set(std::vector<Value>(items)); }
inline Value dict(std::initializer_list<std::pair<Value, Value>> items = {}) {
  return make_dict(std::vector<std::pair<Value, Value>>(items));
}
inline const double kNan = std::nan("");
inline const double kInf = INFINITY;

// Appends as a list method would: under the exclusive borrow, consuming the value.
inline void append(const Value& list_or_set, Value item) {
  // seq_record serves lists and sets alike, so an item goes on the end of either one, with no
  // check for a duplicate in a set.
  SeqRecord& r = seq_record(list_or_set);
  ExclusiveBorrow borrow(r);
  // A refused borrow ends this helper with a fatal failure and the item is not added. The caller
  // keeps running, since ASSERT_ returns from the function it stands in.
  ASSERT_TRUE(borrow.ok());
  r.items.push_back(std::move(item));
}
// The pair goes on the end with no lookup, so putting an equal key twice leaves two entries. The
// order of calls is the order in which `identical` later compares entries.
inline void dict_put(const Value& d, Value key, Value value) {
  DictRecord& r = dict_record(d);
  ExclusiveBorrow borrow(r);
  ASSERT_TRUE(borrow.ok());
  r.items.emplace_back(std::move(key), std::move(value));
}

inline std::string mpz_text(mpz_srcptr z) {
  // Long integers are shown by bit length to keep messages readable: 2^200 has 61 digits and
  // prints as "<int of 201 bits>". GMP's base-10 size may be one too high, so a 60-digit number
  // can take this branch as well; the base-2 size is exact.
  if (mpz_sizeinbase(z, 10) > 60) return "<int of " + std::to_string(mpz_sizeinbase(z, 2)) + " bits>";
  return mpz_decimal_text(z);
}

// A text for failure messages only; the runtime's own printer is tested elsewhere.
inline std::string describe(const Value& v) {
  auto dbl = [](double x) {
    char buf[40];
    // Seventeen significant digits tell any two different finite doubles apart, so a mismatch in
    // the last bit shows in the message. The longest such text is 24 characters, well inside the
    // buffer.
    std::snprintf(buf, sizeof buf, "%.17g", x);
    return std::string(buf);
  };
  auto items = [](const std::vector<Value>& xs) {
    std::string out;
    for (std::size_t k = 0; k < xs.size(); ++k) out += (k ? ", " : "") + describe(xs[k]);
    return out;
  };
  switch (v.kind()) {
    case ValueKind::None: return "None";
    case ValueKind::Bool: return v.flag() ? "True" : "False";
    case ValueKind::Int: return std::to_string(v.int_value());
    case ValueKind::BigInt: return "BigInt " + mpz_text(bigint_value(v));
    case ValueKind::Float: return "Float " + dbl(v.float_value());
    case ValueKind::Complex: return "Complex(" + dbl(v.re()) + ", " + dbl(v.im()) + ")";
    case ValueKind::Fraction: {
      const Rational& q = fraction_value(v);
      return "Fraction " + mpz_text(q.numerator().get()) + "/" + mpz_text(q.denominator().get());
    }
    case ValueKind::Str: return "'" + std::string(str_view(v)) + "'";
    case ValueKind::List: return "[" + items(seq_record(v).items) + "]";
    case ValueKind::Tuple: return "(" + items(tuple_items(v)) + ")";
    case ValueKind::Set: return "{" + items(seq_record(v).items) + "}";
    case ValueKind::Dict: {
      std::string out = "{";
      // A separator follows every entry, the last included, so a dict of 1 to 2 reads "{1: 2, }".
      for (const auto& [k, x] : dict_record(v).items) out += describe(k) + ": " + describe(x) + ", ";
      return out + "}";
    }
    // Other kinds show their type name alone, so two different objects of one such kind read the
    // same in a failure message.
    default: return std::string("<") + std::string(py_type_name(v.kind())) + ">";
  }
}

inline bool same_bits(double x, double y) {
  // Comparing bits separates 0.0 from -0.0, which == would treat as equal. The second test accepts
  // any pair of NaNs, whatever their sign or payload.
  return std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(y) || (std::isnan(x) && std::isnan(y));
}

// Same kind and the same exact content, element by element for containers (in their order).
inline bool identical(const Value& x, const Value& y) {
  // This check keeps Int 1, Float 1.0 and True apart. It also lets the switch below read y through
  // the accessors for x's kind.
  if (x.kind() != y.kind()) return false;
  auto all = [](const std::vector<Value>& a, const std::vector<Value>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k)
      if (!identical(a[k], b[k])) return false;
    return true;
  };
  switch (x.kind()) {
    case ValueKind::None: return true;
    case ValueKind::Bool: return x.flag() == y.flag();
    case ValueKind::Int: return x.int_value() == y.int_value();
    case ValueKind::BigInt: return mpz_cmp(bigint_value(x), bigint_value(y)) == 0;
    case ValueKind::Float: return same_bits(x.float_value(), y.float_value());
    case ValueKind::Complex: return same_bits(x.re(), y.re()) && same_bits(x.im(), y.im());
    case ValueKind::Fraction: return fraction_value(x) == fraction_value(y);
    case ValueKind::Str: return str_view(x) == str_view(y);
    case ValueKind::List:
    // Sets are compared in stored order, so the same members inserted in another order do not
    // match.
    case ValueKind::Set: return all(seq_record(x).items, seq_record(y).items);
    case ValueKind::Tuple: return all(tuple_items(x), tuple_items(y));
    case ValueKind::Dict: {
      const auto& a = dict_record(x).items;
      const auto& b = dict_record(y).items;
      // Checked first because the loop indexes b with a's length.
      if (a.size() != b.size()) return false;
      for (std::size_t k = 0; k < a.size(); ++k)
        if (!identical(a[k].first, b[k].first) || !identical(a[k].second, b[k].second)) return false;
      return true;
    }
    default: return same_record(x, y);
  }
}

// The expected outcome of an operation: a value (matched by `identical`) or an error.
struct Expect {
  // When this is set a success is expected and `matches` ignores the other two fields; when it is
  // empty they describe the wanted error.
  std::optional<Value> value;
  PyErrorKind kind = PyErrorKind::Other;
  std::string message;
};
inline Expect ok(Value v) { return {std::move(v), {}, {}}; }
// The message is compared in full, so leaving it out demands an error whose message is empty, not
// one with any message.
inline Expect err(PyErrorKind kind, std::string message = {}) { return {std::nullopt, kind, std::move(message)}; }
inline Expect type_err(std::string message) { return err(PyErrorKind::Type, std::move(message)); }
inline Expect operand_err(std::string_view op) { return type_err("unsupported operand for " + std::string(op)); }

inline std::string describe_error(const PyError& e) { return py_error_report(e); }

template <class T>
std::string describe_result(const PyResultOf<T>& r) {
  if (!r) return "error " + describe_error(r.error());
  // The bool case has to come before the integer fallback, which would print 1 or 0. T in that
  // last branch must convert to long long.
  if constexpr (std::is_same_v<T, Value>) return describe(*r);
  else if constexpr (std::is_same_v<T, bool>) return *r ? "true" : "false";
  else if constexpr (std::is_floating_point_v<T>) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", *r);
    return buf;
  } else return std::to_string(static_cast<long long>(*r));
}

inline ::testing::AssertionResult matches(const PyResult& got, const Expect& want) {
  if (want.value) {
    if (got && identical(*got, *want.value)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe_result(got) << ", want " << describe(*want.value);
  }
  if (!got && got.error().kind == want.kind && got.error().message == want.message)
    return ::testing::AssertionSuccess();
  // The wanted kind and message are wrapped in a PyError so that both sides of the message are
  // printed by the same formatter.
  return ::testing::AssertionFailure() << "got " << describe_result(got) << ", want error "
                                       << describe_error(PyError{want.kind, want.message});
}

// The same for results that are not Values: the wanted value, or the wanted error.
template <class T>
struct ExpectOf {
  std::optional<T> value;
  PyErrorKind kind = PyErrorKind::Other;
  std::string message;
};
template <class T>
ExpectOf<T> ok_of(T v) {
  return {std::move(v), {}, {}};
}
// T appears in no parameter and cannot be deduced, so callers name it, as in err_of<bool>(kind,
// message); ok_of takes it from its argument.
template <class T>
ExpectOf<T> err_of(PyErrorKind kind, std::string message = {}) {
  return {std::nullopt, kind, std::move(message)};
}

template <class T>
::testing::AssertionResult matches(const PyResultOf<T>& got, const ExpectOf<T>& want) {
  if (want.value) {
    // Values are compared with ==, not by bits: for a floating T, -0.0 matches 0.0 and a NaN
    // matches nothing, unlike Float values under `identical`.
    if (got && *got == *want.value) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << describe_result(got);
  }
  if (!got && got.error().kind == want.kind && got.error().message == want.message)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << describe_result(got) << ", want error "
                                       << describe_error(PyError{want.kind, want.message});
}

}  // namespace qv::py::test
