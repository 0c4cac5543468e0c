// The table of installed models, fixed at build time: one entry, the linear-algebra model, with its
// model accessor and the text of its compiled-in model document.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "lib/model.hpp"

namespace qv::data {

struct InstalledModel {
  std::string_view id;
  // May throw la::ModelBuildFailure; every thread entry catches it.
  const la::Model& (*get_model)();
  std::string_view (*document_text)();
};

// The whole table, in its fixed order (position 0 is "linear_algebra").
std::span<const InstalledModel> data_installed_models();

// The entry of "linear_algebra".
const InstalledModel& data_installed_linear_algebra();

// The position of the entry whose id equals id byte for byte, or none.
std::optional<std::size_t> data_installed_position(std::string_view id);

}  // namespace qv::data
