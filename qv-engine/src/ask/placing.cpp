// Context words, cue scores and the margin assignment. Scores and margin products are 32-bit floats.
#include "ask/placing.hpp"

#include <algorithm>
#include <cmath>

namespace qv::ask {

namespace {

// A symbol outside this list, such as "=", does not end the walk; context_words passes over it
// because it is no word.
bool ends_walk(const Token& token) {
  if (token.kind == TokenKind::Number || token.kind == TokenKind::Group) return true;
  if (token.kind == TokenKind::Symbol)
    return token.text == "." || token.text == "?" || token.text == "!" || token.text == ";" || token.text == ",";
  return token.lower == "and";
}

// A hyphenated word gives one entry per piece that is no stop word, each at the full weight,
// though context_words counts it as one word.
void take(const Token& token, float weight, std::vector<ContextWord>& out) {
  for (std::string_view piece : split_at_char(token.lower, '-')) {
    std::string stem = word_stem(without_apostrophes(piece));
    if (!is_stop_word(stem)) out.push_back({std::move(stem), weight});
  }
}

}  // namespace

std::vector<ContextWord> context_words(std::span<const Token> tokens, std::size_t position, std::size_t skip) {
  std::vector<ContextWord> words;
  std::size_t taken = 0;
  for (std::size_t i = position; i-- > 0 && taken < 6;) {
    if (ends_walk(tokens[i])) break;
    if (!tokens[i].is_word()) continue;
    // The weight goes by words passed, and a stop word uses up a place although take adds nothing
    // for it: with one right before the value, the next two words weigh 1.0 and 0.8.
    take(tokens[i], taken < 2 ? 1.0f : 0.8f, words);
    ++taken;
  }
  taken = 0;
  for (std::size_t i = position + 1 + skip; i < tokens.size() && taken < 3; ++i) {
    if (ends_walk(tokens[i])) break;
    if (!tokens[i].is_word()) continue;
    take(tokens[i], taken == 0 ? 1.5f : 0.5f, words);
    ++taken;
  }
  return words;
}

float cue_score(std::span<const ContextWord> context, const WordSet& set, const QuestionIndex& index) {
  float score = 0.0f;
  if (context.empty() || set.empty()) return score;
  WordSet counted;
  for (const ContextWord& word : context) {
    // Only the first occurrence counts. Words before the value come first in the context, so a
    // word on both sides keeps its weight from before, even 0.8 against 1.5.
    if (!word_set_contains(set, word.text) || !counted.insert(word.text).second) continue;
    const float* idf = index.idf_of(word.text);
    // NaN needs its own test, because std::max(NaN, 0.5f) returns the NaN and would spoil the sum.
    const float factor = idf == nullptr ? 1.0f : (std::isnan(*idf) ? 0.5f : std::max(*idf, 0.5f));
    score += word.weight * factor;
  }
  return score;
}

MarginAssignment assign_by_margin(const ScoreMatrix& scores, float margin) {
  const std::size_t rows = scores.size();
  const std::size_t columns = rows > 0 ? scores[0].size() : 0;
  std::vector<bool> row_closed(rows, false), row_aside(rows, false), column_closed(columns, false),
      column_aside(columns, false);
  MarginAssignment result;
  // Each pass that finds a pair closes or sets aside a row or a column, so rows + columns passes
  // are enough.
  for (std::size_t pass = 0; rows > 0 && columns > 0 && pass < rows + columns; ++pass) {
    float best = 0.0f;
    std::size_t r = 0, c = 0;
    bool found = false;
    for (std::size_t i = 0; i < rows; ++i) {
      if (row_closed[i] || row_aside[i]) continue;
      for (std::size_t j = 0; j < columns; ++j) {
        if (column_closed[j] || column_aside[j]) continue;
        // Zero and NaN scores fail this test and are never assigned; of equal scores the lowest
        // row, then the lowest column, wins.
        if (scores[i][j] > 0.0f && (!found || scores[i][j] > best)) {
          best = scores[i][j];
          r = i;
          c = j;
          found = true;
        }
      }
    }
    if (!found) break;
    // Rivals are sought in closed and set-aside lines too. With margin 1.25, a best of 2.0 beside
    // 1.8 in its row needs 2.25, so the row is set aside and ends up in open_rows.
    float row_max = 0.0f, column_max = 0.0f;
    for (std::size_t j = 0; j < columns; ++j)
      if (j != c && !std::isnan(scores[r][j])) row_max = std::max(row_max, scores[r][j]);
    for (std::size_t i = 0; i < rows; ++i)
      if (i != r && !std::isnan(scores[i][c])) column_max = std::max(column_max, scores[i][c]);
    if (best < margin * row_max) {
      row_aside[r] = true;
    } else if (best < margin * column_max) {
      column_aside[c] = true;
    } else {
      row_closed[r] = true;
      column_closed[c] = true;
      result.assigned.emplace_back(r, c);
    }
  }
  for (std::size_t i = 0; i < rows; ++i)
    if (!row_closed[i]) result.open_rows.push_back(i);
  for (std::size_t j = 0; j < columns; ++j)
    if (!column_closed[j]) result.open_columns.push_back(j);
  return result;
}

}  // namespace qv::ask
