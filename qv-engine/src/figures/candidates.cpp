// Swept-input candidates: building, graph-node filtering, probing and ranking.
#include "figures/candidates.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "coerce/coerce_decl.hpp"
#include "figures/boolean_readers.hpp"
#include "figures/labels.hpp"
#include "figures/order.hpp"
#include "figures/text.hpp"
#include "num/parse_float.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// Finds the inputs of a solved answer that are worth sweeping. figures_build_sweep_candidates
// turns scalars, vector and matrix entries and numbers inside texts into SweepSpecs;
// figures_sweep_candidates drops those that match graph node names, cuts the list to the budget,
// then solves again with shifted values and compares each result with the base answer. The first
// probe group that moves something decides a candidate's kind of sweep, and the size of the change
// its rank. Probes spend the same FigureBudget as other figure solves, so the samples left are
// read again between steps.
constexpr double kWholeMagnitudeMax = 1e15;
constexpr std::size_t kVectorEntriesMax = 64;
constexpr std::size_t kVectorCandidates = 6;
constexpr std::size_t kMatrixEntriesMax = 400;
constexpr std::size_t kMatrixCandidates = 4;
constexpr std::size_t kTextBytesMax = 400;
constexpr std::size_t kTextDigitsMax = 6;
constexpr std::size_t kTextNumbersMax = 2;
constexpr std::size_t kTextLabelMax = 24;
constexpr std::size_t kEntryCandidatesMax = 8;
constexpr std::size_t kEdgesMax = 200;
constexpr std::size_t kSweepTrackedMax = 12;
constexpr std::size_t kLabelOutputsMax = 4;
constexpr std::size_t kProbePointsMax = 14;
constexpr std::size_t kIntegerRunSolves = 8;
constexpr int kIntegerRunReach = 40;
// A relative change up to this size counts as no response, so rounding noise alone does not
// qualify an input.
constexpr double kResponds = 1e-9;

enum class ProbeKind { Relative, Wide, Logarithmic, IntegerRun };

// Values that are tried together: one that moves the answer is enough for the group to be adopted.
// A weight, where set, becomes the step of the sweep.
struct ProbeGroup {
  std::optional<double> weight;
  std::vector<double> values;
  ProbeKind kind = ProbeKind::Relative;
};

// False for infinities and NaN as well, since the difference is then NaN and not equal to 0.
bool is_whole(double x) { return x - std::trunc(x) == 0.0; }

std::string trim(std::string_view text) { return std::string(unicode::unicode_trim_white_space(text)); }

// The decimal text of a whole double as a 64-bit integer, above 2^63 saturating.
std::string whole_text(double v) {
  // 2^63 itself does not fit in 64 signed bits, hence >= here, while -2^63 does fit, hence <
  // below. NaN passes both tests and must be ruled out by the caller, as figures_keep_sweep_spec
  // does.
  if (v >= 9223372036854775808.0) return "9223372036854775807";
  if (v < -9223372036854775808.0) return "-9223372036854775808";
  return std::to_string(static_cast<std::int64_t>(v));
}

std::string display_name(const FigureInput& input) { return input.meaning.empty() ? input.symbol : input.meaning; }

// Offers the first two suitable digit runs of a text as integer sweeps: "roll 3 dice with 12
// sides" gives 3 and 12. Each spec holds the whole text and the byte span of its digits.
void add_text_candidates(const engine::NamedInput& named, const FigureInput& input, std::vector<SweepSpec>& out) {
  const std::optional<std::string> text = figures_input_text(named.value);
  if (!text || text->size() > kTextBytesMax) return;
  // In an assignment or a formula the digits 0 and 1 are truth values, not quantities to sweep.
  if (figures_read_assignment(*text) || figures_scan_formula(*text)) return;
  const std::string& t = *text;
  auto digit = [&](std::size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
  std::size_t taken = 0;
  for (std::size_t i = 0; i < t.size() && taken < kTextNumbersMax;) {
    if (!digit(i)) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (digit(end)) ++end;
    // Both parts of a decimal are turned down: in "1.5" the 1 is followed by a point and a digit,
    // and the 5 follows a point. A point that ends a sentence, as in "take 5.", does no harm.
    const bool after_point = i > 0 && t[i - 1] == '.';
    const bool before_decimal = end < t.size() && t[end] == '.' && digit(end + 1);
    if (end - i <= kTextDigitsMax && !after_point && !before_decimal) {
      const std::string digits = t.substr(i, end - i);
      SweepSpec spec;
      spec.input_symbol = named.name;
      // Only digits are taken, so a minus sign before them stays outside the span and the number
      // itself starts at 0.
      spec.lower_bound = 0.0;
      spec.integer = true;
      // The limit of six digits keeps std::stoll far from overflow.
      spec.current = static_cast<double>(std::stoll(digits));
      spec.label = "the number " + digits + " in " + input.symbol + " (" + figures_truncate(t, kTextLabelMax) + ")";
      spec.text_place = TextPlace{t, i, end};
      out.push_back(std::move(spec));
      ++taken;
    }
    // Continues after the whole run, also when it was turned down, so the tail of a seven-digit
    // number is not read as a shorter one.
    i = end;
  }
}

// The node names of every edges input, each once, in order of first appearance.
std::vector<std::string> graph_nodes(const FigureContext& context) {
  std::vector<std::string> nodes;
  auto add = [&](const std::string& name) {
    if (std::ranges::find(nodes, name) == nodes.end()) nodes.push_back(name);
  };
  for (const engine::NamedInput& named : context.named_inputs) {
    const FigureInput* input = figures_find_input(context.inputs, named.name);
    if (input == nullptr || input->type != "edges" || input->signature == nullptr) continue;
    // The names come from the typed edges, not from the raw input; an input that fails to coerce
    // adds no nodes.
    const coerce::CoerceResult typed = coerce::coerce_input(*input->signature, named.value);
    if (!typed || py::typed_input_kind(*typed) != py::TypedInputKind::Edges) continue;
    const auto& edges = std::get<py::InputEdges>(*typed);
    for (std::size_t i = 0; i < edges.size() && i < kEdgesMax; ++i) {
      add(edges[i].u);
      add(edges[i].v);
    }
  }
  return nodes;
}

// What the probes compare: the results of one solve (or of the base answer).
struct ProbeResult {
  std::vector<TrackedValue> values;
  std::vector<std::optional<std::string>> texts;
};

// Both lists keep the order of tracked and label_outputs, with a placeholder for each missing
// result, because base and probe are compared position by position.
ProbeResult probe_result(std::span<const AnswerValue> values, std::span<const TrackedQuantity> tracked,
                         std::span<const std::string> label_outputs) {
  ProbeResult r;
  for (const TrackedQuantity& q : tracked) r.values.push_back(figures_tracked_value(values, q));
  for (const std::string& s : label_outputs) {
    const AnswerValue* v = figures_find_value(values, s);
    r.texts.push_back(v != nullptr ? figures_json_short_text(v->value) : std::nullopt);
  }
  return r;
}

// The order of the groups matters, as the caller adopts the first one that moves the answer:
// moderate changes come first, and wide, logarithmic and run sweeps are fallbacks. A real v = 10
// is tried at 6 and 14, 9 and 11, 9.9 and 10.1, then at 9.5 and 10.5 with step 0.5, 9 and 11 with
// step 1, -10 and 30, and last at 1, 100, 3.33 and 30.
std::vector<ProbeGroup> probe_groups(const SweepSpec& c) {
  const double v = c.current;
  const bool plain = !c.element_index && !c.text_place;
  std::vector<ProbeGroup> groups;
  if (!c.integer) {
    if (v != 0.0) {
      groups.push_back({std::nullopt, {0.6 * v, 1.4 * v}});
      groups.push_back({std::nullopt, {0.9 * v, 1.1 * v}});
      groups.push_back({std::nullopt, {0.99 * v, 1.01 * v}});
    } else {
      // Multiples of zero would all be zero, so fixed offsets are used instead.
      groups.push_back({std::nullopt, {-0.5, 0.5}});
      groups.push_back({std::nullopt, {-0.05, 0.05}});
    }
    // Holds for whole and half values up to 50 in size, such as 2.5, which may answer only to
    // steps that land on other halves or wholes.
    if (plain && std::fabs(v) <= 50.0 && is_whole(2.0 * v)) {
      groups.push_back({0.5, {v - 0.5, v + 0.5}});
      groups.push_back({1.0, {v - 1.0, v + 1.0}});
    }
    const double w = v == 0.0 ? 3.0 : 2.0 * std::fabs(v);
    groups.push_back({std::nullopt, {v - w, v + w}, ProbeKind::Wide});
    const bool matrix_entry = c.element_index && c.column_count;
    // Factors of ten and three need a positive start; vector entries qualify, matrix entries do
    // not.
    if (v > 0.0 && !c.text_place && !matrix_entry)
      groups.push_back({std::nullopt, {v / 10.0, 10.0 * v, v / 3.0, 3.0 * v}, ProbeKind::Logarithmic});
  } else {
    // For v = 10 the first distance is 4; for v = 1 the rounding gives 0, which is raised to 1 so
    // that the probe differs from v.
    const double w = std::max(std::round(0.4 * std::fabs(v)), 1.0);
    for (double d : {w, 1.0, 2.0, 3.0, 4.0, 6.0}) groups.push_back({std::nullopt, {v - d, v + d}});
    if (plain && std::fabs(v) >= 10.0) {
      ProbeGroup run{std::nullopt, {}, ProbeKind::IntegerRun};
      // Lists neighbours outwards, v - 1, v + 1, v - 2 and so on. The caller solves at most eight,
      // so it normally reaches v - 4 and v + 4; with v = 10 and a lower bound of 10 it goes from
      // 11 to 18 instead.
      for (int k = 1; k <= kIntegerRunReach; ++k) {
        run.values.push_back(v - k);
        run.values.push_back(v + k);
      }
      groups.push_back(std::move(run));
    }
  }
  return groups;
}

// The caller holds only integer candidates to this range, and not those of an integer run, which
// follow the input's own bounds.
std::pair<double, double> probe_range(const SweepSpec& c) {
  const double v = c.current;
  double lo = 0.0;
  double hi = 0.0;
  // For v = 100 this is 80 to 120, so the first probe group's 60 and 140 are skipped and the small
  // distances decide.
  if (c.integer && v >= 10.0) {
    lo = v - 20.0;
    hi = v + 20.0;
  } else if (c.integer) {
    // For v = 3 the width is 4 and the range 0 to 7: a candidate that is not negative is not taken
    // below zero.
    const double w = std::max(std::ceil(0.75 * std::fabs(v)), 4.0);
    lo = v >= 0.0 ? std::max(v - w, 0.0) : v - w;
    hi = v + w;
  } else if (v != 0.0) {
    // A negative v swaps the two products, so -4 gives -7 to -1 and needs min and max.
    lo = std::min(0.25 * v, 1.75 * v);
    hi = std::max(0.25 * v, 1.75 * v);
  } else {
    lo = -1.0;
    hi = 1.0;
  }
  if (c.lower_bound) lo = std::max(lo, *c.lower_bound);
  if (c.upper_bound) hi = std::min(hi, *c.upper_bound);
  if (hi <= lo) hi = lo + (c.integer ? 4.0 : 1.0);
  return {lo, hi};
}

// The explicit values of a low-budget integer sweep: fractions of v, each whole, at least the
// lower bound, below v and new.
std::vector<double> fraction_values(const SweepSpec& c) {
  std::vector<double> out;
  const double floor_value = c.lower_bound.value_or(0.0);
  for (double f : {0.5, 0.25, 0.75, 0.125, 0.375, 0.0625, 0.875, 0.03125}) {
    const double x = std::round(f * c.current);
    // For v = 16 this yields 8, 4, 12, 2, 6, 1 and 14; the last fraction rounds to 1 again and is
    // dropped.
    if (x >= floor_value && x < c.current && std::ranges::find(out, x) == out.end()) out.push_back(x);
  }
  return out;
}

// What the probes watch: the tracked components, or the numeric outputs (at most a few); and the
// display output with the other short texts of the answer.
struct ProbeWatch {
  std::vector<TrackedQuantity> tracked;
  std::vector<std::string> label_outputs;
};

ProbeWatch probe_watch(const FigureContext& context) {
  ProbeWatch watch;
  std::vector<TrackedQuantity>& sweep_tracked = watch.tracked;
  std::vector<std::string>& label_outputs = watch.label_outputs;
  // When the context follows components of a result, exactly those are watched; otherwise finite
  // numeric outputs are watched whole.
  if (!context.tracked.empty() && context.tracked[0].index) {
    sweep_tracked = context.tracked;
  } else {
    for (const AnswerValue& v : context.answer_values)
      if (sweep_tracked.size() < kSweepTrackedMax && figures_json_finite(v.value))
        sweep_tracked.push_back({v.symbol, std::nullopt});
  }
  // The display output goes first because adopt_probe_group takes the first label that changed, so
  // it wins over the others.
  if (context.display_output) label_outputs.push_back(*context.display_output);
  for (const AnswerValue& v : context.answer_values) {
    if (label_outputs.size() >= kLabelOutputsMax) break;
    if (!figures_json_short_text(v.value) || v.symbol.ends_with("_exact")) continue;
    if (std::ranges::find(label_outputs, v.symbol) == label_outputs.end()) label_outputs.push_back(v.symbol);
  }
  return watch;
}

// Too few samples left to probe: the first candidate follows the context's quantities, and where
// only a sample or two remain its values are given outright.
SweepSpec unprobed_candidate(const FigureBudget& budget, const FigureContext& context, SweepSpec c) {
  c.tracked = context.tracked;
  c.label_output = context.display_output;
  const bool plain = !c.element_index && !c.text_place;
  // With at most two samples left, an integer of 16 or more gets its sweep values spelled out
  // here.
  if (c.integer && plain && c.current >= 16.0 && figures_samples_left(budget) <= 2) {
    c.explicit_values = fraction_values(c);
  } else if (!c.integer && c.current != 0.0 && figures_samples_left(budget) <= 5) {
    // A real value of 10 is given 7 and 13.
    c.explicit_values = std::vector<double>{0.7 * c.current, 1.3 * c.current};
  }
  return c;
}

// A candidate whose probe group moved the answer takes the group's kind of sweep, the quantities to
// follow (all of them when the first one moved or is a component, else the one that moved most)
// and the first label output that changed.
void adopt_probe_group(SweepSpec& c, const ProbeGroup& group, const FigureContext& context,
                       const std::vector<TrackedQuantity>& sweep_tracked, const std::vector<double>& change,
                       const std::vector<std::string>& label_outputs, const std::vector<bool>& label_changed) {
  c.wide = group.kind == ProbeKind::Wide;
  c.logarithmic = group.kind == ProbeKind::Logarithmic;
  c.unit_step_search = group.kind == ProbeKind::IntegerRun;
  if (group.weight) c.step = group.weight;
  const bool first_component = !context.tracked.empty() && context.tracked[0].index.has_value();
  bool follow_all = first_component;
  if (!follow_all && !context.tracked.empty()) {
    const std::string name = figures_tracked_name(context.tracked[0]);
    // Matched by name, since sweep_tracked may be a different list from context.tracked with other
    // positions.
    for (std::size_t q = 0; q < sweep_tracked.size(); ++q)
      if (change[q] > kResponds && figures_tracked_name(sweep_tracked[q]) == name) follow_all = true;
  }
  if (follow_all) {
    c.tracked = context.tracked;
  } else {
    std::optional<std::size_t> best;
    // On equal changes the later quantity wins.
    for (std::size_t q = 0; q < sweep_tracked.size(); ++q)
      if (change[q] > kResponds && (!best || change[q] >= change[*best])) best = q;
    // When only a label moved, no quantity qualifies and c.tracked stays as it was.
    if (best) c.tracked = {sweep_tracked[*best]};
  }
  c.label_output = context.display_output;
  for (std::size_t l = 0; l < label_outputs.size(); ++l)
    if (label_changed[l]) {
      c.label_output = label_outputs[l];
      break;
    }
}

}  // namespace

// Splits a text into a leading number and the trimmed rest: "2.5 kg" gives 2.5 and "kg". Returns
// nothing when no finite number starts the text or the rest looks like arithmetic.
std::optional<std::pair<double, std::string>> figures_read_number_with_unit(std::string_view text) {
  std::string t;
  for (std::string_view rest = unicode::unicode_trim_white_space(text); !rest.empty();) {
    // This three-byte sequence becomes an ASCII minus wherever it stands, so the sign test below
    // and the operator test on the unit see one form only.
    if (rest.starts_with("\xE2\x88\x92")) {
      t += '-';
      rest.remove_prefix(3);
    } else {
      t += rest.front();
      rest.remove_prefix(1);
    }
  }
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  bool digit = false;
  while (i < t.size() && ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')) {
    // A sign or point alone is not a number, so at least one digit has to be seen. Several points
    // pass this scan and are left to coerce_parse_float.
    digit = digit || t[i] != '.';
    ++i;
  }
  if (!digit) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    const std::size_t digits_start = j;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
    // The exponent is taken only if digits follow it: "2e3" reads as 2000, while "5eV" stays 5
    // with the unit "eV".
    if (j > digits_start) i = j;
  }
  const std::optional<double> x = num::coerce_parse_float(std::string_view(t).substr(0, i));
  if (!x || !std::isfinite(*x)) return std::nullopt;
  const std::string unit = trim(std::string_view(t).substr(i));
  // A rest that begins with an operator or parenthesis, as in "3*4" or "2/5", makes the text an
  // expression, not a number with a unit.
  if (!unit.empty() && std::string_view("(*+-/^").find(unit.front()) != std::string_view::npos) return std::nullopt;
  return std::pair{*x, unit};
}

// False for a whole value that is also a node name: with nodes "1", "2" and "3", a number input of
// 3 probably picks a node, and a sweep over it would jump between nodes. Only number and vector
// inputs are tested.
bool figures_keep_sweep_spec(std::span<const std::string> node_names, std::span<const FigureInput> inputs,
                             const SweepSpec& candidate) {
  const FigureInput* input = figures_find_input(inputs, candidate.input_symbol);
  if (input == nullptr || (input->type != "number" && input->type != "vector")) return true;
  if (!std::isfinite(candidate.current) || !is_whole(candidate.current)) return true;
  return std::ranges::find(node_names, whole_text(candidate.current)) == node_names.end();
}

// Collects into three lists by precedence: scalars, then vector entries and text numbers in input
// order, then matrix entries. Inputs that cannot be read or coerced are passed over, so the result
// may be empty.
std::vector<SweepSpec> figures_build_sweep_candidates(const FigureContext& context) {
  std::vector<SweepSpec> scalars;
  std::vector<SweepSpec> entries;
  std::vector<SweepSpec> matrix;
  for (const engine::NamedInput& named : context.named_inputs) {
    const FigureInput* input = figures_find_input(context.inputs, named.name);
    if (input == nullptr) continue;
    const std::string name = display_name(*input);
    if (input->type == "integer" || input->type == "number") {
      const std::optional<std::string> text = figures_input_text(named.value);
      if (!text) continue;
      const auto read = figures_read_number_with_unit(*text);
      if (!read) continue;
      SweepSpec spec;
      spec.input_symbol = named.name;
      spec.lower_bound = input->lower_bound;
      spec.upper_bound = input->upper_bound;
      spec.label = name;
      spec.current = read->first;
      if (input->signature != nullptr && input->signature->period && *input->signature->period != 0)
        spec.period = static_cast<double>(*input->signature->period);
      if (input->type == "integer") {
        // An integer written with a unit is refused. Up to 1e15 neighbouring whole numbers are
        // still exact in a double, so steps of 1 do not get lost.
        if (!read->second.empty() || std::fabs(read->first) > kWholeMagnitudeMax || !is_whole(read->first)) continue;
        spec.integer = true;
      } else {
        // The sample unit is what the user typed, possibly nothing; only the display unit falls
        // back on the declared one.
        spec.sample_unit = read->second;
        spec.display_unit = read->second.empty() ? input->unit : read->second;
      }
      scalars.push_back(std::move(spec));
    } else if (input->type == "vector" || input->type == "matrix") {
      if (input->signature == nullptr) continue;
      const coerce::CoerceResult typed = coerce::coerce_input(*input->signature, named.value);
      if (!typed) continue;
      if (input->type == "vector") {
        if (py::typed_input_kind(*typed) != py::TypedInputKind::Vector) continue;
        const auto& v = std::get<py::InputVector>(*typed);
        // The size limit turns down the whole vector: 65 entries give no candidate, while 10
        // entries give the first six.
        if (v.empty() || v.size() > kVectorEntriesMax) continue;
        for (std::size_t i = 0; i < v.size() && i < kVectorCandidates; ++i) {
          SweepSpec spec;
          spec.element_index = i;
          spec.input_symbol = named.name;
          spec.label = name + ", entry " + std::to_string(i + 1);
          spec.display_unit = input->unit;
          // Each spec carries all the entries, since a sample changes one of them and the others
          // are still needed for a full input.
          spec.entries = v;
          spec.current = v[i];
          entries.push_back(std::move(spec));
        }
      } else {
        if (py::typed_input_kind(*typed) != py::TypedInputKind::Matrix) continue;
        const auto& m = std::get<py::InputMatrix>(*typed);
        if (m.empty() || m[0].empty()) continue;
        const std::size_t columns = m[0].size();
        if (m.size() * columns > kMatrixEntriesMax) continue;
        std::vector<double> all;
        // Flattened row by row, so with three columns the index 3 is row 2, column 1.
        for (const auto& row : m) all.insert(all.end(), row.begin(), row.end());
        for (std::size_t k = 0; k < all.size() && k < kMatrixCandidates; ++k) {
          SweepSpec spec;
          spec.element_index = k;
          spec.column_count = columns;
          spec.input_symbol = named.name;
          spec.label = name + ", row " + std::to_string(k / columns + 1) + " column " + std::to_string(k % columns + 1);
          spec.display_unit = input->unit;
          spec.entries = all;
          spec.current = all[k];
          matrix.push_back(std::move(spec));
        }
      }
    } else if (input->type == "text") {
      add_text_candidates(named, *input, entries);
    }
  }
  if (scalars.size() < kCandidatesMax) {
    // Entries only fill the places that scalars leave free, and take at most eight of them.
    const std::size_t take = std::min({kCandidatesMax - scalars.size(), kEntryCandidatesMax, entries.size()});
    for (std::size_t i = 0; i < take; ++i) scalars.push_back(std::move(entries[i]));
  }
  // Matrix entries are a last resort, used only when nothing else was found.
  if (scalars.empty()) scalars = std::move(matrix);
  if (scalars.size() > kCandidatesMax) scalars.resize(kCandidatesMax);
  return scalars;
}

// Returns the responding candidates ranked by score, or a single unprobed one when the budget is
// too small to probe. The list may be empty when nothing responds.
std::vector<SweepSpec> figures_sweep_candidates(FigureBudget& budget, const FigureContext& context) {
  std::vector<SweepSpec> candidates = figures_build_sweep_candidates(context);
  if (candidates.empty()) return candidates;

  const std::vector<std::string> nodes = graph_nodes(context);
  // Runs before the cut below, so that node names do not take places from real quantities.
  if (!nodes.empty())
    std::erase_if(candidates, [&](const SweepSpec& c) { return !figures_keep_sweep_spec(nodes, context.inputs, c); });

  std::uint64_t left = figures_samples_left(budget);
  // Reckons with ten samples per candidate and keeps at least one: 45 left keep four. The cut
  // follows build order, as no scores exist yet.
  const std::size_t keep = static_cast<std::size_t>(std::max<std::uint64_t>(left / 10, 1));
  if (candidates.size() > keep) candidates.resize(keep);
  if (candidates.empty()) return candidates;

  const ProbeWatch watch = probe_watch(context);
  const std::vector<TrackedQuantity>& sweep_tracked = watch.tracked;
  const std::vector<std::string>& label_outputs = watch.label_outputs;
  // The base comes from the answer already at hand and costs no sample.
  const ProbeResult base = probe_result(context.answer_values, sweep_tracked, label_outputs);

  left = figures_samples_left(budget);
  if (left < 10) return {unprobed_candidate(budget, context, std::move(candidates[0]))};

  std::vector<std::pair<double, SweepSpec>> scored;
  for (SweepSpec& c : candidates) {
    // Stops probing while a few samples remain; candidates not reached by then are left out of the
    // result.
    if (figures_samples_left(budget) < 3) break;
    const auto [lo, hi] = probe_range(c);
    std::size_t tried = 0;
    for (const ProbeGroup& group : probe_groups(c)) {
      if (figures_samples_left(budget) < 3) continue;
      // The other groups share a limit of 14 points, checked only between groups. An integer run
      // has its own limit of solves and may still start after that.
      if (group.kind != ProbeKind::IntegerRun && tried >= kProbePointsMax) continue;
      std::vector<double> change(sweep_tracked.size(), 0.0);
      bool text_changed = false;
      std::vector<bool> label_changed(label_outputs.size(), false);
      std::size_t run_solves = 0;
      for (double x : group.values) {
        if (group.kind == ProbeKind::IntegerRun) {
          // A run can be long, so it checks the budget before each value; the short groups rely on
          // figures_solve_with_work_limit refusing.
          if (run_solves >= kIntegerRunSolves || figures_samples_left(budget) < 3) break;
          if ((c.lower_bound && x < *c.lower_bound) || (c.upper_bound && x > *c.upper_bound)) continue;
          ++run_solves;
        } else if (c.integer && (x < lo || x > hi || x == c.current)) {
          continue;
        }
        ++tried;
        const std::vector<engine::NamedInput> inputs = figures_inputs_with_sample(context.named_inputs, c, x);
        ProbeResult r;
        if (std::optional<engine::Outcome> outcome = figures_solve_with_work_limit(budget, inputs)) {
          const std::vector<AnswerValue> values = figures_answer_values(budget.pack, budget.key, *outcome);
          r = probe_result(values, sweep_tracked, label_outputs);
        } else {
          // Without an outcome no quantity is compared, but the empty texts differ from any text
          // the base has, so losing the answer counts as a label change.
          r.values.assign(sweep_tracked.size(), TrackedValue{});
          r.texts.assign(label_outputs.size(), std::nullopt);
        }
        for (std::size_t q = 0; q < sweep_tracked.size(); ++q) {
          if (!base.values[q].present || !r.values[q].present) continue;
          const double a = base.values[q].value;
          const double b = r.values[q].value;
          // Symmetric relative difference from 0 to 1: 10 against 14 gives 4 / 24, about 0.17, and
          // opposite signs give 1. The tiny addend avoids 0 / 0 when both are zero.
          const double d = std::fabs(a - b) / (std::fabs(a) + std::fabs(b) + 1e-300);
          // Two equal infinities give NaN, which is left out so that it cannot spoil the maximum.
          if (!std::isnan(d)) change[q] = std::max(change[q], d);
        }
        for (std::size_t l = 0; l < label_outputs.size(); ++l)
          if (r.texts[l] != base.texts[l]) {
            label_changed[l] = true;
            text_changed = true;
          }
      }
      double score = 0.0;
      for (double d : change) score = std::max(score, d);
      // The numeric part is at most 1, so a changed label lifts a candidate to the level of the
      // largest numeric change or above.
      if (text_changed) score += 1.0;
      if (!(score > kResponds)) continue;

      adopt_probe_group(c, group, context, sweep_tracked, change, label_outputs, label_changed);
      scored.emplace_back(score, std::move(c));
      // Later groups must not run, because c has just been moved from.
      break;
    }
  }
  figures_sort_by_score(scored);
  std::vector<SweepSpec> ranked;
  ranked.reserve(scored.size());
  for (auto& [score, spec] : scored) ranked.push_back(std::move(spec));
  return ranked;
}

}  // namespace qv::figures
