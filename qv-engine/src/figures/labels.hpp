// How a value becomes a short figure text: numbers with 4 significant digits (num_format_shown),
// input values with the runtime's repr so the user recognises what they typed.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/outcome.hpp"
#include "figures/context.hpp"
#include "json/json.hpp"

namespace qv::figures {

// Significant digits of every number in a figure text, and inside matrix cells.
inline constexpr unsigned kFigureDigits = 4;
inline constexpr unsigned kCellDigits = 3;

// num_format_shown of x with 4 significant digits.
std::string figures_number(double x);

// x with 4 significant digits, or with the fewest more that name it within `resolution`: a tick of
// an axis 720 wide near 1e9 reads 1000000200, not 1e+09.
std::string figures_number_within(double x, double resolution);

// The finite double a JSON number's text reads as, or none (not a number, or not finite).
std::optional<double> figures_json_finite(const json::JsonValue& value);

// "1.5 + 2i", "0 - 1i"; just the real part when im equals 0 (negative zero included).
std::string figures_format_complex(double re, double im);

// (re, im) of an object with finite numbers "re" and "im", or (x, 0) of a finite number.
std::optional<std::pair<double, double>> figures_json_complex(const json::JsonValue& value);

// The doubles of JSON array elements when every one is a finite number; none otherwise.
std::optional<std::vector<double>> figures_json_number_list(std::span<const json::JsonValue> elements);

// "yes" / "no" for a boolean, a string of at most 48 characters itself; none for anything else.
std::optional<std::string> figures_json_short_text(const json::JsonValue& value);

// "det = -2", "z = 1 + 2i", "x = [1, 2.5, -3, 4, ...]", "ok = yes"; a number or a list of 1 to
// 400 numbers is followed by the unit suffix (" m", none for an empty unit or "1").
std::optional<std::string> figures_value_phrase(const AnswerValue& value);

// A text as given, an integer in decimal, a float as its repr, a JSON boolean "true"/"false" or a
// JSON string; none for other JSON values.
std::optional<std::string> figures_input_text(const engine::InputValue& value);

// "label: value" per pair (as many as the shorter list), "no answer" for a missing value.
std::vector<std::string> figures_sample_lines(std::span<const std::string> labels,
                                              std::span<const std::optional<double>> values);

}  // namespace qv::figures
