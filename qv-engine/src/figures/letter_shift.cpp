// The letter-shift chart: the ASCII letters of a text input paired position by position with those
// of a text answer, each bar the shift from one to the other.
#include "figures/letter_shift.hpp"

#include <algorithm>

#include "figures/bars.hpp"
#include "figures/labels.hpp"

namespace qv::figures {
namespace {

// A pair of texts needs 2 to 400 letters each, as many on both sides.
constexpr std::size_t kLettersMin = 2;
// This bounds the texts that are compared; the chart itself stops at kLetterShiftPositionsMax, so
// 41 to 400 letters are accepted but drawn in part.
constexpr std::size_t kLettersMax = 400;

// Keeps ASCII letters in order and in their own case. Digits, blanks, punctuation and the bytes of
// non-ASCII characters drop out, so "Hi, Bob" becomes "HiBob" and pairs by letter, not by raw
// position.
std::string letters_of(std::string_view text) {
  std::string letters;
  for (const char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters.push_back(c);
  }
  return letters;
}

int upper(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

std::optional<FigureContent> figures_letter_shift(const FigureContext& context) {
  for (const engine::NamedInput& named : context.named_inputs) {
    // The named value carries no type here, so the declared type is looked up by symbol.
    const auto input = std::find_if(context.inputs.begin(), context.inputs.end(),
                                    [&](const FigureInput& candidate) { return candidate.symbol == named.name; });
    if (input == context.inputs.end() || input->type != "text") continue;
    const std::optional<std::string> text = figures_input_text(named.value);
    // A text input whose value has no text form ends the search; later inputs are not tried.
    if (!text) return std::nullopt;
    const std::string in = letters_of(*text);
    for (const AnswerValue& value : context.answer_values) {
      if (!value.value.is_string()) continue;
      const std::string out = letters_of(value.value.as_string());
      // An answer of the wrong letter count is passed over, and the next one is tried. Equal sizes
      // are also what make out[i] valid below.
      if (out.size() != in.size() || in.size() < kLettersMin || in.size() > kLettersMax) continue;
      std::vector<std::string> labels;
      BarSeries shifts;
      for (std::size_t i = 0; i < std::min(in.size(), kLetterShiftPositionsMax); ++i) {
        labels.push_back(std::string{in[i], out[i]});
        // C++ remainders keep the sign of the dividend, hence the added 26 and second remainder. X
        // to A is 65 - 88 = -23, which becomes 3; D to A is -3, which becomes 23, so a backward
        // move shows as a forward one.
        shifts.values.push_back(static_cast<double>(((upper(out[i]) - upper(in[i])) % 26 + 26) % 26));
      }
      FigureContent content;
      content.body = figures_bar_chart(labels, std::span<const BarSeries>(&shifts, 1), {}, "Letter (in, out)",
                                       "Shift in the alphabet", context.summary);
      content.title = "How far each letter of " + named.name + " moves";
      content.caption = "For each letter of " + named.name + " and the same position of " + value.symbol +
                        ": how many places along the alphabet (A to Z, wrapping round) it moved" +
                        (in.size() > kLetterShiftPositionsMax ? " (first 40 letters)" : "") + ".";
      return content;
    }
  }
  return std::nullopt;
}

}  // namespace qv::figures
