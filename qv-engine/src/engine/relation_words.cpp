// Naming the symbols of a relation: resolving a name a caller wrote to a symbol, the summaries,
// phrases and units of messages, and the sentence for each solver failure.
#include "engine/relation_words.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/outcome.hpp"
#include "num/float_text.hpp"
#include "unicode/unicode.hpp"

namespace qv::engine {
namespace detail {

// Matches a caller's text against the symbols of a relation and turns solver failures into
// sentences. Resolution runs a chain of tests from the exact name down to the description, and the
// tests after the exact name go through only_symbol, so an ambiguous text yields none instead of a
// first hit. Failure wording looks up the symbol, prepares its phrase, unit and sign word, and
// then picks the sentence by the alternative the failure holds. Nothing is kept between calls:
// pack and symbols are only read.
std::string underscores_to_blanks(std::string_view text) {
  std::string words(text);
  std::ranges::replace(words, '_', ' ');
  return words;
}

// A symbol "q" of kind "flow_rate", role "inlet_a" and unit "L/s" reads "q (flow rate/inlet_a,
// L/s)": only the kind loses its underscores. A unit "1" is printed here, because the text comes
// straight from relation_kind_unit.
std::string relation_symbol_summary(const pack::RelationSymbol& symbol, const pack::Pack& pack) {
  std::string summary = symbol.name + " (" + underscores_to_blanks(symbol.kind);
  if (symbol.role != "plain") summary += "/" + symbol.role;
  return summary + ", " + relation_kind_unit(pack, symbol.kind) + ")";
}

std::string relation_phrase(const pack::RelationSymbol& symbol) {
  return symbol.desc.empty() ? underscores_to_blanks(symbol.kind) : symbol.desc;
}

// The blank belongs to the suffix, so a sentence can put it directly after a number and a symbol
// without a unit leaves no stray gap.
std::string relation_unit_suffix(std::string_view unit) {
  if (unit.empty() || unit == "1") return "";
  return " " + std::string(unit);
}

std::string_view relation_sign_word(std::string_view sign) {
  if (sign == "nonnegative") return "zero or more";
  if (sign == "positive") return "greater than zero";
  // Any other sign text ends here, so the sentence still reads "must be valid".
  return "valid";
}

}  // namespace detail

namespace {

using detail::relation_phrase;
using detail::relation_sign_word;
using detail::relation_unit_suffix;

// The name of the only symbol that `matches` accepts; none for no match or several.
template <typename Matches>
std::optional<std::string> only_symbol(std::span<const pack::RelationSymbol> symbols, Matches matches) {
  const pack::RelationSymbol* found = nullptr;
  for (const pack::RelationSymbol& symbol : symbols) {
    if (!matches(symbol)) continue;
    // A second match settles the answer as none, so the order of the symbols never decides which
    // one is meant.
    if (found != nullptr) return std::nullopt;
    found = &symbol;
  }
  if (found == nullptr) return std::nullopt;
  return found->name;
}

// The symbol a failure names; a name outside the relation (never produced by the solver) is worded
// as a symbol of that name with no kind.
pack::RelationSymbol failure_symbol(std::span<const pack::RelationSymbol> symbols, std::string_view name) {
  for (const pack::RelationSymbol& symbol : symbols) {
    if (symbol.name == name) return symbol;
  }
  pack::RelationSymbol unknown;
  unknown.name = std::string(name);
  return unknown;
}

// The unit of the symbol's kind for values shown with it: "1" shows as no unit.
std::string shown_unit(const pack::Pack& pack, const pack::RelationSymbol& symbol) {
  // Unlike relation_unit_suffix, this has no leading blank, since format_value_with_unit adds its
  // own.
  std::string unit = relation_kind_unit(pack, symbol.kind);
  return unit == "1" ? std::string() : unit;
}

// An order of magnitude rounded down, as a whole number without a point ("434", "-309").
std::string order_text(double order) { return fmt::format("{:.0f}", std::floor(order)); }

// One visitor from a lambda per alternative.
template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};

constexpr std::string_view kCannotAllHold = "These inputs cannot all hold at once: check each value and its unit.";

}  // namespace

std::string relation_kind_unit(const pack::Pack& pack, std::string_view kind) {
  const auto found = pack.kinds.find(kind);
  // A kind the pack lacks and a kind with an empty unit look the same to callers.
  return found == pack.kinds.end() ? std::string() : found->second.unit;
}

// A unit "1" would be printed as given; relation_failure_detail filters it out beforehand through
// shown_unit.
std::string format_value_with_unit(double value, std::string_view unit) {
  std::string text = num::num_format_sig(4, value);
  if (!unit.empty()) text += " " + std::string(unit);
  return text;
}

std::optional<std::string> relation_resolve_name(std::span<const pack::RelationSymbol> symbols, const pack::Pack& pack,
                                                 std::string_view text) {
  // The exact name is tried before any trimming or lowercasing, so "T" and "t" can be different
  // symbols, and a name that contains a slash is still found.
  for (const pack::RelationSymbol& symbol : symbols) {
    if (symbol.name == text) return symbol.name;
  }
  // "kind/role" is final: the parts are taken as written, and a bare "kind/" asks for the plain role.
  if (const std::size_t slash = text.find('/'); slash != std::string_view::npos) {
    // The split is at the first slash: "a/b/c" asks for kind "a" with role "b/c".
    const std::string_view kind = text.substr(0, slash);
    std::string_view role = text.substr(slash + 1);
    if (role.empty()) role = "plain";
    return only_symbol(symbols, [&](const pack::RelationSymbol& s) { return s.kind == kind && s.role == role; });
  }
  // " Flow_Rate " becomes "flow rate", the form in which labels and descriptions are compared.
  const std::string normal =
      detail::underscores_to_blanks(unicode::unicode_to_lower(unicode::unicode_trim_white_space(text)));
  // Kinds are compared with underscores, so "flow rate" and "flow_rate" both reach the kind
  // "flow_rate".
  std::string as_kind = normal;
  std::ranges::replace(as_kind, ' ', '_');
  // Several symbols of this kind do not end the search: the text may still be a label or a
  // description that singles one out.
  if (auto by_kind = only_symbol(symbols, [&](const pack::RelationSymbol& s) { return s.kind == as_kind; })) {
    return by_kind;
  }
  // A label decides on its own: it names a kind and a role, or failing the role, the kind alone.
  if (const auto label = pack.labels.find(normal); label != pack.labels.end()) {
    const pack::Label& named = label->second;
    const auto both = [&](const pack::RelationSymbol& s) { return s.kind == named.kind && s.role == named.role; };
    // When two symbols share the label's kind and role the answer is none; trying the kind alone
    // could only match more of them.
    if (std::ranges::any_of(symbols, both)) return only_symbol(symbols, both);
    return only_symbol(symbols, [&](const pack::RelationSymbol& s) { return s.kind == named.kind; });
  }
  // The check for an empty desc keeps a blank text, which normalizes to "", from matching a symbol
  // that has no description.
  return only_symbol(symbols, [&](const pack::RelationSymbol& s) {
    return !s.desc.empty() && unicode::unicode_to_lower(s.desc) == normal;
  });
}

std::string relation_failure_detail(std::span<const pack::RelationSymbol> symbols, const pack::Pack& pack,
                                    const RelationFailure& failure, const pack::TextMap<std::string>& texts) {
  // The generic lambda needs a member named symbol in every alternative of the failure.
  const std::string name = std::visit([](const auto& f) { return f.symbol; }, failure);
  const pack::RelationSymbol symbol = failure_symbol(symbols, name);
  const std::string phrase = relation_phrase(symbol);
  const std::string suffix = relation_unit_suffix(relation_kind_unit(pack, symbol.kind));
  const std::string_view sign_word = relation_sign_word(symbol.sign);
  const std::string unit = shown_unit(pack, symbol);
  const auto shown = [&](double value) { return format_value_with_unit(value, unit); };

  const auto input_sign = [&](const RelationInputSign&) {
    // The input is quoted as the caller wrote it, not as a converted value; without an entry in
    // texts the quote is empty.
    const auto text = texts.find(name);
    return fmt::format("{} ({}) must be {}, but it was given as {}. Check this input.", phrase, name, sign_word,
                       text == texts.end() ? std::string() : text->second);
  };
  const auto target_sign = [&](const RelationTargetSign& f) {
    // Only the first value is shown, and an empty list is guarded because front() on it would be
    // undefined.
    return fmt::format("with these inputs, {} ({}) would come out as {}, which is impossible: it must be {}. {}",
                       phrase, name, f.values.empty() ? std::string() : shown(f.values.front()), sign_word,
                       kCannotAllHold);
  };
  const auto no_real_value = [&](const RelationNoRealValue&) {
    return fmt::format(
        "with these inputs, no real value of {} ({}) satisfies the formula (it would need, for example, the "
        "square root or logarithm of a negative number, or a division by zero). {}",
        phrase, name, kCannotAllHold);
  };
  const auto several_values = [&](const RelationSeveralValues& f) {
    std::string listed;
    // Each value carries its own unit, as in "2 m, 5 m".
    for (const double value : f.values) {
      if (!listed.empty()) listed += ", ";
      listed += shown(value);
    }
    return fmt::format(
        "these inputs allow {} values of {} ({}): {}. The formula alone cannot choose between them; use a "
        "capability or a condition that tells them apart.",
        f.values.size(), phrase, name, listed);
  };
  const auto out_of_range = [&](const RelationOutOfRange& f) {
    return engine_out_of_range_text(fmt::format("{} ({})", phrase, name), f.order, suffix) + ".";
  };
  const auto unreliable = [&](const RelationUnreliable&) {
    return fmt::format(
        "with these inputs {} ({}) cannot be computed reliably: nearly equal quantities cancel in the formula "
        "and no digit of the result survives in double precision. Check each value and its unit.",
        phrase, name);
  };
  const auto out_of_range_sign = [&](const RelationOutOfRangeSign& f) {
    // Only the sign and the order are known here, so the value is written as a power of ten: sign
    // -1 and order 400.7 with suffix " m" give "-1e400 m".
    return fmt::format(
        "with these inputs, {} ({}) would come out at about {}1e{}{}, which is impossible: it must be {}. {}",
        phrase, name, f.sign < 0.0 ? "-" : "", order_text(f.order), suffix, sign_word, kCannotAllHold);
  };
  // There is no catch-all lambda, so an alternative added to RelationFailure needs a sentence of
  // its own before this compiles.
  return std::visit(Overloaded{input_sign, target_sign, no_real_value, several_values, out_of_range, unreliable,
                               out_of_range_sign},
                    failure);
}

}  // namespace qv::engine
