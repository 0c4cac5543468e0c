// libm_log10, the reduction to the natural logarithm: exact at powers of ten, the C special values,
// and close to the correctly rounded logarithm everywhere, subnormals included.
#include <gtest/gtest.h>

#include <mpfr.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

#include "libm/libm.hpp"
#include "libm_test_support.hpp"

namespace qv::libm {
namespace log10_test {
namespace {

using testing::show;
using testing::ulp_distance;

constexpr double inf = std::numeric_limits<double>::infinity();

// Other subsystems take digit counts as floor(-log10(r)), so 10^n and the doubles nearest 10^-n must
// give n and -n exactly, not a last bit below.
TEST(LibmLog10, PowersOfTenAreExact) {
  double power = 1;
  for (int n = 0; n <= 22; ++n, power *= 10) {  // 10^22 is the last power of ten that is a double
    EXPECT_EQ(libm_log10(power), n) << "10^" << n;
  }
  auto nearest_double = [](const std::string& text) {
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  };
  for (int n = 1; n <= 308; ++n) {
    EXPECT_EQ(libm_log10(nearest_double("1e-" + std::to_string(n))), -n) << "1e-" << n;
    EXPECT_EQ(libm_log10(nearest_double("1e" + std::to_string(n))), n) << "1e" << n;
  }
}

TEST(LibmLog10, ValuesAndExceptions) {
  struct Case {
    const char* name;
    double x;
    double expected;
    LibmFlags flags;
  };
  const Case cases[] = {
      {"zero is a pole", 0.0, -inf, {.divide_by_zero = true}},
      {"negative zero is a pole", -0.0, -inf, {.divide_by_zero = true}},
      {"negative", -1.0, std::numeric_limits<double>::quiet_NaN(), {.invalid = true}},
      {"negative subnormal", -0x1p-1074, std::numeric_limits<double>::quiet_NaN(), {.invalid = true}},
      {"minus infinity", -inf, std::numeric_limits<double>::quiet_NaN(), {.invalid = true}},
      {"infinity", inf, inf, {}},
      {"one", 1.0, 0.0, {}},
      {"smallest subnormal", 0x1p-1074, -323.3062153431158, {}},
      {"largest double", std::numeric_limits<double>::max(), 308.25471555991675, {}},
      // Where the reduction's last bit differs from the correctly rounded ...251 and ...623: these pin
      // the method itself.
      {"eleven", 11.0, 1.0413926851582249, {}},
      {"forty", 40.0, 1.6020599913279625, {}},
  };
  for (const Case& c : cases) {
    const LibmResult got = libm_call(libm_log10, c.x);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got.value), std::bit_cast<std::uint64_t>(c.expected))
        << c.name << ": got " << show(got.value);
    EXPECT_EQ(got.flags, c.flags) << c.name;
  }
}

// Every double is within one ulp of the correctly rounded base-10 logarithm. The sweep steps through
// the bit patterns of all positive doubles, subnormals first, with a step that is not a power of two
// so that every significand pattern gets visited in some binade.
TEST(LibmLog10, WithinOneUlpOfCorrectlyRounded) {
  mpfr_t exact;
  mpfr_init2(exact, 53);
  int off_by_one = 0;
  constexpr std::uint64_t last = std::bit_cast<std::uint64_t>(std::numeric_limits<double>::max());
  constexpr int samples = 50021;
  constexpr std::uint64_t step = 0x7ff0000000000000 / samples;
  for (std::uint64_t bits = 1; bits <= last; bits += step) {
    const double x = std::bit_cast<double>(bits);
    mpfr_set_d(exact, x, MPFR_RNDN);
    mpfr_log10(exact, exact, MPFR_RNDN);  // never near the subnormal range, so one rounding
    const double correctly_rounded = mpfr_get_d(exact, MPFR_RNDN);
    const double got = libm_log10(x);
    const std::uint64_t distance = ulp_distance(got, correctly_rounded);
    EXPECT_LE(distance, 1u) << show(x) << ": got " << show(got) << ", correctly rounded " << show(correctly_rounded);
    off_by_one += distance == 1 ? 1 : 0;
  }
  mpfr_clear(exact);
  // The reduction is not a correct rounding, but nearly: about one result in 450 is a last bit off.
  EXPECT_LT(off_by_one, samples / 100);
  RecordProperty("off_by_one", off_by_one);
}

}  // namespace
}  // namespace log10_test
}  // namespace qv::libm
