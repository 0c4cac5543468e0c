// The question reader's entry points: reading a question in words, and ranking the capabilities for
// a text. The reader itself is not built yet: every question reads as nothing and every ranking is
// empty, which is the reader's own answer for a question it cannot read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "json/json.hpp"

namespace qv::ask {

// The reader's answer object; never fails.
json::JsonValue ask_question(std::string_view question);

// The ranking as a JSON text: a list of at most limit {"key", "name", "kind", "topic", "score"}.
std::string ask_rank(std::string_view text, std::size_t limit);

}  // namespace qv::ask
