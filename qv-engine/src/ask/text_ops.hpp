// Shared operations on question tokens and value texts: the trimmed span of a question, the unit
// written after a number, bracketed lists of numbers, and the comparison of documented values.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/tokens.hpp"
#include "json/json.hpp"
#include "units/units.hpp"

namespace qv::ask {

// The half-open span left after the leading filler phrases and the closing ".?!" symbols.
std::pair<std::size_t, std::size_t> question_trim_span(std::span<const Token> tokens);

// A unit read after a value token: its text as written, the tokens it spans, and the unit.
struct UnitReading {
  std::string text;
  std::size_t span = 0;
  units::Unit unit;
};
// The longest unit of up to seven tokens right after token i.
std::optional<UnitReading> read_unit_after(std::span<const Token> tokens, std::size_t i);

// A bracketed list of numbers, lists of numbers, or lists of those (its outer brackets may also be
// parentheses or angle brackets, "<3, 4>" and "⟨3, 4⟩"): at most three levels and 2000 elements a
// level. Numbers keep JSON number texts. Besides JSON and the looser "[1, 2,]", the matrix text of
// the documented questions reads too: "[3 8; 4 6]" is [[3, 8], [4, 6]] and "[1 2 3]" is [1, 2, 3].
std::optional<json::JsonValue> read_group_value(std::string_view text);

// A list written in angle brackets ("<3, 4>", "⟨3, 4⟩") with square ones ("[3, 4]"), which is how
// the reader reads it everywhere, a documented question's own list included; any other text as it
// is.
std::string angle_list_in_brackets(std::string_view text);

// The float of a JSON number, NaN when it does not read.
double json_number_value(const json::JsonValue& value);

// Equal numbers (relative 1e-9, floor 1e-300) and equal lists of them; nothing else is equal.
bool values_equal(const json::JsonValue& a, const json::JsonValue& b);
bool numbers_close(double a, double b, double relative);

// The nesting depth of a list along first elements (an empty list counts one level).
std::size_t list_depth(const json::JsonValue& value);

// A JSON number for a finite float, null otherwise.
json::JsonValue json_float(double x);

// Whether the token at j leaves the number right before it whole: j is past the end or follows
// white space, or the token is a separator (",", ";", ")", "]", "}") or a closing mark (">", ":",
// a closing quotation mark), or it begins the sentence punctuation that closes the question (".",
// "?", "!", "?!", "..", also before closing quotation marks) or one sentence of it (a single ".",
// "?" or "!" before a blank). Otherwise the number is glued to what follows ("2^3", "0x10",
// "6..)", "2.. of", "1e5e", "1/2"), and is no number on its own.
bool ends_number(std::span<const Token> tokens, std::size_t j);

// The end of the text glued to the number at i (the position past it), and that text: the "2^3"
// of "(4, 5, 2^3)", which ends at the first token that would leave a number whole.
std::size_t glued_end(std::span<const Token> tokens, std::size_t i);
std::string glued_text(std::span<const Token> tokens, std::size_t i);

// The Unicode scalar values of the UTF-8 text, the first `most` of them at the most.
std::u32string scalar_values(std::string_view text, std::size_t most = std::u32string::npos);

// The superscript digits ¹ ² ³ ⁰ ⁴ … ⁹, by which a word takes a power as its own characters ("x³").
bool is_superscript_digit(char32_t c);

// A word that ends in marks it takes as its own characters ("x³", "Aᵀ"): the characters before the
// marks and the marks, or none unless the word has both.
struct MarkedWord {
  std::string base;
  std::u32string marks;
};
std::optional<MarkedWord> split_trailing_marks(std::string_view word, bool (*is_mark)(char32_t));

// The variable a question raises to a power ("x" of "x^3 - x" or of "x³"), or none.
std::optional<std::string> powered_variable(std::span<const Token> tokens);

// A polynomial written out in one variable from token `start` on ("2x^3 - 6x^2 + 2x - 1"): its
// coefficients, highest power first, a power it leaves out being 0, and the number of tokens it
// spans. None unless the variable is written at least once and the text is more than a lone
// first-degree term; powers are whole numbers up to 12, each written once.
struct WrittenPolynomial {
  std::vector<double> coefficients;
  std::size_t span = 0;
};
std::optional<WrittenPolynomial> read_written_polynomial(std::span<const Token> tokens, std::size_t start,
                                                         std::string_view variable);

}  // namespace qv::ask
