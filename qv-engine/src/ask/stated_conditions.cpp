// The conditions a capability states on its list inputs, tested on the values a reading read: the
// declared lengths of a vector, and what a matrix input's meaning says of its shape ("a 2 x 2
// matrix", "a square matrix (up to 10 x 10)", "a symmetric matrix"). The capability's readers
// refuse a value that breaks one, so a reading holding such a value is no reading of the question.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>

#include "ask/reading.hpp"
#include "ask/text_ops.hpp"

namespace qv::ask {

namespace {

// The shape a matrix input's meaning states; a size of 0 states nothing.
struct StatedShape {
  std::size_t rows = 0, cols = 0;          // exactly, from "r x c"
  std::size_t most_rows = 0, most_cols = 0;  // at most, from "up to r x c" or "at most r x c"
  bool square = false;
  bool symmetric = false;
};

std::size_t whole_size(const Token& token) {
  return token.kind == TokenKind::Number && token.number >= 1.0 && token.number <= 1000.0 &&
                 token.number == static_cast<double>(static_cast<std::size_t>(token.number))
             ? static_cast<std::size_t>(token.number)
             : 0;
}

StatedShape stated_shape(std::string_view meaning) {
  StatedShape shape;
  const Tokens tokens = tokenize(meaning);
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].lower == "square") shape.square = true;
    if (tokens[i].lower == "symmetric") shape.symmetric = true;
    if (i + 2 >= tokens.size() || tokens[i + 1].lower != "x") continue;
    const std::size_t r = whole_size(tokens[i]), c = whole_size(tokens[i + 2]);
    if (r == 0 || c == 0) continue;
    const bool bound = i >= 2 && ((tokens[i - 2].lower == "up" && tokens[i - 1].lower == "to") ||
                                  (tokens[i - 2].lower == "at" && tokens[i - 1].lower == "most"));
    if (bound) {
      shape.most_rows = r;
      shape.most_cols = c;
    } else {
      shape.rows = r;
      shape.cols = c;
    }
  }
  return shape;
}

bool matrix_keeps(const StatedShape& shape, const json::JsonValue& value) {
  if (!value.is_array() || value.items().empty() || !value.items()[0].is_array()) return true;
  const auto& rows = value.items();
  const std::size_t r = rows.size(), c = rows[0].items().size();
  if ((shape.square || shape.symmetric) && r != c) return false;
  if ((shape.rows != 0 && r != shape.rows) || (shape.cols != 0 && c != shape.cols)) return false;
  if ((shape.most_rows != 0 && r > shape.most_rows) || (shape.most_cols != 0 && c > shape.most_cols)) return false;
  if (!shape.symmetric) return true;
  for (std::size_t i = 0; i < r; ++i)
    for (std::size_t j = 0; j < i; ++j) {
      if (!rows[i].is_array() || !rows[j].is_array() || rows[i].items().size() <= j || rows[j].items().size() <= i)
        return true;  // a ragged matrix is refused alike by every matrix reader: no reason to prefer another
      if (json_number_value(rows[i].items()[j]) != json_number_value(rows[j].items()[i])) return false;
    }
  return true;
}

bool vector_keeps(const pack::InputDecl& input, const json::JsonValue& value) {
  if (!value.is_array()) return true;
  const std::size_t n = value.items().size();
  return !(input.min_length && n < *input.min_length) && !(input.max_length && n > *input.max_length);
}

}  // namespace

bool inputs_keep_stated_conditions(const pack::Procedure& procedure, std::span<const engine::NamedInput> inputs) {
  for (const engine::NamedInput& read : inputs) {
    const json::JsonValue* value = std::get_if<json::JsonValue>(&read.value);
    if (value == nullptr) continue;
    for (const pack::InputDecl& input : procedure.inputs) {
      if (input.symbol != read.name) continue;
      if (input.type == "vector" && !vector_keeps(input, *value)) return false;
      if (input.type == "matrix" && !matrix_keeps(stated_shape(input.meaning), *value)) return false;
    }
  }
  return true;
}

bool values_say_condition(const pack::Procedure& procedure, const pack::Procedure& other, std::string_view word,
                          std::span<const engine::NamedInput> inputs) {
  if (word != "symmetric" || inputs.empty() || !inputs_keep_stated_conditions(procedure, inputs)) return false;
  bool said = false;
  for (const engine::NamedInput& read : inputs) {
    const auto own = std::ranges::find(procedure.inputs, read.name, &pack::InputDecl::symbol);
    const auto theirs = std::ranges::find(other.inputs, read.name, &pack::InputDecl::symbol);
    if (own == procedure.inputs.end() || own->type != "matrix") continue;
    if (theirs == other.inputs.end() || theirs->type != "matrix") return false;
    const StatedShape narrow = stated_shape(own->meaning), wide = stated_shape(theirs->meaning);
    // Every condition of the other capability is one of this one's: a symmetric matrix is square.
    const bool within = (!wide.symmetric || narrow.symmetric) && (!wide.square || narrow.square || narrow.symmetric) &&
                        (wide.rows == 0 || wide.rows == narrow.rows) && (wide.cols == 0 || wide.cols == narrow.cols) &&
                        (wide.most_rows == 0 || (narrow.most_rows != 0 && narrow.most_rows <= wide.most_rows)) &&
                        (wide.most_cols == 0 || (narrow.most_cols != 0 && narrow.most_cols <= wide.most_cols));
    if (!within) return false;
    said = said || (narrow.symmetric && !wide.symmetric);
  }
  return said;
}

}  // namespace qv::ask
