// The order and the manner a question states: symbols named in a run before their lists bind in
// the order named, a closing method phrase is read only where it says the capability's own
// method, an own writing written on itself is never answered once, and the capability's verb that
// opens a question asks for its result. The probe tables of ask_probes/ (several hundred
// questions each) pin the same behaviours over every placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ask/ask.hpp"
#include "json/json.hpp"
#include "lib/model.hpp"

#include "ask_question_support.hpp"

namespace qv::la {
namespace ask_reading_order_test {
namespace {

using ask_question_support::first_value;
using ask_question_support::kQuestionStride;

// A question and what it must give: the first value of its solved answer, or, with kRefused, no
// solved answer at all; a doubt, when given, is a text the answer's message must hold.
constexpr const char* kRefused = nullptr;
struct Case {
  const char* question;
  const char* first_value;
  const char* doubt = "";
};

// The values compared as numbers: a probe's value is written as its generator computed it.
bool same_value(const std::string& answer, const std::string& expected) {
  const auto a = json::json_parse(answer), e = json::json_parse(expected);
  if (!a || !e) return false;
  const auto close = [](const auto& self, const json::JsonValue& x, const json::JsonValue& y) -> bool {
    if (x.is_array() != y.is_array()) return false;
    if (!x.is_array()) {
      if (!x.is_number() || !y.is_number()) return json::json_write(x) == json::json_write(y);
      const double p = std::stod(std::string(x.number_text())), q = std::stod(std::string(y.number_text()));
      return std::abs(p - q) <= 1e-9 * std::max({1.0, std::abs(p), std::abs(q)});
    }
    if (x.items().size() != y.items().size()) return false;
    for (std::size_t i = 0; i < x.items().size(); ++i)
      if (!self(self, x.items()[i], y.items()[i])) return false;
    return true;
  };
  return close(close, *a, *e);
}

void check(const Case& c) {
  const json::JsonValue answer = ask::ask_question(la_get_model(), c.question);
  const std::string outcome(json::json_string_member(answer, "outcome"));
  if (c.first_value == kRefused) {
    EXPECT_NE(outcome, "SOLVED") << c.question << "\n" << json::json_write(answer);
    EXPECT_NE(std::string(json::json_string_member(answer, "message")).find(c.doubt), std::string::npos)
        << c.question << "\n" << json::json_write(answer);
  } else {
    EXPECT_TRUE(same_value(first_value(answer), c.first_value)) << c.question << "\n" << json::json_write(answer);
  }
}

TEST(AskReadingOrder, NamesBeforeTheirListsBindInTheOrderNamed) {
  constexpr Case kCases[] = {
      {"Let B and A be [[1, 2], [3, 4]] and [[5, 6], [7, 9]]. Find the Kronecker product of A and B.",
       "[[5.0, 10.0, 6.0, 12.0], [15.0, 20.0, 18.0, 24.0], [7.0, 14.0, 9.0, 18.0], [21.0, 28.0, 27.0, 36.0]]"},
      {"v, u = (1, 2, 3), (4, 5, 7). Find u - v.", "[3.0, 3.0, 4.0]"},
      {"u, v = [1, 2, 3], [4, 5, 7]. Find the cross product of u and v.", "[-1.0, 5.0, -3.0]"},
      {"The vectors v, u: (1, 2, 3), (4, 5, 6). Find u - v.", "[3.0, 3.0, 3.0]"},
      {"Find the cross product of u and v for v and u: [1, 0, 0] and [0, 1, 0].", "[0.0, 0.0, -1.0]"},
      {"Find the cross product of u and v where v and u are [1, 0, 0] and [0, 1, 0].", "[0.0, 0.0, -1.0]"},
      {"Find the cross product of u and v given the vectors v and u: [1, 0, 0] and [0, 1, 0].", "[0.0, 0.0, -1.0]"},
      {"Let the vectors v and u be [1, 0, 0] and [0, 1, 0]. Find the cross product of u and v.", "[0.0, 0.0, -1.0]"},
      {"u and v: [1, 0, 0] and [0, 1, 0]. Find the cross product of v and u.", "[0.0, 0.0, -1.0]"},
      {"Given v and u, [1, 0, 0] and [0, 1, 0], find the cross product of u and v.", "[0.0, 0.0, -1.0]"},
      {"Find the vector projection of u onto v for v, u = [1, 0], [3, 4].", "[3.0, 0.0]"},
      // Names in the asked result are in the order of its operation: the lists are its operands.
      {"Find the cross product of v and u: [1, 0, 0] and [0, 1, 0].", "[0.0, 0.0, 1.0]"},
      // Names that cannot be paired with their lists are no binding.
      {"Let u and v be [1, 2, 3]. Find the cross product of u and v.", kRefused, "u and v are named before lists"},
      {"u, v = [1, 2, 3], [4, 5, 7], [1, 2, 3]. Find the cross product of u and v.", kRefused,
       "u and v are named before lists"},
  };
  for (const Case& c : kCases) check(c);
}

TEST(AskReadingOrder, AClosingMethodPhraseIsReadOnlyAsTheCapabilitysOwn) {
  constexpr Case kCases[] = {
      {"Find the determinant of [[1, 2], [3, 5]] using Gaussian elimination.", "-1.0"},
      {"Find the determinant of [[1, 2], [3, 5]] by row reduction.", "-1.0"},
      {"Find the determinant of [[1, 2], [3, 5]] via LU decomposition.", "-1.0"},
      {"Find the rank of [[1, 2], [3, 4]] using Gaussian elimination.", "2.0"},
      {"Find the determinant of [[1, 2], [3, 5]] using twice the matrix.", kRefused, "'using twice the matrix' is not read"},
      {"Find the determinant of [[1, 2], [3, 5]] using the quadrupled matrix.", kRefused, "not read"},
      {"Find the determinant of [[1, 2], [3, 5]] via the reciprocal matrix.", kRefused, "not read"},
      {"Find the determinant of [[1, 2], [3, 5]] using minus the matrix.", kRefused, "not read"},
      {"Find the determinant of [[1, 2], [3, 5]] by taking the negative first.", kRefused, "not read"},
      {"Find the determinant of [[1, 2], [3, 5]] using the matrix plus the identity.", kRefused, "not read"},
      // Another capability's method asks for none of its results.
      {"Find all eigenvalues of [[2, 1], [1, 3]] using the power method.", kRefused, "'the power method'"},
      {"Solve Ax = b for A = [[4, 1], [1, 3]] and b = [1, 2] using Jacobi iteration.", kRefused, ""},
  };
  for (const Case& c : kCases) check(c);
}

TEST(AskReadingOrder, AnOwnWritingWrittenOnItselfIsNotAnsweredOnce) {
  constexpr Case kCases[] = {
      {"Find the inverse A⁻¹ of A⁻¹ for A = [[1, 2], [3, 5]].", kRefused},
      {"Find the inverse A^-1 of A^-1 for A = [[1, 2], [3, 5]].", kRefused},
      {"Find the transpose A' of A' for A = [[1, 2], [3, 5]].", kRefused},
      {"Find the transpose of [[1, 2], [3, 4]] and the transpose of the result.", kRefused},
      {"Transpose a matrix [[1, 2], [3, 4]]^T.", kRefused},
      {"Transpose this matrix [[1, 2], [3, 4]]^T.", kRefused},
      {"Find the inverse A⁻¹ of A for A = [[1, 2], [3, 5]].", "[[-5.0, 2.0], [3.0, -1.0]]"},
      {"Transpose the matrix [[1, 2], [3, 4]].", "[[1.0, 3.0], [2.0, 4.0]]"},
      {"Transpose the matrix A = [[1, 2], [3, 4]].", "[[1.0, 3.0], [2.0, 4.0]]"},
  };
  for (const Case& c : kCases) check(c);
}

TEST(AskReadingOrder, TheVerbThatOpensTheQuestionAsksForItsResult) {
  constexpr Case kCases[] = {
      {"Add the vectors u = (1, 2) and v = (3, 4): what is the sum?", "[4.0, 6.0]"},
      {"Invert the matrix A = [[1, 2], [3, 5]]. What is the inverse?", "[[-5.0, 2.0], [3.0, -1.0]]"},
      {"Normalize the vector v = (3, 4). What is the unit vector?", "[0.6, 0.8]"},
      {"Invert the matrix A = [[1, 2], [3, 5]]. Then invert it again. What is the inverse?", kRefused},
      {"Add the vectors u = (1, 2) and v = (3, 4) and double it. What is the sum?", kRefused},
  };
  for (const Case& c : kCases) check(c);
}

// One probe table: a question, a tab and what it must give: "solved <value>" (solved, with this
// first value), "value <value>" (this first value where it is solved) or "refused" (not solved).
struct Probe {
  std::string question, expect;
};

std::vector<Probe> probes(const std::string& file_name) {
  std::ifstream in(std::string(QV_TEST_FIXTURES) + "/ask_probes/" + file_name);
  EXPECT_TRUE(in.good()) << file_name;
  std::vector<Probe> read;
  for (std::string line; std::getline(in, line);) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) read.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return read;
}

class ProbeTable : public ::testing::TestWithParam<const char*> {};

TEST_P(ProbeTable, EveryProbeGivesWhatItMust) {
  const std::vector<Probe> table = probes(GetParam());
  ASSERT_FALSE(table.empty());
  std::size_t failed = 0;
  for (std::size_t i = 0; i < table.size(); i += kQuestionStride) {
    const Probe& p = table[i];
    const json::JsonValue answer = ask::ask_question(la_get_model(), p.question);
    const std::string value = first_value(answer);
    bool ok = false;
    if (p.expect == "refused") ok = value.empty();
    else if (p.expect.starts_with("solved ")) ok = !value.empty() && same_value(value, p.expect.substr(7));
    else if (p.expect.starts_with("value ")) ok = value.empty() || same_value(value, p.expect.substr(6));
    if (!ok && ++failed <= 20) ADD_FAILURE() << p.question << "\n  expected " << p.expect << "\n  " << json::json_write(answer);
  }
  EXPECT_EQ(failed, 0u);
}

INSTANTIATE_TEST_SUITE_P(AskProbes, ProbeTable,
                         ::testing::Values("named_order.tsv", "method_phrases.tsv", "own_writings.tsv", "opening_verbs.tsv",
                                           "signals.tsv", "everyday_asking.tsv"));

}  // namespace
}  // namespace ask_reading_order_test
}  // namespace qv::la
