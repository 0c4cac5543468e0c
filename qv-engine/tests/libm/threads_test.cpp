// The library on several threads at once: each thread gets its own MPFR state, so the results are
// the same as on one thread, subnormals and the exception record included.
#include <gtest/gtest.h>

#include <mpfr.h>

#include <atomic>
#include <thread>
#include <vector>

#include "libm/libm.hpp"

namespace qv::libm {
namespace threads_test {
namespace {

// The exponent range and MPFR's constant caches are per thread only in a thread-safe build.
TEST(LibmThreads, MpfrKeepsItsStatePerThread) { EXPECT_TRUE(mpfr_buildopt_tls_p()); }

TEST(LibmThreads, ConcurrentCallsGiveTheSingleThreadResults) {
  constexpr int count = 2000;
  // Arguments whose results are subnormal, huge, poles or ordinary, from functions that take
  // their argument reductions and constants from MPFR's per-thread caches.
  auto results = [] {
    std::vector<LibmResult> out;
    out.reserve(4 * count);
    for (int i = 0; i < count; ++i) {
      out.push_back(libm_call(libm_exp, -745.0 + i * 0.019));
      out.push_back(libm_call(libm_sin, 1e22 + i * 3e6));
      out.push_back(libm_call(libm_log, i * 0.5));  // a pole at i == 0
      out.push_back(libm_call(libm_pow, 2.0, -1000.0 - i * 0.0371));
    }
    return out;
  };
  const std::vector<LibmResult> expected = results();

  constexpr int threads = 4;
  std::atomic<int> differing{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back([&] {
      const std::vector<LibmResult> got = results();
      for (std::size_t i = 0; i < got.size(); ++i) {
        if (got[i].value != expected[i].value || got[i].flags != expected[i].flags) {
          ++differing;
        }
      }
    });
  }
  for (std::thread& worker : workers) {
    worker.join();
  }
  EXPECT_EQ(differing.load(), 0);
  EXPECT_TRUE(expected.front().value > 0 && expected.front().value < 0x1p-1022);  // subnormal
  EXPECT_TRUE(expected[2].flags.divide_by_zero);
}

}  // namespace
}  // namespace threads_test
}  // namespace qv::libm
