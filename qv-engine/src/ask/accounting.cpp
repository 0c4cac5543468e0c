// The account of a question's tokens: the closed tables of neutral words, courtesy phrases and
// marks, the symbols a question binds to lists, and the run of words that nothing explains.
#include "ask/accounting.hpp"

#include <algorithm>
#include <array>

#include "ask/text_ops.hpp"
#include "ask/words.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

// Words beside the stop words that may stand anywhere in a question and do nothing to its values:
// openers of a yes/no question, verbs that ask or say what to use ("apply"), "both" and "versus"
// between inputs.
constexpr auto kNeutralWords = std::to_array<std::string_view>({
    "onto", "both", "either", "whether", "check", "verify", "show", "decide", "test", "confirm", "state", "express",
    "estimate", "predict", "are", "vs", "versus", "apply",
});

// The words that name what kind of value an input is: "the matrix A", "the vectors u and v".
constexpr auto kKindWords = std::to_array<std::string_view>({"matrix", "matrices", "vector", "vectors"});

// How a question may ask politely, greet or say how to answer without changing what it asks.
constexpr auto kCourtesyPhrases = std::to_array<std::string_view>({
    "please", "now", "exactly", "numerically", "step by step", "for me", "show the steps", "could you", "can you",
    "would you", "i need", "hi", "hello", "thanks", "thank you",
});

bool in_table(std::span<const std::string_view> table, std::string_view word) {
  return std::ranges::find(table, word) != table.end();
}

const std::vector<Tokens>& courtesy_phrases() {
  static const std::vector<Tokens> phrases = [] {
    std::vector<Tokens> all;
    for (std::string_view phrase : kCourtesyPhrases) all.push_back(tokenize(phrase));
    return all;
  }();
  return phrases;
}

bool binds(const Token& t) { return t.is_symbol("=") || t.is_symbol(":"); }

// A word short enough to be a symbol: a letter, maybe with a digit after it ("M", "A1").
bool symbol_like(const Token& t) {
  if (!t.is_word()) return false;
  const std::u32string chars = scalar_values(t.text, 3);
  if (chars.empty() || chars.size() > 2 || !unicode::unicode_is_alphabetic(chars[0])) return false;
  return chars.size() == 1 || (chars[1] >= '0' && chars[1] <= '9');
}

// Whether the question ends at `at`, or a sentence sign stands there.
bool closes_sentence(std::span<const Token> question, std::size_t at) {
  return at == question.size() || question[at].is_symbol(".") || question[at].is_symbol("?") ||
         question[at].is_symbol("!");
}

bool mark_of_markdown(const Token& t) { return t.is_symbol("`") || t.is_symbol("*"); }

}  // namespace

bool is_neutral_word(std::string_view lower) { return in_table(kNeutralWords, lower); }

bool is_named_list_input(const pack::InputDecl& input) { return input.type == "vector" || input.type == "matrix"; }

bool names_list_input(const pack::Procedure& procedure, std::span<const Token> question, std::string_view lower,
                      std::string_view text) {
  const bool named = std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& input) {
    return is_named_list_input(input) && unicode::unicode_to_lower(input.symbol) == lower;
  });
  if (!named || text != "a") return named;
  for (std::size_t i = 0; i + 1 < question.size(); ++i)
    if (question[i].text == "a" && binds(question[i + 1])) return true;
  return false;
}

std::vector<ListBinding> list_bindings(std::span<const Token> question) {
  std::vector<ListBinding> bindings;
  for (std::size_t i = 0; i + 2 < question.size(); ++i) {
    const Token& t = question[i];
    if (!symbol_like(t)) continue;
    const Token& link = question[i + 1];
    const bool by_sign = binds(link);
    const bool by_word = link.is_word() && (link.lower == "is" || link.lower == "be") && t.text != "a";
    if (!by_sign && !by_word) continue;
    std::size_t value = i + 2;
    // "let S be the matrix [[...]]": the kind of the value may be said before it.
    if (by_word && value + 1 < question.size() && question[value].is_word() &&
        (question[value].lower == "the" || question[value].lower == "a"))
      ++value;
    if (by_word && value + 1 < question.size() && question[value].is_word() && in_table(kKindWords, question[value].lower))
      ++value;
    if (question[value].kind == TokenKind::Group) bindings.push_back({i, value});
  }
  return bindings;
}

std::vector<std::string> bound_list_symbols(std::span<const Token> question) {
  std::vector<std::string> bound;
  for (const ListBinding& binding : list_bindings(question))
    if (std::ranges::find(bound, question[binding.symbol].text) == bound.end()) bound.push_back(question[binding.symbol].text);
  return bound;
}

std::vector<bool> courtesy_tokens(std::span<const Token> question, const std::function<bool(const Token&)>& own_word) {
  std::vector<bool> courtesy(question.size(), false);
  for (std::size_t i = 0; i < question.size(); ++i)
    for (const Tokens& phrase : courtesy_phrases()) {
      if (i + phrase.size() > question.size()) continue;
      bool same = true;
      for (std::size_t k = 0; k < phrase.size() && same; ++k)
        same = question[i + k].is_word() && question[i + k].lower == phrase[k].lower && !own_word(question[i + k]);
      if (!same) continue;
      for (std::size_t k = 0; k < phrase.size(); ++k) courtesy[i + k] = true;
      // "Now, find ...": the comma after an opening phrase goes with it; so does the comma before
      // a closing one ("..., please.").
      const std::size_t end = i + phrase.size();
      if (i == 0 && end < question.size() && question[end].is_symbol(",")) courtesy[end] = true;
      if (i > 0 && question[i - 1].is_symbol(",") && closes_sentence(question, end)) courtesy[i - 1] = true;
      // "(show the steps)": the parentheses hold the phrase alone.
      if (i > 0 && question[i - 1].is_symbol("(") && i + phrase.size() < question.size() &&
          question[i + phrase.size()].is_symbol(")"))
        courtesy[i - 1] = courtesy[i + phrase.size()] = true;
      break;
    }
  return courtesy;
}

std::size_t markdown_marks_around(std::span<const Token> question, std::size_t from, std::size_t to) {
  if (from == 0 || to >= question.size() || !mark_of_markdown(question[from - 1]) || question[from].after_space ||
      question[to].after_space)
    return 0;
  const std::string& mark = question[from - 1].text;
  std::size_t n = 0;
  while (n < 3 && n < from && to + n < question.size() && question[from - 1 - n].is_symbol(mark) &&
         question[to + n].is_symbol(mark) && (n == 0 || (!question[from - n].after_space && !question[to + n].after_space)))
    ++n;
  // The same run on both sides and no more of it beyond: "**A**", not "**A*".
  const bool longer_before = n < from && question[from - 1 - n].is_symbol(mark) && !question[from - n].after_space;
  const bool longer_after = to + n < question.size() && question[to + n].is_symbol(mark) && !question[to + n].after_space;
  return longer_before || longer_after ? 0 : n;
}

Tokens without_neutral_marks(std::span<const Token> question, const std::function<bool(const Token&)>& keep) {
  std::vector<bool> drop = courtesy_tokens(question, keep);
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (question[i].kind != TokenKind::Group && !question[i].is_word()) continue;
    const std::size_t marks = markdown_marks_around(question, i, i + 1);
    for (std::size_t k = 0; k < marks; ++k) drop[i - 1 - k] = drop[i + 1 + k] = true;
  }
  Tokens kept;
  // A blank before a dropped token stands before the next word or value kept ("`[[1, 2]]`"); a
  // sign stays glued where it was ("[[1, 2]] now.").
  bool blank = false;
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (drop[i]) {
      blank = blank || question[i].after_space;
      continue;
    }
    kept.push_back(question[i]);
    kept.back().after_space = question[i].after_space || (blank && question[i].kind != TokenKind::Symbol);
    blank = false;
  }
  return kept;
}

std::vector<TokenAccount> account_tokens(std::span<const Token> question, const AccountBasis& basis) {
  std::vector<TokenAccount> account(question.size(), TokenAccount::Leftover);
  for (const auto& [from, to] : basis.values)
    for (std::size_t k = from; k < to && k < question.size(); ++k) account[k] = TokenAccount::Value;
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (account[i] != TokenAccount::Leftover) continue;
    const Token& t = question[i];
    if (i < basis.courtesy.size() && basis.courtesy[i]) {
      account[i] = TokenAccount::Neutral;
      continue;
    }
    switch (t.kind) {
      case TokenKind::Group:
      case TokenKind::Number: account[i] = TokenAccount::Value; break;
      case TokenKind::Symbol:
        // A sign next to an input is what the input's own neighbourhood accounts for ("(M)^2",
        // "A + I"); elsewhere it belongs to a formula of the problem ("-u'' = f"), a compound
        // ("1-D") or the sentence.
        account[i] = binds(t) ? TokenAccount::Value : TokenAccount::Sign;
        break;
      case TokenKind::Word: {
        const std::string stem = word_stem(without_apostrophes(t.lower));
        const bool size_sign = t.lower == "x" && i > 0 && i + 1 < question.size() &&
                               question[i - 1].kind == TokenKind::Number && question[i + 1].kind == TokenKind::Number;
        if (is_stop_word(t.lower) || is_stop_word(stem) || is_neutral_word(t.lower) ||
            in_table(kKindWords, t.lower) || is_question_verb(t.lower))
          account[i] = TokenAccount::Neutral;
        else if (basis.capability_word(t))
          account[i] = TokenAccount::Capability;
        else if (size_sign || (i + 1 < question.size() && binds(question[i + 1])))
          account[i] = TokenAccount::Value;  // "3 x 3", the symbol of "k = 2"
        break;
      }
    }
  }
  return account;
}

std::optional<std::string> leftover_doubt(std::span<const Token> question, std::span<const TokenAccount> account) {
  const auto first = std::ranges::find(account, TokenAccount::Leftover);
  if (first == account.end()) return std::nullopt;
  const auto at = static_cast<std::size_t>(first - account.begin());
  std::size_t from = at;
  while (from > 0 && account[from - 1] == TokenAccount::Neutral) --from;
  std::size_t last = at;
  for (std::size_t k = at + 1; k < account.size(); ++k) {
    if (account[k] == TokenAccount::Value || account[k] == TokenAccount::Sign) break;
    if (account[k] == TokenAccount::Leftover) last = k;
  }
  std::string run;
  for (std::size_t k = from; k <= last; ++k) {
    if (k > from && question[k].after_space) run += ' ';
    run += question[k].text;
  }
  return "'" + run + "' is not read";
}

}  // namespace qv::ask
