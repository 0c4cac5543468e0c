// The tokeniser, the stop words, the word stem and the content words. The tokeniser works on the
// normalised text as a list of scalar values, so every look-ahead is by character, never by byte.
#include "ask/tokens.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "num/parse_float.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

// The declared size must match the number of entries: a larger one would pad the array with empty
// views, which would then count as stop words. "whats" is listed beside "what's" because
// content_words looks words up after removing apostrophes.
constexpr std::array<std::string_view, 110> kStopWords = {
    "a",        "an",     "the",      "of",      "in",      "on",      "at",     "to",      "for",    "and",
    "or",       "is",     "are",      "was",     "were",    "be",      "been",   "by",      "with",   "from",
    "as",       "that",   "this",     "these",   "those",   "it",      "its",    "what",    "which",  "who",
    "whom",     "find",   "compute",  "calculate", "determine", "given", "give",  "using",   "use",    "how",
    "does",     "do",     "if",       "when",    "where",   "there",   "then",   "than",    "into",   "per",
    "has",      "have",   "had",      "will",    "would",   "can",     "could",  "should",  "must",   "we",
    "you",      "your",   "our",      "i",       "me",      "my",      "they",   "their",   "he",     "she",
    "his",      "her",    "them",     "so",      "such",    "each",    "any",    "all",     "some",   "about",
    "after",    "before", "over",     "under",   "between", "through", "during", "out",     "up",     "down",
    "off",      "not",    "no",       "only",    "also",    "very",    "just",   "please",  "evaluate", "obtain",
    "get",      "whats",  "what's",   "let",     "suppose", "assume",  "consider", "value", "result", "answer",
};

// Built once on the first call and shared afterwards; the transparent hash of WordSet lets lookups
// take a string_view without building a string.
const WordSet& stop_word_set() {
  static const WordSet set = [] {
    WordSet words;
    for (std::string_view word : kStopWords) words.emplace(word);
    return words;
  }();
  return set;
}

using Chars = std::vector<char32_t>;

bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }
bool is_ascii_letter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_letter(char32_t c) { return is_ascii_letter(c) || (c >= 0x80 && unicode::unicode_is_alphabetic(c)); }

// A times sign the question types in another form than "*", at its place in the normalised text.
struct TypedSign {
  // An index into the normalised characters, not into the question: "≤" grows to two characters,
  // so in "a ≤ b × c" the cross is character 6 of the question but 7 here.
  std::size_t at;
  char32_t sign;
};

// The first 2000 characters with the typographic characters written plainly; `typed` gets the
// times signs written as "*" ("×", "·", "⋅"), which a cross and a dot product tell apart.
Chars normalise(std::string_view text, std::vector<TypedSign>& typed) {
  Chars out;
  std::size_t read = 0;
  // The limit counts characters read, so the output can be longer than the limit where "≤" and "≥"
  // are expanded.
  while (!text.empty() && read < kMaxQuestionCharacters) {
    const unicode::CodePoint cp = unicode::unicode_decode(text);
    text.remove_prefix(cp.length);
    ++read;
    switch (cp.value) {
      case 0x00A0: out.push_back(' '); break;
      case 0x00B7: case 0x00D7: case 0x22C5:
        // Recorded before the "*" is appended, while out.size() is still the index that "*" will
        // get; tokenize finds the sign by that index.
        typed.push_back({out.size(), cp.value});
        out.push_back('*');
        break;
      case 0x2212: case 0x2013: case 0x2014: out.push_back('-'); break;
      case 0x2018: case 0x2019: out.push_back('\''); break;
      case 0x201C: case 0x201D: out.push_back('"'); break;
      case 0x2264: out.push_back('<'); out.push_back('='); break;
      case 0x2265: out.push_back('>'); out.push_back('='); break;
      default: out.push_back(cp.value);
    }
  }
  return out;
}

std::string utf8(const Chars& chars, std::size_t from, std::size_t to) {
  std::string s;
  for (std::size_t i = from; i < to; ++i) unicode::unicode_append(s, chars[i]);
  return s;
}

Token make_token(std::string text, TokenKind kind, bool after_space) {
  Token token;
  // The lower-case form is taken first, because the next line moves text away.
  token.lower = unicode::unicode_to_lower(text);
  token.text = std::move(text);
  token.kind = kind;
  token.after_space = after_space;
  return token;
}

// A piece of a number list in parentheses or angle brackets: digits and "+-.eE" only, at least one digit, a whole float.
std::optional<double> list_piece_number(std::string_view piece) {
  if (piece.empty()) return std::nullopt;
  // The character filter keeps words such as "inf" and "nan" from reaching the float parser, and
  // the digit flag rejects pieces like "-" or "e". A piece such as "1-2" passes both, so the parse
  // decides on it.
  bool digit = false;
  for (char c : piece) {
    if (c >= '0' && c <= '9') digit = true;
    else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return std::nullopt;
  }
  if (!digit) return std::nullopt;
  return num::coerce_parse_float(piece);
}

// The brackets of a comma list of numbers that is one Group: parentheses hold at least two numbers,
// so that "(3)" stays a parenthesis; the angle brackets of a vector ("<3, 4>", "⟨3, 4⟩") hold one
// or more.
struct ListBrackets {
  char32_t open;
  char32_t close;
  std::size_t least;
};
constexpr std::array<ListBrackets, 3> kListBrackets = {{{U'(', U')', 2}, {U'<', U'>', 1}, {U'⟨', U'⟩', 1}}};

// An opening bracket of kListBrackets at j: a Group of its least to 2000 numbers up to the first
// closing bracket with no opening one before it, else nothing. The Group is the list rebuilt with
// its own brackets, each number as written.
std::optional<std::pair<Token, std::size_t>> number_list_group(const Chars& chars, std::size_t j, bool after_space) {
  const auto brackets = std::ranges::find(kListBrackets, chars[j], &ListBrackets::open);
  if (brackets == kListBrackets.end()) return std::nullopt;
  std::size_t k = j + 1;
  while (k < chars.size() && chars[k] != brackets->open && chars[k] != brackets->close) ++k;
  // An inner opening bracket also stops the scan and gives up the outer list. In "(1, (2, 3))" the
  // first "(" becomes a Symbol, and the later attempt at the second "(" yields the Group "(2, 3)".
  if (k >= chars.size() || chars[k] != brackets->close) return std::nullopt;
  // The pieces are views into this string, so it has to stay a named local until the text is
  // rebuilt.
  const std::string inside = utf8(chars, j + 1, k);
  std::vector<std::string_view> pieces;
  for (std::string_view piece : split_at_char(inside, ',')) {
    pieces.push_back(unicode::unicode_trim_white_space(piece));
    if (pieces.size() > 2000) return std::nullopt;
  }
  // Splitting empty text still gives one empty piece, so "<>" passes the minimum of one here and
  // is turned down below, where an empty piece is no number.
  if (pieces.size() < brackets->least) return std::nullopt;
  std::string text = utf8(chars, j, j + 1);
  // Spacing is made uniform while the digits stay as typed: "(1,2.50 )" becomes "(1, 2.50)". One
  // piece that is no number rejects the whole list, which leaves "x < 3 and y > 2" as separate
  // tokens.
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!list_piece_number(pieces[i])) return std::nullopt;
    if (i > 0) text += ", ";
    text += pieces[i];
  }
  text += utf8(chars, k, k + 1);
  Token token;
  token.lower = text;
  token.text = std::move(text);
  token.kind = TokenKind::Group;
  token.after_space = after_space;
  return std::pair{std::move(token), k + 1};
}

// Tells a sign from an operator by what surrounds it. In "3 -2" the minus follows a blank and
// belongs to the number -2; in "3-2" it follows a digit and in "3 - 2" no digit follows it, so
// both stay a Symbol.
bool sign_starts_number(const Chars& chars, std::size_t j) {
  const std::size_t n = chars.size();
  const bool digit_follows = j + 1 < n && (is_ascii_digit(chars[j + 1]) ||
                                           (chars[j + 1] == '.' && j + 2 < n && is_ascii_digit(chars[j + 2])));
  if (!digit_follows) return false;
  if (j == 0) return true;
  const char32_t before = chars[j - 1];
  return unicode::unicode_is_white_space(before) || std::u32string_view(U"([{,=:;<>").find(before) != std::u32string_view::npos;
}

// The end of the number starting at j (a sign there is already accepted).
std::size_t number_end(const Chars& chars, std::size_t j) {
  const std::size_t n = chars.size();
  std::size_t k = j;
  if (chars[k] == '+' || chars[k] == '-') ++k;
  while (k < n && is_ascii_digit(chars[k])) ++k;
  // A dot is taken only with a digit after it, so the full stop in "is 3." remains its own token.
  // With no digits before the dot, ".5" is read by this step alone.
  if (k + 1 < n && chars[k] == '.' && is_ascii_digit(chars[k + 1])) {
    ++k;
    while (k < n && is_ascii_digit(chars[k])) ++k;
  }
  // The exponent is read ahead through e, and k moves only once it is known to be complete. "2em"
  // stops after "2" as no digit follows the "e".
  if (k < n && (chars[k] == 'e' || chars[k] == 'E')) {
    std::size_t e = k + 1;
    if (e < n && (chars[e] == '+' || chars[e] == '-')) ++e;
    if (e < n && is_ascii_digit(chars[e])) {
      while (e < n && is_ascii_digit(chars[e])) ++e;
      // A letter right after the exponent digits means they belong to a word: "1e5x" gives the
      // number "1" and then the word "e5x".
      if (e == n || !is_letter(chars[e])) k = e;
    }
  }
  return k;
}

// Expects the character at j to be accepted as a word start already; it is not checked here.
std::size_t word_end(const Chars& chars, std::size_t j) {
  const std::size_t n = chars.size();
  std::size_t k = j + 1;
  while (k < n) {
    const char32_t c = chars[k];
    if (is_ascii_letter(c) || is_ascii_digit(c) || c == '_' ||
        (c >= 0x80 && (unicode::unicode_is_alphabetic(c) || unicode::unicode_is_numeric(c)))) {
      ++k;
    } else if ((c == '-' || c == '\'') && k + 1 < n && is_letter(chars[k + 1])) {
      k += 2;
    } else {
      break;
    }
  }
  return k;
}

}  // namespace

Tokens tokenize(std::string_view text) {
  std::vector<TypedSign> typed;
  const Chars chars = normalise(text, typed);
  const std::size_t n = chars.size();
  Tokens tokens;
  std::size_t j = 0;
  while (tokens.size() < kMaxTokens) {
    while (j < n && unicode::unicode_is_white_space(chars[j])) ++j;
    if (j >= n) break;
    const bool after_space = j == 0 || unicode::unicode_is_white_space(chars[j - 1]);
    const char32_t c = chars[j];
    if (c == '[') {
      // Nested brackets are counted, so "[[1, 2], [3]]" is one Group with its inner text
      // untouched. Depth is at least one from the first character on, so the decrement cannot
      // wrap. Without a matching close, k reaches n and the "[" falls through to the Symbol
      // branch.
      std::size_t depth = 0, k = j;
      for (; k < n; ++k) {
        if (chars[k] == '[') ++depth;
        else if (chars[k] == ']' && --depth == 0) break;
      }
      if (k < n) {
        tokens.push_back(make_token(utf8(chars, j, k + 1), TokenKind::Group, after_space));
        j = k + 1;
        continue;
      }
    } else if (j + 1 < n) {
      // Tried before the other kinds, since a bracket would otherwise be taken as a Symbol at
      // once. On failure j has not moved, and the same character is classified below.
      if (auto group = number_list_group(chars, j, after_space)) {
        tokens.push_back(std::move(group->first));
        j = group->second;
        continue;
      }
    }
    const bool signed_number = (c == '+' || c == '-') && sign_starts_number(chars, j);
    if (signed_number || is_ascii_digit(c) || (c == '.' && j + 1 < n && is_ascii_digit(chars[j + 1]))) {
      const std::size_t k = number_end(chars, j);
      Token token = make_token(utf8(chars, j, k), TokenKind::Number, after_space);
      // A text the parser refuses keeps the kind Number but holds NaN, so the kind alone does not
      // promise a usable value.
      token.number = num::coerce_parse_float(token.text).value_or(std::nan(""));
      tokens.push_back(std::move(token));
      j = k;
    } else if (is_ascii_letter(c) || c == '_' || (c >= 0x80 && unicode::unicode_is_alphabetic(c))) {
      const std::size_t k = word_end(chars, j);
      tokens.push_back(make_token(utf8(chars, j, k), TokenKind::Word, after_space));
      j = k;
    } else {
      // Symbols are cut one character at a time: "<=" becomes "<" and "=", the second with
      // after_space false.
      tokens.push_back(make_token(utf8(chars, j, j + 1), TokenKind::Symbol, after_space));
      // Compares j with the recorded positions, so "3×4" marks its "*" with the cross while a
      // typed "*" keeps 0.
      if (const auto sign = std::ranges::find(typed, j, &TypedSign::at); sign != typed.end()) tokens.back().typed = sign->sign;
      ++j;
    }
  }
  return tokens;
}

// The match is exact and the list is in lower case, so callers pass lower-case words.
bool is_stop_word(std::string_view word) { return word_set_contains(stop_word_set(), word); }

std::span<const std::string_view> stop_words() { return kStopWords; }

std::string word_stem(std::string_view word) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kGreek = {{
      {"σ", "sigma"}, {"μ", "mu"}, {"µ", "mu"}, {"λ", "lambda"}, {"α", "alpha"}, {"β", "beta"},
      {"ρ", "rho"}, {"θ", "theta"}, {"ω", "omega"}, {"δ", "delta"}, {"Δ", "delta"}, {"π", "pi"},
  }};
  // Checked before the length test, which would return a single letter unchanged. The two entries
  // for mu look alike but are different code points.
  for (const auto& [letter, name] : kGreek)
    if (word == letter) return std::string(name);
  // Without this exception the plural rule would turn "times" into "time".
  if (word == "times") return std::string(word);
  const std::size_t length = unicode::unicode_length(word);
  // Length is counted in characters, not bytes. Short words such as "gas" keep their "s".
  if (length < 4) return std::string(word);
  // "queries" becomes "query", while the four-letter "ties" skips this rule and loses only its "s"
  // below. The endings excluded next keep "mass", "radius" and "axis" whole.
  if (length >= 5 && word.ends_with("ies")) return std::string(word.substr(0, word.size() - 3)) + "y";
  if (word.ends_with("s") && !word.ends_with("ss") && !word.ends_with("us") && !word.ends_with("is"))
    return std::string(word.substr(0, word.size() - 1));
  return std::string(word);
}

// Working by byte is enough, because an ASCII apostrophe never occurs inside a multi-byte UTF-8
// character. Only that plain form is removed; in tokens the curly ones have already been
// normalised to it.
std::string without_apostrophes(std::string_view word) {
  std::string out;
  out.reserve(word.size());
  for (char c : word)
    if (c != '\'') out += c;
  return out;
}

std::vector<std::string> content_words(std::string_view text) {
  std::vector<std::string> words;
  // Reading through tokenize means its character and token limits bound the words taken from a
  // long text.
  for (const Token& token : tokenize(text)) {
    if (!token.is_word()) continue;
    const std::string w = without_apostrophes(token.lower);
    std::string s = word_stem(w);
    // Both forms are tested: "results" is not in the list itself, but its stem "result" is, so it
    // is dropped.
    if (!is_stop_word(w) && !is_stop_word(s)) words.push_back(std::move(s));
    if (w.find('-') == std::string::npos) continue;
    // "cross-sections" has already given "cross-section" and now adds "cross" and "section". The
    // pieces borrow w, which lives through the loop.
    for (std::string_view piece : split_at_char(w, '-'))
      if (!piece.empty() && !is_stop_word(piece)) words.push_back(word_stem(piece));
  }
  return words;
}

// Advances by whole encoded characters, so the cut never splits one: two characters of "aéb" are
// three bytes. A shorter text is returned whole.
std::string text_first_chars(std::string_view text, std::size_t n) {
  std::size_t end = 0;
  for (std::size_t count = 0; end < text.size() && count < n; ++count)
    end += unicode::unicode_decode(text.substr(end)).length;
  return std::string(text.substr(0, end));
}

// Gives one piece more than there are separators: "1,,2" yields "1", an empty piece and "2", and
// empty text yields a single empty piece.
std::vector<std::string_view> split_at_char(std::string_view text, char c) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(c, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Words already in the set are left as they are, so repeated stems from content_words collapse
// here.
void string_set_extend(WordSet& set, const std::vector<std::string>& words) {
  for (const std::string& word : words) set.insert(word);
}

}  // namespace qv::ask
