// The methods of a Str: translate, endswith, lstrip, rstrip, center, replace and the character-class
// predicates. Positions and widths count code points; the suffix test compares bytes. A Str is
// immutable, so every text result is a new Str.
#include <algorithm>
#include <vector>

#include "py/convert.hpp"
#include "py/methods.hpp"
#include "unicode/unicode.hpp"

namespace qv::py {
namespace {

using unicode::CodePoint;
using unicode::unicode_decode;
using unicode::unicode_decode_last;

PyResult fail(PyError error) { return std::unexpected(std::move(error)); }
PyError size_limit() { return unsupported_error(std::string(kBeyondSizeLimit)); }

std::vector<char32_t> code_points(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = unicode_decode(text.substr(at));
    out.push_back(c.value);
    at += c.length;
  }
  return out;
}

// The text without the leading (or trailing) characters for which `strip` holds.
template <class Pred>
std::string_view strip_start(std::string_view text, Pred strip) {
  while (!text.empty()) {
    const CodePoint c = unicode_decode(text);
    if (!strip(c.value)) break;
    text.remove_prefix(c.length);
  }
  return text;
}
template <class Pred>
std::string_view strip_end(std::string_view text, Pred strip) {
  while (!text.empty()) {
    const CodePoint c = unicode_decode_last(text);
    if (!strip(c.value)) break;
    text.remove_suffix(c.length);
  }
  return text;
}

// One character of translate: the table's first pair whose key equals the Int code point, read
// under a shared borrow that ends before the mapping is applied.
PyResultOf<std::optional<Value>> translation_of(const Value& table, char32_t c) {
  DictRecord& d = dict_record(table);
  SharedBorrow borrow(d);
  if (!borrow.ok()) return std::unexpected(internal_error());
  const Value key = Value::int64(c);
  for (const auto& [k, v] : d.items)
    if (py_eq(k, key)) return std::optional<Value>(v);
  return std::optional<Value>();
}

PyResult str_translate(const Value& receiver, std::string_view, std::span<const Value> args) {
  PyResult table = method_arg(args, 0, "translate");
  if (!table) return table;
  const std::string_view text = str_view(receiver);
  if (text.empty()) return make_str("");
  if (!table->is(ValueKind::Dict)) return fail(unsupported_operand("translate"));
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = unicode_decode(text.substr(at));
    auto mapped = translation_of(*table, c.value);
    if (!mapped) return fail(std::move(mapped.error()));
    if (!*mapped) {
      out += text.substr(at, c.length);  // unmapped bytes are kept as they were, ill-formed ones too
    } else if (const Value& to = **mapped; to.is(ValueKind::Int)) {
      if (!unicode::unicode_is_scalar(to.int_value())) return fail(value_error("chr() arg not in range"));
      unicode::unicode_append(out, static_cast<char32_t>(to.int_value()));
    } else if (to.is(ValueKind::Str)) {
      out += str_view(to);
    } else if (!to.is(ValueKind::None)) {
      // Bool and Float included, as Python refuses them; a BigInt is not an Int here either.
      return fail(type_error("character mapping must return integer, None or str"));
    }
    if (out.size() > kMaxBuildSize) return fail(size_limit());
    at += c.length;
  }
  return make_str(out);
}

PyResult str_endswith(const Value& receiver, std::string_view, std::span<const Value> args) {
  if (args.empty()) return fail(type_error("missing argument"));
  const std::string_view text = str_view(receiver);
  if (args[0].is(ValueKind::Tuple)) {
    // A non-Str element fails only when no element before it matched.
    for (const Value& suffix : tuple_items(args[0])) {
      if (!suffix.is(ValueKind::Str)) return fail(type_error("a str is required"));
      if (text.ends_with(str_view(suffix))) return Value::boolean(true);
    }
    return Value::boolean(false);
  }
  auto suffix = method_str_arg(args, 0);
  if (!suffix) return fail(std::move(suffix.error()));
  return Value::boolean(text.ends_with(*suffix));
}

// lstrip and rstrip: White_Space without an argument, else the argument's code points.
PyResult str_strip_side(const Value& receiver, std::span<const Value> args, bool from_start) {
  const std::string_view text = str_view(receiver);
  if (args.empty())
    return make_str(from_start ? strip_start(text, unicode::unicode_is_white_space) : str_trim_end(text));
  auto chars = method_str_arg(args, 0);
  if (!chars) return fail(std::move(chars.error()));
  const std::vector<char32_t> set = code_points(*chars);
  auto in_set = [&set](char32_t c) { return std::ranges::find(set, c) != set.end(); };
  return make_str(from_start ? strip_start(text, in_set) : strip_end(text, in_set));
}
PyResult str_lstrip(const Value& receiver, std::string_view, std::span<const Value> args) {
  return str_strip_side(receiver, args, true);
}
PyResult str_rstrip(const Value& receiver, std::string_view, std::span<const Value> args) {
  return str_strip_side(receiver, args, false);
}

PyResult str_center(const Value& receiver, std::string_view, std::span<const Value> args) {
  if (args.empty()) return fail(type_error("width"));
  auto width = py_as_i64(args[0]);  // Bool and Int; BigInt and other kinds fail as conversions do
  if (!width) return fail(std::move(width.error()));
  const std::string_view text = str_view(receiver);
  const auto n = static_cast<std::int64_t>(unicode::unicode_length(text));
  if (*width <= n) return make_str(text);
  const std::int64_t total = *width - n;
  if (static_cast<std::uint64_t>(total) > kMaxBuildSize - text.size()) return fail(size_limit());
  // Python's split of the padding: with an odd total the extra space goes left for an odd width.
  const std::int64_t left = total / 2 + (total & *width & 1);
  std::string out(static_cast<std::size_t>(left), ' ');
  out += text;
  out.append(static_cast<std::size_t>(total - left), ' ');
  return make_str(out);
}

PyResult str_replace(const Value& receiver, std::string_view, std::span<const Value> args) {
  auto old_text = method_str_arg(args, 0);
  if (!old_text) return fail(std::move(old_text.error()));
  auto new_text = method_str_arg(args, 1);
  if (!new_text) return fail(std::move(new_text.error()));
  const std::string_view text = str_view(receiver);
  const std::string_view from = *old_text, to = *new_text;
  // Counted first so that a result past the size limit fails before anything is built.
  std::size_t count = 0;
  if (from.empty()) {
    count = unicode::unicode_length(text) + 1;
  } else {
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, at + from.size()))
      ++count;
  }
  if (to.size() > from.size() && count > 0 && (to.size() - from.size()) > (kMaxBuildSize - text.size()) / count)
    return fail(size_limit());
  std::string out;
  out.reserve(text.size() + count * to.size());
  if (from.empty()) {
    // The empty text matches before every character and at the end.
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t length = unicode_decode(text.substr(at)).length;
      out += to;
      out += text.substr(at, length);
      at += length;
    }
    out += to;
    return make_str(out);
  }
  std::size_t start = 0;
  for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
    out += text.substr(start, at - start);
    out += to;
    start = at + from.size();
  }
  out += text.substr(start);
  return make_str(out);
}

// ---- predicates -------------------------------------------------------------------------------

template <class Pred>
bool all_code_points(std::string_view text, Pred pred) {
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint c = unicode_decode(text.substr(at));
    if (!pred(c.value)) return false;
    at += c.length;
  }
  return true;
}
template <class Pred>
bool any_code_point(std::string_view text, Pred pred) {
  return !all_code_points(text, [&pred](char32_t c) { return !pred(c); });
}

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

PyResult str_isdigit(const Value& receiver, std::string_view, std::span<const Value>) {
  const std::string_view text = str_view(receiver);
  return Value::boolean(!text.empty() && all_code_points(text, is_ascii_digit));
}
PyResult str_isascii(const Value& receiver, std::string_view, std::span<const Value>) {
  const std::string_view text = str_view(receiver);
  return Value::boolean(std::ranges::all_of(text, [](char b) { return static_cast<unsigned char>(b) < 0x80; }));
}
PyResult str_isalpha(const Value& receiver, std::string_view, std::span<const Value>) {
  const std::string_view text = str_view(receiver);
  return Value::boolean(!text.empty() && all_code_points(text, unicode::unicode_is_alphabetic));
}
// isupper and islower ask for an alphabetic character where Python asks for a cased one, so a text
// of uncased letters (a CJK ideograph) is both.
PyResult str_isupper(const Value& receiver, std::string_view, std::span<const Value>) {
  const std::string_view text = str_view(receiver);
  return Value::boolean(any_code_point(text, unicode::unicode_is_alphabetic) &&
                        !any_code_point(text, unicode::unicode_is_lowercase));
}
PyResult str_islower(const Value& receiver, std::string_view, std::span<const Value>) {
  const std::string_view text = str_view(receiver);
  return Value::boolean(any_code_point(text, unicode::unicode_is_alphabetic) &&
                        !any_code_point(text, unicode::unicode_is_uppercase));
}
PyResult str_isspace(const Value& receiver, std::string_view, std::span<const Value>) {
  const std::string_view text = str_view(receiver);
  return Value::boolean(!text.empty() && all_code_points(text, unicode::unicode_is_white_space));
}

using StrBody = PyResult (*)(const Value&, std::string_view, std::span<const Value>);
constexpr MethodEntry<StrBody> kStrMethods[] = {
    {"translate", str_translate}, {"endswith", str_endswith}, {"lstrip", str_lstrip},
    {"rstrip", str_rstrip},       {"center", str_center},     {"replace", str_replace},
    {"isdigit", str_isdigit},     {"isascii", str_isascii},   {"isalpha", str_isalpha},
    {"isupper", str_isupper},     {"islower", str_islower},   {"isspace", str_isspace},
};

}  // namespace

std::string_view str_trim_end(std::string_view text) { return strip_end(text, unicode::unicode_is_white_space); }

PyResult str_method(const Value& receiver, std::string_view name, std::span<const Value> args) {
  if (StrBody body = find_method(kStrMethods, name)) return body(receiver, name, args);
  return fail(unknown_method(ValueKind::Str, name));
}

}  // namespace qv::py
