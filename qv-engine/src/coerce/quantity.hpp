// Numbers given with a unit ("3 km", "-2.5e3 kPa", "7"), for inputs whose quantity kind has one,
// and the message that refuses such an input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "coerce/input_value.hpp"

namespace qv::coerce {

// A number as written and the unit text written after it (the kind's unit when none was).
struct Quantity {
  double number = 0.0;
  std::string unit;
};

// Int and Float give their number in the kind's unit. A Text is read from its start: blanks, an
// optional sign, a decimal number (digits with an optional point and fraction, or a point and
// digits; an optional exponent when digits follow the "e"), then the rest, trimmed, is the unit
// text. Blank texts, texts without a number where it should start and every Json value give none;
// the caller words the refusal (quantity_refusal_message) and reads the unit text itself.
// A number beyond the float range reads as an infinity, as the decimal reading gives it.
std::optional<Quantity> engine_read_quantity(const InputValue& value, std::string_view kind_unit);

// "cannot read {name}={repr}: give a number and a unit of {kind name, '_' as blanks} (e.g. '3 {kind unit}')."
std::string quantity_refusal_message(std::string_view name, const InputValue& value, std::string_view kind_name,
                                     std::string_view kind_unit);

}  // namespace qv::coerce
