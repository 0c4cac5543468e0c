// The fields of an input's declaration that coercion reads, and its refusal: what the readers and
// their shared pieces (coerce_internal.hpp) take and give, apart from the readers themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::coerce {

// A numeric bound of an input: its value and the text that messages show for it ("50", "2.5").
struct CoerceLimit {
  double value = 0.0;
  std::string_view text;
};

// The fields of an input's declaration that coercion reads, borrowed from the declaration (see
// coerce_decl.hpp for the pack's own record). The texts and choices must outlive the call.
struct InputSpec {
  std::string_view symbol;  // heads every message
  std::string_view type;
  std::span<const std::string> choices;  // in declared order
  std::optional<CoerceLimit> min;
  std::optional<CoerceLimit> max;
  std::optional<std::uint64_t> min_length;
  std::optional<std::uint64_t> max_length;
};

// A refusal. With a message: a sentence that begins with the symbol, a colon and a blank, without
// a final period. Without one: the value does not have the shape its type needs (not a list, or a
// nested element that is not a list), and the caller words it.
struct CoerceRefusal {
  std::optional<std::string> message;
};

}  // namespace qv::coerce
