// Reading a pack document from this folder's fixtures for the engine tests; a document that does not
// load fails the test that asked for it and gives an empty pack.
#pragma once

#include <expected>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "pack/pack.hpp"

namespace qv::engine {

inline pack::Pack load_fixture_pack(std::string_view file_name) {
  std::ifstream in(std::string(QV_TEST_FIXTURES) + "/" + std::string(file_name));
  std::stringstream text;
  text << in.rdbuf();
  std::expected<pack::Pack, std::string> loaded = pack::pack_load(text.str());
  if (!loaded) {
    ADD_FAILURE() << loaded.error();
    return pack::Pack{};
  }
  return std::move(*loaded);
}

}  // namespace qv::engine
