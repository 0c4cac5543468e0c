// The truth-table figure: which text input it rewrites, the rows it solves through the budget, and
// its title and caption. It never evaluates a formula itself; every value shown is the capability's
// own answer for the rewritten inputs.
#include <algorithm>
#include <cstdint>

#include "figures/labels.hpp"
#include "figures/text.hpp"
#include "figures/titles.hpp"
#include "figures/truth_table.hpp"
#include "figures/sweep.hpp"

namespace qv::figures {
namespace {

std::string joined(std::span<const std::string> items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += separator;
    out += items[i];
  }
  return out;
}

// The value of an answer value as a cell: a boolean as 1 or 0, a finite number as it is.
TruthCell cell_of(const json::JsonValue& value) {
  // Booleans are tested before numbers. Anything else falls through to a default cell, whose unset
  // read flag marks it as having no value to show.
  if (value.is_bool()) return TruthCell{true, value.as_bool() ? 1.0 : 0.0};
  if (const std::optional<double> number = figures_json_finite(value)) return TruthCell{true, *number};
  return TruthCell{};
}

// The answer value a figure of this answer shows: the primary output when it qualifies, else the
// first that does.
template <typename Qualifies>
const AnswerValue* chosen_output(const FigureContext& context, Qualifies qualifies) {
  // The primary output goes through the same test as the others, so a primary of an unsuitable
  // kind gives way to the first suitable value in answer order.
  const AnswerValue* primary = figures_find_value(context.answer_values, context.primary_output);
  if (primary != nullptr && qualifies(primary->value)) return primary;
  for (const AnswerValue& value : context.answer_values) {
    if (qualifies(value.value)) return &value;
  }
  return nullptr;
}

std::size_t read_count(const TruthColumn& column) {
  return static_cast<std::size_t>(std::count_if(column.cells.begin(), column.cells.end(),
                                                [](const TruthCell& cell) { return cell.read; }));
}

// Unread cells are not counted here, yet the captions set this count against the full number of
// rows, so a row that could not be solved lowers the count and not the total.
std::size_t nonzero_count(const TruthColumn& column) {
  return static_cast<std::size_t>(std::count_if(column.cells.begin(), column.cells.end(),
                                                [](const TruthCell& cell) { return cell.read && cell.value != 0.0; }));
}

// Up to 4 variables every column is drawn as a table. Above that only the last column is drawn, as
// a map, so callers must pass at least one column and put the one that matters most at the end.
std::string body_of(std::span<const std::string> variables, std::span<const TruthColumn> columns,
                    std::optional<std::uint32_t> ring, std::string_view headline) {
  if (variables.size() <= 4) return figures_draw_truth_table(variables, columns, ring, headline);
  return figures_draw_karnaugh_map(variables, columns.back().cells, ring, headline);
}

// Builds a table of one output over all 0/1 values of the variables named in an assignment input.
// Each row rewrites that input's text and solves again, except the row the user entered, which
// reuses the existing answer.
std::optional<FigureContent> assignment_figure(FigureBudget& budget, const FigureContext& context,
                                               const AnswerValue& output, const TextInput& input,
                                               const std::vector<AssignmentPair>& pairs) {
  std::vector<std::string> variables;
  for (const AssignmentPair& pair : pairs) variables.push_back(pair.name);
  const std::size_t n = variables.size();
  const std::uint32_t rows = 1u << n;
  // The row of the entered assignment is the answer itself and needs no solve.
  if (figures_samples_left(budget) + 1 < rows) return std::nullopt;
  // Packs the entered values into a row number with the first variable as the highest bit: values
  // 1, 0, 1 give 100 + 001 in binary, row 5. The order must agree with how
  // figures_rewrite_assignment reads r, or the reused answer would sit in the wrong row.
  std::uint32_t given = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const AssignmentPair& pair = pairs[i];
    if (figures_assignment_value_true(
            std::string_view(input.text).substr(pair.value_start, pair.value_end - pair.value_start))) {
      given |= 1u << (n - 1 - i);
    }
  }
  TruthColumn column{output.symbol, {}};
  // figures_truth_table picks an output whose cell is readable, so this cell has a value when the
  // call comes from there.
  const TruthCell own = cell_of(output.value);
  for (std::uint32_t r = 0; r < rows; ++r) {
    if (r == given) {
      column.cells.push_back(own);
      continue;
    }
    // Each row starts again from the entered inputs and replaces only the assignment text, so no
    // row depends on the one before it.
    const std::vector<engine::NamedInput> inputs = figures_inputs_with_text(
        context.named_inputs, input.name, figures_rewrite_assignment(input.text, pairs, r));
    // A solve that yields nothing adds an unread cell and the loop goes on, which keeps the cell
    // index equal to the row number.
    column.cells.push_back(figures_truth_cell(budget, figures_solve_with_work_limit(budget, inputs), output.symbol));
  }
  // The entered row counts towards the two, so at least one rewritten row must have been answered
  // as well.
  if (read_count(column) < 2) return std::nullopt;

  // This limit has to match the one in body_of, or the caption would speak of a map above a table.
  const bool map = n > 4;
  const std::string row_count = std::to_string(rows);
  const std::string vars = joined(variables, ", ");
  FigureContent content;
  content.title = "Truth table: " + output.symbol + " for every value of " + figures_truncate(vars, 40);
  content.caption =
      figures_capitalize(figures_strip_parenthetical(figures_output_label(context.answer_values, output.symbol))) +
      " for each of the " + row_count + " assignments of 0 and 1 to " + vars +
      (map ? " (cells ordered as a Karnaugh map)" : "") + ", each computed with that assignment as " + input.name +
      " and your other inputs as entered; " + std::to_string(nonzero_count(column)) + " of " + row_count +
      " give a nonzero value. " + (map ? "Ringed cell" : "Ringed row") + ": your " + input.name + " (" +
      figures_truncate(input.text, 40) + ") gives " + output.symbol + " = " + (own.read ? figures_number(own.value) : "") +
      ".";
  // The column is moved away here, so the caption, which counts its nonzero cells, has to be built
  // before this.
  const std::vector<TruthColumn> columns = {std::move(column)};
  content.body = body_of(variables, columns, given, context.summary);
  return content;
}

// Tabulates formulas over their shared variables using only solves of the capability. It finds
// which constants are understood, tests which formulas sway the answer alone, fills a column for
// each of those, and then usually adds a column for the answer itself.
std::optional<FigureContent> formula_figure(FigureBudget& budget, const FigureContext& context,
                                            std::span<const TextInput> text_inputs) {
  // Only a boolean output will do, because a formula's truth is read back from whether this answer
  // changes. The choice is made afresh and may differ from the output figures_truth_table found.
  const AnswerValue* output = chosen_output(context, [](const json::JsonValue& v) { return v.is_bool(); });
  if (output == nullptr) return std::nullopt;
  const std::vector<FormulaInput> formulas = figures_formula_inputs(text_inputs);
  if (formulas.empty()) return std::nullopt;
  std::vector<std::string> variables;
  for (const FormulaInput& formula : formulas) {
    variables.insert(variables.end(), formula.variables.begin(), formula.variables.end());
  }
  // Sorting brings equal names together, which std::unique needs, and fixes one variable order for
  // all formulas: p, q from one and q, r from another become p, q, r.
  std::stable_sort(variables.begin(), variables.end());
  variables.erase(std::unique(variables.begin(), variables.end()), variables.end());
  // This bound is checked before the shift below, so the row count stays limited.
  if (variables.size() > kBooleanVariablesMax) return std::nullopt;
  const std::size_t n = variables.size();
  const std::uint32_t rows = 1u << n;
  // The least that could be useful is one reference solve and one column: 3 variables need 8 + 1 =
  // 9 samples. Widening to 64 bits comes before the addition.
  if (figures_samples_left(budget) < std::uint64_t{rows} + 1) return std::nullopt;

  // Some capabilities read "1" as a formula and others only "true": the constants are whichever
  // the capability answers for.
  std::string true_constant = "1";
  std::string false_constant = "0";
  // The reference is the answer when each formula is the true constant. Later columns compare
  // against it, so it must be readable; if "1" gives no value, a second solve tries "true".
  TruthCell reference = figures_truth_reference(budget, context.named_inputs, formulas, output->symbol, "1");
  if (!reference.read) {
    true_constant = "true";
    false_constant = "false";
    reference = figures_truth_reference(budget, context.named_inputs, formulas, output->symbol, "true");
    if (!reference.read) return std::nullopt;
  }
  // With all formulas held true, changing a single one shows that formula's effect alone. Both the
  // test below and the formula columns start from this list.
  const std::vector<engine::NamedInput> base =
      figures_inputs_with_formulas_as(context.named_inputs, formulas, true_constant);

  std::vector<const FormulaInput*> relevant;
  for (const FormulaInput& formula : formulas) {
    const std::uint64_t left = figures_samples_left(budget);
    // One sample is set aside for the test solve of this formula.
    const std::uint64_t spare = left == 0 ? 0 : left - 1;
    // What remains must pay for the columns already accepted, this one and the answer column. With
    // 4 rows and none accepted that is 2 * 4 = 8 spare samples, so 9 left; with one accepted it is
    // 12 spare.
    if (spare < (relevant.size() + 2) * std::uint64_t{rows}) continue;
    const TruthCell flipped = figures_truth_cell(
        budget, figures_solve_with_work_limit(budget, figures_inputs_with_text(base, formula.name, false_constant)),
        output->symbol);
    // If making this formula false leaves the answer as it was, its value cannot be recovered from
    // the answer, so it gets no column.
    if (flipped.read && flipped.value != reference.value) relevant.push_back(&formula);
  }

  std::vector<TruthColumn> columns;
  for (const FormulaInput* formula : relevant) {
    TruthColumn column{formula->name, {}};
    for (std::uint32_t r = 0; r < rows; ++r) {
      // Only this formula takes the row's values; the others keep the true constant from the base
      // list.
      const std::string text = figures_substitute_variables(formula->text, formula->occurrences, variables, r,
                                                            true_constant, false_constant);
      const TruthCell cell = figures_truth_cell(
          budget, figures_solve_with_work_limit(budget, figures_inputs_with_text(base, formula->name, text)),
          output->symbol);
      // Equality with the reference means the formula was true, whichever way the answer goes. If
      // the answer is 0 with all formulas true, a row answering 0 is recorded as 1. An unread cell
      // stays unread and is not turned into false.
      column.cells.push_back(cell.read ? TruthCell{true, cell.value == reference.value ? 1.0 : 0.0} : TruthCell{});
    }
    columns.push_back(std::move(column));
  }
  // A lone formula that sways the answer needs no answer column, since that would repeat its
  // column or invert it. In every other case the answer column is appended, so there is at least
  // one column and the answer's is last.
  if (!(formulas.size() == 1 && relevant.size() == 1)) {
    TruthColumn column{output->symbol, {}};
    for (std::uint32_t r = 0; r < rows; ++r) {
      std::vector<engine::NamedInput> inputs(context.named_inputs.begin(), context.named_inputs.end());
      for (const FormulaInput& formula : formulas) {
        // The replacements build up in the same list with the same r, so all formulas see one
        // assignment in a row.
        inputs = figures_inputs_with_text(inputs, formula.name,
                                          figures_substitute_variables(formula.text, formula.occurrences, variables, r,
                                                                       true_constant, false_constant));
      }
      column.cells.push_back(figures_truth_cell(budget, figures_solve_with_work_limit(budget, inputs), output->symbol));
    }
    columns.push_back(std::move(column));
  }
  if (std::none_of(columns.begin(), columns.end(), [](const TruthColumn& c) { return read_count(c) >= 2; })) {
    return std::nullopt;
  }

  std::optional<std::uint32_t> ring;
  std::string ring_symbol;
  // Takes the first answer value that figures_ring_row can turn into a row over these variables.
  // Each pass overwrites ring, so it ends empty when none of them can.
  for (const AnswerValue& value : context.answer_values) {
    ring = figures_ring_row(value.value, variables);
    if (ring) {
      ring_symbol = value.symbol;
      break;
    }
  }

  const bool map = n > 4;
  const std::string row_count = std::to_string(rows);
  std::vector<std::string> names;
  for (const FormulaInput& formula : formulas) names.push_back(formula.name);
  const std::string vars = joined(variables, ", ");
  // The last column is the answer's, or the lone formula's when no answer column was added; the
  // two caption wordings below follow that difference.
  const std::size_t true_count = nonzero_count(columns.back());
  std::vector<std::string> formula_columns;
  for (const TruthColumn& column : columns) {
    if (column.name != output->symbol) formula_columns.push_back(column.name);
  }

  FigureContent content;
  content.title = "Truth table of " + figures_truncate(joined(names, " and "), 30) + " over " + figures_truncate(vars, 30);
  content.caption = "Every assignment of true (1) and false (0) to " + vars + " (" + row_count + " " +
                    (map ? "cells, ordered as a Karnaugh map" : "rows") + "), each computed with the variables of " +
                    joined(names, " and ") + " replaced by those values. ";
  if (formula_columns.size() == 1 && columns.back().name != output->symbol) {
    content.caption += "Column " + formula_columns[0] + ": the formula's value in that row; " +
                       std::to_string(true_count) + " of " + row_count + " rows make it true.";
  } else {
    // A map shows only the last column, so describing the formula columns there would refer to
    // something that is not drawn.
    const bool columns_sentence = !map && !formula_columns.empty();
    if (columns_sentence) {
      content.caption += "Columns " + joined(formula_columns, ", ") + ": each formula's value in that row; ";
    }
    // Without the "Columns" sentence before it this one begins the sentence, so it is capitalised.
    content.caption += std::string(columns_sentence ? "column " : "Column ") + output->symbol + " (" +
                       figures_sentence_case(figures_output_label(context.answer_values, output->symbol)) +
                       "): the answer for that row's values alone; " + std::to_string(true_count) + " of " +
                       row_count + " rows give true.";
  }
  if (ring) {
    content.caption += " Ringed: " + ring_symbol + " (" + joined(figures_assignment_items(variables, *ring), ", ") + ").";
  }
  content.body = body_of(variables, columns, ring, context.summary);
  return content;
}

}  // namespace

// Pairs each named input with its declaration by symbol and keeps those declared as "text" whose
// value can be read as text. The result follows the order of the named inputs, which decides which
// assignment or formula is met first.
std::vector<TextInput> figures_text_inputs(const FigureContext& context) {
  std::vector<TextInput> inputs;
  for (const engine::NamedInput& named : context.named_inputs) {
    const auto input = std::find_if(context.inputs.begin(), context.inputs.end(),
                                    [&](const FigureInput& candidate) { return candidate.symbol == named.name; });
    if (input == context.inputs.end() || input->type != "text") continue;
    if (std::optional<std::string> text = figures_input_text(named.value)) {
      inputs.push_back(TextInput{named.name, std::move(*text)});
    }
  }
  return inputs;
}

// Texts that do not scan as formulas are passed over without using up the limit. The occurrences
// belong to the exact text stored beside them, so the two must be kept together for later
// substitution.
std::vector<FormulaInput> figures_formula_inputs(std::span<const TextInput> text_inputs) {
  std::vector<FormulaInput> formulas;
  for (const TextInput& input : text_inputs) {
    if (formulas.size() == kFormulaInputsMax) break;
    if (std::optional<FormulaScan> scan = figures_scan_formula(input.text)) {
      formulas.push_back(FormulaInput{input.name, input.text, std::move(scan->occurrences), std::move(scan->variables)});
    }
  }
  return formulas;
}

// Works on a copy, so the caller's inputs keep their entered texts.
std::vector<engine::NamedInput> figures_inputs_with_formulas_as(std::span<const engine::NamedInput> inputs,
                                                                std::span<const FormulaInput> formulas,
                                                                std::string_view text) {
  std::vector<engine::NamedInput> out(inputs.begin(), inputs.end());
  for (const FormulaInput& formula : formulas) out = figures_inputs_with_text(out, formula.name, text);
  return out;
}

// Three cases end in an unread cell: no outcome, no value under the output's symbol, and a value
// that is neither boolean nor a finite number. Callers therefore need a single check of the read
// flag.
TruthCell figures_truth_cell(const FigureBudget& budget, const std::optional<engine::Outcome>& outcome,
                             std::string_view output) {
  if (!outcome) return TruthCell{};
  const std::vector<AnswerValue> values = figures_answer_values(budget.pack, budget.key, *outcome);
  const AnswerValue* value = figures_find_value(values, output);
  return value == nullptr ? TruthCell{} : cell_of(value->value);
}

TruthCell figures_truth_reference(FigureBudget& budget, std::span<const engine::NamedInput> inputs,
                                  std::span<const FormulaInput> formulas, std::string_view output,
                                  std::string_view constant) {
  const std::vector<engine::NamedInput> rewritten = figures_inputs_with_formulas_as(inputs, formulas, constant);
  return figures_truth_cell(budget, figures_solve_with_work_limit(budget, rewritten), output);
}

// The first text that reads as an assignment settles the kind of figure: if assignment_figure then
// returns nothing, the formulas are not tried. Without any readable output neither kind is
// attempted, and no sample is spent.
std::optional<FigureContent> figures_truth_table(FigureBudget& budget, const FigureContext& context) {
  const std::vector<TextInput> text_inputs = figures_text_inputs(context);
  const AnswerValue* output = chosen_output(context, [](const json::JsonValue& v) { return cell_of(v).read; });
  if (output == nullptr) return std::nullopt;
  for (const TextInput& input : text_inputs) {
    if (std::optional<std::vector<AssignmentPair>> pairs = figures_read_assignment(input.text)) {
      return assignment_figure(budget, context, *output, input, *pairs);
    }
  }
  return formula_figure(budget, context, text_inputs);
}

}  // namespace qv::figures
