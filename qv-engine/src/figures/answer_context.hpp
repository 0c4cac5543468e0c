// What the figures of an answer make once from its values and inputs: the quantities to follow,
// the output with a short text, the one-line summary that heads each plot, and the note of the
// inputs that ends every caption.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outcome.hpp"
#include "figures/context.hpp"

namespace qv::figures {

// The first numeric value (the primary output's when numeric) and, for a unit other than empty or
// "1", up to two more numbers of that unit within a factor 30 of it; without numbers, components
// 0..3 of the first list of at most 6 numbers (the primary output's first).
std::vector<TrackedQuantity> figures_tracked_quantities(std::span<const AnswerValue> values, std::string_view primary);

// The first output with a short text ("yes", "no", a short string) whose symbol neither ends in
// "_exact" nor contains "form".
std::optional<std::string> figures_display_output(std::span<const AnswerValue> values);

// At most 64 characters, such as "det = -2" or "x = [1, 2];  n = 3". values is not empty.
std::string figures_summary(std::span<const AnswerValue> values, std::string_view primary,
                            std::span<const TrackedQuantity> tracked);

// "" without inputs, else " Your inputs: A = [[1, 2], [3, 4]], b = [1, 2]." (the first 8, each value
// cut to 28 characters, "(list)" for a value without a short text). An input declared a vector or
// a matrix is shown as the value it was read as, so the user's separators and line breaks never
// reach the figure's description.
std::string figures_inputs_note(std::span<const engine::NamedInput> inputs, std::span<const FigureInput> declared = {});

}  // namespace qv::figures
