// repr and str of every kind, the quoted form of a text, big-integer text under the digit limit,
// and the f-string field text. A container met again while it is being printed shows as Python
// shows it ("[...]"), so a list that holds itself prints in finite time.
#include "py/repr.hpp"

#include <cmath>

#include "num/float_text.hpp"
#include "py/convert.hpp"
#include "py/records.hpp"
#include "py/reentry_guard.hpp"

namespace qv::py {
namespace {

// The digit limit decided by bit length: an integer of fewer than 14285 bits is below 2^14284,
// about 10^4299.96, so it has at most 4300 digits; one of more than 14288 bits is at least 2^14288,
// about 10^4301.16, so it has more than 4301. Only the lengths between are converted and counted.
constexpr std::size_t kBitsAlwaysWithinLimit = 14284;
constexpr std::size_t kBitsAlwaysOverLimit = 14288;

// Entering a container that is already being printed, or going deeper than kMaxNesting, prints the
// container's ellipsis form instead of recursing; Python does the former and raises for the latter,
// but a text form must never fail.
struct Printing;
using PrintingGuard = ReentryGuard<Printing>;

std::string joined(std::string_view open, const std::vector<std::string>& parts, std::string_view close) {
  std::size_t size = open.size() + close.size();
  for (const auto& p : parts) size += p.size() + 2;
  std::string out;
  out.reserve(size);
  out += open;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ", ";
    out += parts[i];
  }
  out += close;
  return out;
}

std::string int_text_or_bits(mpz_srcptr z) {
  if (auto text = bigint_decimal_text(z)) return std::move(*text);
  return "<int of " + std::to_string(mpz_sizeinbase(z, 2)) + " bits>";
}

// Numerator and denominator in plain decimal: a Fraction's parts are exempt from the digit limit.
std::pair<std::string, std::string> fraction_parts(const Rational& q) {
  if (q.is_small()) return {std::to_string(q.small_num()), std::to_string(q.small_den())};
  return {mpz_decimal_text(mpq_numref(q.big())), mpz_decimal_text(mpq_denref(q.big()))};
}

std::string complex_text(double re, double im) {
  std::string imag = complex_part_text(im);
  if (re == 0.0 && !std::signbit(re)) return imag + "j";
  std::string out = "(" + complex_part_text(re);
  if (imag.front() != '-') out += '+';
  out += imag;
  out += "j)";
  return out;
}

std::string list_repr(const Value& v) {
  PrintingGuard guard(v.header());
  if (!guard.entered()) return "[...]";
  SeqRecord& r = seq_record(v);
  SharedBorrow borrow(r);
  require_borrow(borrow);
  return joined("[", repr_elements(r.items), "]");
}

std::string set_repr(const Value& v) {
  PrintingGuard guard(v.header());
  if (!guard.entered()) return "set(...)";
  SeqRecord& r = seq_record(v);
  SharedBorrow borrow(r);
  require_borrow(borrow);
  if (r.items.empty()) return "set()";
  return joined("{", repr_elements(r.items), "}");
}

std::string tuple_repr(const Value& v) {
  PrintingGuard guard(v.header());
  if (!guard.entered()) return "(...)";
  const auto& items = tuple_items(v);
  if (items.size() == 1) return "(" + py_repr(items[0]) + ",)";
  return joined("(", repr_elements(items), ")");
}

std::string dict_repr(const Value& v) {
  PrintingGuard guard(v.header());
  if (!guard.entered()) return "{...}";
  DictRecord& d = dict_record(v);
  SharedBorrow borrow(d);
  require_borrow(borrow);
  std::vector<std::string> entries;
  entries.reserve(d.items.size());
  for (const auto& [key, value] : d.items) entries.push_back(py_repr(key) + ": " + py_repr(value));
  return joined("{", entries, "}");
}

// Pattern, Match, Expr, Poly and Mpf print through their modules' entries. Without one, an mpf
// still has its documented form (it shows only the nearest float), and the others name their type.
std::string object_repr(const Value& v) {
  auto slot = static_cast<std::size_t>(v.kind()) - static_cast<std::size_t>(ValueKind::Pattern);
  if (auto* repr = extension_paths().repr[slot]) return repr(v);
  if (v.is(ValueKind::Mpf)) return "mpf('" + num::num_float_repr(mpf_to_f64(v)) + "')";
  return "<" + std::string(py_type_name(v.kind())) + ">";
}

}  // namespace

PyResultOf<std::string> bigint_decimal_text(mpz_srcptr z) {
  std::size_t bits = mpz_sgn(z) == 0 ? 0 : mpz_sizeinbase(z, 2);
  auto over_limit = [] { return std::unexpected(value_error(std::string(kIntDigitLimitMessage))); };
  if (bits > kBitsAlwaysOverLimit) return over_limit();
  std::string text = mpz_decimal_text(z);
  if (bits > kBitsAlwaysWithinLimit) {
    std::size_t digits = text.size() - (text.front() == '-' ? 1 : 0);
    if (digits > kIntMaxStrDigits) return over_limit();
  }
  return text;
}

std::vector<std::string> repr_elements(std::span<const Value> items) {
  std::vector<std::string> texts;
  texts.reserve(items.size());
  for (const Value& item : items) texts.push_back(py_repr(item));
  return texts;
}

std::string complex_part_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  std::string text = num::num_float_repr(x);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

std::string py_str_repr(std::string_view text) {
  bool has_single = text.find('\'') != std::string_view::npos;
  bool has_double = text.find('"') != std::string_view::npos;
  char quote = has_single && !has_double ? '"' : '\'';
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += quote;
  // Byte by byte: every escaped code point is ASCII, and the bytes of a multi-byte UTF-8 sequence
  // are all 0x80 or above, so they are copied whole. Unlike Python, non-ASCII code points are never
  // escaped, printable or not.
  for (char c : text) {
    auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c == quote) {
          out += '\\';
          out += c;
        } else if (b < 0x20 || b == 0x7f) {
          out += "\\x";
          out += kHex[b >> 4];
          out += kHex[b & 0xf];
        } else {
          out += c;
        }
    }
  }
  out += quote;
  return out;
}

std::string py_repr(const Value& v) {
  switch (v.kind()) {
    case ValueKind::None: return "None";
    case ValueKind::Bool: return v.flag() ? "True" : "False";
    case ValueKind::Int: return std::to_string(v.int_value());
    case ValueKind::BigInt: return int_text_or_bits(bigint_value(v));
    case ValueKind::Float: return num::num_float_repr(v.float_value());
    case ValueKind::Complex: return complex_text(v.re(), v.im());
    case ValueKind::Fraction: {
      auto [num, den] = fraction_parts(fraction_value(v));
      return "Fraction(" + num + ", " + den + ")";
    }
    case ValueKind::Str: return py_str_repr(str_view(v));
    case ValueKind::List: return list_repr(v);
    case ValueKind::Tuple: return tuple_repr(v);
    case ValueKind::Dict: return dict_repr(v);
    case ValueKind::Set: return set_repr(v);
    case ValueKind::Function: return "<function>";
    case ValueKind::Pattern:
    case ValueKind::Match:
    case ValueKind::Expr:
    case ValueKind::Poly:
    case ValueKind::Mpf: return object_repr(v);
  }
  return {};
}

std::string py_str(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Str: return std::string(str_view(v));
    case ValueKind::Fraction: {
      auto [num, den] = fraction_parts(fraction_value(v));
      if (den == "1") return num;
      return num + "/" + den;
    }
    default: return py_repr(v);
  }
}

PyResultOf<std::string> pyfmt_format_plain(const Value& v) {
  if (v.is(ValueKind::BigInt)) return bigint_decimal_text(bigint_value(v));
  return py_str(v);
}

}  // namespace qv::py
