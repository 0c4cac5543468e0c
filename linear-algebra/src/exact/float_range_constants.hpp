// The float range's exponents and the bands at which the float methods start to scale, each named
// once with the reason for it (float_range.cpp checks the arithmetic of those reasons). Constants
// only, so that the answers' range test and the scaling both read them.
#pragma once

#include <limits>

namespace qv::la {

namespace float_range {

// The binary exponents of the float range: 2^kLowestNormal is the smallest normal double (below it
// a float keeps fewer bits than its precision), 2^kLowestSubnormal the smallest double, 2^1023 the
// largest power of two.
inline constexpr int kLowestNormal = -1022;
inline constexpr int kLowestSubnormal = -1074;
inline constexpr int kHighestExponent = 1023;
inline constexpr double kSmallestNormal = 0x1p-1022;
// The smallest normal root: a float norm below 2^-511 means the sum of its squares was subnormal.
inline constexpr double kSmallestNormalRoot = 0x1p-511;

// Whole inputs whose largest magnitude lies within [2^-kBalancedBand, 2^kBalancedBand] run unscaled
// (la_balancing_exponent): no product of a few entries leaves the float range there.
inline constexpr int kBalancedBand = 200;
// A literal sum of squares whose root lies within [2^-kLiteralRootBand, 2^kLiteralRootBand] is the
// norm as it is: the sum is then at least 2^-972, where a subnormal square's rounding is below 2^-100
// of it, and far from overflow.
inline constexpr int kLiteralRootBand = 486;
// The SVD's working column below 2^-kColumnLiftBand in length has squares that lose bits or vanish:
// its length is taken of the column lifted by a power of two.
inline constexpr int kColumnLiftBand = 480;
// The eigen-solvers and matrix functions leave a matrix whose largest entry lies in
// [1, 2^kUnscaledEigenLimit) as it is: squares and products of its entries, and sums of a hundred of
// them, stay below 2^1007, and every max(1, ...) floor of their tolerances is the matrix's own size.
inline constexpr int kUnscaledEigenLimit = 500;
// An eigen answer below the normal floats is refused only on a problem scale below 2^kFinestScale:
// there the subnormals' spacing 2^-1074 is coarser than a float method's rounding, about 2^(k - 52).
inline constexpr int kFinestScale = -970;
// The iterates' norms are formed on a scaled vector beyond 2^+-kIterateNormBand: squares of entries
// from 1e160 up, or below 1e-160, leave the floats.
inline constexpr int kIterateNormBand = 450;
// The SVD judges a pair of columns from lengths computed with a scale when a squared length is below
// 2^-kSquaredLengthBand: above it the squares of the main entries are at full precision.
inline constexpr int kSquaredLengthBand = 960;
// Cholesky factors D A D (D = diag(2^-s_i) bringing the diagonal near 1) once a diagonal entry lies
// beyond 2^+-kCholeskyBand: below 2^-900 the terms l_ik l_jk, at most sqrt(a_ii a_jj), reach the
// subnormals and lose their digits.
inline constexpr int kCholeskyBand = 900;
// 2^+-kEdgeBand leaves only 2^23 of headroom to the ends of the float range: an exact sum of squares
// within it is rounded by float() as it is, beyond it float() would overflow or lose bits (a power
// of four is divided out first); the stationary iterations shift their iterates back inside it only
// when the largest estimate lies beyond, where a sum of a few products would overflow or the whole
// solution is subnormal; the SVD leaves a column whose length is below 2^-kEdgeBand of its partner's,
// since the rotation's tangent would be near the bottom of the normal range and such a condition
// number (above 1e300) is beyond the answers' range.
inline constexpr int kEdgeBand = 1000;
// A positive diagonal is out of balance when its binary exponents spread by more than this: the
// symmetric methods then run on the symmetrically scaled matrix D A D.
inline constexpr int kDiagonalSpread = 32;
// The balancing before the general eigenvalue QR is dropped when its exponents span no more than
// this many binary orders: the norm of such a matrix is within 2^10 of the balanced one's, so the
// QR's rounding loses at most about 10 bits to the imbalance and the conjugate-pair tolerance,
// 1e-11 |A|_F, stays near 1e-8 of the balanced norm; every matrix of ordinary balance keeps its
// answers bit for bit.
inline constexpr int kBalancingSpread = 10;
// A matrix whose largest entry lies beyond 10^kFarDecimalOrder, or below its inverse, is held by the
// exact solvers and kernels in decimal units (D 10^q, decimal_units.hpp): its integers over one
// common denominator would otherwise carry a factor of about 10^q in every entry, which each
// elimination step multiplies through; nearer 1 that factor costs less than the division. The two
// doubles are that power of ten and its inverse, stated beside it.
inline constexpr int kFarDecimalOrder = 30;
inline constexpr double kFarAbove = 1e30;
inline constexpr double kFarBelow = 1e-30;
// No finite x other than 0 has x 2^k in the floats for |k| above 2098 (from 2^-1074 to below
// 2^1024): a shift clamped to this span gives the same 0 or infinity as the shift itself.
inline constexpr int kWidestExponentSpan = 2100;
// A tiny vector is lifted by 2^kTinyVectorLift before it is normalised: its largest entry is then at
// least 2^-474 (entries are at least 2^-1074), so the lifted squares are normal and none overflows.
inline constexpr int kTinyVectorLift = 600;
// The least half-width of a real claim's interval and the least radius of a complex claim's disk
// where claimed roots are judged by exact counts: two and four units of the smallest subnormal, the
// disk's wider because a complex claim carries the rounding of both its parts and Pellet's strict
// inequality holds only with room inside the disk, where the interval's closed count takes a root
// on its very end.
inline constexpr int kRealClaimFloorExponent = kLowestSubnormal + 1;
inline constexpr int kComplexClaimFloorExponent = kLowestSubnormal + 2;

// 2^k as a constant, for k from kLowestSubnormal to kHighestExponent: a product of exact halvings or
// doublings, so the bands above are written once, as exponents.
constexpr double power(int k) {
  double p = 1.0;
  for (; k > 0; --k) p *= 2.0;
  for (; k < 0; ++k) p *= 0.5;
  return p;
}

// The exponents above are those of the IEEE double. numeric_limits writes a normal x as f 2^e with f
// in [1/2, 1), one above the exponent of its leading bit, and its smallest subnormal lies digits - 1
// binary orders below its smallest normal.
static_assert(std::numeric_limits<double>::is_iec559 && std::numeric_limits<double>::radix == 2 &&
              std::numeric_limits<double>::digits == 53);
static_assert(kLowestNormal == std::numeric_limits<double>::min_exponent - 1);
static_assert(kLowestSubnormal == std::numeric_limits<double>::min_exponent - std::numeric_limits<double>::digits);
static_assert(kHighestExponent == std::numeric_limits<double>::max_exponent - 1);
static_assert(kSmallestNormal == std::numeric_limits<double>::min());
static_assert(power(kLowestNormal) == std::numeric_limits<double>::min());
static_assert(power(kLowestSubnormal) == std::numeric_limits<double>::denorm_min());
static_assert(power(kHighestExponent) * (2.0 - std::numeric_limits<double>::epsilon()) ==
              std::numeric_limits<double>::max());
static_assert(power(kRealClaimFloorExponent) == 2 * std::numeric_limits<double>::denorm_min());
static_assert(power(kComplexClaimFloorExponent) == 4 * std::numeric_limits<double>::denorm_min());
static_assert(kFarAbove * kFarBelow > 0.999 && kFarAbove * kFarBelow < 1.001 && kFarDecimalOrder == 30);
// x 2^k spans the floats from the smallest subnormal to below 2^(kHighestExponent + 1).
static_assert(kWidestExponentSpan > kHighestExponent + 1 - kLowestSubnormal);

}  // namespace float_range

}  // namespace qv::la
