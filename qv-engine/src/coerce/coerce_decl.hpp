// coerce_input over the pack's own declaration record: the fields it reads, borrowed.
#pragma once

#include "coerce/coerce.hpp"
#include "pack/pack.hpp"

namespace qv::coerce {

// A view of `decl`; it must outlive the InputSpec.
inline InputSpec input_spec(const pack::InputDecl& decl) {
  InputSpec spec;
  spec.symbol = decl.symbol;
  spec.type = decl.type;
  spec.choices = decl.choices;
  if (decl.min) spec.min = CoerceLimit{decl.min->value, decl.min->text};
  if (decl.max) spec.max = CoerceLimit{decl.max->value, decl.max->text};
  spec.min_length = decl.min_length;
  spec.max_length = decl.max_length;
  return spec;
}

inline CoerceResult coerce_input(const pack::InputDecl& decl, const InputValue& value) {
  return coerce_input(input_spec(decl), value);
}

}  // namespace qv::coerce
