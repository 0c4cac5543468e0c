// The unit reader: normalises the text, cuts it into tokens, and parses products, quotients and one
// power per factor into a Unit. A pure function of its argument; the first refusal ends the call.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "libm/libm.hpp"
#include "py/exact.hpp"
#include "unicode/unicode.hpp"
#include "units/unit_table.hpp"
#include "units/units.hpp"
#include "units/units_text.hpp"

namespace qv::units {
namespace {

using unicode::CodePoint;
using unicode::unicode_decode;
using unicode::unicode_is_white_space;

// Counted in code points: 60 passes, 61 is refused.
constexpr std::size_t kMaxUnitLength = 60;

constexpr char32_t kDegreeSign = 0x00B0;
constexpr char32_t kMicroSign = 0x00B5;
constexpr char32_t kGreekSmallMu = 0x03BC;
constexpr char32_t kGreekCapitalOmega = 0x03A9;

// Characters that normalisation rewrites before anything else looks at the text.
struct Replacement {
  char32_t from;
  std::string_view to;
};
constexpr Replacement kReplacements[] = {
    {0x00B2, "^2"},  // superscript two
    {0x00B3, "^3"},  // superscript three
    {0x00B7, "*"},   // middle dot
    {0x22C5, "*"},   // dot operator
    {0x2212, "-"},   // minus sign
};

std::string normalise(std::string_view text) {
  std::string mapped;
  mapped.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const CodePoint c = unicode_decode(text.substr(i));
    std::string_view out = text.substr(i, c.length);  // ill-formed bytes are copied as they are
    for (const Replacement& r : kReplacements) {
      if (r.from == c.value) out = r.to;
    }
    mapped += out;
    i += c.length;
  }
  std::string powered;
  powered.reserve(mapped.size());
  for (std::size_t i = 0; i < mapped.size();) {
    if (mapped.compare(i, 2, "**") == 0) {
      powered += '^';
      i += 2;
    } else {
      powered += mapped[i++];
    }
  }
  return std::string{trim_white_space(powered)};
}

bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

bool is_name_char(char32_t c) {
  return is_ascii_letter(c) || c == kDegreeSign || c == kMicroSign || c == kGreekSmallMu || c == kGreekCapitalOmega;
}

// What may not follow a lone "1" (10, 1.5, 1_000 and 1m are no "1" token). Among the characters
// outside ASCII only the name characters could scan after the "1" at all, so the Alphabetic property
// stands in for "letter or number": a Unicode number that is no letter stops the scan either way.
bool continues_number(char32_t c) {
  return is_ascii_letter(c) || is_ascii_digit(c) || c == '.' || c == '_' || (c >= 0x80 && unicode::unicode_is_alphabetic(c));
}

enum class TokenKind { Open, Close, Times, Divide, Percent, Name, One, Power };

struct Token {
  TokenKind kind;
  std::string_view text;  // a view into the normalised text
};

constexpr std::pair<char, TokenKind> kSingleCharTokens[] = {
    {'(', TokenKind::Open},   {')', TokenKind::Close},     {'*', TokenKind::Times},
    {'/', TokenKind::Divide}, {'%', TokenKind::Percent},
};

// The length of an exponent token that starts with the "^" at s[0], or 0 when none does: "^" then
// either -?digits(.digits)? or "(" ws -?digits ws ("/" ws digits)? ws ")".
std::size_t exponent_token_length(std::string_view s) {
  std::size_t i = 1;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < s.size() && is_ascii_digit(static_cast<unsigned char>(s[i]))) ++i;
    return i > start;
  };
  auto blanks = [&] {
    while (i < s.size()) {
      const CodePoint c = unicode_decode(s.substr(i));
      if (!unicode_is_white_space(c.value)) break;
      i += c.length;
    }
  };
  auto take = [&](char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  };
  if (take('(')) {
    blanks();
    take('-');
    if (!digits()) return 0;
    blanks();
    if (take('/')) {
      blanks();
      if (!digits()) return 0;
      blanks();
    }
    return take(')') ? i : 0;
  }
  take('-');
  if (!digits()) return 0;
  const std::size_t integral_end = i;
  if (take('.') && !digits()) i = integral_end;  // "^2." is the token "^2" and a stray "."
  return i;
}

// The tokens of a normalised text, or none when the scan stops.
std::optional<std::vector<Token>> scan(std::string_view s) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < s.size()) {
    const CodePoint c = unicode_decode(s.substr(i));
    if (unicode_is_white_space(c.value)) {
      i += c.length;
      continue;
    }
    bool single = false;
    for (const auto& [ch, kind] : kSingleCharTokens) {
      if (c.value == static_cast<char32_t>(ch)) {
        tokens.push_back({kind, s.substr(i, 1)});
        ++i;
        single = true;
        break;
      }
    }
    if (single) continue;
    if (is_name_char(c.value)) {
      const std::size_t start = i;
      i += c.length;
      while (i < s.size()) {
        const CodePoint next = unicode_decode(s.substr(i));
        if (!is_name_char(next.value)) break;
        i += next.length;
      }
      tokens.push_back({TokenKind::Name, s.substr(start, i - start)});
    } else if (c.value == '1') {
      if (i + 1 < s.size() && continues_number(unicode_decode(s.substr(i + 1)).value)) return std::nullopt;
      tokens.push_back({TokenKind::One, s.substr(i, 1)});
      ++i;
    } else if (c.value == '^') {
      const std::size_t length = exponent_token_length(s.substr(i));
      if (length == 0) return std::nullopt;
      tokens.push_back({TokenKind::Power, s.substr(i, length)});
      i += length;
    } else {
      return std::nullopt;
    }
  }
  return tokens;
}

// The Unit of a name, or none: the table first, then the names read apart, then a prefix in front of
// a prefixable table symbol. So min, cd, Pa and mol are never read as prefixed shorter names.
std::optional<Unit> lookup_name(std::string_view name) {
  if (const UnitTableEntry* entry = unit_table_find(name)) return Unit{entry->dim, entry->scale, 0.0};
  for (const SpecialUnit& special : special_units()) {
    if (special.name == name) return special.unit;
  }
  if (unicode::unicode_length(name) < 2) return std::nullopt;
  const std::size_t prefix_length = unicode_decode(name).length;
  for (const SiPrefix& prefix : si_prefixes()) {
    if (prefix.symbol != name.substr(0, prefix_length)) continue;
    const UnitTableEntry* entry = unit_table_find(name.substr(prefix_length));
    if (entry == nullptr || !entry->prefixable) return std::nullopt;
    return Unit{entry->dim, entry->scale * prefix.factor, 0.0};
  }
  return std::nullopt;
}

// p/q as the nearest 64-bit float, so that exponents with large parts convert without double rounding.
double exponent_to_double(Exponent p) {
  return (py::Rational(p.numerator) / py::Rational(p.denominator)).to_double();
}

// The text of an exponent token after its "^", without its parentheses and blanks: "^( -3 / 2 )"
// gives "-3/2".
std::string exponent_text(std::string_view token) {
  std::string out;
  for (std::size_t i = 1; i < token.size();) {
    const CodePoint c = unicode_decode(token.substr(i));
    if (c.value != '(' && c.value != ')' && !unicode_is_white_space(c.value)) out += token.substr(i, c.length);
    i += c.length;
  }
  return out;
}

using Parsed = std::expected<Unit, std::string>;

// Recursive descent over the token list; nesting is bounded by the 60-character limit.
class Parser {
 public:
  Parser(std::string_view received, std::span<const Token> tokens) : received_(received), tokens_(tokens) {}

  Parsed parse() {
    Parsed unit = expression();
    if (unit && pos_ != tokens_.size()) return not_a_unit();
    return unit;
  }

 private:
  std::unexpected<std::string> not_a_unit() const {
    return std::unexpected("not a unit: " + std::string{received_});
  }

  bool next_is(TokenKind kind) const { return pos_ < tokens_.size() && tokens_[pos_].kind == kind; }

  Parsed expression() {
    Parsed left = factor();
    if (!left) return left;
    while (next_is(TokenKind::Times) || next_is(TokenKind::Divide)) {
      const bool times = tokens_[pos_++].kind == TokenKind::Times;
      Parsed right = factor();
      if (!right) return right;
      if (left->offset != 0.0 || right->offset != 0.0) {
        return std::unexpected(std::string{"an offset unit cannot be combined with another unit"});
      }
      const std::optional<Dimension> dim =
          times ? dimension_multiply(left->dim, right->dim) : dimension_divide(left->dim, right->dim);
      if (!dim) return not_a_unit();  // an exponent left the 64-bit range
      left = Unit{*dim, times ? left->scale * right->scale : left->scale / right->scale, 0.0};
    }
    return left;
  }

  Parsed factor() {
    Parsed base = primary();
    if (!base || !next_is(TokenKind::Power)) return base;
    const std::optional<Exponent> p = parse_exponent(exponent_text(tokens_[pos_++].text));
    if (!p) return not_a_unit();
    if (base->offset != 0.0) return std::unexpected(std::string{"an offset unit cannot be raised to a power"});
    const std::optional<Dimension> dim = dimension_power(base->dim, *p);
    if (!dim) return not_a_unit();  // an exponent left the 64-bit range
    return Unit{*dim, libm::libm_pow(base->scale, exponent_to_double(*p)), 0.0};
  }

  Parsed primary() {
    if (pos_ == tokens_.size()) return not_a_unit();
    const Token& token = tokens_[pos_++];
    switch (token.kind) {
      case TokenKind::One:
        return Unit{};
      case TokenKind::Open: {
        Parsed inner = expression();
        if (!inner) return inner;
        if (!next_is(TokenKind::Close)) return std::unexpected(std::string{"unbalanced parenthesis"});
        ++pos_;
        return inner;  // the offset of a parenthesised Celsius stays
      }
      case TokenKind::Close:
      case TokenKind::Times:
      case TokenKind::Divide:
      case TokenKind::Power:
        return not_a_unit();
      case TokenKind::Name:
      case TokenKind::Percent:
        break;
    }
    if (std::optional<Unit> unit = lookup_name(token.text)) return *unit;
    return std::unexpected("unknown unit: " + std::string{token.text});
  }

  std::string_view received_;
  std::span<const Token> tokens_;
  std::size_t pos_ = 0;
};

}  // namespace

std::expected<Unit, std::string> units_parse(std::string_view text) {
  const std::string normalised = normalise(text);
  if (normalised.empty() || unicode::unicode_length(normalised) > kMaxUnitLength) {
    return std::unexpected(std::string{"empty or oversized unit"});
  }
  const std::optional<std::vector<Token>> tokens = scan(normalised);
  if (!tokens) return std::unexpected("not a unit: " + std::string{text});
  return Parser(text, *tokens).parse();
}

}  // namespace qv::units
