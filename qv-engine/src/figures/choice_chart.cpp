// The choice chart: one bar per choice of a choice or boolean input, each the followed quantity of
// a re-solve with that choice; the user's own choice is the answer itself and is highlighted.
#include "figures/choice_chart.hpp"

#include <algorithm>
#include <cmath>

#include "figures/bars.hpp"
#include "figures/labels.hpp"
#include "figures/sweep.hpp"
#include "figures/text.hpp"
#include "figures/titles.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// The separator goes before each item except the first, so an empty list gives an empty string and
// a single item stands alone.
std::string joined(std::span<const std::string> items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) out += (i == 0 ? "" : std::string(separator)) + items[i];
  return out;
}

// Values that differ by no more than rounding noise make no chart.
bool flat(std::span<const std::optional<double>> values) {
  // Both ends start at the opposite infinity so that the first present value replaces them; absent
  // values are skipped and do not count as a difference.
  double lo = INFINITY;
  double hi = -INFINITY;
  for (const std::optional<double>& v : values) {
    if (!v) continue;
    lo = std::min(lo, *v);
    hi = std::max(hi, *v);
  }
  // The tolerance scales with the larger magnitude: around 1000 a spread up to 1e-9 is flat. All
  // zeros are flat too, since 0 <= 0 holds.
  return hi - lo <= 1e-12 * std::max(std::fabs(lo), std::fabs(hi));
}

// Needs a non-empty context.tracked, which figures_choice_chart checks first, because only the
// front quantity is followed.
std::optional<FigureContent> chart_of(FigureBudget& budget, const FigureContext& context,
                                      const engine::NamedInput& named, const FigureInput& input) {
  const TrackedQuantity& followed = context.tracked.front();
  // Trimmed and lower-cased so that an entry such as " True" matches the choice "true"; an input
  // value without a text becomes the empty string.
  const std::string current =
      unicode::unicode_to_lower(unicode::unicode_trim_white_space(figures_input_text(named.value).value_or("")));
  BarSeries series;
  std::optional<std::size_t> highlight;
  for (std::size_t i = 0; i < input.choices.size(); ++i) {
    const std::string& choice = input.choices[i];
    TrackedValue value;
    // The first matching choice takes its value from the answer already solved and costs no
    // sample; later choices that match as well are solved like the others.
    if (!highlight && unicode::unicode_to_lower(choice) == current) {
      highlight = i;
      value = figures_tracked_value(context.answer_values, followed);
    } else if (const std::optional<engine::Outcome> outcome = figures_solve_with_work_limit(
                   budget, figures_inputs_with_text(context.named_inputs, named.name, choice))) {
      value = figures_tracked_value(figures_answer_values(budget.pack, budget.key, *outcome), followed);
    }
    // Pushed for every choice, even when the solve gave nothing, because the bars and the sample
    // lines pair values with input.choices by position.
    series.values.push_back(value.present ? std::optional<double>(value.value) : std::nullopt);
  }
  // No chart comes out when no choice gave a value, or when the choice makes no visible
  // difference; the caller then tries the next input.
  if (std::none_of(series.values.begin(), series.values.end(), [](const auto& v) { return v.has_value(); }) ||
      flat(series.values)) {
    return std::nullopt;
  }
  const std::string value_title = figures_output_axis_title(context.answer_values, followed);
  const std::string plain_title = figures_strip_parenthetical(value_title);
  const std::string input_name = figures_truncate(input.meaning, 50);
  FigureContent content;
  content.body = figures_bar_chart_one_highlight(input.choices, series, highlight, figures_capitalize(input_name),
                                                 value_title, context.summary);
  if (content.body.empty()) return std::nullopt;
  content.title = figures_truncate(plain_title, 60) + " for each choice of " + figures_sentence_case(input_name);
  content.caption = figures_capitalize(plain_title) + " for every choice of " + named.name +
                    ", every other input as you entered it (highlighted: your choice). " +
                    joined(figures_sample_lines(input.choices, series.values), "; ") + ".";
  return content;
}

}  // namespace

std::optional<FigureContent> figures_choice_chart(FigureBudget& budget, const FigureContext& context) {
  if (context.tracked.empty()) return std::nullopt;
  for (const engine::NamedInput& named : context.named_inputs) {
    const auto input = std::find_if(context.inputs.begin(), context.inputs.end(),
                                    [&](const FigureInput& candidate) { return candidate.symbol == named.name; });
    if (input == context.inputs.end() || (input->type != "boolean" && input->type != "choice")) continue;
    const std::size_t choices = input->choices.size();
    // One choice is the answer itself, so n choices ask for n - 1 samples: 3 choices need at least
    // 2 left. The count is read again for each input, after any solves an earlier input used.
    if (choices < 2 || choices > kChoiceChartMax || figures_samples_left(budget) < choices - 1) continue;
    if (std::optional<FigureContent> content = chart_of(budget, context, named, *input)) return content;
  }
  return std::nullopt;
}

}  // namespace qv::figures
