// The admissible-range figure: one swept number re-solved over its range, every solve classified
// (answered, no answer, too slow), and the followed outputs plotted, or bands shaded by a short
// answer text, over the stretch where answers exist, the user's own answer marked.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "figures/budget.hpp"
#include "figures/context.hpp"
#include "figures/svg.hpp"
#include "figures/sweep.hpp"

namespace qv::figures {

// One sample: the swept position, one tracked value per tracked quantity of the sweep, the label
// text of the label output. Answered when a value is present or it has a label.
struct RangeSample {
  double position = 0.0;
  std::vector<TrackedValue> values;
  std::optional<std::string> label;

  bool answered() const;
};

// The figure of `spec` from about n samples (n at most 41), or nothing when too few answered
// samples differ (neither a curve nor a band to draw). Every solve goes through the budget.
std::optional<FigureContent> figures_admissible_range(FigureBudget& budget, const FigureContext& context,
                                                      const SweepSpec& spec, std::size_t n);

}  // namespace qv::figures
