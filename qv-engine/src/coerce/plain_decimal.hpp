// The plain decimals lists are made of, read fast to the value the general reading gives.
#pragma once

#include <optional>
#include <string_view>

namespace qv::coerce::detail {

// The value of a plain decimal ([+-] digits [. digits]) whose digits make an integer of at most
// 2^53 with at most 22 of them after the point, which one division reads correctly rounded; none
// for any other text. coerce_number reads such a text as this value (it is always finite), so a
// list reader may take it without the general reading and its messages.
std::optional<double> plain_decimal(std::string_view text);

}  // namespace qv::coerce::detail
