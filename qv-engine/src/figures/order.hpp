// The two orderings figures depend on: swept inputs by score, best first, and samples of a swept
// input by input value, smallest first. Both are stable sorts on one double key; equal keys
// (negative and positive zero included) keep the order they were made in, and nothing else breaks
// ties. A NaN key is placed after every number, NaN keys keeping their order among themselves, so
// that the comparison stays a strict weak ordering and the sort cannot fail.
#pragma once

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qv::figures {

// a before b: a's score is greater (descending); NaN scores last.
inline bool figures_score_before(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a > b;
}

// a before b: a's value is smaller (ascending); NaN values last.
inline bool figures_value_before(double a, double b) {
  if (std::isnan(a)) return false;
  if (std::isnan(b)) return true;
  return a < b;
}

// Scored entries (score, item), best first.
template <class T>
void figures_sort_by_score(std::vector<std::pair<double, T>>& scored) {
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return figures_score_before(a.first, b.first); });
}

// Entries ordered by a double key read with `key`, smallest first.
template <class T, class Key>
void figures_sort_by_value(std::vector<T>& items, Key key) {
  std::stable_sort(items.begin(), items.end(),
                   [&](const T& a, const T& b) { return figures_value_before(key(a), key(b)); });
}

}  // namespace qv::figures
