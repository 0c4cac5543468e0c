// Installing the Pattern and Match paths into the runtime's extension entries.
#include "pyre/install.hpp"

#include "py/extension.hpp"
#include "pyre/match.hpp"
#include "pyre/text_form.hpp"

namespace qv::pyre {
namespace {

using py::ValueKind;

constexpr std::size_t slot(ValueKind kind) {
  return static_cast<std::size_t>(kind) - static_cast<std::size_t>(ValueKind::Pattern);
}

PyResult match_getitem(const Value& match, const Value& key) { return pyre_match_getitem(match_record(match), key); }

// The dispatcher has already checked the text argument of search, fullmatch and findall; a name
// that a Pattern does not have is left to it, for its "re." failure.
std::optional<PyResult> pattern_method(const Value& pattern, std::string_view name, std::span<const Value> args) {
  if (name != "search" && name != "fullmatch" && name != "findall") return std::nullopt;
  return pyre_pattern_method(pattern_record(pattern), name, args);
}

// Every name goes to the Match methods, which answer unknown names themselves.
std::optional<PyResult> match_method(const Value& match, std::string_view name, std::span<const Value> args) {
  return pyre_match_method(match_record(match), name, args);
}

}  // namespace

void pyre_install() {
  py::ExtensionPaths& paths = py::extension_paths();
  paths.repr[slot(ValueKind::Pattern)] = pyre_pattern_repr;
  paths.repr[slot(ValueKind::Match)] = pyre_match_repr;
  paths.match_getitem = match_getitem;
  paths.object_method[slot(ValueKind::Pattern)] = pattern_method;
  paths.object_method[slot(ValueKind::Match)] = match_method;
}

}  // namespace qv::pyre
