// The truth table and Karnaugh map figure: the answer of a capability for every assignment of true
// and false to the up to six variables of an assignment or formula text input, each row a re-solve.
// Row r gives variable i (from 1) the bit (r >> (n - i)) & 1: variable 1 is the most significant,
// row 0 sets every variable false. The text rewriting and the drawing are pure and declared here
// so that they can be tested without a solve.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outcome.hpp"
#include "figures/boolean_readers.hpp"
#include "figures/budget.hpp"
#include "figures/context.hpp"
#include "figures/svg.hpp"
#include "json/json.hpp"

namespace qv::figures {

// One value of a column: read is false when its solve was refused, failed or gave no readable
// output; the drawing then shows it as missing.
struct TruthCell {
  bool read = false;
  double value = 0.0;
};

// A named column with one cell per row, in row order (a shorter column lacks its last rows).
struct TruthColumn {
  std::string name;
  std::vector<TruthCell> cells;
};

// Whether variable i (0-based here) of n is true in row r.
inline bool figures_row_bit(std::uint32_t row, std::size_t n, std::size_t i) { return ((row >> (n - 1 - i)) & 1u) != 0; }

// The low `digits` bits of value, most significant first ("" for 0 digits).
std::string figures_bit_string(std::uint32_t value, std::size_t digits);

// The formula text with every occurrence replaced by the true constant when its variable is true in
// the row and by the false constant otherwise (a name that is no variable counts as false); the text
// between occurrences is copied unchanged.
std::string figures_substitute_variables(std::string_view text, std::span<const VariableOccurrence> occurrences,
                                         std::span<const std::string> variables, std::uint32_t row,
                                         std::string_view true_constant, std::string_view false_constant);

// "name = 0" or "name = 1" for each variable in the row.
std::vector<std::string> figures_assignment_items(std::span<const std::string> variables, std::uint32_t row);

// The value word that replaces `old_value` for `value`, in its style: a digit stays a digit, "t" or
// "f" a letter, a word a word; then in capitals when the old value was all capitals, capitalised when
// it began with a capital, else in lower case (TRUE becomes FALSE, True False, T F, 1 0).
std::string figures_assignment_value_word(std::string_view old_value, bool value);

// The assignment text with the value of pair i set to the bit of variable i in the row, everything
// between and around the values kept.
std::string figures_rewrite_assignment(std::string_view text, std::span<const AssignmentPair> pairs, std::uint32_t row);

// The row that an answer value names when it is an object of 1 to n members whose keys are all
// variables and whose values are booleans or finite numbers (true or nonzero sets the bit); none for
// any other value.
std::optional<std::uint32_t> figures_ring_row(const json::JsonValue& value, std::span<const std::string> variables);

// The bodies of the figure. The table draws the variables, then the columns in order, one row per
// assignment; the map draws one column's cells in Gray-code order for five or six variables. Both
// start with the headline (nothing when it is empty) and ring the given row.
std::string figures_draw_truth_table(std::span<const std::string> variables, std::span<const TruthColumn> columns,
                                     std::optional<std::uint32_t> ring_row, std::string_view headline);
std::string figures_draw_karnaugh_map(std::span<const std::string> variables, std::span<const TruthCell> cells,
                                      std::optional<std::uint32_t> ring_row, std::string_view headline);

// A text input of the capability with a text: its name and text.
struct TextInput {
  std::string name;
  std::string text;
};

// A text input that reads as a formula, with the places of its variables.
struct FormulaInput {
  std::string name;
  std::string text;
  std::vector<VariableOccurrence> occurrences;
  std::vector<std::string> variables;
};

// At most this many formula inputs take part in one figure.
inline constexpr std::size_t kFormulaInputsMax = 3;

// In the order of the named inputs, every input whose figure input has type "text" and whose value
// has a text.
std::vector<TextInput> figures_text_inputs(const FigureContext& context);

// The first three text inputs that read as formulas.
std::vector<FormulaInput> figures_formula_inputs(std::span<const TextInput> text_inputs);

// A copy of the named inputs in which every formula input holds `text`.
std::vector<engine::NamedInput> figures_inputs_with_formulas_as(std::span<const engine::NamedInput> inputs,
                                                                std::span<const FormulaInput> formulas,
                                                                std::string_view text);

// The chosen output of a solve read as a cell: a boolean as 1 or 0, a finite number as it is;
// anything else, or no outcome, is unread.
TruthCell figures_truth_cell(const FigureBudget& budget, const std::optional<engine::Outcome>& outcome,
                             std::string_view output);

// One solve with every formula input set to `constant`, read as a cell of the chosen output.
TruthCell figures_truth_reference(FigureBudget& budget, std::span<const engine::NamedInput> inputs,
                                  std::span<const FormulaInput> formulas, std::string_view output,
                                  std::string_view constant);

// The figure: assignment mode when a text input reads as an assignment list, else formula mode over
// up to three formula inputs; none when the answer has no boolean or finite number to show, the
// budget cannot pay for the rows, or fewer than two rows were read.
std::optional<FigureContent> figures_truth_table(FigureBudget& budget, const FigureContext& context);

}  // namespace qv::figures
