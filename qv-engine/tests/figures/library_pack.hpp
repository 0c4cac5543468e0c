// The fixture pack of the model-independent figure kinds: toy native procedures with text, boolean,
// choice, number and edges inputs (an assignment vote, formula checks, a chosen method, a letter
// shift, a genetic cross, word scores, a point classifier and the nearest node of a network), and
// the answer context of one of their requests as the figures see it.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/solve.hpp"
#include "figures/boolean_readers.hpp"
#include "figures/budget.hpp"
#include "figures/context.hpp"
#include "figures/labels.hpp"
#include "json/json.hpp"
#include "num/float_text.hpp"
#include "pack/pack.hpp"
#include "py/work.hpp"

namespace qv::figures::testing {

// The toy procedures behind the fixture pack (library_pack.cpp).
pack::NativeResult library_compute(std::string_view key, const pack::InputMap& inputs);

// The fixture pack, loaded once, its procedures computed by library_compute.
const pack::Pack& library_pack();

inline engine::NamedInput text_input(std::string name, std::string text) {
  return engine::NamedInput{std::move(name), engine::InputValue(std::in_place_index<1>, std::move(text))};
}

// One solved request of the library pack and its context: the answer values, the primary output
// followed when it is a number, and a summary of the primary value.
struct LibraryAnswer {
  std::string key;
  std::vector<engine::NamedInput> named;
  engine::Outcome outcome;
  FigureContext context;

  LibraryAnswer(std::string capability, std::vector<engine::NamedInput> inputs);

  // A budget of this request that already knows the cost of its first solve, on a clock that
  // never moves, so that only samples and steps bound it.
  FigureBudget budget(std::optional<std::uint64_t> sample_limit = std::nullopt) const;
};

}  // namespace qv::figures::testing
