// The empty outcome of the explanations, until they are built: nothing fills, nothing is formatted.
#include "explain/explain.hpp"

namespace qv::explain {

std::expected<std::string, std::string> explain_fill(std::string_view, const json::JsonValue&) {
  return std::unexpected(std::string("explanations are not available yet"));
}

std::optional<std::string> explain_format_value(const json::JsonValue&) { return std::nullopt; }

}  // namespace qv::explain
