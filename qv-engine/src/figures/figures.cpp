// The figures of an answer: the budget and base answer, the context (answer values, tracked
// quantities, display output, summary, figure inputs), the inputs note, the ranked swept inputs,
// and the figure kinds in their fixed order, at most four figures kept.
#include "figures/figures.hpp"

#include <algorithm>
#include <cmath>

#include "explain/explain.hpp"
#include "explain/inputs.hpp"
#include "figures/answer_context.hpp"
#include "figures/candidates.hpp"
#include "figures/kinds.hpp"
#include "figures/labels.hpp"
#include "figures/text.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// Turns one solved answer into a short list of SVG figures. The entry point takes a base outcome,
// either a clone of the caller's cached solve or a fresh solve under the budget, and derives one
// context from it: which quantities to track, a display output and a one-line summary. The figure
// kinds then run in a fixed order, handing their content to one shared list. That order matters,
// because the sampling kinds draw on the same budget and the later fallbacks run only while the
// list is still short.
constexpr std::size_t kTrackedMax = 3;
constexpr double kCompanionRatioMax = 30.0;
constexpr std::size_t kComponentListMax = 6;
constexpr std::size_t kComponentsTracked = 4;
constexpr std::size_t kListMax = 400;
constexpr std::size_t kSummaryMax = 64;
constexpr std::size_t kInputsNoted = 8;
constexpr std::size_t kInputTextMax = 28;

// Counts Unicode characters rather than bytes, so the summary's length limits hold for non-ASCII
// symbols and units too.
std::size_t chars(std::string_view text) { return unicode::unicode_length(text); }

// The procedure's declared primary wins; a key that matches no procedure falls back to the
// outcome's solved-for name, and to an empty string when there is none.
std::string primary_output(const pack::Pack& pack, std::string_view key, const engine::Outcome& outcome) {
  for (const pack::Procedure& p : pack.procedures)
    if (p.key == key) return p.primary;
  return outcome.solved_for.value_or(std::string());
}

}  // namespace

// Scalars take precedence: if at least one value is a finite number, lists are not considered. The
// first entry is the main quantity, and an entry without an index stands for a scalar, which later
// code tests through tracked[0].index.
std::vector<TrackedQuantity> figures_tracked_quantities(std::span<const AnswerValue> values, std::string_view primary) {
  std::vector<std::pair<const AnswerValue*, double>> numeric;
  for (const AnswerValue& v : values)
    if (const std::optional<double> x = figures_json_finite(v.value)) numeric.emplace_back(&v, *x);
  std::vector<TrackedQuantity> tracked;
  if (!numeric.empty()) {
    // Starts at the first numeric value, which stays the main one when the primary output is
    // missing or not a finite number.
    auto main = numeric.begin();
    for (auto it = numeric.begin(); it != numeric.end(); ++it)
      if (it->first->symbol == primary) {
        main = it;
        break;
      }
    tracked.push_back({main->first->symbol, std::nullopt});
    const std::string& unit = main->first->unit;
    // Companions must share a real unit with the main value, so a main value with an empty unit or
    // "1" is tracked alone.
    if (!unit.empty() && unit != "1")
      for (auto it = numeric.begin(); it != numeric.end() && tracked.size() < kTrackedMax; ++it) {
        if (it == main || it->first->unit != unit) continue;
        const double a = std::fabs(main->second);
        const double b = std::fabs(it->second);
        // The ratio is taken both ways, so order does not matter: beside a main value of 12, a 3
        // is kept (ratio 4) and a 0.1 is dropped (ratio 120). Zero has no usable ratio, so a main
        // value of zero gets no companions.
        if (a > 0.0 && b > 0.0 && std::max(a / b, b / a) <= kCompanionRatioMax)
          tracked.push_back({it->first->symbol, std::nullopt});
      }
    return tracked;
  }
  // Adds entries only after every check has passed, so a refused value leaves the tracked list
  // untouched and the loops below can try the next one. A list of six numbers tracks its first
  // four; a list of seven is refused.
  auto components = [&](const AnswerValue& v) -> bool {
    if (!v.value.is_array() || v.value.items().empty() || v.value.items().size() > kListMax) return false;
    const auto numbers = figures_json_number_list(v.value.items());
    if (!numbers || numbers->size() > kComponentListMax) return false;
    for (std::size_t i = 0; i < std::min(numbers->size(), kComponentsTracked); ++i) tracked.push_back({v.symbol, i});
    return true;
  };
  for (const AnswerValue& v : values)
    if (v.symbol == primary && components(v)) return tracked;
  for (const AnswerValue& v : values)
    if (v.symbol != primary && components(v)) return tracked;
  return tracked;
}

std::optional<std::string> figures_display_output(std::span<const AnswerValue> values) {
  // The name test matches "form" anywhere in the symbol, so "formula" is passed over as well.
  for (const AnswerValue& v : values)
    if (figures_json_short_text(v.value) && !v.symbol.ends_with("_exact") && v.symbol.find("form") == std::string::npos)
      return v.symbol;
  return std::nullopt;
}

// Requires at least one value, since the last resort is values.front(); the entry point returns
// early on an empty list.
std::string figures_summary(std::span<const AnswerValue> values, std::string_view primary,
                            std::span<const TrackedQuantity> tracked) {
  const AnswerValue* main = nullptr;
  if (const AnswerValue* p = figures_find_value(values, primary); p != nullptr && figures_value_phrase(*p)) main = p;
  if (main == nullptr && !tracked.empty() && !tracked[0].index) main = figures_find_value(values, tracked[0].symbol);
  if (main == nullptr) main = &values.front();
  const std::string main_phrase = figures_value_phrase(*main).value_or(std::string());

  // A main value that is not a finite number is paired with the first other value that is. If that
  // one has no phrase, the search stops and the general rule below applies.
  if (!figures_json_finite(main->value)) {
    for (const AnswerValue& v : values) {
      if (v.symbol == main->symbol || !figures_json_finite(v.value)) continue;
      const std::optional<std::string> other = figures_value_phrase(v);
      if (!other) break;
      // Up to 60 characters plus the three of the separator make 63, within the limit of 64. A
      // longer pair puts the number first.
      const std::string joined = chars(main_phrase) + chars(*other) < 61 ? main_phrase + ";  " + *other
                                                                           : *other + ";  " + main_phrase;
      return figures_truncate(joined, kSummaryMax);
    }
  }
  // Only the first other value with a phrase is tried: phrases of 30 and 25 characters are joined,
  // while 30 and 26 leave the main phrase alone.
  if (chars(main_phrase) <= 34)
    for (const AnswerValue& v : values) {
      if (v.symbol == main->symbol) continue;
      const std::optional<std::string> other = figures_value_phrase(v);
      if (!other) continue;
      if (chars(main_phrase) + chars(*other) <= 55) return figures_truncate(main_phrase + ";  " + *other, kSummaryMax);
      break;
    }
  return figures_truncate(main_phrase, kSummaryMax);
}

std::string figures_inputs_note(std::span<const engine::NamedInput> inputs, std::span<const FigureInput> declared) {
  if (inputs.empty()) return {};
  std::string note = " Your inputs: ";
  for (std::size_t i = 0; i < inputs.size() && i < kInputsNoted; ++i) {
    if (i > 0) note += ", ";
    const auto input = std::find_if(declared.begin(), declared.end(),
                                    [&](const FigureInput& d) { return d.symbol == inputs[i].name; });
    // An input that is undeclared, or cannot be read as its declared type, falls back to its raw
    // text, and to "(list)" when that gives none.
    const std::optional<json::JsonValue> read =
        input != declared.end() ? explain::explain_read_input(input->type, inputs[i].value) : std::nullopt;
    const std::optional<std::string> text =
        read ? explain::explain_format_value(*read) : figures_input_text(inputs[i].value);
    note += inputs[i].name + " = " + (text ? figures_truncate_items(*text, kInputTextMax) : std::string("(list)"));
  }
  return note + ".";
}

namespace {

// The samples the first admissible range may take: 40 percent of what is left, at least 9 when
// that many are left, at most 41.
std::size_t first_range_samples(std::uint64_t left) {
  // With 50 left this gives 20, with 200 left 41 rather than 80, and with 5 left all 5.
  return static_cast<std::size_t>(std::min<std::uint64_t>(
      std::max(static_cast<std::uint64_t>(0.4 * static_cast<double>(left)), std::min<std::uint64_t>(left, 9)), 41));
}

// Has no upper cap of its own; the caller limits the result to 29. With 40 left it gives 24, and
// with 4 left it gives 4, which the caller rejects as too few.
std::uint64_t later_range_samples(std::uint64_t left) {
  return std::max(static_cast<std::uint64_t>(0.6 * static_cast<double>(left)), std::min<std::uint64_t>(left, 9));
}

}  // namespace

std::vector<Figure> figures_for_answer_with_clock(const pack::Pack& pack, std::string_view key,
                                                  std::span<const engine::NamedInput> inputs,
                                                  const std::optional<std::string>& target,
                                                  std::optional<std::uint64_t> budget_limit,
                                                  std::optional<double> time_limit_ms, const CachedOutcome* cached,
                                                  std::function<std::int64_t()> clock) {
  // Step 1: the budget and the base answer.
  FigureBudget budget(pack, key, target, budget_limit, time_limit_ms, std::move(clock));
  std::optional<engine::Outcome> base;
  // A cached outcome still reports its step count to the budget, which would otherwise not know
  // the cost of a first solve it did not run.
  if (cached != nullptr && cached->outcome.outcome == engine::kSolved) {
    budget.take_cached_first_solve(cached->solve_steps);
    base = engine::outcome_clone(cached->outcome);
  } else {
    base = figures_solve_with_work_limit(budget, inputs);
  }
  std::vector<Figure> figures;
  if (!base) return figures;

  // Step 2: the context.
  FigureContext context;
  context.answer_values = figures_answer_values(pack, key, *base);
  if (context.answer_values.empty()) return figures;
  // The order is fixed by use: tracking needs the primary output, and the summary needs both.
  context.primary_output = primary_output(pack, key, *base);
  context.tracked = figures_tracked_quantities(context.answer_values, context.primary_output);
  context.display_output = figures_display_output(context.answer_values);
  context.summary = figures_summary(context.answer_values, context.primary_output, context.tracked);
  context.inputs = figures_inputs_of(pack, key);
  context.named_inputs = inputs;

  // Step 3: the note, the set name and the swept-input candidates.
  const std::string note = figures_inputs_note(inputs, context.inputs);
  const std::string set_name = figures_set_name(key);
  std::vector<SweepSpec> candidates = figures_sweep_candidates(budget, context);
  // Returns whether the kind produced content, not whether the list grew; checks on the list's
  // length must read figures.size() afresh.
  auto push = [&](std::optional<FigureContent> content) {
    const bool made = content.has_value();
    figures_push_document(note, set_name, figures, std::move(content));
    return made;
  };

  // Step 4: the kinds in their order.
  if (!budget.admits()) candidates.clear();
  bool first_range_drawn = false;
  if (!candidates.empty())
    first_range_drawn = push(figures_admissible_range(budget, context, candidates[0],
                                                      first_range_samples(figures_samples_left(budget))));
  if (!context.tracked.empty()) push(figures_choice_chart(budget, context));
  push(figures_truth_table(budget, context));
  for (FigureContent& content : figures_genotype_charts(budget, context)) push(std::move(content));

  // Seven candidate figures, all made; the first two that exist are kept.
  std::optional<FigureContent> made[] = {
      figures_graph(context),
      figures_plane_vectors(context),
      figures_complex_roots(budget, context, candidates.empty() ? nullptr : &candidates[0]),
      figures_list_curves(context),
      figures_matrix_heat_map(context),
      figures_named_values(context, 2),
      figures_letter_shift(context),
  };
  std::size_t kept = 0;
  for (std::optional<FigureContent>& content : made)
    if (content && kept < 2) {
      push(std::move(content));
      ++kept;
    }

  // True for a sweep of a whole input, as opposed to one element of a list or one place in a text;
  // the two-input map needs both axes to be of this sort.
  auto plain_input = [](const SweepSpec& s) { return !s.element_index && !s.text_place; };
  if (candidates.size() >= 2 && candidates[0].label_output && plain_input(candidates[0]) && plain_input(candidates[1]))
    push(figures_two_input_map(budget, context, candidates[0], candidates[1]));

  // Skips the first candidate if its range was already drawn; otherwise it is tried again with a
  // fresh sample count. The loop ends at the first range that yields content, after two tries, or
  // once three figures exist.
  std::size_t next = first_range_drawn ? 1 : 0;
  for (int round = 0; round < 2 && next < candidates.size() && figures.size() < 3; ++round) {
    const std::uint64_t m = later_range_samples(figures_samples_left(budget));
    if (m < 5) break;
    if (push(figures_admissible_range(budget, context, candidates[next], static_cast<std::size_t>(std::min<std::uint64_t>(m, 29)))))
      break;
    ++next;
  }

  // From here on each step depends on how many figures exist after the one before it, so
  // reordering them changes the result. The last two repeat earlier kinds with 1 in place of 2,
  // and only while the list is empty.
  if (figures.size() < 2 && !context.tracked.empty() && !context.tracked[0].index)
    push(figures_prefix_figure(budget, context));
  if (figures.size() < 2) push(figures_values_side_by_side(context, 2));
  if (figures.empty()) push(figures_named_values(context, 1));
  if (figures.empty()) push(figures_values_side_by_side(context, 1));
  return figures;
}

std::vector<Figure> figures_for_answer(const pack::Pack& pack, std::string_view key,
                                       std::span<const engine::NamedInput> inputs,
                                       const std::optional<std::string>& target, std::optional<std::uint64_t> budget,
                                       std::optional<double> time_limit_ms, const CachedOutcome* cached) {
  return figures_for_answer_with_clock(pack, key, inputs, target, budget, time_limit_ms, cached, &figures_steady_now);
}

}  // namespace qv::figures
