// The scan of the operations written on a capability's inputs, shared by its two files: the
// spellings and the reading of what stands around every input (operation_spellings.cpp), and what
// the capability reads as its own and what else stands next to an input (operation_scan.cpp).
// The public entry and its results are in operations.hpp, which includes nothing of the scan.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/accounting.hpp"
#include "ask/operations.hpp"
#include "ask/own_writings.hpp"
#include "ask/role_table.hpp"
#include "ask/text_ops.hpp"
#include "ask/vocabulary.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask::operation_scan {

using enum SpellingPlace;
using enum SpellingGuard;

// How the doubt names an operation ("the inverse"), and the first word of the name of a capability
// that is the operation itself ("Power of a square matrix"), which reads one such operation as its
// question. A sign has no capability of its own.
struct OperationNames {
  Operation operation;
  std::string_view named;
  std::string_view capability_head;
};
const OperationNames& names_of(Operation op);

// The spellings' tokens, read once by the question's tokeniser, in the order of the table.
const std::vector<Tokens>& spelling_tokens();
// Whether a word is the first of a spelling in words after the input, as in "A-inverse".
bool begins_a_spelling_after(std::string_view word);
inline bool names_in_words(const Tokens& spelling) { return spelling.back().is_word(); }
inline bool ends_in_of(const Tokens& spelling) { return spelling.back().lower == "of"; }

inline constexpr std::array<std::string_view, 4> kOrdinalEndings = {"st", "nd", "rd", "th"};
// A power written in words after the input: "A to the power of two".
bool is_number_word(const Token& token);
// A number written at `at`: a Number token, or a "-" glued to one ("^-1"); its value and its
// tokens.
std::optional<std::pair<double, std::size_t>> number_at(std::span<const Token> tokens, std::size_t at);
bool is_superscript_digit_token(const Token& token);
bool is_operation_mark(char32_t c);
Token piece(std::string text, TokenKind kind);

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
  const QuestionRoles* roles;  // the question's role pass, or none: then made here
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
  bool names_list_input(std::string_view lower, std::string_view text) const;

  bool names_operand(const Token& word) const { return word.is_word() && names_list_input(word.lower, word.text); }

  void push(Token token, std::size_t from, bool split);

  void split_words();

  // Where a word that begins with the symbol of an input goes on with something written on it:
  // a possessive ("A's"), a mark ("Aᵗ", "AᵀA", "A'A"), a difference ("A-I"). Letters, digits and
  // "_" after the symbol make another name ("Ax", "A2", "A_k"), and a hyphen a compound
  // ("x-values"), unless what follows it is a letter or a symbol of an input.
  std::optional<std::size_t> glued_to_symbol(const Token& token) const;

  bool is_operand(std::size_t i) const;

  // The position past the question's tokens from `at` that the spelling matches, or none; with
  // `glued`, no blank may stand before any of them.
  std::optional<std::size_t> match(const Tokens& spelling, std::size_t at, std::size_t operand, bool glued,
                                   bool number_words = false) const;

  // Whether the token at i holds a value, which makes a sign after it a difference ("A - B").
  bool value_at(std::size_t i) const;

  bool assigned_at(std::size_t i) const;

  bool guard_holds(SpellingGuard guard, std::size_t operand, std::size_t start) const;

  // Where a spelling in words before the input may end: before the words that may stand between
  // it and the input ("square of the matrix A", "twice a vector [1, 2]").
  std::size_t before_between_words(std::size_t operand) const;

  // A spelling in words stands inside the asked result when "of" comes right before it ("the trace
  // of the square of A"); otherwise it is read only after a stop word, after "matrix" or "vector",
  // or where no word comes before it, so that a name such as "the Moore-Penrose inverse of A" is
  // no operation on A.
  std::optional<bool> words_nested(std::size_t start) const;

  // The first spelling of marks or of what follows the input that starts at `from`: right after
  // the input, or after another such spelling ("[1 2; 3 4]^2 to the power 4").
  std::optional<Found> read_after(std::size_t operand, std::size_t from) const;

  // The first spelling of the place that ends right before `upto`, which is the input or another
  // spelling before it ("2.5 times the vector 2[2, 4, 6]").
  std::optional<Found> read_before(std::size_t operand, std::size_t upto, SpellingPlace place) const;

  // In the order the doubts name them: an operation in words first, then marks and what follows
  // the input, then a sign or a factor before it.
  void scan();

  // The capability whose name is the operation reads one such operation on its input as its
  // question ("A^T", "the inverse of A", "the inverse A^-1 of A"). It is done twice, and not read,
  // when the same input carries it twice ("the transpose of A^T", "the inverse of the matrix A
  // inverse"), when it stands inside another asked result ("the trace of the inverse of A"), or
  // when the name of the operation stands right before what it marks ("transpose the matrix
  // [1 2; 3 4]^T", "transpose the matrix transpose of [1 2; 3 4]").
  bool own(const Found& f) const;

  // The capability's words: its profile (name, key, keywords, topic, meanings, documented
  // questions), or without one its own texts. A word of them next to an input names what the
  // question asks of it ("transpose [1 2; 3 4]", "is A positive definite"), and the words of the
  // name alone name the capability's operation.
  CapabilityVocabulary vocabulary{procedure, entry};
  // The capability's own writings of its result on its inputs ("A^-1", "A + B", "exp(A)"), from
  // the index, or read here without one.
  const std::vector<Tokens>* formulas = nullptr;
  std::vector<Tokens> computed_writings = {};

  void read_capability();
  std::vector<bool> courtesy = {};  // per question token
  std::vector<bool> asking = {};    // per question token: in a phrase that asks without a verb
  QuestionRoles own_roles = {};  // the role pass made here where the scan is given none
  // The role pass every step of the scan reads: the question's, or one made here.
  void read_roles();

  // Whether the role pass gives the scan's token at k the class.
  bool has_role(std::size_t k, WordClass word_class) const;

  bool capability_word(std::string_view stem) const { return vocabulary.has(stem); }

  // The tokens [from, to) of an own writing of the result that holds the input at i, with the
  // values written where the writing has an input's symbol; or none.
  struct OwnWriting {
    std::size_t from, to;
    std::vector<SlotValue> values;  // by scan positions
  };
  std::optional<OwnWriting> own_writing(std::size_t i) const;

  // The input whose symbol a formula's token is, if any; and whether the question's token stands
  // for that input in the writing: its symbol, a letter the question gives a value, or a value of
  // the input's type (a list for a list input, a number for a number).
  const pack::InputDecl* slot_input(const Token& f) const;
  bool fills_slot(const pack::InputDecl& input, const Token& w) const;
  static bool is_list_input(const pack::InputDecl& input) { return input.type == "vector" || input.type == "matrix"; }

  // The end of the formula written from `from` on, with its token `p` on the input at `i`; the
  // Unicode signs read as the formula's ASCII ones: "⊗" as "(x)", "·" and "×" (which the
  // tokeniser writes as "*") as "." and "x", "⁺" as a "+" glued to the input.
  std::optional<std::size_t> writing_end(const Tokens& formula, std::size_t from, std::size_t p, std::size_t i,
                                         std::vector<SlotValue>& values) const;

  static bool is_article(std::string_view word) { return word_in_class(word, WordClass::Article); }
  // Words that may stand between an input and what the question says of it: "the matrix A".
  static bool between(const Token& token) { return token.is_word() && is_operand_lead(token.lower); }

  std::string stem_of(const Token& word) const { return word_stem(without_apostrophes(word.lower)); }

  // A word next to an input that says nothing done to it: a stop word, a word of the capability,
  // a neutral word, a signal (which the account reads). A symbol, of an input or any other one letter ("I" of "A - I"), is a second
  // operand.
  bool neutral_word(std::size_t k) const;

  static bool sentence_sign(const Token& t);
  bool blank_or_end(std::size_t k) const { return k >= tokens.size() || tokens[k].after_space; }

  // A word at k that no table holds and that is no operand, no one-letter symbol and no change.
  bool chatter_at(std::size_t k) const;

  // Each link of "the X of [the matrix] A" names a result of what follows it; the input is read
  // when every link is a word of the capability and its name is said at most once ("the
  // dimension of the null space of A", but not "the inverse of the inverse matrix of A", nor "half
  // of A").
  bool neutral_chain(std::size_t of) const;

  bool neutral_before(std::size_t from, std::size_t to, std::size_t operand) const;

  // A remark in parentheses after an input, in words: "A (a symmetric matrix)". "(x)" of "A (x) B"
  // is a sign.
  bool remark(std::size_t open) const;

  bool neutral_after(std::size_t from, std::size_t to, std::size_t operand) const;

  // A word of place between a kind word and the ":" before the input points at it ("the matrix
  // below: [[1, 2], [3, 4]]"): its position, which the input's span then holds.
  std::optional<std::size_t> place_word(std::size_t from) const;
  // ... or earlier in the sentence that closes with ":" and the input ("Convert the matrix below to
  // CSR format: [[...]]"): the word's position.
  std::optional<std::size_t> place_word_apart(std::size_t from) const;
  bool place_at(std::size_t k) const;

  // A sentence that opens with a word of the table that states an input, before the input's lead
  // words ("Take the matrix [[1, 2], [3, 4]].", "Consider the matrix A = ..."): where it starts.
  std::optional<std::size_t> stating_lead(std::size_t from) const;

  // The doubts and the own tokens: first the operations the table names, then every input with
  // something else written on it.
  WrittenOnInputs written_on_inputs();

  // Whether the capability's name stands before an own writing with "of" between ("the matrix
  // exponential of exp(A)", "the inverse of A^-1", "the transpose of the transpose A^T"): the
  // writing is then the input of its own operation, which is done twice.
  // An own writing named in apposition before "of" is the name too: "the inverse A^-1 of A^-1",
  // "the sum A + B of A + B and B".
  bool named_before(std::size_t from, std::span<const std::pair<std::size_t, std::size_t>> writings = {}) const;

  // Operations written on words that are no input and lie in no own writing: a mark glued to a
  // word ("it^2", "that matrix^T"), and a result of the input named after it ("[...] of its
  // inverse"). Each is a doubt that stands whatever the reading.
  // The function name before the parentheses that close at `close` around a word that is no
  // input ("adj(it)"): its position.
  std::optional<std::size_t> call_before(std::size_t close) const;
  // Whether the question gives the symbol a number ("k = 3").
  bool number_symbol(std::string_view text) const;
  // Whether `letter` is the symbol of one of the capability's results on which none of its
  // templates writes the operation.
  bool marked_result(std::string_view letter, Operation operation) const;
  std::vector<WrittenOperation> on_other_words(std::span<const std::pair<std::size_t, std::size_t>> writings) const;

  WrittenOperation written(const Found& f) const;
};

}  // namespace qv::ask::operation_scan
