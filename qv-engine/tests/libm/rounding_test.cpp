// One correct rounding to double at the edges of the double range: subnormal results (where rounding
// to 53 bits first and to the subnormal after would round twice), results near overflow, and the
// caller's own MPFR exponent range left as it was.
#include <gtest/gtest.h>

#include <mpfr.h>

#include <bit>
#include <cstdint>

#include "libm/libm.hpp"
#include "libm_test_support.hpp"

namespace qv::libm {
namespace rounding_test {
namespace {

using testing::same_double;
using testing::show;

// x * x lies just beside a midpoint between two subnormals, within half an ulp of 53 bits: rounded
// to 53 bits it lands on the midpoint, and the tie then goes the wrong way for half of them. The
// hardware product is rounded once, so it is the right answer.
TEST(LibmRounding, SubnormalSquaresAreRoundedOnce) {
  const double near_midpoints[] = {
      0x1.deeea11683f49p-537, 0x1.752e50db3a3a2p-536, 0x1.9ec474a261264p-536,
      0x1.b211b1c70d023p-536, 0x1.2f9422c23c47ep-535, 0x1.3cc8a99af5453p-535,
  };
  for (const double x : near_midpoints) {
    EXPECT_TRUE(same_double(libm_pow(x, 2.0), x * x)) << show(x) << ": got " << show(libm_pow(x, 2.0));
  }
}

// Against the same function at 113 bits in MPFR's default exponent range, converted by mpfr_get_d,
// which rounds straight to the double (subnormal or not); 60 bits to spare make a second rounding
// matter about once in 2^60 samples. Over ranges whose results are subnormal or close to the
// largest double.
TEST(LibmRounding, AgreesWithOneRoundingFromHighPrecisionNearTheRangeEnds) {
  using Mpfr = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
  struct Range {
    const char* name;
    double (*function)(double);
    Mpfr reference;
    double low;
    double high;
  };
  const Range ranges[] = {
      {"exp, subnormal results", libm_exp, mpfr_exp, -745.2, -708.3},
      {"exp, near overflow", libm_exp, mpfr_exp, 709.0, 709.8},
      {"expm1, near overflow", libm_expm1, mpfr_expm1, 709.0, 709.8},
      {"exp2, subnormal results", libm_exp2, mpfr_exp2, -1075.3, -1021.7},
      {"erfc, subnormal results", libm_erfc, mpfr_erfc, 26.5, 27.3},
      {"erf of subnormals", libm_erf, mpfr_erf, 0x1p-1074, 0x1p-1020},
      {"sinh, near overflow", libm_sinh, mpfr_sinh, 709.5, 710.6},
      {"cosh, near overflow", libm_cosh, mpfr_cosh, -710.6, -709.5},
      {"gamma, near overflow", libm_tgamma, mpfr_gamma, 171.0, 171.7},
      {"gamma, subnormal results", libm_tgamma, mpfr_gamma, -184.4, -176.6},
      {"pow(0.7, y), subnormal results", [](double y) { return libm_pow(0.7, y); },
       [](mpfr_ptr r, mpfr_srcptr y, mpfr_rnd_t rnd) {
         mpfr_t base;
         mpfr_init2(base, 53);
         mpfr_set_d(base, 0.7, MPFR_RNDN);
         const int ternary = mpfr_pow(r, base, y, rnd);
         mpfr_clear(base);
         return ternary;
       },
       1980.0, 2090.0},
      {"hypot(x, 2x) of subnormals", [](double x) { return libm_hypot(x, 2 * x); },
       [](mpfr_ptr r, mpfr_srcptr x, mpfr_rnd_t rnd) {
         mpfr_t y;
         mpfr_init2(y, 53);
         mpfr_mul_2ui(y, x, 1, MPFR_RNDN);  // exact, as the doubling in the function is
         const int ternary = mpfr_hypot(r, x, y, rnd);
         mpfr_clear(y);
         return ternary;
       },
       0x1p-1070, 0x1p-1023},
  };
  constexpr int samples = 1000;
  mpfr_t x;
  mpfr_t exact;
  mpfr_init2(x, 53);
  mpfr_init2(exact, 113);
  for (const Range& range : ranges) {
    int mismatches = 0;
    for (int i = 0; i <= samples; ++i) {
      const double arg = range.low + (range.high - range.low) * i / samples;
      mpfr_set_d(x, arg, MPFR_RNDN);
      range.reference(exact, x, MPFR_RNDN);
      const double expected = mpfr_get_d(exact, MPFR_RNDN);
      const double got = range.function(arg);
      if (!same_double(got, expected) && ++mismatches <= 3) {
        ADD_FAILURE() << range.name << " at " << show(arg) << ": got " << show(got) << ", expected "
                      << show(expected);
      }
    }
    EXPECT_EQ(mismatches, 0) << range.name;
  }
  mpfr_clear(x);
  mpfr_clear(exact);
}

// Other modules use MPFR on the same threads with their own exponent range: a call must neither
// depend on the range it finds nor leave its own behind.
TEST(LibmRounding, LeavesTheCallersExponentRangeAlone) {
  const mpfr_exp_t saved_emin = mpfr_get_emin();
  const mpfr_exp_t saved_emax = mpfr_get_emax();
  const double large = libm_exp(700.0);
  mpfr_set_emin(-100);
  mpfr_set_emax(100);
  EXPECT_EQ(libm_exp(-745.1), 0x1p-1074);
  EXPECT_EQ(libm_exp(700.0), large);
  EXPECT_EQ(mpfr_get_emin(), -100);
  EXPECT_EQ(mpfr_get_emax(), 100);
  mpfr_set_emin(saved_emin);
  mpfr_set_emax(saved_emax);
  libm_exp(-745.1);
  EXPECT_EQ(mpfr_get_emin(), saved_emin);
  EXPECT_EQ(mpfr_get_emax(), saved_emax);
}

}  // namespace
}  // namespace rounding_test
}  // namespace qv::libm
