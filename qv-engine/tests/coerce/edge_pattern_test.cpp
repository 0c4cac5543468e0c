// The edge piece patterns, written with possessive repeats so that long pieces cannot backtrack
// past the matcher's limits, accept exactly the pieces and groups of their plain forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coerce/coerce_lists.hpp"
#include "coerce_test_support.hpp"
#include "py/records.hpp"
#include "pyre/match.hpp"
#include "pyre/pattern.hpp"

namespace qv::coerce::test {
namespace edge_pattern_test {
namespace {

// The reference for the dash form: groups 1 and 2 are the two ends, group 3 the optional number
// after white space. The ends exclude "-" and "–", so "A-B-C" has no full match: after "B" only
// white space, or white space and a number, may follow.
constexpr std::string_view kPlainDashForm =
    R"(\s*([^\s\-–]+)\s*[-–]\s*([^\s\-–]+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";
// Here the ends are runs of anything but white space, so they may hold dashes: "A- B 2" gives
// "A-", "B" and "2".
constexpr std::string_view kPlainSpaceForm = R"(\s*(\S+)\s+(\S+)(?:\s+([-+−]?[\d.]+(?:[eE][-+]?\d+)?))?\s*)";

// "no match", or the groups that took part joined with "|".
std::string full_match(std::string_view pattern, std::string_view piece) {
  // Errors come back as their own texts, so a compile or matching error can't pass for "no match".
  auto compiled = pyre::pyre_compile(pattern, 0);
  if (!compiled) return "compile error: " + compiled.error().message;
  auto m = pyre::pyre_pattern_match(pyre::pattern_record(*compiled), "fullmatch", py::make_str(piece));
  if (!m) return "error: " + m.error().message;
  if (!m->is(py::ValueKind::Match)) return "no match";
  auto groups = pyre::pyre_match_method(pyre::match_record(*m), "groups", {});
  if (!groups) return "error: " + groups.error().message;
  std::string out = "match";
  // A group that took no part is written "|-", which keeps the positions fixed: "A-B" gives
  // "match|A|B|-" and "A-B 4" gives "match|A|B|4".
  for (const py::Value& g : py::tuple_items(*groups)) out += g.is(py::ValueKind::Str) ? "|" + std::string(py::str_view(g)) : "|-";
  return out;
}

TEST_F(CoerceTest, PossessiveEdgeFormsDecideAsThePlainForms) {
  // The pieces sit at the edges of the forms: missing ends, doubled dashes, unfinished exponents,
  // other white space and digits outside ASCII. No expected result is written down, only that both
  // forms agree on it.
  const std::string_view pieces[] = {
      "A-B", "A - B", "A\u2013B", " A \u2013 B ", "A-B 4", "A-B -4", "A-B 4 ", "A-B-C", "A--B", "A-", "-B", "A-B-",
      "- -", "A- B 2", "A -B", "-A B", "A B", "A B 4", "A B C", "A B 4e", "A B 4e5", "A B 4E+5", "A B 4e+", "A B \u22124",
      "A B +.5", "A B ..", "A-B 4 5", "A B -", "A B e5", "A\tB\n3", "A  -  B  2.5e-3  ", "x", "", " ", "A-B x", "A-Bx 1",
      "A\u2013B\u2013C", "A B 1.2.3", "A B \u0663", "A\u00a0B", "A B 4e5e6", "A B 4e5 ", "AB-CD -1e-2",
  };
  for (std::string_view piece : pieces) {
    EXPECT_EQ(full_match(detail::kEdgeDashForm, piece), full_match(kPlainDashForm, piece)) << "dash form: " << piece;
    EXPECT_EQ(full_match(detail::kEdgeSpaceForm, piece), full_match(kPlainSpaceForm, piece)) << "space form: " << piece;
  }
}

// A piece without a dash or white space makes a backtracking name give back its letters one by
// one, in vain. Only the possessive forms run here, and the answer must be "no match": a matcher
// error gives another text and fails.
TEST_F(CoerceTest, PossessiveEdgeFormsReadAMillionLetterPieceWithinTheLimits) {
  const std::string piece(1'000'000, 'x');
  EXPECT_EQ(full_match(detail::kEdgeDashForm, piece), "no match");
  EXPECT_EQ(full_match(detail::kEdgeSpaceForm, piece), "no match");
}

}  // namespace
}  // namespace edge_pattern_test
}  // namespace qv::coerce::test
