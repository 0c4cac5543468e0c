// The question reader's fixture pack: units, percentages, a choice, an optional input, two
// capabilities with the same inputs, and documented forms with units and refusals.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pack/pack.hpp"

namespace qv::ask::testing {

inline const pack::Pack& fixture_pack() {
  static const pack::Pack pack = [] {
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/fixture_pack.json");
    std::stringstream text;
    text << in.rdbuf();
    auto loaded = pack::pack_load(text.str());
    if (!loaded) ADD_FAILURE() << loaded.error();
    return loaded ? std::move(*loaded) : pack::Pack{};
  }();
  return pack;
}

}  // namespace qv::ask::testing
