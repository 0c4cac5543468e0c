// The own writings of a capability's result: read once per capability into the question index.
#include "ask/own_writings.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "ask/accounting.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

namespace {

// Writings of a result on an input that a capability's meanings do not spell out: the
// characteristic polynomial is det(λI - A), in λ or in x; the determinant det(A); the transpose
// "A's transpose" (written as the question's reader splits the possessive off the symbol); the
// product of two matrices "A times B".
struct OwnWriting {
  std::string_view capability_head;
  std::string_view written;
};
constexpr auto kOwnWritings = std::to_array<OwnWriting>({
    {"characteristic", "det(λI - A)"},
    {"characteristic", "det(xI - A)"},
    {"characteristic", "det(A - λI)"},
    {"characteristic", "det(A - xI)"},
    {"determinant", "det(A)"},
    {"transpose", "A 's transpose"},
    {"product", "A times B"},
});

bool is_input_symbol(const pack::Procedure& procedure, const Token& token) {
  return std::ranges::any_of(procedure.inputs, [&](const pack::InputDecl& in) { return in.symbol == token.text; });
}


// The formula of a meaning: from its first token that is no plain word (a word of two letters or
// more, no input's symbol, a blank after it) up to the next such word or a "," "=" ";".
void add_formula(const pack::Procedure& procedure, const Tokens& meaning, std::vector<Tokens>& formulas) {
  const auto plain = [&](std::size_t k) {
    const Token& t = meaning[k];
    return t.is_word() && unicode::unicode_length(t.text) > 1 && !is_input_symbol(procedure, t) &&
           (k + 1 == meaning.size() || meaning[k + 1].after_space);
  };
  std::size_t from = 0;
  while (from < meaning.size() && plain(from)) ++from;
  std::size_t to = from;
  while (to < meaning.size() && !(to > from && (plain(to) || meaning[to].is_symbol(",") || meaning[to].is_symbol("=") ||
                                                meaning[to].is_symbol(";"))))
    ++to;
  if (to - from < 2) return;
  Tokens formula(meaning.begin() + static_cast<std::ptrdiff_t>(from), meaning.begin() + static_cast<std::ptrdiff_t>(to));
  if (std::ranges::any_of(formula, [&](const Token& t) { return names_list_input(procedure, formula, t); }))
    formulas.push_back(std::move(formula));
}

}  // namespace

std::vector<Tokens> own_writings(const pack::Procedure& procedure) {
  std::vector<Tokens> formulas;
  for (const pack::OutputDecl& output : procedure.outputs) add_formula(procedure, tokenize(output.meaning), formulas);
  // A template writes the result too ("What is e^A?", "Compute cond(A) in the 2-norm ..."): a
  // function or a sign on an input, not the side of an equation ("Solve Ax = b by ...") nor an
  // input with its example value ("the vectors (3, 4) and (1, 0)").
  const auto written_result = [](const Tokens& formula) {
    return formula.front().is_word() && std::ranges::any_of(formula, [](const Token& t) { return t.kind == TokenKind::Symbol; }) &&
           std::ranges::none_of(formula, [](const Token& t) { return t.is_symbol("=") || t.kind == TokenKind::Group; });
  };
  for (const std::string& text : procedure.templates) {
    Tokens tokens = tokenize(text);
    while (!tokens.empty() && (tokens.back().is_symbol(".") || tokens.back().is_symbol("?"))) tokens.pop_back();
    std::vector<Tokens> found;
    add_formula(procedure, tokens, found);
    for (Tokens& formula : found)
      if (written_result(formula)) formulas.push_back(std::move(formula));
  }
  const std::vector<std::string> name = content_words(procedure.name);
  for (const OwnWriting& own : kOwnWritings)
    if (!name.empty() && name.front() == own.capability_head) formulas.push_back(tokenize(own.written));
  return formulas;
}

}  // namespace qv::ask
