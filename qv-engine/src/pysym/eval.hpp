// The double an expression stands for, or nothing when it has no finite real value.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "pysym/expr.hpp"

namespace qv::pysym {

using SymbolLookup = std::function<std::optional<double>(std::string_view name)>;

// A lookup that knows no symbol: what the runtime's conversions pass.
std::optional<double> no_symbols(std::string_view name);

std::optional<double> pysym_eval_f64(const Expr& e, const SymbolLookup& lookup);

}  // namespace qv::pysym
