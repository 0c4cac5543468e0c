// Procedure records found by their exact key.
#include "pack/lookup.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace qv::pack {
namespace lookup_test {
namespace {

// Small record tables are searched with lookup_named_record, which must return a pointer to the
// first record whose key equals the text, or nullptr. Records built here differ in name even under
// the same key, so the name shows which one was found.
Procedure named(std::string key, std::string name) {
  Procedure p;
  p.key = std::move(key);
  p.name = std::move(name);
  return p;
}

TEST(LookupNamedRecord, FindsTheFirstExactKeyOnly) {
  // Order matters: "first" must stand before "second" under their shared key.
  const std::vector<Procedure> records = {named("determinant", "first"), named("determinant_2x2", "2x2"),
                                          named("determinant", "second")};
  struct Case {
    const char* name;
    std::string_view key;
    const char* found;  // nullptr: nothing found
  };
  const Case cases[] = {
      {"exact key, first of two", "determinant", "first"},
      {"longer key", "determinant_2x2", "2x2"},
      {"a prefix of a key", "determinant_2", nullptr},
      {"letter case differs", "Determinant", nullptr},
      {"empty text", "", nullptr},
  };
  for (const Case& c : cases) {
    const Procedure* p = lookup_named_record(records, c.key);
    if (c.found == nullptr) {
      EXPECT_EQ(p, nullptr) << c.name;
    } else {
      // Ends the test before a null pointer is dereferenced below.
      ASSERT_NE(p, nullptr) << c.name;
      EXPECT_EQ(p->name, c.found) << c.name;
    }
  }
  EXPECT_EQ(lookup_named_record({}, "determinant"), nullptr) << "empty table";
}

}  // namespace
}  // namespace lookup_test
}  // namespace qv::pack
