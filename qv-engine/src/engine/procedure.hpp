// Reading the named inputs of a procedure solve by their declarations into the solve's working
// tables: numbers (plain or with a unit) read here, every other input type through input coercion.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outcome.hpp"
#include "pack/native.hpp"
#include "pack/pack.hpp"

namespace qv::engine {

// The working state of one procedure solve. number_order lists each number input once, at the
// position where it was first read; numbers and typed hold the last value read for a symbol.
struct ProcedureInputs {
  NumbersTable numbers;
  std::vector<std::string> number_order;
  ChoicesTable choices;
  pack::InputMap typed;
};

// Reads every input in the order given; the first input that fails is the Outcome (a code and a
// message only) and later inputs are not read.
std::expected<ProcedureInputs, Outcome> engine_read_procedure_inputs(const pack::Pack& pack,
                                                                     const pack::Procedure& procedure,
                                                                     std::string_view key,
                                                                     std::span<const NamedInput> inputs);

// A number input read plainly: Int and Float as they are, JSON true and false as 1 and 0, a text
// with every White_Space removed as a decimal number or a quotient "a/b". None when it is none of
// these.
std::optional<double> engine_read_plain_number(const InputValue& value);

}  // namespace qv::engine
