// Admissible-range sampling (the unit-step and sweep plans, one refinement pass, acceptance) and
// the figure built from the accepted samples.
#include "figures/admissible.hpp"

#include <algorithm>
#include <cmath>

#include "figures/axes.hpp"
#include "figures/labels.hpp"
#include "figures/order.hpp"
#include "figures/plot.hpp"
#include "figures/text.hpp"
#include "figures/titles.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

constexpr int kUnitStepReach = 400;
constexpr std::size_t kUnitStepAnsweredMax = 15;
constexpr std::size_t kLabelsMax = 4;
constexpr std::uint64_t kRefineLeftMin = 8;
constexpr std::size_t kRefinePositionsMax = 25;
constexpr std::size_t kShortTitleMax = 34;

struct Sampling {
  FigureBudget& budget;
  const FigureContext& context;
  const SweepSpec& spec;
  std::vector<RangeSample> samples;
  std::vector<double> too_slow;
  // Whether the horizontal axis is logarithmic: only where the samples are spread geometrically. A
  // sweep that keeps to a period steps evenly, and a logarithmic axis over its few turns near 4.5e15
  // would put neighbouring samples on one column and find no decade to tick.
  bool log_x = false;
};

std::optional<std::string> sample_label(const SweepSpec& spec, std::span<const AnswerValue> values) {
  if (!spec.label_output || values.empty()) return std::nullopt;
  const AnswerValue* v = figures_find_value(values, *spec.label_output);
  if (v == nullptr) return std::nullopt;
  return figures_json_short_text(v->value);
}

RangeSample sample_of(const SweepSpec& spec, double x, std::span<const AnswerValue> values) {
  RangeSample s{x, {}, sample_label(spec, values)};
  for (const TrackedQuantity& q : spec.tracked) s.values.push_back(figures_tracked_value(values, q));
  return s;
}

void classify(Sampling& s, double x) {
  const std::vector<engine::NamedInput> inputs = figures_inputs_with_sample(s.context.named_inputs, s.spec, x);
  const std::optional<engine::Outcome> outcome = figures_solve_with_work_limit(s.budget, inputs);
  if (!outcome) {
    if (s.budget.last_limit_hit) {
      s.too_slow.push_back(x);
      return;
    }
    s.samples.push_back(RangeSample{x, std::vector<TrackedValue>(s.spec.tracked.size()), std::nullopt});
    return;
  }
  const std::vector<AnswerValue> values = figures_answer_values(s.budget.pack, s.budget.key, *outcome);
  s.samples.push_back(sample_of(s.spec, x, values));
}

void sort_samples(std::vector<RangeSample>& samples) {
  figures_sort_by_value(samples, [](const RangeSample& r) { return r.position; });
}

std::size_t answered_count(std::span<const RangeSample> samples) {
  return static_cast<std::size_t>(std::ranges::count_if(samples, [](const RangeSample& r) { return r.answered(); }));
}

void unit_step_plan(Sampling& s, std::size_t n) {
  const double v = s.spec.current;
  s.samples.push_back(sample_of(s.spec, v, s.context.answer_values));
  const std::size_t solves_max = 4 * std::max<std::size_t>(n, 24);
  std::size_t solves = 0;
  for (int k = 1; k <= kUnitStepReach; ++k)
    for (const double x : {v - k, v + k}) {
      if (solves == solves_max) return;
      if (answered_count(s.samples) > kUnitStepAnsweredMax) return;
      if (!s.budget.admits()) return;
      if ((s.spec.lower_bound && *s.spec.lower_bound > x) || (s.spec.upper_bound && x > *s.spec.upper_bound)) continue;
      classify(s, x);
      ++solves;
    }
}

// How close to the current value a position stands in for it: a millionth of a millionth of the
// value, but less than half the least gap between positions, so that positions a few units apart
// near 1e14 stay distinct samples rather than all taking the current value.
double reference_tolerance(double v, std::span<const double> positions) {
  double tolerance = std::max(std::fabs(v), 1e-300) * 1e-12;
  for (std::size_t i = 1; i < positions.size(); ++i) {
    const double gap = std::fabs(positions[i] - positions[i - 1]);
    if (gap > 0.0) tolerance = std::min(tolerance, gap / 2.0);
  }
  return tolerance;
}

void sweep_pass(Sampling& s, std::span<const double> positions) {
  const double v = s.spec.current;
  const double tolerance = reference_tolerance(v, positions);
  for (std::size_t index : figures_coarse_to_fine_order(positions.size())) {
    const double x = positions[index];
    if (std::ranges::any_of(s.samples, [&](const RangeSample& r) { return r.position == x; })) continue;
    if (std::ranges::find(s.too_slow, x) != s.too_slow.end()) continue;
    if (std::fabs(x - v) <= tolerance) {
      s.samples.push_back(sample_of(s.spec, v, s.context.answer_values));
      continue;
    }
    if (!s.budget.admits()) continue;
    classify(s, x);
  }
}

void sweep_plan(Sampling& s, std::size_t n) {
  const std::size_t count = std::max<std::size_t>(n, 3);
  const std::vector<double> positions = figures_sweep_values(s.spec, count);
  s.log_x = s.spec.logarithmic && !figures_sweep_keeps_to_period(s.spec, count);
  sweep_pass(s, positions);
  sort_samples(s.samples);
  const bool may_refine = !s.spec.step && !s.spec.explicit_values && !s.spec.integer;
  const std::size_t a = answered_count(s.samples);
  const std::size_t c = s.samples.size();
  if (!may_refine || a < 1 || 2 * a >= c || figures_samples_left(s.budget) < kRefineLeftMin) return;
  std::size_t f = 0;
  std::size_t l = 0;
  bool found = false;
  for (std::size_t i = 0; i < c; ++i)
    if (s.samples[i].answered()) {
      if (!found) f = i;
      l = i;
      found = true;
    }
  const double lo = s.samples[f == 0 ? 0 : f - 1].position;
  const double hi = s.samples[std::min(l + 1, c - 1)].position;
  const std::uint64_t r = figures_samples_left(s.budget);
  const std::uint64_t m = std::max<std::uint64_t>(std::min<std::uint64_t>(r, 8),
                                                  static_cast<std::uint64_t>(static_cast<double>(r) * 0.5));
  const std::size_t big_n = static_cast<std::size_t>(std::min<std::uint64_t>(m, kRefinePositionsMax));
  if (m < 2) return;
  std::vector<double> fresh;
  for (std::size_t j = 1; j < big_n; ++j)
    fresh.push_back((static_cast<double>(j) * (hi - lo)) / static_cast<double>(big_n) + lo);
  sweep_pass(s, fresh);
  sort_samples(s.samples);
}

std::string unit_suffix(std::string_view unit) {
  if (unit.empty() || unit == "1") return {};
  return " " + std::string(unit);
}

// One curve per tracked quantity over the samples in order, a gap where a sample has no value for
// it; a quantity present at fewer than two samples draws none.
std::vector<PlotSeries> range_series(const SweepSpec& spec, const std::vector<RangeSample>& samples) {
  std::vector<PlotSeries> series;
  for (std::size_t q = 0; q < spec.tracked.size(); ++q) {
    PlotSeries curve{figures_tracked_name(spec.tracked[q]), {}};
    std::size_t present = 0;
    for (const RangeSample& r : samples) {
      if (q < r.values.size() && r.values[q].present) {
        curve.points.push_back(std::pair{r.position, r.values[q].value});
        ++present;
      } else {
        curve.points.push_back(std::nullopt);
      }
    }
    if (present >= 2) series.push_back(std::move(curve));
  }
  return series;
}

// The vertical title: the one quantity drawn, else "Value" with the first quantity's unit; none
// without curves.
template <typename FirstUnit>
std::string range_axis_title(const FigureContext& context, const SweepSpec& spec, std::size_t curves,
                             const std::string& first_name, const FirstUnit& first_unit) {
  if (curves == 0) return {};
  if (spec.tracked.size() == 1 || curves == 1) {
    const std::string t = figures_output_axis_title(context.answer_values, spec.tracked[0]);
    return unicode::unicode_length(t) <= kShortTitleMax ? t : first_name + figures_unit_part(first_unit());
  }
  const std::string unit = spec.tracked[0].index ? std::string() : first_unit();
  return unit.empty() || unit == "1" ? std::string("Value") : "Value (" + unit + ")";
}

// What acceptance finds in the samples: the labels of the answered samples (distinct ones in order
// of first appearance), whether those labels or the values tell nothing, the answered range, the
// range drawn (the answered one widened to take in the current value) and the number answered.
struct Accepted {
  std::vector<std::string> distinct;
  bool plain_labels = true;
  bool flat = true;
  double answered_lo = INFINITY;
  double answered_hi = -INFINITY;
  double lo = INFINITY;
  double hi = -INFINITY;
  std::size_t answered_total = 0;

  // A position of the swept number named to a unit of the plot's width, so that the marked value
  // near 1e9 reads 1000000033 where it stands, not 1e+09.
  std::string position_text(double x) const {
    const double span = hi - lo;
    return figures_number_within(x, span > 0.0 && std::isfinite(span) ? span / kPlotWidth : INFINITY);
  }
};

// Acceptance: enough answered samples whose labels or values vary; the samples outside the drawn
// range are dropped.
std::optional<Accepted> accept(const SweepSpec& spec, std::vector<RangeSample>& samples) {
  std::vector<const RangeSample*> answered;
  for (const RangeSample& r : samples)
    if (r.answered()) answered.push_back(&r);
  const std::size_t needed = (spec.integer || spec.step) ? 2 : 3;
  if (answered.size() < needed) return std::nullopt;

  Accepted a;
  std::size_t labels = 0;
  for (const RangeSample* r : answered)
    if (r->label) {
      ++labels;
      if (std::ranges::find(a.distinct, *r->label) == a.distinct.end()) a.distinct.push_back(*r->label);
    }
  a.plain_labels = labels == 0 || a.distinct.size() > kLabelsMax || a.distinct.size() == 1;
  double min = INFINITY;
  double max = -INFINITY;
  bool any_value = false;
  for (const RangeSample* r : answered)
    for (const TrackedValue& t : r->values)
      if (t.present) {
        any_value = true;
        min = std::min(min, t.value);
        max = std::max(max, t.value);
      }
  a.flat = !any_value || max - min <= std::max(std::fabs(min), std::fabs(max)) * 1e-12;
  if (a.plain_labels && a.flat) return std::nullopt;

  for (const RangeSample* r : answered)
    if (!std::isnan(r->position)) {
      a.answered_lo = std::min(a.answered_lo, r->position);
      a.answered_hi = std::max(a.answered_hi, r->position);
    }
  const double v = spec.current;
  a.lo = a.answered_lo;
  a.hi = a.answered_hi;
  if (!std::isnan(v)) {
    a.lo = std::min(a.lo, v);
    a.hi = std::max(a.hi, v);
  }
  a.answered_total = answered.size();
  std::erase_if(samples, [&](const RangeSample& r) { return !(a.lo <= r.position && r.position <= a.hi); });
  return a;
}

// The sentences of the caption after the first: the samples without an answer, those too slow to
// compute, the marked answer and the labels that shade the bands.
std::string caption_notes(const Sampling& s, const Accepted& a, const std::optional<PlotMarker>& marker,
                          const TrackedValue& reference, const std::string& first_name) {
  const SweepSpec& spec = s.spec;
  std::string caption;
  const std::size_t no_answer =
      static_cast<std::size_t>(std::ranges::count_if(s.samples, [](const RangeSample& r) { return !r.answered(); }));
  if (no_answer != 0)
    caption += " Values in this range where the inputs admit no answer (" + std::to_string(no_answer) + " of " +
               std::to_string(s.samples.size()) + ") are left out.";
  const std::size_t slow = static_cast<std::size_t>(
      std::ranges::count_if(s.too_slow, [&](double p) { return a.lo <= p && p <= a.hi; }));
  if (slow != 0)
    caption += " " + std::to_string(slow) + " value" + (slow == 1 ? "" : "s") +
               " that would take too long to compute here " + (slow == 1 ? "is" : "are") + " left out.";
  if (marker)
    caption += " Marked: your " + figures_sweep_label(spec) + " = " + a.position_text(spec.current) +
               unit_suffix(spec.display_unit) + " gives " + first_name + " = " + figures_number(reference.value) + ".";
  if (!a.plain_labels) {
    std::vector<std::string> shown(a.distinct.begin(), a.distinct.begin() + std::min(a.distinct.size(), kLabelsMax));
    caption += " Shaded by " +
               figures_sentence_case(figures_output_label(s.context.answer_values, spec.label_output.value_or(""))) +
               ": " + figures_join(shown, ", ") + ".";
  }
  return caption;
}

// The figure of the accepted samples: curves, bands and the marked answer, titled and captioned.
FigureContent range_figure(const Sampling& s, const Accepted& a) {
  const SweepSpec& spec = s.spec;
  const FigureContext& context = s.context;
  const std::vector<PlotSeries> series = a.flat ? std::vector<PlotSeries>() : range_series(spec, s.samples);
  std::vector<ShadeMark> marks;
  if (!a.plain_labels)
    for (const RangeSample& r : s.samples) marks.push_back({r.position, r.label});

  TrackedValue reference;
  if (!spec.tracked.empty()) reference = figures_tracked_value(context.answer_values, spec.tracked[0]);
  const std::string first_name = spec.tracked.empty() ? std::string() : figures_tracked_name(spec.tracked[0]);
  auto first_unit = [&]() -> std::string {
    const AnswerValue* v =
        spec.tracked.empty() ? nullptr : figures_find_value(context.answer_values, spec.tracked[0].symbol);
    return v == nullptr ? std::string() : v->unit;
  };
  const std::string y_title = range_axis_title(context, spec, series.size(), first_name, first_unit);
  // The one quantity drawn is named short where its title does not fit beside the tick labels.
  const bool one_quantity = spec.tracked.size() == 1 || series.size() == 1;
  const std::string y_short = one_quantity && !series.empty() ? first_name + figures_unit_part(first_unit()) : "";

  const double v = spec.current;
  const std::string sweep_label = figures_sweep_label(spec);
  std::optional<PlotMarker> marker;
  if (!a.flat && reference.present)
    marker = PlotMarker{std::pair{v, reference.value}, first_name + " = " + figures_number(reference.value),
                        " at " + sweep_label + " = " + a.position_text(v)};

  std::string name;
  if (!spec.tracked.empty() && !a.flat)
    name = figures_output_axis_title(context.answer_values, spec.tracked[0]);
  else if (spec.label_output)
    name = figures_output_label(context.answer_values, *spec.label_output);

  FigureContent content;
  content.body = figures_series_plot({.series = series,
                                      .marks = marks,
                                      .x_title = figures_input_axis_title(spec),
                                      .lo = a.lo,
                                      .hi = a.hi,
                                      .y_title = AxisTitle(y_title, y_short),
                                      .marker = marker,
                                      .headline = context.summary,
                                      .discrete = spec.integer || spec.step.has_value(),
                                      .log_x = s.log_x});
  const std::string plain_name = figures_strip_parenthetical(name);
  content.title = figures_capitalize(figures_truncate(plain_name, 60)) + " as " +
                  figures_sentence_case(figures_truncate(spec.label, 50)) + " varies";
  content.caption = figures_capitalize(plain_name) + " as " + sweep_label + " runs from " +
                    a.position_text(a.answered_lo) + " to " + a.position_text(a.answered_hi) +
                    unit_suffix(spec.display_unit) + ", every other input as you entered it (" +
                    std::to_string(a.answered_total) + " solutions)." +
                    caption_notes(s, a, marker, reference, first_name);
  return content;
}

}  // namespace

bool RangeSample::answered() const {
  return label.has_value() || std::ranges::any_of(values, [](const TrackedValue& t) { return t.present; });
}

std::optional<FigureContent> figures_admissible_range(FigureBudget& budget, const FigureContext& context,
                                                      const SweepSpec& spec, std::size_t n) {
  if (spec.tracked.empty() && !spec.label_output) return std::nullopt;
  Sampling s{budget, context, spec, {}, {}, spec.logarithmic};
  if (spec.unit_step_search) {
    unit_step_plan(s, n);
    sort_samples(s.samples);
  } else {
    sweep_plan(s, n);
  }
  const std::optional<Accepted> accepted = accept(spec, s.samples);
  if (!accepted) return std::nullopt;
  return range_figure(s, *accepted);
}

}  // namespace qv::figures
