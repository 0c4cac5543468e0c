// The trimmed span, the unit reader, the list reader and the value comparisons. The list reader
// accepts strict JSON first, then the looser written form "[1, 2,]" (numbers as "+1", "1.", ".5",
// a trailing comma), then the matrix text "[1 2; 3 4]", so both the pack and a user's typing read
// alike.
#include "ask/text_ops.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "ask/role_table.hpp"
#include "num/float_text.hpp"
#include "num/parse_float.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

// The limit holds for each list on its own: a matrix may have 2000 rows of 2000 numbers, but a row
// of 2001 refuses the whole value.
constexpr std::size_t kMaxListElements = 2000;

// Compares the whole text of a token, not one char, since "°" takes more than one byte in UTF-8.
bool is_unit_character(std::string_view text) {
  static constexpr std::array<std::string_view, 8> kUnitCharacters = {"/", "^", "*", "(", ")", "°", "%", "-"};
  return std::ranges::find(kUnitCharacters, text) != kUnitCharacters.end();
}

// A recursive reader over decoded characters. All levels of nesting advance the same position, and
// a failure does not put it back, so a parser that returned none must not be used again.
struct ListParser {
  std::u32string_view chars;
  std::size_t pos = 0;

  void skip_white_space() {
    while (pos < chars.size() && unicode::unicode_is_white_space(chars[pos])) ++pos;
  }

  static bool number_char(char32_t c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
  }

  // Takes the longest run of number characters and leaves it to the float parser to say whether
  // the run is one number. Text that is already a JSON number is kept as written, digits and all;
  // only a looser form such as "+1" or ".5" is written anew from the parsed value.
  std::optional<json::JsonValue> number() {
    std::string run;
    while (pos < chars.size() && number_char(chars[pos])) run += static_cast<char>(chars[pos++]);
    if (run.empty()) return std::nullopt;
    const std::optional<double> value = num::coerce_parse_float(run);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    if (!json::json_is_number_text(run)) run = num::num_json_float_text(*value);
    return json::JsonValue::number(std::move(run));
  }

  // Reads one list from its "[" to just past its "]", and leaves whatever follows for the caller
  // to check. The outermost list has depth 0, so four levels can be read here, though
  // read_group_value accepts only three.
  std::optional<json::JsonValue> list(std::size_t depth) {
    if (depth > 3 || pos >= chars.size() || chars[pos] != '[') return std::nullopt;
    ++pos;
    std::vector<json::JsonValue> items;
    skip_white_space();
    if (pos >= chars.size()) return std::nullopt;
    if (chars[pos] == ']') {
      ++pos;
      return json::JsonValue::array();
    }
    while (true) {
      // The position is inside the text here on every pass, as both ways into the loop body have
      // checked it. An item must follow, so "[,]" and "[1,,2]" fail on an empty number run.
      std::optional<json::JsonValue> item = chars[pos] == '[' ? list(depth + 1) : number();
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      if (items.size() > kMaxListElements) return std::nullopt;
      skip_white_space();
      if (pos >= chars.size()) return std::nullopt;
      if (chars[pos] == ']') break;
      if (chars[pos] != ',') return std::nullopt;
      ++pos;
      skip_white_space();
      if (pos >= chars.size()) return std::nullopt;
      // A "]" straight after a comma ends the list, which is what lets the trailing comma through.
      if (chars[pos] == ']') break;
    }
    ++pos;
    return json::JsonValue::array(std::move(items));
  }
};

// The matrix text of the pack's documented questions, "[3 8; 4 6]": rows between ";", numbers
// between blanks (or commas); without ";" it is one flat list ("[1 2 3]"). No bracket inside.
std::optional<json::JsonValue> matrix_text_parse(std::string_view text) {
  // The length is tested first, so that a lone "[" or an empty text never reaches the substring
  // below.
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  const std::string_view inside = text.substr(1, text.size() - 2);
  if (inside.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  const auto row_of = [](std::string_view row) -> std::optional<json::JsonValue> {
    std::vector<json::JsonValue> numbers;
    std::string piece;
    // Ends the number being collected. An empty piece is no error, so several blanks, or a comma
    // and a blank, separate two numbers just as one blank does.
    const auto flush = [&]() {
      if (piece.empty()) return true;
      const std::optional<double> value = num::coerce_parse_float(piece);
      // The character test refuses a piece the float parser might take in a form other than plain
      // decimal digits, such as a word.
      if (!value || !std::isfinite(*value) || piece.find_first_not_of("0123456789+-.eE") != std::string::npos) return false;
      numbers.push_back(json::json_is_number_text(piece) ? json::JsonValue::number(piece)
                                                         : json::JsonValue::number(num::num_json_float_text(*value)));
      piece.clear();
      return numbers.size() <= kMaxListElements;
    };
    for (char c : row) {
      if (c == ' ' || c == '\t' || c == ',') {
        if (!flush()) return std::nullopt;
      } else {
        piece += c;
      }
    }
    // The last number of a row has no separator after it, so it is flushed here. A row without a
    // number refuses the whole text.
    if (!flush() || numbers.empty()) return std::nullopt;
    return json::JsonValue::array(std::move(numbers));
  };
  if (inside.find(';') == std::string_view::npos) return row_of(inside);
  std::vector<json::JsonValue> rows;
  // Rows are not compared in length: "[1 2; 3]" gives a row of two numbers and a row of one.
  for (std::string_view row : split_at_char(inside, ';')) {
    auto read = row_of(row);
    if (!read || rows.size() == kMaxListElements) return std::nullopt;
    rows.push_back(std::move(*read));
  }
  return json::JsonValue::array(std::move(rows));
}

// Called with depth 0 for the items of the outer list, so a list may stand inside a list inside
// the outer one, but no deeper: "[[[1]]]" passes and "[[[[1]]]]" does not. A string, a boolean or
// an object that strict JSON let in is refused here.
bool list_element_ok(std::size_t depth, const json::JsonValue& value) {
  if (value.is_number()) return true;
  if (!value.is_array() || depth + 1 > 2 || value.items().size() > kMaxListElements) return false;
  return std::ranges::all_of(value.items(), [&](const json::JsonValue& item) { return list_element_ok(depth + 1, item); });
}

}  // namespace

// Returns a half-open span. Openers are taken off one after another until a pass finds none, so
// stacked phrases all go; a question of nothing but sentence signs gives an empty span.
std::pair<std::size_t, std::size_t> question_trim_span(std::span<const Token> tokens) {
  std::size_t start = 0;
  for (bool matched = true; matched;) {
    matched = false;
    // The role table's filler phrases: "List" asks like "Give", and the openers of a yes/no question
    // ("Test whether", "Check whether") say nothing the documented question does not, so one
    // documented wording serves them all.
    for (const Tokens& phrase : class_phrases(WordClass::Filler)) {
      const std::size_t k = phrase.size();
      // A phrase that would use up all the remaining tokens is not taken, so that stripping
      // openers leaves at least one token.
      if (tokens.size() - start <= k) continue;
      if (phrase_matches(phrase, tokens, start)) {
        start += k;
        matched = true;
        break;
      }
    }
    // A phrase that asks without a question verb asks as "Find" does ("Show me", "I'd like to
    // know", "Would you mind computing").
    if (const std::size_t end = matched ? 0 : asking_phrase_end(tokens, start); end > start && end < tokens.size()) {
      start = end;
      matched = true;
    }
  }
  std::size_t end = tokens.size();
  while (end > start && is_sentence_sign(tokens[end - 1])) --end;
  return {start, end};
}

// Reads the unit written after the number at token i, trying up to seven tokens and keeping the
// longest run that parses. After "9.81 m/s^2" the text grows through "m", "m/s" and "m/s^2", and
// each one that parses replaces the one before. The reading also holds how many tokens it covers.
std::optional<UnitReading> read_unit_after(std::span<const Token> tokens, std::size_t i) {
  std::optional<UnitReading> best;
  std::string text;
  for (std::size_t m = 1; m <= 7 && i + m < tokens.size(); ++m) {
    const Token& token = tokens[i + m];
    // Only the first token may stand apart from the number: "5 m/s" is read on, while "5 m / s"
    // stops after "m".
    if (m >= 2 && token.after_space) break;
    bool accepted = false;
    switch (token.kind) {
      case TokenKind::Group: accepted = false; break;
      case TokenKind::Symbol:
        accepted = is_unit_character(token.text) && (m > 1 || token.text == "%" || token.text == "°");
        break;
      // A number can only continue a unit, as the exponent in "m^2"; directly after the value it
      // is another number.
      case TokenKind::Number: accepted = m > 1; break;
      case TokenKind::Word: accepted = true; break;
    }
    if (!accepted) break;
    text += token.text;
    // A text ending in an operator or an open bracket is not yet a unit, so it is extended before
    // it is parsed.
    if (text.ends_with("(") || text.ends_with("*") || text.ends_with("-") || text.ends_with("/") || text.ends_with("^"))
      continue;
    if (auto unit = units::units_parse(text)) best = UnitReading{text, m, *unit};
  }
  return best;
}

// Swaps the outer angle brackets for square ones so that the list readers can take the text; any
// other text comes back unchanged.
std::string angle_list_in_brackets(std::string_view text) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 2> kAngleBrackets = {
      {{"<", ">"}, {"⟨", "⟩"}}};
  for (const auto& [open, close] : kAngleBrackets)
    if (text.size() >= open.size() + close.size() && text.starts_with(open) && text.ends_with(close))
      return "[" + std::string(text.substr(open.size(), text.size() - open.size() - close.size())) + "]";
  return std::string(text);
}

// Turns the text of a bracketed group into a list of numbers, or none. Round brackets are read as
// square ones, so "(1, 2)" is the list [1, 2]. An empty list is accepted.
std::optional<json::JsonValue> read_group_value(std::string_view text) {
  std::string trimmed = angle_list_in_brackets(unicode::unicode_trim_white_space(text));
  if (trimmed.size() > 1 && trimmed.front() == '(' && trimmed.back() == ')') {
    trimmed.front() = '[';
    trimmed.back() = ']';
  }
  std::optional<json::JsonValue> value;
  if (auto parsed = json::json_parse(trimmed)) {
    value = std::move(*parsed);
  } else {
    const std::u32string chars = scalar_values(trimmed);
    // The parser only views these characters, so they must outlive it.
    ListParser parser{chars};
    value = parser.list(0);
    // A list followed by more text is not a value: the reader must have used every character.
    if (value && parser.pos != chars.size()) value.reset();
    if (!value) value = matrix_text_parse(trimmed);
  }
  if (!value || !value->is_array() || value->items().size() > kMaxListElements) return std::nullopt;
  for (const json::JsonValue& item : value->items())
    if (!list_element_ok(0, item)) return std::nullopt;
  return value;
}

// A value that is no number gives NaN, which equals nothing, not even itself, so comparisons with
// it fail without a check of their own.
double json_number_value(const json::JsonValue& value) {
  if (!value.is_number()) return std::nan("");
  return num::coerce_parse_float(value.number_text()).value_or(std::nan(""));
}

// The tolerance scales with the larger magnitude: at 1e-9, 1000000 and 1000000.0005 are close
// (0.0005 against 0.001), but 0 and 1e-12 are not.
bool numbers_close(double a, double b, double relative) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  return std::fabs(a - b) <= std::max({std::fabs(a), std::fabs(b), 1e-300}) * relative;
}

// Lists must agree in shape and, number by number, within 1e-9 relative. Values of other kinds are
// unequal even when identical, and a number never equals a list holding it.
bool values_equal(const json::JsonValue& a, const json::JsonValue& b) {
  if (a.is_array() && b.is_array()) {
    if (a.items().size() != b.items().size()) return false;
    for (std::size_t i = 0; i < a.items().size(); ++i)
      if (!values_equal(a.items()[i], b.items()[i])) return false;
    return true;
  }
  if (a.is_number() && b.is_number()) return numbers_close(json_number_value(a), json_number_value(b), 1e-9);
  return false;
}

// Follows first items only: 5 has depth 0, "[]" 1 and "[[4, 2], [2, 3]]" 2. The stop at an empty
// list keeps front() from being called on it.
std::size_t list_depth(const json::JsonValue& value) {
  std::size_t depth = 0;
  for (const json::JsonValue* v = &value; v->is_array(); v = &v->items().front()) {
    ++depth;
    if (v->items().empty()) break;
  }
  return depth;
}

// JSON has no way to write an infinity or NaN, so these become a default value rather than a
// number.
json::JsonValue json_float(double x) {
  if (!std::isfinite(x)) return json::JsonValue();
  return json::JsonValue::number(num::num_json_float_text(x));
}

namespace {

bool is_separator(const Token& token) {
  return token.is_symbol(",") || token.is_symbol(";") || token.is_symbol(")") || token.is_symbol("]") ||
         token.is_symbol("}");
}

// Marks that close what a number stands in, whatever follows them: an angle bracket ("<t, 2>",
// which is no list of numbers), the colon of "y = 1, 0, 1: what ...", and closing quotation marks.
bool is_closing_mark(const Token& token) {
  return token.is_symbol(">") || token.is_symbol(":") || token.is_symbol("'") || token.is_symbol("\"");
}

}  // namespace

std::u32string scalar_values(std::string_view text, std::size_t most) {
  std::u32string chars;
  while (!text.empty() && chars.size() < most) {
    const unicode::CodePoint cp = unicode::unicode_decode(text);
    chars.push_back(cp.value);
    text.remove_prefix(cp.length);
  }
  return chars;
}

// Unicode places superscript 1, 2 and 3 apart from 0 and 4 to 9, and the code points between 0 and
// 4 are not digits, hence the separate tests.
bool is_superscript_digit(char32_t c) {
  return c == 0x00B9 || c == 0x00B2 || c == 0x00B3 || c == 0x2070 || (c >= 0x2074 && c <= 0x2079);
}

// Splits "x³" into "x" and "³". A word with no marks at its end, or of marks alone, gives none.
std::optional<MarkedWord> split_trailing_marks(std::string_view word, bool (*is_mark)(char32_t)) {
  const std::u32string chars = scalar_values(word);
  std::size_t base = chars.size();
  while (base > 0 && is_mark(chars[base - 1])) --base;
  if (base == 0 || base == chars.size()) return std::nullopt;
  MarkedWord marked;
  for (std::size_t c = 0; c < base; ++c) unicode::unicode_append(marked.base, chars[c]);
  marked.marks = chars.substr(base);
  return marked;
}

// Whether a number ends before token j. One sentence sign ends it when a space follows ("0.5.
// Then"), and a run of signs does when it closes the text. A glued letter, or two signs before
// further words, does not.
bool ends_number(std::span<const Token> tokens, std::size_t j) {
  if (j >= tokens.size() || tokens[j].after_space || is_separator(tokens[j]) || is_closing_mark(tokens[j])) return true;
  std::size_t k = j;
  while (k < tokens.size() && is_sentence_sign(tokens[k]) && (k == j || !tokens[k].after_space)) ++k;
  // A quotation closed after the sentence ("... at 0.5?\"") still closes it.
  std::size_t quoted = k;
  while (quoted < tokens.size() && k > j && !tokens[quoted].after_space && is_closing_mark(tokens[quoted])) ++quoted;
  if (quoted == tokens.size()) return k > j;
  return k == j + 1 && tokens[quoted].after_space;
}

// Returns the index after the last token glued to the number at i. For "6.. of" the second sign
// alone would count as an end, so the run test carries the index past it, to "of". The loop stops
// at the latest at the end of the tokens.
std::size_t glued_end(std::span<const Token> tokens, std::size_t i) {
  // A run of marks glued to the number is its tail whole ("6.." of "6.. of", not "6.").
  const auto inside_run = [&](std::size_t k) {
    return k < tokens.size() && !tokens[k].after_space && is_sentence_sign(tokens[k]) &&
           is_sentence_sign(tokens[k - 1]);
  };
  std::size_t k = i + 1;
  if (ends_number(tokens, k)) return k;
  while (!ends_number(tokens, k) || inside_run(k)) ++k;
  return k;
}

std::string glued_text(std::span<const Token> tokens, std::size_t i) {
  std::string text;
  for (std::size_t k = i; k < glued_end(tokens, i); ++k) text += tokens[k].text;
  return text;
}

// Finds the first word written with a power, "x^2" or "x³", and gives its name in the case it was
// typed. Words without a power before it are passed over.
std::optional<std::string> powered_variable(std::span<const Token> tokens) {
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    if (!tokens[t].is_word()) continue;
    if (t + 2 < tokens.size() && tokens[t + 1].is_symbol("^") && tokens[t + 2].kind == TokenKind::Number)
      return tokens[t].text;
    // "x³": the word takes the superscript digits as its own characters.
    if (auto marked = split_trailing_marks(tokens[t].text, is_superscript_digit)) return std::move(marked->base);
  }
  return std::nullopt;
}

// Reads signed terms from start and returns the coefficients from the highest power down, with the
// number of tokens covered. "x^2 - 3x + 2" gives 1, -3, 2, and "x^3 - 1" gives 1, 0, 0, -1.
std::optional<WrittenPolynomial> read_written_polynomial(std::span<const Token> tokens, std::size_t start,
                                                         std::string_view variable) {
  constexpr int kHighestPower = 12;
  // An empty slot means the power was not written, which a written coefficient of 0 must not be
  // mistaken for.
  std::vector<std::optional<double>> by_power(kHighestPower + 1);
  std::size_t at = start;
  std::size_t end = start;
  std::size_t terms = 0;
  int highest = -1;
  bool variable_written = false;
  while (at < tokens.size()) {
    double sign = 1.0;
    // The first term may go without a sign; a later one needs it, so the polynomial ends at the
    // first token that is neither "+" nor "-".
    const bool signed_term = tokens[at].is_symbol("+") || tokens[at].is_symbol("-");
    if (signed_term) {
      sign = tokens[at].is_symbol("-") ? -1.0 : 1.0;
      ++at;
    } else if (terms > 0) {
      break;
    }
    double coefficient = 1.0;
    bool written = false;
    if (at < tokens.size() && tokens[at].kind == TokenKind::Number && std::isfinite(tokens[at].number)) {
      coefficient = tokens[at].number;
      written = true;
      ++at;
    }
    int power = 0;
    if (at < tokens.size() && tokens[at].is_word() && tokens[at].text == variable) {
      power = 1;
      written = true;
      variable_written = true;
      ++at;
      if (at + 1 < tokens.size() && tokens[at].is_symbol("^") && tokens[at + 1].kind == TokenKind::Number) {
        const double exponent = tokens[at + 1].number;
        // A negative, fractional or too high exponent refuses the whole text instead of ending the
        // polynomial early. The negated form also catches NaN.
        if (!(exponent >= 0.0 && exponent <= kHighestPower && exponent == std::trunc(exponent))) return std::nullopt;
        power = static_cast<int>(exponent);
        at += 2;
      }
    }
    if (!written) break;  // a sign with no term after it ends the polynomial before the sign
    // Like terms are not added up: "x + 2x" is refused.
    if (by_power[static_cast<std::size_t>(power)]) return std::nullopt;
    by_power[static_cast<std::size_t>(power)] = sign * coefficient;
    highest = std::max(highest, power);
    ++terms;
    // Moves only after a complete term, so a sign left dangling stays outside the span.
    end = at;
  }
  // A bare number, "x" or "3x" is too little to be a polynomial; "x + 1" passes by its two terms
  // and "x^2" by its power.
  if (!variable_written || (terms < 2 && highest < 2)) return std::nullopt;
  WrittenPolynomial polynomial;
  for (int p = highest; p >= 0; --p) polynomial.coefficients.push_back(by_power[static_cast<std::size_t>(p)].value_or(0.0));
  polynomial.span = end - start;
  return polynomial;
}

}  // namespace qv::ask
