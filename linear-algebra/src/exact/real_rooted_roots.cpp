// The roots of a real-rooted polynomial found exactly, each as the number of 53 significant bits
// nearest it (ties to even, as a float rounds), by bisection over those numbers in order on exact
// counts of the roots on either side of the half-way points between neighbours.
//
// The numbers of 53 bits with none below 2^lowest (their spacing near 0 is 2^lowest, as the
// subnormal floats' is 2^-1074) are indexed in order from 0 as a double's bits are: number k has
// the exponent field k >> 52 and the fraction field k mod 2^52, and an even k an even significand.
// How many roots of a given sign round to a number of index k or below is read at the half-way
// point h_k between numbers k and k + 1: all of them less those beyond h_k, less those at h_k where
// k + 1 is even (a tie goes to the even neighbour). The root of rank r (by magnitude, from 1) rounds
// to the least k at which that count reaches r. No root is isolated from its neighbours: the copies
// of a multiple root, and roots that round to one number, share their index, and are found as
// surely as a simple root.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "exact/exact_polynomial.hpp"
#include "exact/float_range.hpp"
#include "exact/real_rooted_spectrum.hpp"
#include "py/exact.hpp"

namespace qv::la {
namespace {

using py::Rational;

// Indices run past 2^64 where the numbers span more than 4096 binades (singular values kept beside
// their own exponents).
using Index = __int128;

// The numbers searched: `fraction_bits` bits after the leading one (52 for a double's precision),
// none below 2^lowest.
struct Grid {
  std::int64_t lowest = 0;
  int fraction_bits = 52;
};

// Number k as m 2^q.
struct Significand {
  std::int64_t m = 0;
  std::int64_t q = 0;
};

Significand significand_of(Index k, const Grid& grid) {
  const auto field = static_cast<std::int64_t>(k >> grid.fraction_bits);
  const auto fraction = static_cast<std::int64_t>(k & ((Index{1} << grid.fraction_bits) - 1));
  if (field == 0) return {fraction, grid.lowest};
  return {fraction + (std::int64_t{1} << grid.fraction_bits), grid.lowest + field - 1};
}

// The half-way point between numbers k and k + 1: (2m + 1) 2^(q - 1), within a binade and across
// the step to the next.
Rational half_way_above(Index k, const Grid& grid) {
  const Significand s = significand_of(k, grid);
  return Rational(2 * s.m + 1) * la_exact_power_of_two(s.q - 1);
}

// The index of 2^t, or of 0 below 2^lowest.
Index index_of_power(std::int64_t t, const Grid& grid) {
  if (t < grid.lowest) return 0;
  if (t < grid.lowest + grid.fraction_bits) return Index{1} << (t - grid.lowest);
  return static_cast<Index>(t - grid.lowest - grid.fraction_bits + 1) << grid.fraction_bits;
}

Rational exact_of(Index k, const Grid& grid, bool negative) {
  const Significand s = significand_of(k, grid);
  const Rational value = Rational(s.m) * la_exact_power_of_two(s.q);
  return negative ? -value : value;
}

ScaledDouble scaled_of(Index k, const Grid& grid, bool negative) {
  const Significand s = significand_of(k, grid);
  if (s.m == 0) return {};
  ScaledDouble value = la_fraction_and_exponent(static_cast<double>(s.m));
  value.exponent += static_cast<int>(s.q);
  if (negative) value.fraction = -value.fraction;
  return value;
}

std::int64_t floor_half(std::int64_t t) { return t >= 0 ? t / 2 : -((-t + 1) / 2); }

// Binary exponents with 2^low <= |r| <= 2^high for every nonzero root r, by Cauchy's bounds on p and
// on p with its roots inverted, in the divided coordinates and then moved by 10^exponent.
struct RootExponents {
  std::int64_t low = 0;
  std::int64_t high = 0;
};

RootExponents root_exponents(const RealRootedPolynomial& p) {
  const auto& c = p.coefficients;
  std::size_t z = 0;
  while (z + 1 < c.size() && c[z].sign() == 0) ++z;
  std::int64_t widest = 0;
  for (const py::Mpz& x : c) widest = std::max(widest, static_cast<std::int64_t>(x.bit_length()));
  // |r| <= 1 + max |c_j| / |c_n| and |r| >= |c_z| / (|c_z| + max |c_j|).
  RootExponents bounds{static_cast<std::int64_t>(c[z].bit_length()) - widest - 2,
                       widest - static_cast<std::int64_t>(c.back().bit_length()) + 2};
  if (p.exponent != 0) {
    // 2^(t - 1) <= 10^exponent < 2^(t + 1).
    const std::int64_t t = la_rough_binary_exponent(la_exact_power_of_ten(p.exponent));
    bounds.low += t - 1;
    bounds.high += t + 1;
  }
  return bounds;
}

// The roots of one sign (or of p at x = s^2), counted by magnitude: how many lie beyond a magnitude
// h > 0 and how many at it; and which ranks of magnitude (from 0) are to be found.
struct Side {
  std::function<RootsAboveAndAt(const Rational&)> beyond_and_at;
  std::size_t total = 0;
  std::vector<bool> wanted;
};

bool any_wanted(const Side& side, std::size_t first, std::size_t last) {
  for (std::size_t r = first; r < last; ++r)
    if (side.wanted[r]) return true;
  return false;
}

// The index of the nearest number of every wanted root of `side`, by rank of magnitude: ranks
// first .. last - 1 are known to round within [lo, hi].
void assign(const Side& side, const Grid& grid, Index lo, Index hi, std::size_t first, std::size_t last,
            std::vector<Index>& out) {
  while (first < last && any_wanted(side, first, last)) {
    if (lo == hi) {
      for (std::size_t r = first; r < last; ++r) out[r] = lo;
      return;
    }
    const Index mid = lo + (hi - lo) / 2;
    const RootsAboveAndAt counts = side.beyond_and_at(half_way_above(mid, grid));
    const bool tie_rounds_up = (mid + 1) % 2 == 0;
    const std::size_t at_or_below =
        side.total - static_cast<std::size_t>(counts.above) - (tie_rounds_up ? static_cast<std::size_t>(counts.at) : 0);
    const std::size_t split = std::clamp(at_or_below, first, last);
    assign(side, grid, lo, mid, first, split, out);
    lo = mid + 1;
    first = split;
  }
}

// floor(log10 |r|) of the largest root of `side` that rounds to 0, of which there are `vanished`.
long vanished_decimal_order(const Side& side, std::size_t vanished, const RootExponents& bounds) {
  const std::size_t kept = side.total - vanished;
  const auto reaches = [&](long d) {
    const RootsAboveAndAt counts = side.beyond_and_at(la_exact_power_of_ten(static_cast<int>(d)));
    return static_cast<std::size_t>(counts.above + counts.at) > kept;
  };
  // 2^low > 10^(low / 3.33 - 1); every root that rounds to 0 lies below 10^-323.
  long lo = la_rough_decimal_exponent(bounds.low) - 2;
  long hi = -323;
  while (lo < hi) {
    const long mid = lo + (hi - lo + 1) / 2;
    if (reaches(mid))
      lo = mid;
    else
      hi = mid - 1;
  }
  return lo;
}

}  // namespace

namespace {

// The nearest numbers of the roots, as indices on `grid`, each with its sign, at their places in the
// ascending list (a place not wanted has the index -1); and the vanished roots as NearestRoots
// counts them.
struct FoundIndices {
  Grid grid;
  std::vector<std::pair<Index, bool>> places;
  std::size_t vanished = 0;
  long vanished_order = 0;
};

FoundIndices found_indices(const RealRootedPolynomial& p, bool squares, std::optional<int> lowest_exponent,
                           int fraction_bits, const std::vector<bool>& wanted) {
  FoundIndices result;
  const std::size_t n = p.coefficients.size() - 1;
  if (n == 0) return result;
  const RootsAboveAndAt at_zero = la_roots_above_and_at(p, Rational(0));
  const auto zeros = static_cast<std::size_t>(at_zero.at);
  RootExponents bounds = root_exponents(p);
  if (squares) bounds = {floor_half(bounds.low), floor_half(bounds.high + 1)};
  // Without a floor, numbers of full precision reach well below the smallest root.
  result.grid = Grid{lowest_exponent ? *lowest_exponent : bounds.low - 2 * fraction_bits, fraction_bits};
  const Grid& grid = result.grid;

  Side positive;
  Side negative;
  if (squares) {
    positive.beyond_and_at = [&p](const Rational& h) { return la_roots_above_and_at(p, h * h); };
    positive.total = n - zeros;
  } else {
    positive.beyond_and_at = [&p](const Rational& h) { return la_roots_above_and_at(p, h); };
    positive.total = static_cast<std::size_t>(at_zero.above);
    negative.beyond_and_at = [&p, n](const Rational& h) {
      const RootsAboveAndAt counts = la_roots_above_and_at(p, -h);
      return RootsAboveAndAt{static_cast<int>(n) - counts.above - counts.at, counts.at};
    };
    negative.total = n - zeros - positive.total;
  }
  // Places in the ascending list: the negative roots by falling magnitude, the zeros, the positive
  // roots by rising magnitude.
  const std::size_t first_positive = negative.total + zeros;
  for (std::size_t r = 0; r < negative.total; ++r)
    negative.wanted.push_back(wanted.empty() || wanted[negative.total - 1 - r]);
  for (std::size_t r = 0; r < positive.total; ++r) positive.wanted.push_back(wanted.empty() || wanted[first_positive + r]);

  const Index lo = index_of_power(bounds.low - 1, grid);
  const Index hi = index_of_power(bounds.high + 1, grid);
  std::optional<long> order;
  const auto found = [&](const Side& side) {
    // Ranks not wanted keep the index -1, so that they count as no vanished root.
    std::vector<Index> indices(side.total, Index{-1});
    assign(side, grid, lo, hi, 0, side.total, indices);
    const auto vanished = static_cast<std::size_t>(std::count(indices.begin(), indices.end(), Index{0}));
    if (vanished > 0) {
      const long d = vanished_decimal_order(side, vanished, bounds);
      order = order ? std::max(*order, d) : d;
    }
    result.vanished += vanished;
    return indices;
  };
  const std::vector<Index> below = found(negative);
  const std::vector<Index> above = found(positive);
  for (std::size_t r = below.size(); r-- > 0;) result.places.emplace_back(below[r], true);
  result.places.insert(result.places.end(), zeros, std::pair<Index, bool>{0, false});
  for (const Index k : above) result.places.emplace_back(k, false);
  result.vanished_order = order.value_or(0);
  return result;
}

}  // namespace

NearestRoots la_nearest_roots(const RealRootedPolynomial& p, bool squares, std::optional<int> lowest_exponent,
                              const std::vector<bool>& wanted) {
  const FoundIndices found = found_indices(p, squares, lowest_exponent, 52, wanted);
  NearestRoots result;
  for (const auto& [k, negative] : found.places)
    result.values.push_back(k < 0 ? ScaledDouble{} : scaled_of(k, found.grid, negative));
  result.vanished = found.vanished;
  result.vanished_order = found.vanished_order;
  return result;
}

std::optional<ScaledDouble> la_exact_sigma_ratio(const RealRootedPolynomial& p) {
  // 60 bits for each value: their quotient lies within 2^-59 of the true ratio, so rounded to a
  // double it is the double nearest that ratio but where the ratio lies within 2^-59 of a tie.
  constexpr int kFractionBitsOfRatio = 59;
  const std::size_t k = p.coefficients.size() - 1;
  if (k == 0) return std::nullopt;
  std::vector<bool> wanted(k, false);
  wanted.front() = wanted.back() = true;
  const FoundIndices found = found_indices(p, true, std::nullopt, kFractionBitsOfRatio, wanted);
  if (found.places.front().first == 0) return std::nullopt;
  const Rational ratio = exact_of(found.places.back().first, found.grid, false) /
                         exact_of(found.places.front().first, found.grid, false);
  const std::int64_t e = la_rough_binary_exponent(ratio);
  ScaledDouble value = la_fraction_and_exponent((ratio * la_exact_power_of_two(-e)).to_double());
  value.exponent += static_cast<int>(e);
  return value;
}

}  // namespace qv::la
