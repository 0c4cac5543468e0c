// json_parse with its strings' plain runs found one byte at a time instead of eight, for the tests
// that compare the two readings.
#pragma once

#include <expected>
#include <string_view>

#include "json/json.hpp"

namespace qv::json::detail {

std::expected<JsonValue, JsonError> json_parse_bytewise(std::string_view text);

}  // namespace qv::json::detail
