// The worked-example form of a capability: one row per input in the pack's order, prefilled from the
// model document's worked example.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/form.hpp"
#include "data/model_document.hpp"
#include "lib/model.hpp"

namespace qv::data {

// The form of key, or none when the key names neither a relation nor a procedure of the installed
// model. Builds the model and parses the model document first when needed. May throw
// la::ModelBuildFailure (a broken compiled-in pack); callers on thread entries catch it.
std::optional<ComputeRequest> data_example_inputs(std::string_view key);

// The same form built from a given model and document, without touching the process-wide ones.
std::optional<ComputeRequest> data_example_form(const la::Model& model, const ModelDocument& document,
                                                         std::string_view key);

// The unit text of the model's kind, or empty when the model has no such kind.
std::string model_kind_unit(const la::Model& model, std::string_view kind);

}  // namespace qv::data
