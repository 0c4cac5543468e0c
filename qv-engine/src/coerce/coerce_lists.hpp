// The readers of the list types (vector, matrix, edges), called by coerce_input's dispatch.
// Internal to this module.
#pragma once

#include <string_view>

#include "coerce/coerce.hpp"

namespace qv::coerce::detail {

// The two forms of one edge piece:
//   dash:  \s*([^\s\-–]+)\s*[-–]\s*([^\s\-–]+)(?:\s+(W))?\s*
//   space: \s*(\S+)\s+(\S+)(?:\s+(W))?\s*          with W = [-+−]?[\d.]+(?:[eE][-+]?\d+)?
// Two node names without blanks, hyphens or en dashes joined by a hyphen or an en dash, or two
// blank-free names separated by blanks; then optionally blanks and a weight. They are written
// below with possessive repeats, which accept the same pieces with the same groups: every repeat
// is followed by something that cannot match what the repeat gave back, so backtracking into one
// never finds a match. Without it a single piece of a million letters backtracks past the
// matcher's step limit instead of being refused.
inline constexpr std::string_view kEdgeDashForm =
    R"(\s*+([^\s\-–]++)\s*+[-–]\s*+([^\s\-–]++)(?:\s++([-+−]?+[\d.]++(?:[eE][-+]?+\d++)?+))?+\s*+)";
inline constexpr std::string_view kEdgeSpaceForm = R"(\s*+(\S++)\s++(\S++)(?:\s++([-+−]?+[\d.]++(?:[eE][-+]?+\d++)?+))?+\s*+)";

CoerceResult coerce_vector(const InputSpec& spec, const InputValue& value);
CoerceResult coerce_matrix(const InputSpec& spec, const InputValue& value);
CoerceResult coerce_edges(const InputSpec& spec, const InputValue& value);

// A Text item's view for the readers.
inline InputRef text_ref(std::string_view text) { return InputRef(InputRef::Data(std::in_place_index<1>, text)); }

// The rows of an edge list sent as JSON: one per item of coerce_json_row(value), a
// text split into its characters, anything else through coerce_json_row again. None when the
// value or any item gives no row: every row is read before any is used, so a shape fault anywhere
// wins over a fault in the items of an earlier row. The rows borrow from `value`.
std::optional<std::vector<std::vector<RowItem>>> json_element_rows(const InputValue& value);

}  // namespace qv::coerce::detail
