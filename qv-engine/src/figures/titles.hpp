// Names of the quantities a figure draws, from what the model says about them: output labels and
// axis titles from the answer values, input axis titles from a sweep; and two list operations
// kinds use to choose what to draw (thinning evenly, series that can share a chart).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/context.hpp"
#include "figures/sweep.hpp"

namespace qv::figures {

// " (unit)", or nothing for an empty unit or "1".
std::string figures_unit_part(std::string_view unit);

// The meaning of the first answer value of that symbol, else its symbol; the symbol itself when no
// value has it. Unchanged in case and length.
std::string figures_output_label(std::span<const AnswerValue> values, std::string_view symbol);

// The capitalised label shortened to 48 characters, then ", entry k" for a component (one-based)
// and the unit part.
std::string figures_output_axis_title(std::span<const AnswerValue> values, const TrackedQuantity& quantity);

// The same title within n characters where it can be: its label shortened to leave room
// for the entry and the unit part, never below 12 characters.
std::string figures_output_axis_title_within(std::span<const AnswerValue> values, const TrackedQuantity& quantity,
                                             std::size_t n);

// The capitalised sweep label shortened to 52 characters and the unit part of its display unit.
std::string figures_input_axis_title(const SweepSpec& spec);

// The short text ("yes", "no", a string of at most 48 characters) of the answer value of that
// symbol; none without a symbol, without such a value or without a short text.
std::optional<std::string> figures_output_text(std::span<const AnswerValue> values,
                                               const std::optional<std::string>& symbol);

// The list itself when it has at most n entries, else n entries spread evenly with the first and
// last always kept. n >= 2.
std::vector<double> figures_thin_evenly(std::span<const double> list, std::size_t n);

// A series that may share a chart: the answer value it comes from and its numbers.
struct SeriesCandidate {
  const AnswerValue* value = nullptr;
  std::vector<double> numbers;
};

// Walks the candidates that can share a chart with a reference series: as many numbers, the same
// unit, whole exactly when the reference is whole, and a similar symbol (equal, a common beginning
// or ending of at least 3 characters, or both shorter than 3 bytes). Each call uses one unit of the
// limit and yields the next qualifying candidate; the reference itself, when among the candidates,
// qualifies.
class CompanionSeries {
 public:
  CompanionSeries(std::span<const SeriesCandidate> candidates, const AnswerValue& reference,
                  std::span<const double> reference_numbers, std::size_t limit);

  const SeriesCandidate* next();

 private:
  std::span<const SeriesCandidate> candidates_;
  const AnswerValue& reference_;
  std::span<const double> reference_numbers_;
  bool reference_whole_;
  std::size_t limit_;
  std::size_t at_ = 0;
};

// The next companion of the walk, or none when the limit is used up or the candidates end.
const SeriesCandidate* figures_next_companion_series(CompanionSeries& walk);

// Every d has d - trunc(d) == 0 (an empty list is whole; NaN and infinities are not).
bool figures_all_whole(std::span<const double> list);

}  // namespace qv::figures
