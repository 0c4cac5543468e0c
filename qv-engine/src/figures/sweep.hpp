// One number of the inputs that figures vary while every other input stays as given: its range,
// its sample values, the order samples are solved in, how a sample is written back into the named
// inputs, and how texts name it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/outcome.hpp"
#include "figures/context.hpp"

namespace qv::figures {

// Where a number sits inside a text input: the whole text and the byte range [start, end) of its
// digits.
struct TextPlace {
  std::string text;
  std::size_t start = 0;
  std::size_t end = 0;
};

// One swept number. period is the one the pack declares for the input (360 for an angle in
// degrees), when it declares one. element_index is absent for a whole input (or a number inside a text) and
// otherwise indexes `entries` row by row (always less than their count); column_count is present
// for a matrix entry (0 read as 1). The last four fields and wide/logarithmic are set by probing;
// a fresh candidate has them false, empty or absent.
struct SweepSpec {
  std::optional<std::size_t> element_index;
  std::optional<std::size_t> column_count;
  std::vector<double> entries;
  std::optional<TextPlace> text_place;
  std::string input_symbol;
  std::string label;
  std::string sample_unit;
  std::string display_unit;
  double current = 0.0;
  std::optional<double> step;
  std::optional<double> lower_bound;
  std::optional<double> upper_bound;
  std::optional<std::vector<double>> explicit_values;
  std::optional<double> period;
  bool integer = false;
  bool wide = false;
  bool logarithmic = false;
  bool unit_step_search = false;
  std::vector<TrackedQuantity> tracked;
  std::optional<std::string> label_output;
};

// At most this many explicit sample values are used.
inline constexpr std::size_t kExplicitValuesMax = 64;

// (lo, hi), the range the number moves over: +-8 steps; a decade either way on a log scale;
// +-2|v| (3 at zero) when wide; +-20 for an integer from 10; a small integer range kept at or
// above 0 for a non-negative one; else 0.25 v to 1.75 v. Then the bounds; an empty range is
// widened by 4 (integer) or 1.
std::pair<double, double> figures_sweep_range(const SweepSpec& spec);

// The sample values of the range (count >= 2), with the current value joined in and the list
// sorted ascending when it had to be added. A number with a period is sampled at most an eighth of
// the period a step: values further apart are replaced by as many evenly spaced over the stretch
// around the current value that they span at that step, at most a period to either side; where
// doubles cannot step so finely there, only the current value is left.
std::vector<double> figures_sweep_values(const SweepSpec& spec, std::size_t count);

// Whether the period takes over the spread of those values, so that they step evenly however the
// number would otherwise be spread (geometrically for a logarithmic one).
bool figures_sweep_keeps_to_period(const SweepSpec& spec, std::size_t count);

// 0 .. n - 1 with both ends first and then, breadth first, the middles that halve each gap, so a
// sweep cut short still spans its range: 5 gives 0, 4, 2, 1, 3.
std::vector<std::size_t> figures_coarse_to_fine_order(std::size_t n);

// round(x) half away from zero as a 64-bit integer; NaN is 0, beyond the range the nearest end.
std::int64_t figures_round_to_int64(double x);

// A copy of the named inputs in which the swept input holds the sample x as a text.
std::vector<engine::NamedInput> figures_inputs_with_sample(std::span<const engine::NamedInput> inputs,
                                                           const SweepSpec& spec, double x);

// A copy of the named inputs in which every input called `name` holds `text`.
std::vector<engine::NamedInput> figures_inputs_with_text(std::span<const engine::NamedInput> inputs,
                                                         std::string_view name, std::string_view text);

// "the number in n", "x", "A[2,3]" (one-based row and column) or "v[2]".
std::string figures_sweep_label(const SweepSpec& spec);

}  // namespace qv::figures
