// The account of a question's tokens: which token names a list input, which symbols the question
// binds to a list, the closed table of words and marks that say nothing about the values, and the
// words left over once everything else is explained, which the reading does not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/tokens.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

// An input a question may name by its symbol and write an operation on: a vector or a matrix.
bool is_named_list_input(const pack::InputDecl& input);

// Words beside the stop words that may stand anywhere in a question and do nothing to its values
// ("whether", "both", "versus"), compared in lower case.
bool is_neutral_word(std::string_view lower);

// Whether a word (in lower case) is the symbol of a vector or matrix input of the procedure; the
// article "a" is that symbol only where the question gives "a" a value itself.
bool names_list_input(const pack::Procedure& procedure, std::span<const Token> question, std::string_view lower,
                      std::string_view text);
inline bool names_list_input(const pack::Procedure& procedure, std::span<const Token> question, const Token& token) {
  return token.is_word() && names_list_input(procedure, question, token.lower, token.text);
}

// The symbols, as written, that the question binds to a bracketed list, whatever their letter:
// "M = [[1, 2], [3, 4]]", "S: [1, 2]", "X is [1, 2]", "let N be [[1]]". Such a symbol is an input
// of the question whether or not the capability calls its input so.
std::vector<std::string> bound_list_symbols(std::span<const Token> question);

// Where the question binds a symbol to a bracketed list: the symbol's token and the list's, which
// may stand after the kind of the value ("let S be the matrix [[...]]").
struct ListBinding {
  std::size_t symbol;
  std::size_t value;
};
std::vector<ListBinding> list_bindings(std::span<const Token> question);

// Per token, whether it is a courtesy, greeting or manner phrase of the closed table ("please", "hi", "now",
// "exactly", "numerically", "step by step", "for me", "show the steps", "could you", "I need"),
// or a parenthesis that holds nothing but one. A word that `own_word` says is the capability's is
// not taken: there it is the capability's word ("numerically" of a numerical derivative).
std::vector<bool> courtesy_tokens(std::span<const Token> question, const std::function<bool(const Token&)>& own_word);

// The Markdown marks glued around the tokens [from, to): a run of "`" or of "*" right before and
// the same run right after ("`[[1, 2]]`", "**A**"). The number of marks on each side, 0 when none.
std::size_t markdown_marks_around(std::span<const Token> question, std::size_t from, std::size_t to);

// The whole question in Markdown marks ("**Find ...**."): the end of what they wrap and the number
// of marks on each side (the question opens with them), or none.
std::optional<std::pair<std::size_t, std::size_t>> marked_question(std::span<const Token> question);
// The question without the marks around the whole of it; the question itself when it has none.
Tokens without_question_marks(std::span<const Token> question);

// The question without what the closed table says nothing with: its courtesy phrases and the
// Markdown marks around a list or a word. The documented questions are matched against it when
// the question as written matches none ("Find the adjugate of [[1, 2], [3, 4]] now.").
// A phrase that `keep` takes stays ("numerically", a word of some documented question).
// With `keep_opener`, a yes/no opener that opens the question stays ("Could you ...").
Tokens without_neutral_marks(std::span<const Token> question, const std::function<bool(const Token&)>& keep,
                             bool keep_opener = false);

// The phrase that closes the question right after its last value (a comma between them or not)
// and says how to compute or in
// what unit to answer: a method word and the words after it ("using Gaussian elimination", "via
// Gauss-Jordan elimination"), or "in" and one word ("in degrees"). It holds no operation, change
// signal, pronoun or question verb. The tokens [from, to), the sentence sign after it left out.
struct MannerPhrase {
  std::size_t from = 0, to = 0;
  bool unit = false;  // "in degrees"
};
std::optional<MannerPhrase> closing_manner_phrase(std::span<const Token> question);

// How one token of the question is accounted for by a reading: its one role.
enum class TokenAccount : std::uint8_t {
  Leftover,    // a word of no table that nothing explains: beside an input, or in a run that changes
               // or points at something
  Chatter,     // a word of no table away from every input, in a run that changes nothing: neutral
  Neutral,     // a stop word, a courtesy word or a word that may stand anywhere ("the", "please")
  Capability,  // a word of the asked capability where it asks, or of its method after "using"
  Value,       // an input, its binding, a value, an own writing of the result
  Sign,        // any other sign: of the sentence, a quote, a parenthesis, a formula of the problem
  Operation,   // a change done to a value, or a word of another capability's result
  Change,      // the signal of a change or a condition ("then", "after", "unless")
  Pointer,     // a word that points back at an input or the result ("it", "that", "rows")
};

// What a reading explains of the question besides the neutral table: the tokens [from, to) of its
// inputs with their bindings and its own writings of the result, and the words of its capability;
// the words of its method, read after "using", "by", "with" or "via"; and the significant words of
// any capability, which name another result where this one's words do not stand.
struct AccountBasis {
  std::span<const std::pair<std::size_t, std::size_t>> values;
  std::function<bool(const Token&)> capability_word;
  const std::vector<bool>& courtesy;  // from courtesy_tokens
  std::function<bool(const Token&)> method_word = {};
  std::function<bool(const Token&)> other_word = {};
};
std::vector<TokenAccount> account_tokens(std::span<const Token> question, const AccountBasis& basis);

// The doubt that names what is not read: the run of the question from the first chatter,
// operation or change signal to the last one before its clause ends at a value or a sign, with
// the neutral words right before it and the words it points at right after it ("'Now square it'
// is not read"). None when everything is accounted for.
std::optional<std::string> leftover_doubt(std::span<const Token> question, std::span<const TokenAccount> account);
// The tokens [from, to) that doubt quotes.
std::optional<std::pair<std::size_t, std::size_t>> leftover_run(std::span<const Token> question,
                                                                std::span<const TokenAccount> account);

}  // namespace qv::ask
