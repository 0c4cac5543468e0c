// The table of operation spellings and the reading of one spelling around one input: at each place
// around an input the first spelling of the table that matches is the one read.
#include "ask/operation_scan.hpp"

namespace qv::ask {

namespace operation_scan {

namespace {

// Finds the operations written around each list or list symbol of a question, such as a power, a
// transpose or a leading factor. The question is first cut into scan tokens by split_words, so
// that marks stuck to a symbol stand alone; scan then calls read_before and read_after at each
// operand, and these try the table through match and guard_holds and leave their results in found.
// split_words has to run before scan, which reads the tokens it pushed. Row order decides between
// spellings that both fit: "A^-1" meets "^-1" before "^#" and is an inverse, while "A^-2" falls
// through to "^#" and is a power.
constexpr auto kSpellings = std::to_array<OperationSpelling>({
    // Marks glued to the input.
    {Marks, "'", Operation::Transpose, NotAQuote},
    {Marks, "ᵀ", Operation::Transpose},
    {Marks, "⁻¹", Operation::Inverse},
    {Marks, "⁻ⁿ", Operation::Power},
    {Marks, "ⁿ", Operation::Power},
    // After the input: an exponent, or words.
    {After, "^-1", Operation::Inverse},
    {After, "^{-1}", Operation::Inverse},
    {After, "^(-1)", Operation::Inverse},
    {After, "**-1", Operation::Inverse},
    {After, "^T", Operation::Transpose},
    {After, "^{T}", Operation::Transpose},
    {After, "^#", Operation::Power},
    {After, "^{#}", Operation::Power},
    {After, "^(#)", Operation::Power},
    {After, "**#", Operation::Power},
    {After, "inverse", Operation::Inverse},
    {After, "transpose", Operation::Transpose},
    {After, "transposed", Operation::Transpose},
    {After, "squared", Operation::Power},
    {After, "cubed", Operation::Power},
    {After, "to the power of #", Operation::Power},
    {After, "to the power #", Operation::Power},
    {After, "to the #th power", Operation::Power},
    {After, "raised to the power of #", Operation::Power},
    {After, "raised to the power #", Operation::Power},
    {After, "raised to the #th power", Operation::Power},
    {After, "raised to #", Operation::Power},
    {After, "times @", Operation::Power},
    // Before the input: a sign, a factor, or words.
    {GluedBefore, "#", Operation::Multiple, NotAnExponent},
    {Before, "-", Operation::Negative, NotADifference},
    {Before, "#", Operation::Multiple, AFactor},
    {Before, "# times", Operation::Multiple},
    {Before, "# *", Operation::Multiple},
    {Before, "twice", Operation::Multiple},
    {Before, "square of", Operation::Power},
    {Before, "cube of", Operation::Power},
    {Before, "inverse of", Operation::Inverse},
    {Before, "transpose of", Operation::Transpose},
    {Before, "negative of", Operation::Negative},
    {Before, "opposite of", Operation::Negative},
});

// In the order of the operations, one row each.
constexpr std::array<OperationNames, static_cast<std::size_t>(Operation::Count)> kOperationNames = {{
    {Operation::Power, "a power", "power"},
    {Operation::Transpose, "the transpose", "transpose"},
    {Operation::Inverse, "the inverse", "inverse"},
    {Operation::Multiple, "a multiple", "scalar"},
    {Operation::Negative, "the negative", ""},
}};

constexpr bool every_operation_named() {
  for (std::size_t i = 0; i < kOperationNames.size(); ++i)
    if (kOperationNames[i].operation != static_cast<Operation>(i)) return false;
  return true;
}
// names_of indexes the rows by the value of the operation, so a row out of order would give one
// operation the name of another; here it stops the build instead.
static_assert(every_operation_named());

}  // namespace

const OperationNames& names_of(Operation op) { return kOperationNames[static_cast<std::size_t>(op)]; }

// The spellings' tokens, read once by the question's tokeniser.
const std::vector<Tokens>& spelling_tokens() {
  // Built on the first call and kept. Entry r belongs to row r of the table, and the readers use
  // one index for both, so no row may be skipped here.
  static const std::vector<Tokens> tokens = [] {
    std::vector<Tokens> all;
    for (const OperationSpelling& spelling : kSpellings) all.push_back(tokenize(spelling.written));
    return all;
  }();
  return tokens;
}

// The word must already be in lower case. Rows that start with a symbol, such as "^T", are passed
// over, while the first word of a longer spelling counts, so "to" and "raised" are accepted as
// well as "inverse".
bool begins_a_spelling_after(std::string_view word) {
  for (std::size_t r = 0; r < kSpellings.size(); ++r)
    if (kSpellings[r].place == After && spelling_tokens()[r].front().is_word() && spelling_tokens()[r].front().lower == word)
      return true;
  return false;
}

bool is_number_word(const Token& token) { return token.is_word() && word_in_class(token.lower, WordClass::SmallNumber); }

// Gives the value and how many tokens it took, so that callers can step past it. A "-" and a 1
// with no blank between them give -1 and 2 tokens; with a blank between them they are no number.
std::optional<std::pair<double, std::size_t>> number_at(std::span<const Token> tokens, std::size_t at) {
  if (at >= tokens.size()) return std::nullopt;
  if (tokens[at].kind == TokenKind::Number) return std::pair{tokens[at].number, std::size_t{1}};
  if (tokens[at].is_symbol("-") && at + 1 < tokens.size() && tokens[at + 1].kind == TokenKind::Number &&
      !tokens[at + 1].after_space)
    return std::pair{-tokens[at + 1].number, std::size_t{2}};
  return std::nullopt;
}

bool is_superscript_digit_token(const Token& token) {
  return token.kind == TokenKind::Symbol && is_superscript_digit(unicode::unicode_decode(token.text).value);
}

bool is_operation_mark(char32_t c) { return is_superscript_digit(c) || c == U'ᵀ'; }

Token piece(std::string text, TokenKind kind) {
  Token token;
  // The lower-case form is taken before text is moved from on the next line.
  token.lower = unicode::unicode_to_lower(text);
  token.text = std::move(text);
  token.kind = kind;
  return token;
}

// A symbol the question binds is compared as written, so its case counts there, while the
// lower-case form goes to the procedure's own lookup.
bool OperationScan::names_list_input(std::string_view lower, std::string_view text) const {
  return ask::names_list_input(procedure, question, lower, text) || std::ranges::find(bound, text) != bound.end();
}

// The three vectors run in parallel: position t in tokens has its question token in origin[t] and
// its split flag in inside[t]. Adding to one of them alone would shift the other two.
void OperationScan::push(Token token, std::size_t from, bool split) {
  tokens.push_back(std::move(token));
  origin.push_back(from);
  inside.push_back(split);
}

// Tries three ways to cut a word, in this order: trailing marks, a hyphen before a spelling,
// anything else glued to a symbol. Each piece keeps the index of the question token it came from,
// and the first piece takes over that token's blank, so spacing before the input still reads as
// typed.
void OperationScan::split_words() {
  for (std::size_t i = 0; i < question.size(); ++i) {
    const Token& token = question[i];
    const auto marked = token.is_word() ? split_trailing_marks(token.text, is_operation_mark) : std::nullopt;
    const std::size_t hyphen = token.is_word() ? token.text.find('-') : std::string::npos;
    if (marked && names_operand(piece(marked->base, TokenKind::Word))) {
      Token base = piece(marked->base, TokenKind::Word);
      base.after_space = token.after_space;
      push(std::move(base), i, true);
      for (char32_t mark : marked->marks) {
        std::string text;
        unicode::unicode_append(text, mark);
        // The kinds matter because match compares them: superscript digits are accepted as symbols
        // only, and "ᵀ" has to come out as the kind its spelling has.
        push(piece(std::move(text), mark == U'ᵀ' ? TokenKind::Word : TokenKind::Symbol), i, true);
      }
    } else if (hyphen != std::string::npos && names_operand(piece(token.text.substr(0, hyphen), TokenKind::Word)) &&
               begins_a_spelling_after(unicode::unicode_to_lower(token.text.substr(hyphen + 1)))) {
      Token base = piece(token.text.substr(0, hyphen), TokenKind::Word);
      base.after_space = token.after_space;
      push(std::move(base), i, true);
      push(piece("-", TokenKind::Symbol), i, true);
      push(piece(token.text.substr(hyphen + 1), TokenKind::Word), i, true);
    } else if (const auto glued = glued_to_symbol(token)) {
      Token base = piece(token.text.substr(0, *glued), TokenKind::Word);
      base.after_space = token.after_space;
      push(std::move(base), i, true);
      for (Token rest : tokenize(std::string_view(token.text).substr(*glued))) {
        // What follows the symbol was written without a blank, and the glued spellings and the
        // possessive guard depend on that: "A's" becomes "A", "'" and "s", with "s" still
        // attached.
        rest.after_space = false;
        push(std::move(rest), i, true);
      }
    } else {
      push(token, i, false);
    }
  }
}

// Gives the length in bytes of the leading symbol, or none if the word stays whole. A word equal
// to the symbol has nothing glued to it and is skipped by the size test.
std::optional<std::size_t> OperationScan::glued_to_symbol(const Token& token) const {
  if (!token.is_word()) return std::nullopt;
  std::vector<std::string> symbols = bound;
  for (const pack::InputDecl& input : procedure.inputs)
    if (is_named_list_input(input)) symbols.push_back(input.symbol);
  for (const std::string& symbol : symbols) {
    const std::size_t n = symbol.size();
    if (token.text.size() <= n) continue;
    const char next = token.text[n];
    if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9') || next == '_')
      continue;
    const std::string prefix = token.text.substr(0, n);
    if (!names_list_input(unicode::unicode_to_lower(prefix), prefix)) continue;
    // "A-I" is cut after "A" because one letter follows the hyphen; "x-values" stays whole, since
    // "values" is longer and names no input.
    if (next == '-') {
      const std::string rest = unicode::unicode_to_lower(token.text.substr(n + 1));
      if (unicode::unicode_length(rest) != 1 && !names_list_input(rest)) continue;
    }
    return n;
  }
  return std::nullopt;
}

bool OperationScan::is_operand(std::size_t i) const {
  return tokens[i].kind == TokenKind::Group || (tokens[i].is_word() && names_operand(tokens[i]));
}

// Walks the spelling with s and the scan tokens with at, which may advance by different amounts,
// and gives the position after the last token used. "#" takes a number, "ⁿ" a run of superscript
// digits, "@" the operand again; other tokens must agree in kind and lower-case text.
std::optional<std::size_t> OperationScan::match(const Tokens& spelling, std::size_t at, std::size_t operand,
                                                bool glued, bool number_words) const {
  for (std::size_t s = 0; s < spelling.size(); ++s) {
    const std::size_t start = at;
    const Token& p = spelling[s];
    // Literal numbers are compared by value, before the general case, so "-1" agrees however many
    // tokens it takes. The loop adds one to s itself, hence the minus one below.
    if (const auto literal = number_at(spelling, s)) {
      const auto number = number_at(tokens, at);
      if (!number || number->first != literal->first) return std::nullopt;
      at += number->second;
      s += literal->second - 1;
    } else if (p.is_symbol("#")) {
      const auto number = number_at(tokens, at);
      if (number) at += number->second;
      else if (number_words && at < tokens.size() && is_number_word(tokens[at])) ++at;
      else return std::nullopt;
      // The "th" of a spelling stands for each ordinal ending: in "to the 3rd power" the 3 is
      // taken by "#" and "rd" here, and the extra step of s passes the "th".
      if (s + 1 < spelling.size() && spelling[s + 1].lower == "th" && !spelling[s + 1].after_space) {
        if (at >= tokens.size() || !tokens[at].is_word() || tokens[at].after_space ||
            std::ranges::find(kOrdinalEndings, tokens[at].lower) == kOrdinalEndings.end())
          return std::nullopt;
        ++at;
        ++s;
      }
    } else if (p.is_word() && p.text == "ⁿ") {
      // The first digit may follow a blank, unless glued forbids it below, but later ones must
      // touch, so a separate superscript is not drawn into the same exponent. An empty run is no
      // match.
      while (at < tokens.size() && is_superscript_digit_token(tokens[at]) && (at == start || !tokens[at].after_space))
        ++at;
      if (at == start) return std::nullopt;
    } else if (p.is_symbol("@")) {
      if (at >= tokens.size() || tokens[at].kind != tokens[operand].kind || tokens[at].lower != tokens[operand].lower)
        return std::nullopt;
      ++at;
    } else {
      if (at >= tokens.size() || tokens[at].kind != p.kind || tokens[at].lower != p.lower) return std::nullopt;
      ++at;
    }
    if (glued)
      for (std::size_t k = start; k < at; ++k)
        if (tokens[k].after_space) return std::nullopt;
  }
  return at;
}

bool OperationScan::value_at(std::size_t i) const {
  const Token& t = tokens[i];
  if (t.kind == TokenKind::Number || t.kind == TokenKind::Group) return true;
  if (t.is_symbol(")") || t.is_symbol("]") || t.is_symbol("}") || t.is_symbol(">") || t.is_symbol("'")) return true;
  // A single letter counts as a value even if it names no input, so the sign in "k - A" is a
  // difference.
  return t.is_word() && (names_list_input(t.lower) || unicode::unicode_length(t.text) == 1);
}

bool OperationScan::assigned_at(std::size_t i) const {
  return i + 1 < tokens.size() && (tokens[i + 1].is_symbol("=") || tokens[i + 1].is_symbol(":"));
}

// Here start is the first token of the spelling, so start - 1 is what stands before it; each case
// checks for position 0 before looking back.
bool OperationScan::guard_holds(SpellingGuard guard, std::size_t operand, std::size_t start) const {
  switch (guard) {
    case None: return true;
    case NotAQuote: {
      // Nor is the mark of a possessive ("A's").
      const bool quoted = operand > 0 && tokens[operand - 1].is_symbol("'") && !tokens[operand].after_space;
      const bool possessive = start + 1 < tokens.size() && tokens[start + 1].lower == "s" && !tokens[start + 1].after_space;
      return !quoted && !possessive;
    }
    case NotADifference: return start == 0 || !value_at(start - 1);
    case NotAnExponent: return !(start > 0 && tokens[start - 1].is_symbol("^"));
    case AFactor: {
      // A number touching the operand is left to the GluedBefore row, and an operand followed by
      // "=" or ":" is being given its value, not multiplied.
      if (!tokens[operand].after_space || assigned_at(operand)) return false;
      if (start == 0) return true;
      const Token& t = tokens[start - 1];
      if (t.is_symbol(",") || t.is_symbol("^") || t.kind == TokenKind::Number || t.kind == TokenKind::Group) return false;
      // In "k = 3 A" the 3 is the value of k and no factor of A, provided that k is not itself a
      // list input.
      const bool value_of_other = (t.is_symbol("=") || t.is_symbol(":")) && start >= 2 && tokens[start - 2].is_word() &&
                                  !names_list_input(tokens[start - 2].lower);
      return !value_of_other;
    }
  }
  return false;
}

std::size_t OperationScan::before_between_words(std::size_t operand) const {
  std::size_t e = operand;
  // "a" may be a symbol: it leads the operand only before a kind word.
  const auto between = [&](std::size_t k) {
    if (!tokens[k].is_word() || !is_operand_lead(tokens[k].lower)) return false;
    return tokens[k].lower != "a" || (k + 1 < tokens.size() && is_kind_word(tokens[k + 1].lower));
  };
  while (e > 0 && between(e - 1)) --e;
  return e;
}

// Has three answers: true when the phrase follows "of", with or without "the"; false when it
// stands on its own; none when another word runs into it and may make it part of a longer name, in
// which case read_before drops that spelling.
std::optional<bool> OperationScan::words_nested(std::size_t start) const {
  std::size_t k = start;
  if (k > 0 && tokens[k - 1].lower == "the") --k;
  if (k > 0 && tokens[k - 1].lower == "of") return true;
  if (start == 0 || !tokens[start - 1].is_word()) return false;
  const std::string_view word = tokens[start - 1].lower;
  if (has_role(start - 1, WordClass::StopWord) || is_kind_word(word)) return false;
  return std::nullopt;
}

std::optional<Found> OperationScan::read_after(std::size_t operand, std::size_t from) const {
  for (std::size_t r = 0; r < operation_spellings().size(); ++r) {
    const SpellingPlace place = operation_spellings()[r].place;
    if (place != Marks && place != After) continue;
    const Tokens& spelling = spelling_tokens()[r];
    std::optional<std::size_t> end = match(spelling, from, operand, place == Marks, place == After);
    // A word after a hyphen: "A-inverse", "[1, 2]-transposed".
    if (!end && place == After && spelling.front().is_word() && from + 1 < tokens.size() && tokens[from].is_symbol("-") &&
        !tokens[from].after_space && !tokens[from + 1].after_space)
      end = match(spelling, from + 1, operand, false);
    if (!end || !guard_holds(operation_spellings()[r].guard, operand, from)) continue;
    return Found{operation_spellings()[r].operation, place, operand, from, *end, false, false};
  }
  return std::nullopt;
}

std::optional<Found> OperationScan::read_before(std::size_t operand, std::size_t upto, SpellingPlace place) const {
  if (place == GluedBefore && tokens[upto].after_space) return std::nullopt;
  for (std::size_t r = 0; r < operation_spellings().size(); ++r) {
    if (operation_spellings()[r].place != place) continue;
    const Tokens& spelling = spelling_tokens()[r];
    // Spellings that end in a word may be parted from the input by words such as "the matrix"; a
    // sign or a number must stand directly before upto.
    const std::size_t end = names_in_words(spelling) ? before_between_words(upto) : upto;
    // Goes backwards from the nearest start, testing for 0 before the decrement so that the
    // unsigned index is not used after wrapping. The limit is twice the spelling's length because
    // one "#" can cover two tokens, a "-" and its number.
    for (std::size_t start = end; start-- > 0 && end - start <= 2 * spelling.size();) {
      // The match has to finish exactly at end; a failed match is an empty optional, which also
      // differs from end.
      if (match(spelling, start, operand, false) != end || !guard_holds(operation_spellings()[r].guard, operand,
          start)) continue;
      bool nested = false;
      if (ends_in_of(spelling)) {
        const std::optional<bool> inside_result = words_nested(start);
        if (!inside_result) break;
        nested = *inside_result;
      }
      return Found{operation_spellings()[r].operation, place, operand, start, end, ends_in_of(spelling), nested};
    }
  }
  return std::nullopt;
}

void OperationScan::scan() {
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (!is_operand(i)) continue;
    std::vector<Found> before;  // nearest the input first
    std::optional<Found> next = read_before(i, i, GluedBefore);
    if (!next) next = read_before(i, i, Before);
    for (; next; next = read_before(i, next->from, Before)) before.push_back(*next);
    // in_words is set only for spellings ending in "of", so "twice" and "# times" come out in the
    // last group, with the signs and factors.
    for (const Found& f : before)
      if (f.in_words) found.push_back(f);
    // Each search resumes at the end of the previous find, so "^2 to the power 4" after a list
    // gives two powers in written order.
    for (std::optional<Found> after = read_after(i, i + 1); after; after = read_after(i, after->to))
      found.push_back(*after);
    for (const Found& f : before)
      if (!f.in_words) found.push_back(f);
  }
}

}  // namespace operation_scan

// The span views the constant table and stays valid for the whole run; its indexes are the ones
// spelling_tokens uses.
std::span<const OperationSpelling> operation_spellings() { return operation_scan::kSpellings; }

}  // namespace qv::ask
