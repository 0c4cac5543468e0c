// json_parse with its own threshold for the strings it reads from the original text instead of
// through nlohmann's lexer, for the tests that compare that reading with the plain one.
#pragma once

#include <cstddef>
#include <expected>
#include <string_view>

#include "json/json.hpp"

namespace qv::json::detail {

struct CutReading {
  std::expected<JsonValue, JsonError> result;
  bool read_cut_copy;  // the result came from the copy with the long strings cut out
};

// Cuts the strings of at least shortest_cut bytes between their quotes; SIZE_MAX cuts none, which
// is the plain reading.
CutReading json_parse_cutting(std::string_view text, std::size_t shortest_cut);

}  // namespace qv::json::detail
