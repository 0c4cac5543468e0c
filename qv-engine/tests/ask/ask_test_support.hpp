// The question reader's fixture packs: units, percentages, a choice, an optional input, two
// capabilities with the same inputs, documented forms with units and refusals; and relations.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pack/pack.hpp"

namespace qv::ask::testing {

// A pack document of this folder; one that does not load fails the test and gives an empty pack.
inline pack::Pack load_fixture(const std::string& file_name) {
  std::ifstream in(std::string(QV_TEST_FIXTURES) + "/" + file_name);
  std::stringstream text;
  text << in.rdbuf();
  auto loaded = pack::pack_load(text.str());
  if (!loaded) ADD_FAILURE() << loaded.error();
  return loaded ? std::move(*loaded) : pack::Pack{};
}

inline const pack::Pack& fixture_pack() {
  static const pack::Pack pack = load_fixture("fixture_pack.json");
  return pack;
}

// Relations with kinds, labels, situation tags, implied values and defaults, and no procedures.
inline const pack::Pack& relation_pack() {
  static const pack::Pack pack = load_fixture("relation_fixture.json");
  return pack;
}

}  // namespace qv::ask::testing
