// Shared pieces of the coercion readers: message assembly, the two kinds of refusal, Unicode
// trimming and the count bounds. Internal to this module.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "coerce/coerce.hpp"

namespace qv::coerce::detail {

// The parts joined into one message.
std::string message(std::initializer_list<std::string_view> parts);

inline std::unexpected<CoerceRefusal> refuse(std::string text) { return std::unexpected(CoerceRefusal{std::move(text)}); }
inline std::unexpected<CoerceRefusal> refuse_shape() { return std::unexpected(CoerceRefusal{std::nullopt}); }

// The text without leading and trailing Unicode White_Space.
std::string_view trim(std::string_view text);

// "{symbol}: needs at least {min} entries, got {count}" or "... allows at most ...", or nothing.
std::optional<std::string> count_refusal(const InputSpec& spec, std::size_t count);

}  // namespace qv::coerce::detail
