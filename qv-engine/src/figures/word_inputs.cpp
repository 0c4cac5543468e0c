// Word inputs for the prefix figures: which text inputs are words, the prefix lengths to solve and
// the labels of prefixes.
#include "figures/word_inputs.hpp"

#include "figures/labels.hpp"
#include "figures/text.hpp"
#include "unicode/unicode.hpp"

namespace qv::figures {
namespace {

// A prefix label keeps the end of the prefix, which tells neighbouring prefixes apart.
constexpr std::size_t kPrefixLabelMax = 6;

// Cuts the word at each position first and only then shortens the result to its tail, so labels
// come out in the order of the positions, one for each.
std::vector<std::string> prefix_labels(std::span<const std::size_t> positions, std::string_view word) {
  std::vector<std::string> labels;
  for (const std::size_t p : positions) labels.push_back(figures_keep_tail(figures_character_prefix(word, p), kPrefixLabelMax));
  return labels;
}

}  // namespace

bool figures_is_word_text(std::string_view text) {
  std::size_t characters = 0;
  // Consumes the view one code point at a time and stops at the first character that is not
  // allowed, or at the 401st, so a very long text is not read to its end. An empty text skips the
  // loop and fails the minimum.
  while (!text.empty()) {
    const unicode::CodePoint point = unicode::unicode_decode(text);
    // An ill-formed byte reads as U+FFFD, which is no letter.
    if (point.value != U' ' && !unicode::unicode_is_alphabetic(point.value)) return false;
    text.remove_prefix(point.length);
    if (++characters > kWordTextMax) return false;
  }
  return characters >= kWordTextMin;
}

std::optional<WordInput> figures_next_word_input(WordInputCursor& cursor, const FigureContext& context) {
  if (cursor.wanted == 0) return std::nullopt;
  // Spent on every call, including one that then finds no word input.
  --cursor.wanted;
  while (cursor.position < context.named_inputs.size()) {
    // The position moves on before the tests, so a rejected input is not looked at again and the
    // next call resumes after the one handed out.
    const engine::NamedInput& named = context.named_inputs[cursor.position++];
    const FigureInput* input = figures_find_input(context.inputs, named.name);
    if (input == nullptr || input->type != "text") continue;
    std::optional<std::string> text = figures_input_text(named.value);
    if (!text || !figures_is_word_text(*text)) continue;
    // Counted before the text is moved into the result, since a moved-from string no longer has a
    // dependable length.
    const std::size_t characters = unicode::unicode_length(*text);
    return WordInput{named.name, std::move(*text), characters};
  }
  return std::nullopt;
}

std::vector<std::size_t> figures_even_positions(std::size_t n, std::size_t k) {
  std::vector<std::size_t> positions;
  // There is room for every length, so all are taken; an n of 0 gives an empty list.
  if (k >= n) {
    for (std::size_t p = 1; p <= n; ++p) positions.push_back(p);
  } else if (k >= 2) {
    for (std::size_t i = 0; i < k; ++i) {
      // Multiplying before dividing keeps the rounding from adding up, and the last i lands
      // exactly on n. For n = 10 and k = 5 the positions are 1, 3, 5, 7, 10.
      const std::size_t p = i * (n - 1) / (k - 1) + 1;
      if (positions.empty() || positions.back() != p) positions.push_back(p);
    }
  } else {
    positions.push_back(n);
  }
  return positions;
}

std::string_view figures_character_prefix(std::string_view text, std::size_t p) {
  std::size_t bytes = 0;
  // Stops at the end of the text, so a p past its length gives the whole text. The result is a
  // view into the caller's text and must not outlive it.
  for (std::size_t i = 0; i < p && bytes < text.size(); ++i) bytes += unicode::unicode_decode(text.substr(bytes)).length;
  return text.substr(0, bytes);
}

std::vector<std::string> figures_row_prefix_labels(std::span<const std::size_t> positions, std::string_view word) {
  return prefix_labels(positions, word);
}

std::vector<std::string> figures_column_prefix_labels(std::span<const std::size_t> positions, std::string_view word) {
  return prefix_labels(positions, word);
}

}  // namespace qv::figures
