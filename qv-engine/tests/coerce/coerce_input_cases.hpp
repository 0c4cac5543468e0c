// The case table of the coerce_input tests: one declaration, one value and the expected result per
// case, run in one loop that names the failing case.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <span>

#include "coerce_test_support.hpp"

namespace qv::coerce::test {

struct Case {
  const char* name;
  InputSpec spec;
  InputValue value;
  Expected want;
};

inline void run(std::span<const Case> cases) {
  for (const auto& c : cases) {
    const CoerceResult got = coerce_input(c.spec, c.value);
    EXPECT_TRUE(matches(got, c.want)) << c.name << "\n  got:  " << describe(got) << "\n  want: " << describe(c.want);
  }
}

inline InputSpec with_lengths(InputSpec s, std::optional<std::uint64_t> min, std::optional<std::uint64_t> max) {
  s.min_length = min;
  s.max_length = max;
  return s;
}

}  // namespace qv::coerce::test
