// The genotype figures: re-solves with one gene of a genotype input changed, drawn as a bar chart
// over the genes of the last genotype input and as a cell map over the first gene of the first two.
// The user's own genotypes are the answer itself and are never solved again.
#include <algorithm>
#include <cmath>
#include <limits>

#include "figures/bars.hpp"
#include "figures/cells.hpp"
#include "figures/genotype.hpp"
#include "figures/labels.hpp"
#include "figures/sweep.hpp"
#include "figures/text.hpp"
#include "figures/titles.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// The texts every caption of one answer shares.
struct Followed {
  TrackedQuantity quantity;
  // Read from the answer already at hand, not from a solve. Both charts put it at the user's own
  // genotype, so that bar or cell costs no budget.
  TrackedValue own;
  std::string title;     // the axis title of the quantity
  std::string plain;     // without its trailing parenthetical
  std::string sentence;  // in sentence case
  std::string name;      // its display name
  std::string value;     // its own value, or empty when absent
};

// Runs one re-solve through the budget and reads the followed quantity back out of its answer. A
// solve without an outcome gives a default TrackedValue instead of an error, so the callers go on
// to the next genotype and test `present` themselves.
TrackedValue solved_value(FigureBudget& budget, std::span<const engine::NamedInput> inputs,
                          const TrackedQuantity& quantity) {
  const std::optional<engine::Outcome> outcome = figures_solve_with_work_limit(budget, inputs);
  if (!outcome) return TrackedValue{};
  return figures_tracked_value(figures_answer_values(budget.pack, budget.key, *outcome), quantity);
}

std::optional<FigureContent> bar_chart(FigureBudget& budget, const FigureContext& context, const Followed& followed,
                                       const GenotypeInput& x) {
  // Of a gene's three genotypes one is the user's own, so each gene costs two solves: "AaBb" draws
  // six bars for four solves. The test comes before the first solve so that no budget goes into a
  // chart that cannot be finished.
  if (figures_samples_left(budget) < 2 * x.genes.size()) return std::nullopt;
  std::vector<std::string> labels;
  BarSeries bars;
  std::vector<std::size_t> highlight;
  for (std::size_t i = 0; i < x.genes.size(); ++i) {
    const std::string& current = x.genes[i];
    // The mixed pair keeps the user's letter order ("aA" gives AA, aA, aa), so the comparison with
    // `current` matches exactly one genotype per gene.
    for (const std::string& genotype : figures_gene_genotypes(current[0], current[1])) {
      labels.push_back(genotype);
      TrackedValue value;
      if (genotype == current) {
        // The index is that of the label just pushed, so the push has to come first. For "AaBb"
        // the labels are AA, Aa, aa, BB, Bb, bb and the highlighted bars are 1 and 4.
        highlight.push_back(labels.size() - 1);
        value = followed.own;
      } else {
        // Only gene i changes: for "AaBb" with i = 1 and genotype "bb" the input is re-solved as
        // "Aabb".
        value = solved_value(budget,
                             figures_inputs_with_text(context.named_inputs, x.name,
                                                      figures_genotype_with_gene(x.genes, i, genotype)),
                             followed.quantity);
      }
      // An absent value is still pushed, as an empty entry, because bars and labels are matched by
      // index.
      bars.values.push_back(value.present ? std::optional<double>(value.value) : std::nullopt);
    }
  }
  // The user's own bars count too. With fewer than two values there is nothing to compare, and no
  // chart is returned.
  if (std::count_if(bars.values.begin(), bars.values.end(), [](const auto& v) { return v.has_value(); }) < 2) {
    return std::nullopt;
  }
  FigureContent content;
  content.body = figures_bar_chart(labels, std::span<const BarSeries>(&bars, 1), highlight,
                                   "Genotype of one gene of " + x.name, followed.title, context.summary);
  // Only the quantity's part is shortened, so the input name at the end of the title stays whole.
  content.title = figures_truncate(figures_capitalize(followed.plain), 50) + " for each genotype of each gene of " + x.name;
  content.caption = "Each bar: " + followed.sentence + " with one gene of " + x.name +
                    " changed to the genotype under it, every other gene and input as you entered them. Highlighted: "
                    "your " +
                    x.name + " = " + x.text + ", which gives " + followed.name + " = " + followed.value + ".";
  return content;
}

std::optional<FigureContent> cell_map(FigureBudget& budget, const FigureContext& context, const Followed& followed,
                                      const GenotypeInput& a, const GenotypeInput& b) {
  // Eight solves: every cell but the user's own.
  if (figures_samples_left(budget) < 8) return std::nullopt;
  // Indexing gene 0 relies on figures_genotype_genes, which accepts no text shorter than one gene.
  // One row and one column match the user's genes, so exactly one of the nine cells needs no
  // solve.
  const std::array<std::string, 3> rows = figures_gene_genotypes(a.genes[0][0], a.genes[0][1]);
  const std::array<std::string, 3> columns = figures_gene_genotypes(b.genes[0][0], b.genes[0][1]);
  // NaN marks a cell without a value. Cells whose solve gives nothing keep it, and the count of
  // finite cells below leaves them out.
  Grid grid(3, std::vector<double>(3, std::numeric_limits<double>::quiet_NaN()));
  for (std::size_t r = 0; r < 3; ++r) {
    for (std::size_t c = 0; c < 3; ++c) {
      TrackedValue value;
      if (rows[r] == a.genes[0] && columns[c] == b.genes[0]) {
        value = followed.own;
      } else {
        // The second replacement works on the result of the first, so both inputs are changed in
        // one solve. With a = "AaBb" and b = "aaBb", row AA and column Aa solve for "AABb" and
        // "AaBb".
        const std::vector<engine::NamedInput> with_a = figures_inputs_with_text(
            context.named_inputs, a.name, figures_genotype_with_gene(a.genes, 0, rows[r]));
        value = solved_value(budget, figures_inputs_with_text(with_a, b.name, figures_genotype_with_gene(b.genes, 0, columns[c])),
                             followed.quantity);
      }
      if (value.present) grid[r][c] = value.value;
    }
  }
  std::size_t finite = 0;
  for (const std::vector<double>& row : grid) finite += static_cast<std::size_t>(std::count_if(row.begin(), row.end(), [](double v) { return std::isfinite(v); }));
  // At least four of the nine cells, the user's own included, must hold a finite number. An
  // infinite value is stored in the grid but does not count here.
  if (finite < 4) return std::nullopt;
  std::vector<std::string> row_labels;
  std::vector<std::string> column_labels;
  for (std::size_t i = 0; i < 3; ++i) {
    row_labels.push_back(a.name + " " + rows[i]);
    column_labels.push_back(b.name + " " + columns[i]);
  }
  FigureContent content;
  content.body = figures_matrix_cells(grid, row_labels, column_labels, context.summary);
  content.title = figures_truncate(figures_capitalize(followed.plain), 40) + " for every genotype of the first gene of " +
                  a.name + " and " + b.name;
  content.caption = "Each cell: " + followed.sentence + " with the first gene of " + a.name + " (row) and of " + b.name +
                    " (column) as labelled, every other gene and input as you entered them (your " + a.name + " = " +
                    a.text + ", " + b.name + " = " + b.text + "; " + followed.name + " = " + followed.value + ").";
  return content;
}

}  // namespace

// `position` is a cursor owned by the caller: start it at 0 and pass it on unchanged to get the
// genotype inputs one by one in the order they were named.
std::optional<GenotypeInput> figures_genotype_inputs(const FigureContext& context, std::size_t& position) {
  while (position < context.named_inputs.size()) {
    // The cursor advances before any test, so a rejected input is not looked at again and a
    // caller's loop ends.
    const engine::NamedInput& named = context.named_inputs[position++];
    const auto input = std::find_if(context.inputs.begin(), context.inputs.end(),
                                    [&](const FigureInput& candidate) { return candidate.symbol == named.name; });
    if (input == context.inputs.end()) continue;
    const std::optional<std::string> text = figures_input_text(named.value);
    if (!text || input->type != "text") continue;
    // `trimmed` may view the characters of `text`, which lives only for this pass of the loop, so
    // the result below takes its own copy.
    const std::string_view trimmed = unicode::unicode_trim_white_space(*text);
    if (std::optional<std::vector<std::string>> genes = figures_genotype_genes(trimmed)) {
      return GenotypeInput{named.name, std::string(trimmed), std::move(*genes)};
    }
  }
  return std::nullopt;
}

std::vector<FigureContent> figures_genotype_charts(FigureBudget& budget, const FigureContext& context) {
  std::vector<FigureContent> charts;
  // This test and the ones on the genotypes below run before any solve, so an answer that does not
  // qualify leaves the budget untouched.
  if (context.tracked.empty()) return charts;
  std::vector<GenotypeInput> genotypes;
  std::size_t position = 0;
  while (std::optional<GenotypeInput> input = figures_genotype_inputs(context, position)) genotypes.push_back(std::move(*input));
  if (genotypes.size() < 2) return charts;
  // The key ignores case but not order: "AaBb" and "aaBB" both give "ab", while "BbAa" gives "ba".
  // A single differing input drops both figures, even if it is not one of those that would be
  // charted.
  const std::string key = figures_gene_key(genotypes.front().genes);
  if (std::any_of(genotypes.begin(), genotypes.end(),
                  [&](const GenotypeInput& g) { return figures_gene_key(g.genes) != key; })) {
    return charts;
  }
  Followed followed;
  followed.quantity = context.tracked.front();
  followed.own = figures_tracked_value(context.answer_values, followed.quantity);
  // The next texts build on each other: the plain form is cut from this title, and the sentence
  // form is made from the plain one, so the order of these assignments matters.
  followed.title = figures_output_axis_title(context.answer_values, followed.quantity);
  followed.plain = figures_strip_parenthetical(followed.title);
  followed.sentence = figures_sentence_case(followed.plain);
  followed.name = figures_tracked_name(followed.quantity);
  followed.value = followed.own.present ? figures_number(followed.own.value) : "";
  // The bar chart goes first on the budget both figures share. For two-gene inputs it needs four
  // solves and the cell map eight. Either figure may be missing without stopping the other.
  if (std::optional<FigureContent> bars = bar_chart(budget, context, followed, genotypes.back())) {
    charts.push_back(std::move(*bars));
  }
  // Indexes 0 and 1 exist because fewer than two genotype inputs returned earlier. With exactly
  // two, the second is also the one in the bar chart.
  if (std::optional<FigureContent> cells = cell_map(budget, context, followed, genotypes[0], genotypes[1])) {
    charts.push_back(std::move(*cells));
  }
  return charts;
}

}  // namespace qv::figures
