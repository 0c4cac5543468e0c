// The check protocol, the residual measures and maximum, FAIL_RESIDUAL, and the debug reports with
// the debug forms of errors and residuals.
#include "procedures/common/check.hpp"
#include "procedures/common/check_tolerance.hpp"

#include <unicode/uchar.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <expected>
#include <limits>
#include <utility>
#include <variant>
#include <vector>

#include "num/decimal.hpp"
#include "exact/float_range.hpp"
#include "procedures/common/kernels_exact.hpp"
#include "procedures/common/kernels_float.hpp"
#include "reading/readers.hpp"
#include "py/arith.hpp"
#include "py/collections.hpp"
#include "py/compare.hpp"
#include "py/convert.hpp"
#include "py/iter.hpp"
#include "py/json_bridge.hpp"
#include "py/numeric_builtins.hpp"
#include "py/records.hpp"
#include "py/repr.hpp"
#include "py/subscript.hpp"
#include "py/work.hpp"
#include "unicode/unicode.hpp"

namespace qv::la {
namespace {

using py::PyError;
using py::PyErrorKind;
using py::PyResult;
using py::Value;
using py::ValueKind;

// The smallest normal float: below it a rounded answer keeps fewer digits, so no floor goes lower.
constexpr double kSmallestNormal = float_range::kSmallestNormal;

// The value is finite and far above the 1e-9 limit, so it fails a check yet still orders normally
// under <, which a NaN would not.
PyResult la_init_fail_residual() { return Value::float64(1.0); }

bool is_sequence(const Value& v) { return v.is(ValueKind::List) || v.is(ValueKind::Tuple); }

// A deviation that is NaN in either part: what an overflowed or undefined entry measures.
bool is_nan_deviation(const Value& v) {
  // A value that cannot be read as a complex number answers false here. It is not counted as NaN,
  // and the comparison in largest_from deals with it instead.
  const auto c = py::py_as_complex(v);
  return c && (std::isnan(c->first) || std::isnan(c->second));
}

// abs(x) / max(floor, the moduli in `scale`...): the relative deviation shared by the measures.
PyResult relative_deviation(const Value& difference, std::span<const Value> scale,
                            const Value& floor = Value::float64(1.0)) {
  PyResult deviation = py::py_abs(difference);
  if (!deviation) return deviation;
  // The floor goes in first, so the list is never empty and the denominator never falls below it;
  // a positive floor therefore rules out division by zero. With a difference of 0.001, moduli 4
  // and 5 and a floor of 1.0, the result is 0.001 / 5 = 0.0002.
  std::vector<Value> candidates{floor};
  for (const Value& x : scale) {
    PyResult modulus = py::py_abs(x);
    if (!modulus) return modulus;
    candidates.push_back(std::move(*modulus));
  }
  PyResult denominator = py::py_min_max(candidates, true);
  if (!denominator) return denominator;
  return py::py_truediv(*deviation, *denominator);
}

PyResult complex_of(const Value& x) { return py::py_complex(std::span<const Value>(&x, 1)); }

// Printable as a report shows characters: not a control, format, surrogate, private-use or
// unassigned code point, not a separator other than the space, and not a combining mark (which
// would otherwise attach itself to the quote or the character before it).
bool is_printable(char32_t c) {
  // The space has to be accepted before the switch, because its own category, U_SPACE_SEPARATOR,
  // is refused there.
  if (c == U' ') return true;
  const auto code = static_cast<UChar32>(c);
  switch (u_charType(code)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR: return false;
    default: return u_hasBinaryProperty(code, UCHAR_GRAPHEME_EXTEND) == 0;
  }
}

void append_hex_escape(std::string& out, char32_t c) {
  static constexpr char kHex[] = "0123456789abcdef";
  // Eight hex digits hold any 32-bit value, so the buffer cannot overflow.
  char digits[8];
  int count = 0;
  do {
    digits[count++] = kHex[c & 0xF];
    c >>= 4;
  } while (c != 0);
  out += "\\u{";
  while (count > 0) out += digits[--count];
  out += '}';
}

// The Solved outputs: every entry of the compute's dict, in its insertion order.
pack::NativeOutputs outputs_of(const Value& dict) {
  std::vector<std::pair<Value, Value>> items;
  {
    // The items are copied while the borrow is held and converted only after it ends, so py_str
    // and py_to_json run with no borrow open on the dict. If the borrow is refused, the list stays
    // empty.
    py::SharedBorrow borrow(py::dict_record(dict));
    if (borrow.ok()) items = py::dict_record(dict).items;
  }
  pack::NativeOutputs outputs;
  outputs.reserve(items.size());
  for (const auto& [key, value] : items) outputs.emplace_back(py::py_str(key), py::py_to_json(value));
  return outputs;
}

}  // namespace

PyResult la_get_fail_residual() {
  thread_local const PyResult fail_residual = la_init_fail_residual();
  return fail_residual;
}

Value la_inputs_dict(const pack::InputMap& inputs) {
  std::vector<std::pair<Value, Value>> entries;
  entries.reserve(inputs.size());
  for (const auto& [symbol, input] : inputs) entries.emplace_back(py::make_str(symbol), py::py_from_input(input));
  return py::make_dict(std::move(entries));
}

pack::NativeResult la_run_check(PyResult computed, const pack::InputMap& inputs, const Verification& verify) {
  if (!computed) {
    if (computed.error().kind == PyErrorKind::Value) return pack::Refused{std::move(computed.error().message)};
    if (la_debug_enabled()) la_debug_report("internal error: " + py_error_fmt_debug(computed.error()));
    return pack::NotHandled{};
  }
  if (!computed->is(ValueKind::Dict)) return pack::NotHandled{};
  // The outputs are read before verify is handed the same dict, so the answer reports what the
  // compute returned.
  pack::NativeOutputs outputs = outputs_of(*computed);
  const Value inputs_dict = la_inputs_dict(inputs);

  PyResult residual = verify(inputs_dict, *computed);
  if (residual) {
    // A verification may answer an Int or another number; it is brought to a Float before the NaN
    // test. A residual that cannot be converted becomes an error here and is then treated like a
    // failed verification.
    residual = py::py_float(*residual);
    if (residual && std::isnan(residual->float_value())) residual = la_get_fail_residual();
  }
  // Only the work limit's Unsupported error escapes the verification: a check that ran out of
  // steps did not finish, which is not the same as a result that failed its verification.
  if (!residual && residual.error().kind != PyErrorKind::Unsupported) residual = la_get_fail_residual();

  // NaN stands until a residual is actually read. After a work-limit error it remains, and since
  // NaN <= kCheckTolerance is false, la_check_withheld still withholds the result.
  double measured = std::numeric_limits<double>::quiet_NaN();
  const py::PyResultOf<double> read =
      residual ? py::py_as_f64(*residual) : py::PyResultOf<double>(std::unexpected(residual.error()));
  if (read) {
    measured = *read;
  } else if (la_debug_enabled()) {
    la_debug_report("check error: " + py_error_fmt_debug(read.error()));
  }
  // Written as a negated <= rather than >, so that a NaN is reported too.
  if (la_debug_enabled() && !(measured <= kCheckTolerance))
    la_debug_report("check failed: residual " + la_residual_text(measured));
  return pack::Solved{std::move(outputs), measured};
}

bool la_check_withheld(const pack::NativeResult& result) {
  const auto* solved = std::get_if<pack::Solved>(&result);
  // The negated <= makes a NaN residual count as withheld. Refused and NotHandled carry no result
  // to withhold and give false.
  return solved != nullptr && !(solved->residual <= kCheckTolerance);
}

bool la_residual_passes(const Value& residual) {
  // The kind is tested first because float_value is read directly: an Int 0 does not pass here,
  // although la_run_check would convert it and accept it.
  return residual.is(py::ValueKind::Float) && residual.float_value() <= kCheckTolerance;
}

namespace {

// la_max_residual's loop, from `largest` on over the residuals after it.
PyResult largest_from(const Value& first, bool found_nan, std::span<const Value> rest) {
  // The pointer refers to the caller's values, so nothing is copied until the return. Only a
  // strictly greater residual replaces it, which keeps the first of equal ones.
  const Value* largest = &first;
  for (const Value& r : rest) {
    // A NaN is noted but does not end the loop: the later residuals are still compared, so a
    // comparison error among them is returned in preference to FAIL_RESIDUAL.
    found_nan = found_nan || is_nan_deviation(r);
    auto greater = py::py_lt(*largest, r);
    if (!greater) return std::unexpected(greater.error());
    if (*greater) largest = &r;
  }
  if (found_nan) return la_get_fail_residual();
  return *largest;
}

}  // namespace

PyResult la_max_residual(std::span<const Value> residuals) {
  if (residuals.empty()) return Value::float64(0.0);
  return largest_from(residuals.front(), is_nan_deviation(residuals.front()), residuals.subspan(1));
}

py::PyResultOf<void> ResidualMaximum::add(Value residual) {
  // Once something waits in rest_, later Floats must queue behind it as well, or the comparisons
  // would no longer follow the order of arrival.
  if (residual.is(ValueKind::Float) && rest_.empty()) return add_float(residual.float_value());
  rest_.push_back(std::move(residual));
  return {};
}

py::PyResultOf<void> ResidualMaximum::add_float(double residual) {
  if (!rest_.empty()) {
    rest_.push_back(Value::float64(residual));
    return {};
  }
  // py_lt of two Floats: one step, then <, which a NaN makes false.
  if (compared_ > 0 && !py::work_step()) return std::unexpected(py::work_limit_error());
  // The first Float is taken without a comparison, and so without a step. After 0.2, 0.5 and NaN,
  // largest_ is 0.5 because 0.5 < NaN is false; only found_nan_ remembers the NaN, and take then
  // answers 1.0.
  if (compared_ == 0 || largest_ < residual) largest_ = residual;
  found_nan_ = found_nan_ || std::isnan(residual);
  ++compared_;
  return {};
}

PyResult ResidualMaximum::take() const {
  // With no Float folded in, rest_ holds everything that was added, possibly nothing, which gives
  // 0.0. Otherwise largest_ acts as the first residual and the waiting ones are compared after it.
  if (compared_ == 0) return la_max_residual(rest_);
  return largest_from(Value::float64(largest_), found_nan_, rest_);
}

// Declared ahead of its body because the public measures below call it first.
PyResult measure_residual_with_floor(const Value& a, const Value& b, const Value& floor);

namespace {

// |a - b| / max(floor, |a|, |b|) for two numbers, complex ones included.
PyResult scalar_deviation(const Value& a, const Value& b, const Value& floor) {
  // Both operands become complex before the subtraction, so real and complex entries share one
  // path. Two equal infinities subtract to NaN, which la_max_residual or la_run_check later turns
  // into FAIL_RESIDUAL.
  QV_TRY(x, complex_of(a));
  QV_TRY(y, complex_of(b));
  QV_TRY(difference, py::py_sub(x, y));
  const Value scale[] = {x, y};
  return relative_deviation(difference, scale, floor);
}

}  // namespace

PyResult la_measure_residual(const Value& a, const Value& b) {
  return measure_residual_with_floor(a, b, Value::float64(1.0));
}

PyResult la_measure_residual_within(const Value& a, const Value& b, const Value& size) {
  QV_TRY(magnitude, py::py_float(size));
  const double s = magnitude.float_value();
  // A zero, negative or NaN size fails one of the two comparisons and gets 1.0. For size 1e-6, a =
  // 1e-6 and b = 1.0001e-6 deviate by about 1e-4 and fail, where a floor of 1.0 would give 1e-10
  // and pass.
  return measure_residual_with_floor(a, b, Value::float64(s > 0.0 && s < 1.0 ? s : 1.0));
}

PyResult la_residual_scale(const Value& size) {
  QV_TRY(positive, py::py_lt(Value::int64(0), size));
  // The size is returned as it came, so an Int stays an Int; only the fallback is always a Float.
  return positive ? size : Value::float64(1.0);
}

PyResult measure_residual_with_floor(const Value& a, const Value& b, const Value& floor) {
  const bool a_sequence = is_sequence(a);
  const bool b_sequence = is_sequence(b);
  if (a_sequence || b_sequence) {
    // A sequence against a single value has no pairs to measure, so the structure itself fails.
    if (!a_sequence || !b_sequence) return la_get_fail_residual();
    auto a_items = py::py_iter_collect(a);
    if (!a_items) return std::unexpected(a_items.error());
    auto b_items = py::py_iter_collect(b);
    if (!b_items) return std::unexpected(b_items.error());
    if (a_items->size() != b_items->size()) return la_get_fail_residual();
    // Results that hold themselves would otherwise recurse without end.
    py::NestingGuard guard;
    if (!guard.ok()) return std::unexpected(py::nesting_error());
    std::vector<Value> residuals;
    residuals.reserve(a_items->size());
    // Each pair recurses with the same floor, and the first error ends the measure. [1, [2, 3]]
    // against (1, [2, 4]) gives 0.0 for the first pair and max(0.0, 1/4) for the second, so 0.25
    // overall.
    for (std::size_t i = 0; i < a_items->size(); ++i) {
      PyResult r = measure_residual_with_floor((*a_items)[i], (*b_items)[i], floor);
      if (!r) return r;
      residuals.push_back(std::move(*r));
    }
    return la_max_residual(residuals);
  }
  // One Bool or Str among the two is enough to come here, before complex_of could treat it as a
  // number or refuse it. The outcome is all or nothing: 0.0 or 1.0.
  if (a.is(ValueKind::Bool) || b.is(ValueKind::Bool) || a.is(ValueKind::Str) || b.is(ValueKind::Str))
    return py::py_eq(a, b) ? Value::float64(0.0) : la_get_fail_residual();
  return scalar_deviation(a, b, floor);
}

PyResult la_measure_scalar_residual(const Value& a, const Value& b) {
  return scalar_deviation(a, b, Value::float64(1.0));
}

namespace {

// min(1.0, max(size, 2^-1022)), 1.0 for a size of 0.
double floor_of_size(double size) { return size > 0.0 ? std::fmin(1.0, std::fmax(size, kSmallestNormal)) : 1.0; }

}  // namespace

// Half of the smallest subnormal, 2^-1074, scaled by 2^-k: k = -100 gives 2^-975, while k = 0
// would need 2^-1075, which no double holds.
double la_subnormal_rounding(int k) { return la_times_power_of_two(0.5, -1074 - k); }

PyResult la_beyond_subnormal_rounding(const Value& deviation, int k, double times) {
  QV_TRY(magnitude, py::py_abs(deviation));
  const double rounding = la_subnormal_rounding(k) * times;
  // With no rounding to allow for, the modulus is returned untouched and the subtraction is
  // skipped.
  if (rounding == 0.0) return magnitude;
  QV_TRY(excess, py::py_sub(magnitude, Value::float64(rounding)));
  QV_TRY(positive, py::py_lt(Value::float64(0.0), excess));
  return positive ? excess : Value::float64(0.0);
}

double la_answer_floor(const Value& reference) { return floor_of_size(la_largest_magnitude(reference)); }

PyResult la_measure_residual_against(const Value& claimed, const Value& reference) {
  // Only the reference sets the floor, so the arguments cannot be swapped. A claim of 1e-20
  // against 0 keeps the floor 1.0 and deviates by 1e-20; a claim of 0 against 1e-20 deviates by 1.
  return measure_residual_with_floor(claimed, reference, Value::float64(la_answer_floor(reference)));
}

PyResult la_measure_determinant_residual(const Value& inputs, const Value& outputs, const Value& key) {
  QV_TRY(matrix, py::py_getitem(inputs, py::make_str("A")));
  QV_TRY(exact, la_make_exact_matrix(matrix));
  QV_TRY(determinant, la_compute_determinant(exact));
  QV_TRY(expected, py::py_float(determinant));
  QV_TRY(claimed, py::py_getitem(outputs, key));
  QV_TRY(difference, py::py_sub(claimed, expected));
  // The size is 0 for a singular matrix and also for a determinant too small for a Float; both
  // take their scale from the rows below.
  double size = std::fabs(expected.float_value());
  if (size == 0.0) {
    // |det| <= n^(n/2) times this product, so a claim of 0 missed by less than its rounding at
    // this scale is no fault; each row's 2^e bounds its largest magnitude from above.
    QV_TRY(rows, py::py_iter_collect(matrix));
    // Exponents are added instead of multiplying magnitudes, since the product itself could
    // overflow or underflow. Row exponents -9 and -11 give a size of 2^-20, so a claim of 2^-60
    // deviates by 2^-40, about 9e-13, and passes.
    long exponent = 0;
    bool zero_row = false;
    for (const Value& row : rows) {
      zero_row = zero_row || la_largest_magnitude(row) == 0.0;
      exponent += la_largest_exponent(row);
    }
    // Clamping the sum keeps the cast to int in range and the power of two a normal float. A sum
    // of 0 or more needs no power, as the floor is capped at 1.0 anyway.
    const long lowest = float_range::kLowestNormal;
    size = zero_row || exponent >= 0 ? 1.0 : la_power_of_two(static_cast<int>(std::max(exponent, lowest)));
  }
  // The claim is left out of the scale, so an oversized claim is not measured against itself: 6
  // against an exact 2 gives 4 / 2 = 2.
  return relative_deviation(difference, std::span<const Value>(&expected, 1), Value::float64(floor_of_size(size)));
}

std::string py_text_fmt_debug(std::string_view text) {
  std::string out = "\"";
  out.reserve(text.size() + 2);
  while (!text.empty()) {
    const unicode::CodePoint c = unicode::unicode_decode(text);
    switch (c.value) {
      case U'"': out += "\\\""; break;
      case U'\\': out += "\\\\"; break;
      case U'\n': out += "\\n"; break;
      case U'\r': out += "\\r"; break;
      case U'\t': out += "\\t"; break;
      case U'\0': out += "\\0"; break;
      default:
        if (!is_printable(c.value)) {
          append_hex_escape(out, c.value);
        } else if (c.value == unicode::kReplacementCharacter) {
          // Ill-formed bytes read as U+FFFD; writing that keeps the report valid UTF-8.
          unicode::unicode_append(out, c.value);
        } else {
          // The source bytes are copied as they stand, not encoded again.
          out += text.substr(0, c.length);
        }
    }
    // Advancing by the decoded length, not by one byte, keeps the loop on character boundaries.
    text.remove_prefix(c.length);
  }
  out += '"';
  return out;
}

std::string py_error_fmt_debug(const PyError& error) {
  std::string form(py::py_error_name(error.kind));
  switch (error.kind) {
    case PyErrorKind::ZeroDivision:
    case PyErrorKind::Overflow:
    case PyErrorKind::Index: return form;
    default: return form + "(" + py_text_fmt_debug(error.message) + ")";
  }
}

std::string la_residual_text(double residual) {
  if (std::isnan(residual)) return "NaN";
  if (std::isinf(residual)) return residual > 0 ? "inf" : "-inf";
  // signbit also catches negative zero, which is written as -0.
  std::string text = std::signbit(residual) ? "-" : "";
  if (residual == 0.0) return text + "0";
  const num::DecimalDigits decimal = num::num_decimal_shortest(std::fabs(residual));
  const std::string_view digits = decimal.digits();
  // The exponent is the place of the first digit. For 0.0000000025 the digits are 25 and the
  // exponent -9, so eight zeros go between the point and the digits.
  if (decimal.exponent < 0) {
    text += "0.";
    text.append(static_cast<std::size_t>(-decimal.exponent - 1), '0');
    text += digits;
    return text;
  }
  const auto whole = static_cast<std::size_t>(decimal.exponent) + 1;
  // All digits lie before the point, and zeros fill the remaining places: 1200 has digits 12 and
  // exponent 3, so whole is 4 and two zeros follow.
  if (digits.size() <= whole) {
    text += digits;
    text.append(whole - digits.size(), '0');
    return text;
  }
  // The point falls inside the digits: 12.5 has digits 125 and exponent 1, so two go before it and
  // one after.
  text += digits.substr(0, whole);
  text += '.';
  text += digits.substr(whole);
  return text;
}

bool la_debug_enabled() { return std::getenv("QV_DEBUG") != nullptr; }

void la_debug_report(std::string_view line) {
  std::FILE* stream = stderr;
  // The lock spans text, newline and flush, because each stdio call alone would lock only for
  // itself. It is recursive within a thread, so the calls inside do not block.
  flockfile(stream);
  // The length is passed explicitly, as a string_view need not end in a null character.
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
  funlockfile(stream);
}

}  // namespace qv::la
