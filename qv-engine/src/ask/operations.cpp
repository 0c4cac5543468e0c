// The table of operation spellings and the scan that reads it: every input of the question (a list,
// or the symbol of a list input) is tried against every spelling at every place around it, and each
// operation found that the capability does not read as its own question becomes a doubt.
#include "ask/operations.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "ask/accounting.hpp"
#include "ask/own_writings.hpp"
#include "ask/role_table.hpp"
#include "ask/text_ops.hpp"
#include "ask/vocabulary.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

using enum SpellingPlace;
using enum SpellingGuard;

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

// How the doubt names each operation, and the first word of the name of a capability that is the
// operation itself ("Power of a square matrix", "Scalar multiple of a vector"), which reads one
// such operation as its question. A sign has no capability of its own.
struct OperationNames {
  Operation operation;
  std::string_view named;
  std::string_view capability_head;
};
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
static_assert(every_operation_named());

const OperationNames& names_of(Operation op) { return kOperationNames[static_cast<std::size_t>(op)]; }

// The spellings' tokens, read once by the question's tokeniser.
const std::vector<Tokens>& spelling_tokens() {
  static const std::vector<Tokens> tokens = [] {
    std::vector<Tokens> all;
    for (const OperationSpelling& spelling : kSpellings) all.push_back(tokenize(spelling.written));
    return all;
  }();
  return tokens;
}

// Whether a word is the first of a spelling in words after the input, as in "A-inverse".
bool begins_a_spelling_after(std::string_view word) {
  for (std::size_t r = 0; r < kSpellings.size(); ++r)
    if (kSpellings[r].place == After && spelling_tokens()[r].front().is_word() && spelling_tokens()[r].front().lower == word)
      return true;
  return false;
}

bool names_in_words(const Tokens& spelling) { return spelling.back().is_word(); }
bool ends_in_of(const Tokens& spelling) { return spelling.back().lower == "of"; }

constexpr std::array<std::string_view, 4> kOrdinalEndings = {"st", "nd", "rd", "th"};

// A power written in words after the input: "A to the power of two".
constexpr auto kNumberWords = std::to_array<std::string_view>(
    {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten"});

bool is_number_word(const Token& token) {
  return token.is_word() && std::ranges::find(kNumberWords, token.lower) != kNumberWords.end();
}

// A number written at `at`: a Number token, or a "-" glued to one ("^-1"); its value and its
// tokens.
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
  token.lower = unicode::unicode_to_lower(text);
  token.text = std::move(text);
  token.kind = kind;
  return token;
}

// One operation read around one input, by scan positions.
struct Found {
  Operation operation;
  SpellingPlace place;
  std::size_t operand;
  std::size_t from;  // the spelling's tokens are [from, to), which hold neither the input nor the
  std::size_t to;    // words between a spelling before it and the input ("the matrix")
  bool in_words;     // named in words ("the square of A")
  bool nested;       // in words right after "of", inside the asked result ("the trace of the square of A")
};

struct OperationScan {
  const pack::Procedure& procedure;
  std::span<const Token> question;
  const CapabilityEntry* entry;
  // The question's tokens, with a word that takes marks as its own characters written as its
  // symbol and the marks ("A²" as "A" and "²", "Aᵀ" as "A" and "ᵀ", "A-inverse" as "A", "-" and
  // "inverse"), so that one table reads a mark on a symbol as it reads one on a list. A word is
  // split only where its first piece is such a symbol and the rest a mark or a spelling after it.
  Tokens tokens = {};
  std::vector<std::size_t> origin = {};  // the question token each comes from
  std::vector<bool> inside = {};         // a piece of a word that was split
  std::vector<Found> found = {};

  // The symbols the question binds to a list, which are inputs whatever their letter.
  std::vector<std::string> bound = bound_list_symbols(question);

  bool names_list_input(std::string_view lower) const { return names_list_input(lower, {}); }
  bool names_list_input(std::string_view lower, std::string_view text) const {
    return ask::names_list_input(procedure, question, lower, text) || std::ranges::find(bound, text) != bound.end();
  }

  bool names_operand(const Token& word) const { return word.is_word() && names_list_input(word.lower, word.text); }

  void push(Token token, std::size_t from, bool split) {
    tokens.push_back(std::move(token));
    origin.push_back(from);
    inside.push_back(split);
  }

  void split_words() {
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
          rest.after_space = false;
          push(std::move(rest), i, true);
        }
      } else {
        push(token, i, false);
      }
    }
  }

  // Where a word that begins with the symbol of an input goes on with something written on it:
  // a possessive ("A's"), a mark ("Aᵗ", "AᵀA", "A'A"), a difference ("A-I"). Letters, digits and
  // "_" after the symbol make another name ("Ax", "A2", "A_k"), and a hyphen a compound
  // ("x-values"), unless what follows it is a letter or a symbol of an input.
  std::optional<std::size_t> glued_to_symbol(const Token& token) const {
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
      if (next == '-') {
        const std::string rest = unicode::unicode_to_lower(token.text.substr(n + 1));
        if (unicode::unicode_length(rest) != 1 && !names_list_input(rest)) continue;
      }
      return n;
    }
    return std::nullopt;
  }

  bool is_operand(std::size_t i) const {
    return tokens[i].kind == TokenKind::Group || (tokens[i].is_word() && names_operand(tokens[i]));
  }

  // The position past the question's tokens from `at` that the spelling matches, or none; with
  // `glued`, no blank may stand before any of them.
  std::optional<std::size_t> match(const Tokens& spelling, std::size_t at, std::size_t operand, bool glued,
                                   bool number_words = false) const {
    for (std::size_t s = 0; s < spelling.size(); ++s) {
      const std::size_t start = at;
      const Token& p = spelling[s];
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
        if (s + 1 < spelling.size() && spelling[s + 1].lower == "th" && !spelling[s + 1].after_space) {
          if (at >= tokens.size() || !tokens[at].is_word() || tokens[at].after_space ||
              std::ranges::find(kOrdinalEndings, tokens[at].lower) == kOrdinalEndings.end())
            return std::nullopt;
          ++at;
          ++s;
        }
      } else if (p.is_word() && p.text == "ⁿ") {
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

  // Whether the token at i holds a value, which makes a sign after it a difference ("A - B").
  bool value_at(std::size_t i) const {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::Number || t.kind == TokenKind::Group) return true;
    if (t.is_symbol(")") || t.is_symbol("]") || t.is_symbol("}") || t.is_symbol(">") || t.is_symbol("'")) return true;
    return t.is_word() && (names_list_input(t.lower) || unicode::unicode_length(t.text) == 1);
  }

  bool assigned_at(std::size_t i) const {
    return i + 1 < tokens.size() && (tokens[i + 1].is_symbol("=") || tokens[i + 1].is_symbol(":"));
  }

  bool guard_holds(SpellingGuard guard, std::size_t operand, std::size_t start) const {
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
        if (!tokens[operand].after_space || assigned_at(operand)) return false;
        if (start == 0) return true;
        const Token& t = tokens[start - 1];
        if (t.is_symbol(",") || t.is_symbol("^") || t.kind == TokenKind::Number || t.kind == TokenKind::Group) return false;
        const bool value_of_other = (t.is_symbol("=") || t.is_symbol(":")) && start >= 2 && tokens[start - 2].is_word() &&
                                    !names_list_input(tokens[start - 2].lower);
        return !value_of_other;
      }
    }
    return false;
  }

  // Where a spelling in words before the input may end: before the words that may stand between
  // it and the input ("square of the matrix A", "twice a vector [1, 2]").
  std::size_t before_between_words(std::size_t operand) const {
    std::size_t e = operand;
    // "a" may be a symbol: it leads the operand only before a kind word.
    const auto between = [&](std::size_t k) {
      if (!tokens[k].is_word() || !is_operand_lead(tokens[k].lower)) return false;
      return tokens[k].lower != "a" || (k + 1 < tokens.size() && is_kind_word(tokens[k + 1].lower));
    };
    while (e > 0 && between(e - 1)) --e;
    return e;
  }

  // A spelling in words stands inside the asked result when "of" comes right before it ("the trace
  // of the square of A"); otherwise it is read only after a stop word, after "matrix" or "vector",
  // or where no word comes before it, so that a name such as "the Moore-Penrose inverse of A" is
  // no operation on A.
  std::optional<bool> words_nested(std::size_t start) const {
    std::size_t k = start;
    if (k > 0 && tokens[k - 1].lower == "the") --k;
    if (k > 0 && tokens[k - 1].lower == "of") return true;
    if (start == 0 || !tokens[start - 1].is_word()) return false;
    const std::string_view word = tokens[start - 1].lower;
    if (is_stop_word(word) || word == "matrix" || word == "vector") return false;
    return std::nullopt;
  }

  // The first spelling of marks or of what follows the input that starts at `from`: right after
  // the input, or after another such spelling ("[1 2; 3 4]^2 to the power 4").
  std::optional<Found> read_after(std::size_t operand, std::size_t from) const {
    for (std::size_t r = 0; r < kSpellings.size(); ++r) {
      const SpellingPlace place = kSpellings[r].place;
      if (place != Marks && place != After) continue;
      const Tokens& spelling = spelling_tokens()[r];
      std::optional<std::size_t> end = match(spelling, from, operand, place == Marks, place == After);
      // A word after a hyphen: "A-inverse", "[1, 2]-transposed".
      if (!end && place == After && spelling.front().is_word() && from + 1 < tokens.size() && tokens[from].is_symbol("-") &&
          !tokens[from].after_space && !tokens[from + 1].after_space)
        end = match(spelling, from + 1, operand, false);
      if (!end || !guard_holds(kSpellings[r].guard, operand, from)) continue;
      return Found{kSpellings[r].operation, place, operand, from, *end, false, false};
    }
    return std::nullopt;
  }

  // The first spelling of the place that ends right before `upto`, which is the input or another
  // spelling before it ("2.5 times the vector 2[2, 4, 6]").
  std::optional<Found> read_before(std::size_t operand, std::size_t upto, SpellingPlace place) const {
    if (place == GluedBefore && tokens[upto].after_space) return std::nullopt;
    for (std::size_t r = 0; r < kSpellings.size(); ++r) {
      if (kSpellings[r].place != place) continue;
      const Tokens& spelling = spelling_tokens()[r];
      const std::size_t end = names_in_words(spelling) ? before_between_words(upto) : upto;
      for (std::size_t start = end; start-- > 0 && end - start <= 2 * spelling.size();) {
        if (match(spelling, start, operand, false) != end || !guard_holds(kSpellings[r].guard, operand, start)) continue;
        bool nested = false;
        if (ends_in_of(spelling)) {
          const std::optional<bool> inside_result = words_nested(start);
          if (!inside_result) break;
          nested = *inside_result;
        }
        return Found{kSpellings[r].operation, place, operand, start, end, ends_in_of(spelling), nested};
      }
    }
    return std::nullopt;
  }

  // In the order the doubts name them: an operation in words first, then marks and what follows
  // the input, then a sign or a factor before it.
  void scan() {
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      if (!is_operand(i)) continue;
      std::vector<Found> before;  // nearest the input first
      std::optional<Found> next = read_before(i, i, GluedBefore);
      if (!next) next = read_before(i, i, Before);
      for (; next; next = read_before(i, next->from, Before)) before.push_back(*next);
      for (const Found& f : before)
        if (f.in_words) found.push_back(f);
      for (std::optional<Found> after = read_after(i, i + 1); after; after = read_after(i, after->to))
        found.push_back(*after);
      for (const Found& f : before)
        if (!f.in_words) found.push_back(f);
    }
  }

  // The capability whose name is the operation reads one such operation on its input as its
  // question ("A^T", "the inverse of A", "the inverse A^-1 of A"). It is done twice, and not read,
  // when the same input carries it twice ("the transpose of A^T", "the inverse of the matrix A
  // inverse"), when it stands inside another asked result ("the trace of the inverse of A"), or
  // when the name of the operation stands right before what it marks ("transpose the matrix
  // [1 2; 3 4]^T", "transpose the matrix transpose of [1 2; 3 4]").
  bool own(const Found& f) const {
    const std::string_view head = names_of(f.operation).capability_head;
    const std::vector<std::string> name = content_words(procedure.name);
    if (head.empty() || name.empty() || name.front() != head) return false;
    const auto same = std::ranges::count_if(found, [&](const Found& other) {
      return other.operand == f.operand && other.operation == f.operation;
    });
    if (same > 1 || f.nested) return false;
    // "the transpose of A'": the name asks for the operation of what the mark already writes.
    if (!f.in_words && named_before(std::min(f.operand, f.from))) return false;
    if (f.operation == Operation::Power || f.operation == Operation::Multiple) return true;
    const std::size_t end = origin[std::max(f.operand, f.to - 1)] + 1;
    if (!f.in_words && end < question.size() && question[end].lower == "of") return true;  // the result named, then its input
    std::size_t k = origin[f.in_words ? f.from : f.operand];
    while (k > 0 && (question[k - 1].lower == "the" || question[k - 1].lower == "matrix" || question[k - 1].lower == "of"))
      --k;
    // After an article the name is a noun that names the result in apposition ("the inverse
    // matrix A^-1", "the transpose Aᵀ"); without one it is the verb ("transpose the matrix A^T").
    if (k >= 1 && question[k - 1].lower == head) return k >= 2 && is_article(question[k - 2].lower);
    return true;
  }

  // The capability's words: its profile (name, key, keywords, topic, meanings, documented
  // questions), or without one its own texts. A word of them next to an input names what the
  // question asks of it ("transpose [1 2; 3 4]", "is A positive definite"), and the words of the
  // name alone name the capability's operation.
  CapabilityVocabulary vocabulary{procedure, entry};
  // The capability's own writings of its result on its inputs ("A^-1", "A + B", "exp(A)"), from
  // the index, or read here without one.
  const std::vector<Tokens>* formulas = nullptr;
  std::vector<Tokens> computed_writings = {};

  void read_capability() {
    if (entry != nullptr) {
      formulas = &entry->writings;
    } else {
      computed_writings = own_writings(procedure);
      formulas = &computed_writings;
    }
    courtesy = courtesy_tokens(question, [&](const Token& t) { return capability_word(stem_of(t)); });
  }
  std::vector<bool> courtesy = {};  // per question token

  bool capability_word(std::string_view stem) const { return vocabulary.has(stem); }

  // The tokens [from, to) of an own writing of the result that holds the input at i, or none.
  std::optional<std::pair<std::size_t, std::size_t>> own_writing(std::size_t i) const {
    for (const Tokens& formula : *formulas)
      for (std::size_t p = 0; p < formula.size(); ++p) {
        if (!formula[p].is_word() || formula[p].lower != tokens[i].lower) continue;
        // A sign written in Unicode is one token where the formula has three ("⊗" for "(x)"), so
        // the writing may start fewer tokens before the input than the formula does ("A ⊗ B" on B).
        for (std::size_t from = i >= p ? i - p : 0; from <= i; ++from)
          if (const auto end = writing_end(formula, from, p, i)) return std::pair{from, *end};
      }
    return std::nullopt;
  }

  // The end of the formula written from `from` on, with its token `p` on the input at `i`; the
  // Unicode signs read as the formula's ASCII ones: "⊗" as "(x)", "·" and "×" (which the
  // tokeniser writes as "*") as "." and "x", "⁺" as a "+" glued to the input.
  std::optional<std::size_t> writing_end(const Tokens& formula, std::size_t from, std::size_t p, std::size_t i) const {
    std::size_t t = from;
    for (std::size_t q = 0; q < formula.size(); ++q, ++t) {
      if (t >= tokens.size() || (q == p) != (t == i)) return std::nullopt;
      const Token& f = formula[q];
      const Token& w = tokens[t];
      if (w.kind == f.kind && w.lower == f.lower) continue;
      if (q + 2 < formula.size() && f.is_symbol("(") && formula[q + 1].lower == "x" && formula[q + 2].is_symbol(")") &&
          w.is_symbol("⊗")) {
        q += 2;
        continue;
      }
      // "×" is the cross and "·" "⋅" the dot; a "*" as typed may be either.
      const bool dot = f.is_symbol(".") && w.typed != U'×';
      const bool cross = f.is_word() && f.lower == "x" && w.typed != U'·' && w.typed != U'⋅';
      const bool times = w.is_symbol("*") && (dot || cross);
      const bool plus = w.is_symbol("⁺") && f.is_symbol("+") && !w.after_space;
      if (!times && !plus) return std::nullopt;
    }
    return t;
  }

  static bool is_article(std::string_view word) { return word == "the" || word == "a" || word == "an"; }
  // Words that may stand between an input and what the question says of it: "the matrix A".
  static bool between(const Token& token) { return token.is_word() && is_operand_lead(token.lower); }

  std::string stem_of(const Token& word) const { return word_stem(without_apostrophes(word.lower)); }

  // A word next to an input that says nothing done to it: a stop word, a word of the capability,
  // a neutral word. A symbol, of an input or any other one letter ("I" of "A - I"), is a second
  // operand.
  bool neutral_word(std::size_t k) const {
    const Token& t = tokens[k];
    if (is_operand(k) || (unicode::unicode_length(t.text) == 1 && t.lower != "a")) return false;
    const std::string stem = stem_of(t);
    return is_stop_word(t.lower) || is_stop_word(stem) || capability_word(stem) ||
           is_neutral_word(t.lower) || courtesy[origin[k]];
  }

  static bool sentence_sign(const Token& t) {
    return t.is_symbol(",") || t.is_symbol(";") || t.is_symbol(":") || t.is_symbol("=") || t.is_symbol("?") ||
           t.is_symbol("!") || t.is_symbol(".");
  }
  bool blank_or_end(std::size_t k) const { return k >= tokens.size() || tokens[k].after_space; }

  // A word at k that no table holds and that is no operand, no one-letter symbol and no change.
  bool chatter_at(std::size_t k) const {
    if (k >= tokens.size() || !tokens[k].is_word() || inside[k] || is_operand(k)) return false;
    if (unicode::unicode_length(tokens[k].text) < 2 || word_in_class(tokens[k].lower, WordClass::Operation)) return false;
    return !neutral_word(k);
  }

  // Each link of "the X of [the matrix] A" names a result of what follows it; the input is read
  // when every link is a word of the capability and its name is said at most once ("the
  // dimension of the null space of A", but not "the inverse of the inverse matrix of A", nor "half
  // of A").
  bool neutral_chain(std::size_t of) const {
    std::size_t named = 0;
    while (true) {
      std::size_t k = of;
      while (k > 0 && between(tokens[k - 1])) --k;
      if (k == 0 || !tokens[k - 1].is_word() || is_stop_word(tokens[k - 1].lower) || is_stop_word(stem_of(tokens[k - 1])))
        return true;
      if (!capability_word(stem_of(tokens[k - 1]))) return false;
      std::size_t j = k - 1;
      bool name = false;
      while (true) {
        name = name || vocabulary.in_name(stem_of(tokens[j]));
        if (j == 0 || !tokens[j - 1].is_word() || tokens[j - 1].lower == "of" ||
            !(between(tokens[j - 1]) || capability_word(stem_of(tokens[j - 1]))))
          break;
        --j;
      }
      if (name && ++named > 1) return false;
      if (j == 0 || tokens[j - 1].lower != "of") return true;
      of = j - 1;
    }
  }

  bool neutral_before(std::size_t from, std::size_t to, std::size_t operand) const {
    if (from == 0) return true;
    const Token& t = tokens[from - 1];
    if (!tokens[from].after_space) {
      if (t.is_symbol("\"") || t.is_symbol("'") || t.is_symbol(",") || t.is_symbol(";") || t.is_symbol("=") ||
          t.is_symbol(":"))
        return true;
      // "(A = [[1, 2], [3, 4]])" gives the value in parentheses; "(A)" wraps the input.
      return t.is_symbol("(") && to < tokens.size() && (tokens[to].is_symbol("=") || tokens[to].is_symbol(":"));
    }
    std::size_t k = from;
    bool kind = false;
    while (k > 0 && between(tokens[k - 1])) kind = is_kind_word(tokens[--k].lower) || kind;
    if (k == 0) return true;
    const Token& before = tokens[k - 1];
    if (before.is_word() && before.lower == "of") return neutral_chain(k - 1);
    if (kind) return true;  // "the symmetric matrix A", "the 3 x 3 matrix [...]"
    switch (before.kind) {
      case TokenKind::Word:
        // The symbol of a list input labels the list after it: "coefficients [1, 0, -2]".
        return neutral_word(k - 1) || (tokens[operand].kind == TokenKind::Group && is_operand(k - 1) && k == from);
      case TokenKind::Number:  // the value of another input: "with k = 1 [[3, 0], [0, 1]]"
        return k >= 2 && (tokens[k - 2].is_symbol("=") || tokens[k - 2].is_symbol(":"));
      case TokenKind::Symbol: return sentence_sign(before) || before.is_symbol("\"");
      case TokenKind::Group: return false;
    }
    return false;
  }

  // A remark in parentheses after an input, in words: "A (a symmetric matrix)". "(x)" of "A (x) B"
  // is a sign.
  bool remark(std::size_t open) const {
    const auto word = [&](std::size_t k) {
      return tokens[k].is_word() && !is_operand(k) && (unicode::unicode_length(tokens[k].text) > 1 || tokens[k].lower == "a");
    };
    if (open + 1 >= tokens.size() || !word(open + 1)) return false;
    std::size_t k = open + 1;
    while (k < tokens.size() && (word(k) || tokens[k].kind == TokenKind::Number || tokens[k].is_symbol(","))) ++k;
    return k < tokens.size() && tokens[k].is_symbol(")");
  }

  bool neutral_after(std::size_t from, std::size_t to, std::size_t operand) const {
    if (to >= tokens.size()) return true;
    const Token& t = tokens[to];
    switch (t.kind) {
      case TokenKind::Word: return neutral_word(to);
      case TokenKind::Number: return false;
      case TokenKind::Group: return tokens[operand].is_word() && to == operand + 1;
      case TokenKind::Symbol:
        if (t.is_symbol(".")) return blank_or_end(to + 1);  // "A.T" is no full stop
        if (sentence_sign(t) || t.is_symbol("\"")) return true;
        if (t.is_symbol("'")) return from > 0 && tokens[from - 1].is_symbol("'");  // "'A'" quotes the symbol
        if (t.is_symbol(")")) return blank_or_end(to + 1) || sentence_sign(tokens[to + 1]);
        return t.is_symbol("(") && t.after_space && remark(to);
    }
    return false;
  }

  // The doubts and the own tokens: first the operations the table names, then every input with
  // something else written on it.
  WrittenOnInputs written_on_inputs() {
    WrittenOnInputs result;
    read_capability();
    result.unsaid = courtesy;
    result.courtesy = courtesy;
    // Emphasis on a word ("**exactly**") says nothing either.
    for (std::size_t k = 0; k < question.size(); ++k) {
      if (!question[k].is_word()) continue;
      const std::size_t marks = markdown_marks_around(question, k, k + 1);
      for (std::size_t m = 0; m < marks; ++m) result.unsaid[k - 1 - m] = result.unsaid[k + 1 + m] = true;
    }
    std::vector<std::size_t> operands;
    for (std::size_t i = 0; i < tokens.size(); ++i)
      if (is_operand(i)) operands.push_back(i);
    if (operands.empty()) return result;
    std::vector<std::size_t> doubted;
    std::vector<std::pair<std::size_t, std::size_t>> spans;  // one for each operand
    std::optional<std::size_t> written_inside;               // an own writing inside its own operation
    for (std::size_t i : operands) {
      std::pair<std::size_t, std::size_t> span{i, i + 1};
      if (const auto writing = own_writing(i)) {
        span = *writing;
        // A sign or a factor inside the writing is part of it ("λI - A", "k A"), and so is any
        // operation on one of its inputs where the writing holds more than that ("u v^T").
        std::erase_if(found, [&](const Found& f) {
          const bool within = f.operand == i && f.from >= writing->first && f.to <= writing->second;
          const bool more = writing->first < std::min(f.from, f.operand) || writing->second > std::max(f.to, f.operand + 1);
          return within && (more || f.operation == Operation::Negative || f.operation == Operation::Multiple);
        });
        for (std::size_t t = writing->first; t < writing->second; ++t)
          if (tokens[t].kind == TokenKind::Number && !inside[t]) result.own.push_back(origin[t]);
        result.writings.emplace_back(origin[writing->first], origin[writing->second - 1]);
        if (!written_inside && named_before(writing->first, result.writings)) written_inside = i;
      }
      spans.push_back(span);
    }
    for (const Found& f : found) {
      if (!own(f)) {
        result.operations.push_back(written(f));
        doubted.push_back(f.operand);
        continue;
      }
      const auto n = static_cast<std::size_t>(std::ranges::find(operands, f.operand) - operands.begin());
      spans[n] = {std::min(spans[n].first, f.from), std::max(spans[n].second, f.to)};
      if (f.operation != Operation::Transpose && f.operation != Operation::Inverse) continue;
      for (std::size_t t : written(f).tokens) result.own.push_back(t);
      if (!f.in_words)
        result.writings.emplace_back(origin[std::min(f.from, f.operand)], origin[std::max(f.to - 1, f.operand)]);
    }
    // Where the table names no operation done twice, the writing inside its own operation is named
    // by its input.
    if (written_inside && std::ranges::find(doubted, *written_inside) == doubted.end()) {
      result.operations.push_back({"what is written on " + tokens[*written_inside].text + " is not read", {}});
      doubted.push_back(*written_inside);
    }
    // Markdown marks around an input wrap it as a quote does: "`[[1, 2], [3, 4]]`", "**A**".
    for (auto& [from, to] : spans) {
      // Or the binding that gives it: "`A = [[1, 2], [3, 4]]`".
      if (from >= 2 && tokens[from - 1].is_symbol("=") && tokens[from - 2].is_word() &&
          markdown_marks_around(tokens, from - 2, to) > 0 && markdown_marks_around(tokens, from, to) == 0)
        from -= 2;
      const std::size_t marks = markdown_marks_around(tokens, from, to);
      for (std::size_t k = 0; k < marks; ++k) result.unsaid[origin[from - 1 - k]] = result.unsaid[origin[to + k]] = true;
      from -= marks;
      to += marks;
    }
    for (std::size_t n = 0; n < operands.size(); ++n) {
      const std::size_t i = operands[n];
      if (std::ranges::find(doubted, i) != doubted.end()) continue;
      const auto [from, to] = spans[n];
      const bool before = neutral_before(from, to, i);
      if (before && neutral_after(from, to, i)) continue;
      // Words of no table after a stated list are named as the words ("'foo bar' is not read").
      if (before && tokens[i].kind == TokenKind::Group && chatter_at(to)) {
        std::size_t end = to;
        while (chatter_at(end)) ++end;
        std::string run;
        for (std::size_t k = to; k < end; ++k) run += (k > to ? " " : "") + tokens[k].text;
        result.operations.push_back({"'" + run + "' is not read", {}});
        doubted.push_back(i);
        continue;
      }
      const auto input = std::ranges::find_if(procedure.inputs, [&](const pack::InputDecl& in) {
        return tokens[i].is_word() && unicode::unicode_to_lower(in.symbol) == tokens[i].lower;
      });
      result.operations.push_back({"what is written on " + tokens[i].text + " is not read", {},
                                   input == procedure.inputs.end() ? std::string() : input->symbol});
      doubted.push_back(i);
    }
    // What the inputs account for, by question tokens, for the account of the rest of the
    // question; where the question states no list, the reading needs its inputs anyway.
    result.stated = std::ranges::any_of(operands, [&](std::size_t i) { return tokens[i].kind == TokenKind::Group; });
    for (const auto& [from, to] : spans) result.accounted.emplace_back(origin[from], origin[to - 1] + 1);
    return result;
  }

  // Whether the capability's name stands before an own writing with "of" between ("the matrix
  // exponential of exp(A)", "the inverse of A^-1", "the transpose of the transpose A^T"): the
  // writing is then the input of its own operation, which is done twice.
  // An own writing named in apposition before "of" is the name too: "the inverse A^-1 of A^-1",
  // "the sum A + B of A + B and B".
  bool named_before(std::size_t from, std::span<const std::pair<std::size_t, std::size_t>> writings = {}) const {
    std::size_t k = origin[from];
    const auto skip_between = [&] {
      while (k > 0 && between(question[k - 1])) --k;
    };
    const auto name_word = [&](std::size_t at) {
      return question[at].is_word() && !is_kind_word(question[at].lower) &&
             vocabulary.in_name(stem_of(question[at]));
    };
    skip_between();
    // A name in apposition right before the writing names the result once: "the transpose A^T".
    while (k > 0 && name_word(k - 1)) --k;
    skip_between();
    if (k == 0 || question[k - 1].lower != "of") return false;
    --k;
    skip_between();
    if (k > 0 && !name_word(k - 1)) {
      const auto named = std::ranges::find_if(writings, [&](const auto& w) { return w.second + 1 == k && w.first < k; });
      if (named == writings.end()) return false;
      k = named->first;
      skip_between();
    }
    return k > 0 && name_word(k - 1);
  }

  WrittenOperation written(const Found& f) const {
    WrittenOperation operation{std::string(names_of(f.operation).named) + " of " + tokens[f.operand].text + " is not read", {}};
    for (std::size_t t = f.from; t < f.to; ++t)
      if (!inside[t] && std::ranges::find(operation.tokens, origin[t]) == operation.tokens.end())
        operation.tokens.push_back(origin[t]);
    return operation;
  }
};

}  // namespace

std::span<const OperationSpelling> operation_spellings() { return kSpellings; }

WrittenOnInputs operations_on_inputs(const pack::Procedure& procedure, std::span<const Token> tokens,
                                     const CapabilityEntry* entry) {
  OperationScan scan{procedure, tokens, entry};
  scan.split_words();
  scan.scan();
  return scan.written_on_inputs();
}

}  // namespace qv::ask
