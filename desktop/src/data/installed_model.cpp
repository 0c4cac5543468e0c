// The table of installed models: fixed at build time, one entry per model the program carries.
#include "data/installed_model.hpp"

#include <array>

#include "data/model_document_text.hpp"

namespace qv::data {
namespace {

constexpr std::array<InstalledModel, 1> kInstalledModels = {{
    {"linear_algebra", &la::la_get_model, &data_model_document_text},
}};

}  // namespace

std::span<const InstalledModel> data_installed_models() { return kInstalledModels; }

const InstalledModel& data_installed_linear_algebra() { return kInstalledModels[0]; }

std::optional<std::size_t> data_installed_position(std::string_view id) {
  for (std::size_t i = 0; i < kInstalledModels.size(); ++i)
    if (kInstalledModels[i].id == id) return i;
  return std::nullopt;
}

}  // namespace qv::data
