// Placing stated values on inputs: the weighted words around a value, their score against an
// input's word set, and the greedy assignment that accepts a pair only when it clearly beats its
// rivals in both its row and its column.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "ask/index.hpp"
#include "ask/tokens.hpp"

namespace qv::ask {

struct ContextWord {
  std::string text;  // in stem form
  float weight = 0.0f;
};

// Up to 6 words before the value (1.0 for the nearest two, then 0.8) and up to 3 after the value
// and its `skip` following tokens (1.5, then 0.5); numbers, groups, ".?!;," and "and" end a walk.
std::vector<ContextWord> context_words(std::span<const Token> tokens, std::size_t position, std::size_t skip);

// Each distinct context word in the set adds its weight times max(idf, 0.5) (1.0 without idf).
float cue_score(std::span<const ContextWord> context, const WordSet& set, const QuestionIndex& index);

using ScoreMatrix = std::vector<std::vector<float>>;

struct MarginAssignment {
  std::vector<std::pair<std::size_t, std::size_t>> assigned;  // (row, column) in the order taken
  std::vector<std::size_t> open_rows;
  std::vector<std::size_t> open_columns;
};

MarginAssignment assign_by_margin(const ScoreMatrix& scores, float margin);

}  // namespace qv::ask
