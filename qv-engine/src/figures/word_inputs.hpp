// Word inputs and their prefixes, for the prefix figures: the text inputs made of letters and
// blanks, the prefix lengths to solve, spread evenly, and short labels of prefixes.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "figures/context.hpp"

namespace qv::figures {

// A word text has 3 to 400 characters, each a blank or a letter of any script.
inline constexpr std::size_t kWordTextMin = 3;
inline constexpr std::size_t kWordTextMax = 400;

// One word input: the input's name, its text and its number of characters.
struct WordInput {
  std::string name;
  std::string text;
  std::size_t characters = 0;
};

// Walks the named inputs of a context for word inputs, handing out at most `wanted` of them.
struct WordInputCursor {
  std::size_t position = 0;
  std::size_t wanted = 0;
};

// Whether the text is a word text (3 to 400 characters, blanks and Alphabetic characters only).
bool figures_is_word_text(std::string_view text);

// The next named input after the cursor whose figure input has type "text" and whose text is a word
// text; none when the inputs are exhausted or no more words are wanted.
std::optional<WordInput> figures_next_word_input(WordInputCursor& cursor, const FigureContext& context);

// Up to k positions spread evenly over 1..n, increasing, the last being n, without repeats.
std::vector<std::size_t> figures_even_positions(std::size_t n, std::size_t k);

// The first p characters of the word for each position p, kept to their last 6 characters. The
// column labels of a prefix grid are made alike.
std::vector<std::string> figures_row_prefix_labels(std::span<const std::size_t> positions, std::string_view word);
std::vector<std::string> figures_column_prefix_labels(std::span<const std::size_t> positions, std::string_view word);

// The first p characters (Unicode scalar values) of a text.
std::string_view figures_character_prefix(std::string_view text, std::size_t p);

}  // namespace qv::figures
