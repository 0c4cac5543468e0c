// Finding a capability's procedure record by its key, as the question reader does.
#pragma once

#include <span>
#include <string_view>

#include "pack/pack.hpp"

namespace qv::pack {

// The first record whose key has the same bytes as `name` (exact, case-sensitive), or nullptr.
const Procedure* lookup_named_record(std::span<const Procedure> records, std::string_view name);

}  // namespace qv::pack
