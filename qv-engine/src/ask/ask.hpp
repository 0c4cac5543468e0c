// The question reader's two entries: reading a question in words into a capability, its inputs and
// its target (or an outcome that says why not), and ranking the capabilities for a short text. Both
// read the model's pack (the installed Model is exactly a Pack) and never fail.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "json/json.hpp"
#include "pack/pack.hpp"

namespace qv::ask {

// The reader's answer object (AskAnswer): its keys keep the order in which they were set. A
// complete reading is solved with the engine on the calling thread and answered under "answer".
json::JsonValue ask_question(const pack::Pack& model, std::string_view question);

// The ranking as compact JSON: at most `limit` (at least 1) objects {"key", "name", "kind",
// "topic", "score", "snippet"}, best first.
std::string ask_rank(const pack::Pack& model, std::string_view text, std::size_t limit);

}  // namespace qv::ask
