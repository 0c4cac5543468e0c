// The memo of finished root counts.
#include "exact/root_count_memo.hpp"

#include <gmp.h>

#include <utility>

namespace qv::la {

// Looks up finished root counts by exact equality of their primitive polynomials, coefficient by
// coefficient, in a short list kept oldest first; a pointer that find returns holds only until the
// next keep, which may shift or reallocate the entries.
const RootCountMemo::FinishedCount* RootCountMemo::find(const IntegerPolynomial& primitive) const {
  for (const FinishedCount& count : counts_) {
    if (count.primitive.size() != primitive.size()) continue;
    bool equal = true;
    for (std::size_t k = 0; equal && k < primitive.size(); ++k)
      equal = mpz_cmp(count.primitive[k].get(), primitive[k].get()) == 0;
    if (equal) return &count;
  }
  return nullptr;
}

void RootCountMemo::keep(FinishedCount count) {
  if (counts_.size() == kCountsKept) counts_.erase(counts_.begin());
  counts_.push_back(std::move(count));
}

}  // namespace qv::la
