// Golden files of the figure tests: an SVG document compared byte for byte with a file under
// golden/. With QV_UPDATE_GOLDEN set in the environment the file is (re)written instead, so a
// deliberate change of a figure is one run and a review of the diff.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace qv::figures::testing {

inline std::string golden_path(std::string_view name) {
  return std::string(QV_TEST_FIXTURES) + "/golden/" + std::string(name);
}

inline void expect_golden(std::string_view name, const std::string& actual) {
  const std::string path = golden_path(name);
  if (std::getenv("QV_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in.good()) << "missing golden file " << path;
  std::ostringstream text;
  text << in.rdbuf();
  EXPECT_EQ(actual, text.str()) << "golden file " << path;
}

}  // namespace qv::figures::testing
