// The tables of a question's tokens that every step shares: which token names a list input, which
// symbols the question binds to a list, the courtesy phrases and the Markdown marks that say
// nothing about the values, and the phrase that closes a question with how to compute it. The
// account of a reading's tokens is account.hpp's.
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

// Which runs of chatter are taken off: every run at the edge of a clause, or whole sentences and
// opening runs only (a run after a written equation may be a word of its form: "... = 5 have?").
enum class ChatterRuns { Clauses, Sentences };

// The question said more plainly, read in one pass over its roles. `forms`, in the order the
// documented questions are tried against them: without its courtesy phrases and Markdown marks
// (`plain`, what the forms match; `asked`, what the asked result is read from, keeps a yes/no
// opener that opens the question), then so with each courtesy word that some capability's words
// hold kept in its place ("numerically"), then without every run of chatter at the edge of a
// clause ("for a physics lab", "I need it for tomorrow.", "Exam prep:") and without whole
// sentences of chatter only (a run after a written equation may be a word of its form: "... = 5
// have?"), words some capability holds left in. `quiet`: the question without its sentences of
// chatter, then without its runs of chatter at the edge of a clause, the courtesy words inside
// them with them and every other courtesy word where the question writes it ("... [[1, 2], [3,
// 4]] Now transposed it." keeps "Now" before what it stands beside), which the general reader
// reads again where the question as written does not solve. `capability_stem` says whether a
// word's stem is one of a capability's words. A form the same as the question is not given.
struct PlainerQuestions {
  struct Form {
    Tokens asked, plain;
  };
  std::vector<Form> forms;
  std::vector<Tokens> quiet;
};
PlainerQuestions plainer_questions(std::span<const Token> question,
                                   const std::function<bool(std::string_view)>& capability_stem);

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

// The question without its courtesy phrases, its Markdown marks and the phrase that closes it with
// its manner, which the documented questions are tried against: `plain` what the forms match,
// `asked` what the asked result is read from (a yes/no opener kept), and the phrase itself as it
// stands in the plain question.
struct WithoutManner {
  Tokens plain, asked, said;
  bool unit = false;
};
std::optional<WithoutManner> without_manner(std::span<const Token> question);

}  // namespace qv::ask
