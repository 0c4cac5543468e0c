// The value reader's state and steps for one capability and one question: written assignments,
// lists, free numbers placed by the words around them, choices, the order of named inputs and the
// account of the rest of the question. The steps live in read_values.cpp (assignments, the account,
// the collection), read_lists.cpp, read_numbers.cpp and read_order.cpp.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ask/accounting.hpp"
#include "ask/method_phrase.hpp"
#include "ask/operations.hpp"
#include "ask/placing.hpp"
#include "ask/reading.hpp"
#include "ask/role_table.hpp"
#include "ask/text_ops.hpp"
#include "ask/vocabulary.hpp"
#include "ask/words.hpp"
#include "unicode/unicode.hpp"

namespace qv::ask {

inline constexpr std::size_t kMaxWrittenList = 2000;

// A matrix input whose rows are the vectors a question lists ("the vectors, one per row").
inline constexpr std::string_view kRowsMeaning = "one per row";

// A vector input that holds a polynomial, which a question may write out in its variable instead.
inline constexpr std::string_view kCoefficientsMeaning = "polynomial coefficients";

inline bool is_list_type(std::string_view type) { return type == "vector" || type == "matrix" || type == "edges"; }
inline bool is_number_type(std::string_view type) { return type == "number" || type == "integer" || type.empty(); }

inline std::string with_blank(std::string_view text, std::string_view unit) {
  return std::string(text) + " " + std::string(unit);
}

// One capability's reading of one question, built step by step.
struct ValueReader {
  const QuestionIndex& index;
  const pack::Pack& pack;
  const pack::Procedure& procedure;
  std::span<const Token> tokens;
  const QuestionRoles& roles;  // the role pass over the tokens
  Reading& reading;
  std::map<std::string, engine::InputValue> read;  // by symbol
  std::vector<bool> consumed;
  std::vector<std::size_t> doubted = {};  // the numbers already named as no numbers
  std::vector<WrittenOperation> on_symbols = {};  // what is written on symbols, which doubts only a read input
  std::vector<std::pair<std::size_t, std::size_t>> writings = {};  // own writings of the result, first and last token
  std::vector<bool> unsaid = {};  // per token: what the checks on the asked result do not see
  std::vector<std::string> by_symbol = {};  // the inputs read from written assignments
  std::map<std::size_t, std::string> placed = {};  // the input each list was placed on, by its position

  std::optional<std::string> variable = formula_variable();  // the variable of a written polynomial

  struct ListCandidate {
    std::size_t position;
    json::JsonValue value;
  };
  std::vector<ListCandidate> candidates = {};

  // The kind's dimension, or none for a dimensionless kind (and a kind the pack does not hold).
  std::optional<units::Dimension> dimension_of(const pack::InputDecl& input) const;

  void doubt(std::string text) { reading.doubts.push_back(std::move(text)); }

  // A Number token that the text around it continues into a longer number: "1_000" (the engine's
  // number reader takes the underscore, the tokens here stop before it) or digits beyond ASCII
  // such as "٣4" and "3½". Reading the ASCII part alone would answer another question, so such a
  // number is never a value: it counts as a stated value that is not placed.
  bool part_of_number(std::size_t i) const;

  // A number followed without a blank by something that makes it part of another text: "2^3",
  // "0x10", "6x10", "1e5e", "6..)", "6-)". The engine refuses such a text as a value, and its first
  // digits are not what the question states. What may stand glued to a number and leave it a
  // number: its unit ("5m", "40%", "45°"), the word of a compound ("2-point", "3-D"), and a word of
  // letters alone ("3rd", "90degrees", "3v"): such a text reads as the number it begins with,
  // placed by the words around it.
  bool glued_to_no_number(std::size_t i) const;

  static bool letters_only(std::string_view text);

  void not_a_number(std::size_t i);

  // A glued text is one stated value, consumed whole: the "2" of "1/2" is not placed after it.
  void numbers_read_in_part();

  // A number glued by a hyphen to the word after it, or left open before the word a list of them
  // shares ("the 1-, infinity- and 2-norms"), where the capability's own name, method or meanings
  // write that number so ("2-norm condition number", "1- and infinity-norms"): a word of the
  // capability, no value.
  void own_compound_numbers();

  // Anything written on an input that is not read makes the input's value no answer to the
  // question; the numbers that write an operation ("2A", "A^-1") are no values either, also where
  // the operation is the capability's own.
  void written_operations();
  // A value written in an own writing of the result where the writing has an input's symbol.
  void slot_value(const SlotValue& slot);

  // A question that states no list is accounted for once it is read whole and complete: a
  // question that gives no value (a template) needs its values first, and the checks on what is
  // asked have named what they doubt.
  struct Unstated {
    WrittenOnInputs written;
    const CapabilityEntry* entry;
  };
  std::optional<Unstated> unstated = std::nullopt;
  void account_for_a_read_question();

  // Everything of the question that is neither an input with what it accounts for nor a word of
  // the capability nor in the neutral table is written on the question: the reading does not read
  // it. Chatter away from the inputs says nothing to the checks on what is asked either.
  void account_for_the_rest(const WrittenOnInputs& written, const CapabilityEntry* entry);

  // The list input a token names, if any.
  const pack::InputDecl* named_input(const Token& token) const;

  // The first token of an operand with the kind words before it ("the vector [1, 2]").
  std::size_t with_kind_words(std::size_t k) const;

  // "a" may be the symbol of an input: it leads an operand only before a kind word.
  bool leads_operand(std::size_t k) const;

  // Whether the question writes "subtract X from Y" with X at `first` and Y at `second`: it names
  // Y first, as the difference Y - X does.
  bool subtracted_from(std::size_t first, std::size_t second) const;

  // Lists written as "subtract X from Y" and placed by position go to the inputs in the order of
  // the difference they name.
  void subtraction_order();

  // Where the asking phrase (from the question verb on, up to the first written value) names two
  // or more list inputs by their symbols ("the cross product of v and u", "of B with A", "of v
  // onto u", "of v, u and w", "subtract v from u"), the values go to the inputs in the order
  // named; joined by other words ("B from A") that order cannot be told from another reading. A
  // mention before the question verb ("Given the vectors v and u, find ...") names no order.
  void named_order();

  // What is written on a symbol matters once its input is read.
  void written_on_symbols();

  // The question as the checks on what it asks read it: without its courtesy words and the
  // Markdown marks around its inputs, and, once the inputs are read, with each own writing of the
  // result standing as the result's name ("Find A^-1, the inverse matrix of A" asks for the
  // inverse).
  Tokens asked_tokens();

  // A symbol of another letter that the question binds to a list placed on an input is that
  // input where the question asks ("the trace of M for M = [[1, 2], [3, 4]]"): by symbol, the
  // input's symbol.
  std::map<std::string, std::string> bound_inputs() const;

  bool is_read(const pack::InputDecl& input) const { return read.contains(input.symbol); }

  void store(const pack::InputDecl& input, engine::InputValue value, bool twice_doubt);

  // A run of two or more input symbols before "=", ":", "be" or "are" binds as many lists after it
  // in the order named ("v, u = X, Y", "Let B and A be X and Y", "for v and u: X and Y"); so
  // does a comma after symbols that a kind word or the lead of a binding introduces ("Given v
  // and u, X and Y, ..."). Symbols that open their sentence or follow such a word only label
  // the lists; symbols named in an asked result ("the product of B and A: X and Y") are in the
  // order of its operation, which is the capability's.
  struct NamedRun {
    std::vector<std::size_t> names;  // the symbols' tokens, in the order written
    bool labels;
  };
  std::optional<NamedRun> named_run(std::size_t i) const;
  std::vector<std::size_t> names_ending_at(std::size_t i) const;
  std::vector<std::size_t> lists_from(std::size_t from) const;
  static bool joins_list(const Token& t) { return t.lower == "and" || t.is_symbol(","); }
  static bool leads_bindings(std::string_view lower) { return word_in_class(lower, WordClass::BindingLead); }

  // Binds the run of symbols that ends at i to its lists, or names as a doubt labels that cannot
  // be paired with the lists after them; whether the run took the position.
  bool bind_named_run(std::size_t i);

  void written_assignments();

  // A run of at least 3 numbers written with "," and "and", from the number at `start`. An entry
  // with anything glued to it ("(4, 5, 2^3)", "(4, 5, 6h)") is no number, so the run is no list
  // of numbers: its numbers are not placed, as the entries of a bracketed list that does not read.
  void written_list(std::size_t start);

  // A list that the word "coefficients" labels is the polynomial's, wherever it stands, also
  // beside the polynomial written out ("coefficients [1, 0, -2] (that is x^2 - 2)").
  void labelled_coefficients();

  // The one open list input when it is a matrix whose rows are the listed vectors.
  const pack::InputDecl* rows_input() const;

  // Parenthesised groups are points, not lists of values, when there are more of them than the
  // open list inputs take, or when they are pairs for the columns x and y of a table (two points
  // (x0, y0), (x1, y1) would otherwise be read as the columns x = (x0, y0) and y = (x1, y1)).
  // Vectors written in parentheses for as many vector inputs are the vectors themselves.
  bool points_written_as_pairs() const;

  // Points written as pairs for the columns x and y of a table, in one run introduced as points
  // or stated as the question's only lists after "to" or "for", give x their first coordinates and y their second,
  // whatever their number; a point that is no pair, or a run that is neither, leaves both unread.
  void points_by_coordinate();
  // Whether the group at i follows the words that introduce points ("the points", "through",
  // "data", ":"), and whether only "," and "and" stand between the groups at last and i.
  bool introduces_points(std::size_t i) const;
  bool joined_to(std::size_t last, std::size_t i) const;

  // A shape stated before a kind word ("the 2 x 2 matrix", "the 3 x 3 system") says what the
  // written matrix is; its numbers are no values when a matrix of that shape is written.
  void stated_shapes();
  // Vectors listed after the symbol of a matrix of vectors, one per row ("in the basis (3, 2) and
  // (2, 2)"), are its rows when the other vectors written fill the open vector inputs one for one
  // ("the coordinates of (4, 4) in the basis ...").
  void rows_after_symbol();
  void list_candidates();

  std::vector<const pack::InputDecl*> open_inputs(bool (*type_test)(std::string_view)) const;

  static bool holds_coefficients(const pack::InputDecl& input);

  // The variable of a polynomial that the question writes out for a capability of polynomials:
  // the one it raises to a power ("x^3 - x"), or else a letter of its own that is no input and
  // no label ("the root of x", "2x", "x + 1", "sqrt(t)").
  std::optional<std::string> formula_variable() const;

  // A polynomial's coefficients that the question writes out as a formula ("x^3 - x^2", "2x"):
  // this reader does not read the formula, and no other list of the question stands for them
  // (the interval [-2, 1.5] of "x^3 - x^2 on [-2, 1.5]" is no coefficient list).
  bool written_as_formula(const pack::InputDecl& input) const { return variable && holds_coefficients(input); }

  // The numbers of the written polynomial are its coefficients, not values of other inputs (the
  // 5 of "x^3 - 2x - 5" is no starting point).
  void formula_coefficients();

  // Whether some list input of the capability takes a list of this depth. A list that none could
  // ever take (a vector for a capability of matrices) makes the reading no reading of the question;
  // a list left over once the inputs of its shape are filled is only surplus.
  bool some_input_takes(std::size_t depth) const;

  static bool shape_fits(const pack::InputDecl& input, const json::JsonValue& list);

  void place_lists();

  // Several vectors listed for a matrix of vectors, one per row, are its rows. Vectors of unequal
  // lengths are its rows too: the capability's reader refuses them with its own reason, as it
  // refuses them typed into the form.
  bool stack_rows();

  bool number_fits(const pack::InputDecl& input, const Token& number, const std::optional<UnitReading>& unit,
                   bool percent) const;

  void place_numbers();

  // The pair given to the one open required input by lone_number, if any.
  template <typename Rows>
  std::optional<std::pair<std::size_t, std::size_t>> lone_number(MarginAssignment& assignment,
                                                                 const ScoreMatrix& scores,
                                                                 const Rows& rows, const std::vector<std::size_t>& free,
                                                                 const std::vector<const pack::InputDecl*>& open);

  engine::InputValue number_value(const pack::InputDecl& input, const Token& number,
                                  const std::optional<UnitReading>& unit, bool percent) const;

  void choices();

  void collect();
};

}  // namespace qv::ask
