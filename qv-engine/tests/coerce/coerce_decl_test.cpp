// coerce_input read through the pack's InputDecl: every field it needs reaches the readers.
#include "coerce/coerce_decl.hpp"

#include <gtest/gtest.h>

#include "coerce_test_support.hpp"

namespace qv::coerce::test {
namespace coerce_decl_test {
namespace {

// Checks that coerce_input, called with a pack::InputDecl, acts on the declared type, choices,
// numeric bounds and length bounds. decl fills in the symbol and type, and the test adds the field
// a row depends on, so a field lost on the way to the readers changes that row's result.
struct DeclCase {
  const char* name;
  pack::InputDecl decl;
  InputValue value;
  Expected want;
};

pack::InputDecl decl(std::string symbol, std::string type) {
  pack::InputDecl d;
  d.symbol = std::move(symbol);
  d.type = std::move(type);
  return d;
}

TEST_F(CoerceTest, PackDeclarationsDriveTheReaders) {
  pack::InputDecl choice = decl("mode", "choice");
  choice.choices = {"Fast", "slow"};
  pack::InputDecl bounded = decl("k", "integer");
  // A limit pairs the number to compare with and the text that the message shows.
  bounded.min = pack::InputLimit{1.0, "1"};
  bounded.max = pack::InputLimit{2.5, "2.5"};
  pack::InputDecl counted = decl("v", "vector");
  counted.min_length = 2;
  counted.max_length = 3;
  // Rows hold copies of the declarations, so one declaration can serve two rows: 0 falls below its
  // minimum of 1 and 3 exceeds its maximum of 2.5.
  const DeclCase cases[] = {
      {"choice", choice, text(" FAST"), text_of("Fast")},
      {"min_bound_text", bounded, i64(0), says("k: must be at least 1, got 0")},
      {"max_bound_text", bounded, i64(3), says("k: must be at most 2.5, got 3")},
      {"min_length", counted, text("1"), says("v: needs at least 2 entries, got 1")},
      {"max_length", counted, text("1 2 3 4"), says("v: allows at most 3 entries, got 4")},
      {"number_type_is_not_coerced", decl("x", "number"), text("1"), says("x: unknown input type 'number'")},
  };
  for (const auto& c : cases) {
    const CoerceResult got = coerce_input(c.decl, c.value);
    EXPECT_TRUE(matches(got, c.want)) << c.name << "\n  got:  " << describe(got) << "\n  want: " << describe(c.want);
  }
}

}  // namespace
}  // namespace coerce_decl_test
}  // namespace qv::coerce::test
