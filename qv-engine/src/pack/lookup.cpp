// Procedure records by key: a walk in the pack's order, comparing only the keys.
#include "pack/lookup.hpp"

namespace qv::pack {

const Procedure* lookup_named_record(std::span<const Procedure> records, std::string_view name) {
  for (const Procedure& record : records)
    if (record.key == name) return &record;
  return nullptr;
}

}  // namespace qv::pack
