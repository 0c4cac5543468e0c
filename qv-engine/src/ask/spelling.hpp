// Mistyped words read as the word meant, where that is certain: a word that neither the lexicon nor
// the model knows is mended to the one nearest word of both, before any rule reads the question;
// and the bounded edit distance that the search's ranking shares.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ask/index.hpp"
#include "ask/tokens.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

// Whether two neighbouring characters written in the other order are one edit ("sqaure" for
// "square") or two, as plain Levenshtein counts them.
enum class EditSwaps : bool { TwoEdits = false, OneEdit = true };

// The edit distance between a and b when it is at most d, else none; stops at the first row whose
// every cell is above d (a swap reads two rows back, through a cell that is itself at most one
// less, so no later row can come back under d).
template <class Char>
std::optional<std::size_t> bounded_edit_distance(std::basic_string_view<Char> a, std::basic_string_view<Char> b,
                                                 std::size_t d, EditSwaps swaps) {
  std::vector<std::size_t> before(b.size() + 1), row(b.size() + 1), next(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    next[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      next[j] = std::min({next[j - 1] + 1, row[j] + 1, row[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (swaps == EditSwaps::OneEdit && i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        next[j] = std::min(next[j], before[j - 2] + 1);
    }
    if (*std::ranges::min_element(next) > d) return std::nullopt;
    std::swap(before, row);
    std::swap(row, next);
  }
  return row.back() <= d ? std::optional(row.back()) : std::nullopt;
}

// One mended word: as typed, and as read.
struct MendedWord {
  std::string typed;
  std::string read;
};

// The pack's capital words (CapitalWords): of its capabilities' names, texts and own writings, the
// words written with a capital and never in lower case, where a capital is no sentence's first
// letter and the word is a symbol, an abbreviation or a name of two (at most four letters or
// hyphenated, and two capitals beyond two letters: "Ax", "L", "LU", "SVD", "Gauss-Seidel"; not
// "Cholesky", not "ORIGINAL"); and its input symbols with their types.
CapitalWords capital_words_build(const pack::Pack& pack, std::span<const CapabilityEntry> entries);

// A question typed with no capital letter at all writes its symbols in lower case too: a name
// bound to a value ("a = [[4, 2], [2, 3]]") is the input symbol of that type that differs from
// it only in case, where no input of that type has the name as typed ("A" for a matrix, not for
// the number "a" of an interval), wherever it stands, but "a" before a noun or an adjective stays
// the article ("approximate a by a matrix of rank k"); and a word the pack writes only in capitals
// is read so ("lu", "qr", "ax"). A question with a capital anywhere is left as typed.
Tokens with_capitals(const QuestionIndex& index, Tokens tokens);

// The tokens with every mistyped word mended that has exactly one nearest word in the lexicon and
// the model's vocabulary, and the words mended, in question order. A word is left as typed when
// it is known, shorter than four letters, not a plain word of letters, in quotes or brackets, or a
// name bound to a value.
std::pair<Tokens, std::vector<MendedWord>> mend_spelling(const QuestionIndex& index, Tokens tokens);

// "Read 'sqaure' as 'square'." for the words mended; empty when there are none.
std::string mended_words_note(const std::vector<MendedWord>& mended);

}  // namespace qv::ask
