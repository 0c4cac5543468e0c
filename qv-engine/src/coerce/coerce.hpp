// Input coercion: one input value of a request read by its declared type ("text", "choice",
// "integer", "boolean", "vector", "matrix", "edges") into the TypedInput its procedure receives, or
// the one sentence that says why it does not fit. Pure functions: no state, nothing written.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "coerce/input_spec.hpp"
#include "coerce/input_value.hpp"
#include "py/typed_input.hpp"

namespace qv::coerce {

using CoerceResult = std::expected<py::TypedInput, CoerceRefusal>;

// The most entries a matrix input may have; more are refused ("{symbol}: allows at most 250000
// entries, got {count}") once counted, before any entry is read. The capabilities with no size
// limit of their own (sum, difference, scalar multiple, transpose, trace) do a few operations per
// entry, so at this size a request stays well under a second and 200 MB; every other matrix input
// has a limit of its own far below it (at most 50 x 50).
inline constexpr std::size_t kMatrixEntriesMax = 250'000;
// A vector input takes the same limit, with the same refusal, counted on its text or its JSON list
// before any entry is read; the vectors with a limit of their own stay far below it (at most 1000).
inline constexpr std::size_t kVectorEntriesMax = kMatrixEntriesMax;

// Reads `value` by spec.type; neither argument is changed. Never Float (the solve driver makes
// Float itself for number inputs).
CoerceResult coerce_input(const InputSpec& spec, const InputValue& value);

// One finite number: Int and Float as they are; Text (and a JSON string) with the minus sign
// U+2212 as "-" and every "," removed, read as a Python float literal; a JSON number by its text.
// Otherwise "{symbol}: {repr} is not a number", "{symbol}: expected a number, got True" for a
// boolean, and "{symbol}: {repr} is not a finite number" for infinities and NaN.
std::expected<double, std::string> coerce_number(InputRef value, std::string_view symbol);

// Whether a number's text has a digit other than 0 before its exponent: such a number is not zero,
// so a float of 0 for it means it lies below the floats ("1e-400"), while "0.0", "-0" and "0e5" are
// zero.
bool written_nonzero(std::string_view text);

// The repr as a message names it: whole up to 48 bytes, else its first 24 and last 16 bytes (cut
// between code points) around an ellipsis, so that its sign, first digits and exponent stay.
std::string named_input(std::string_view repr);

// The refusal of a number written as `text` (shown as `repr`) whose float `x` is 0 though the text
// is not zero: "{symbol}: {repr} is smaller than the smallest number this program can represent
// (about 5e-324)", worded as the answers out of range are, beside the refusal of one beyond the
// largest float (beyond_floats_refusal). Every typed number is read through it, so no input
// below the floats is taken for 0; a repr longer than 48 bytes is named by named_input.
std::optional<std::string> below_floats_refusal(std::string_view symbol, std::string_view repr, std::string_view text,
                                                double x);

// The refusal of a number written with digits as `text` whose float `x` is infinite: "{symbol}:
// {repr} is larger than the largest number this program can represent (about 1.8e308)". Nothing for
// a finite x, or for "inf" and "nan", which are no finite number ("... is not a finite number").
std::optional<std::string> beyond_floats_refusal(std::string_view symbol, std::string_view repr, std::string_view text,
                                                 double x);

// The items of a JSON list (numbers as Int when their text is a 64-bit integer, else Float, NaN
// when not finite; strings as Text; the rest stay Json, pointing into `value`) or the keys of a
// JSON object as Text; none for any other value. The row borrows from `value`.
std::optional<std::vector<RowItem>> coerce_json_row(InputRef value);

// The number tokens of a text: trimmed, one enclosing "[" "]" pair removed, cut at every Unicode
// White_Space character, "," and ";", empty pieces dropped. The tokens point into `text`.
std::vector<std::string_view> split_number_tokens(std::string_view text);

}  // namespace qv::coerce
