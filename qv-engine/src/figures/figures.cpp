// The empty outcome of the figure library, until it is built: no answer has figures.
#include "figures/figures.hpp"

namespace qv::figures {

std::vector<Figure> figures_for_answer(const pack::Pack&, std::string_view, std::span<const engine::NamedInput>,
                                       const std::optional<std::string>&, std::optional<std::uint64_t>,
                                       std::optional<double>, const CachedOutcome*) {
  return {};
}

}  // namespace qv::figures
