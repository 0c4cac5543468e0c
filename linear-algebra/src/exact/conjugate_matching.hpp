// The greedy matching of the values above the real axis with those below, written once for the
// exact roots of a polynomial and the float spectra of a real matrix (conjugate_pairs.hpp).
#pragma once

#include <cstddef>
#include <vector>

namespace qv::la {

// The greedy matching: for each of the `uppers` values in turn, the position (among the `lowers`
// values) of the one not yet taken whose conjugate lies nearest to it, the first of equal distances.
// less(u, a, b) says whether lower a's conjugate is nearer to upper u than lower b's; with NaN
// distances it is false, and the earlier one is kept. Needs uppers <= lowers.
template <class Less>
std::vector<std::size_t> la_match_conjugates(std::size_t uppers, std::size_t lowers, Less less) {
  std::vector<bool> taken(lowers, false);
  std::vector<std::size_t> match;
  for (std::size_t u = 0; u < uppers; ++u) {
    std::size_t best = lowers;
    for (std::size_t l = 0; l < lowers; ++l)
      if (!taken[l] && (best == lowers || less(u, l, best))) best = l;
    taken[best] = true;
    match.push_back(best);
  }
  return match;
}

}  // namespace qv::la
