// Forms no user means to send (megabytes of digits, brackets nested a hundred thousand deep, bytes
// that are not UTF-8, NUL bytes, numbers past the float range, huge exact powers) still come back
// from compute_request as an answer whose request text reads as the request it was.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "compute/compute.hpp"
#include "json/json.hpp"

namespace qv::compute {
namespace hostile_forms_test {
namespace {

// Builds one form row from typed text. The strings are taken by value and moved in, so a value of
// several megabytes is not copied again here. The value type is "matrix" unless the caller says
// otherwise, which also applies to the k rows below that pass only "50", "64" or "1e999999".
data::FormInput row(std::string symbol, std::string value, std::string value_type = "matrix") {
  data::FormInput input;
  input.symbol = std::move(symbol);
  input.kind_unit = "1";
  input.value_type = std::move(value_type);
  input.value_text = std::move(value);
  return input;
}

data::ComputeRequest request(std::string key, std::vector<data::FormInput> rows) {
  data::ComputeRequest r;
  r.key = std::move(key);
  r.rows = std::move(rows);
  return r;
}

// An n x n matrix of integers of the given number of digits, no two alike.
std::string digit_matrix(int n, int digits) {
  // The text uses the same bracket notation as the hand-written cases, so n = 2 gives "[[a, b],
  // [c, d]]".
  std::string text = "[";
  for (int i = 0; i < n; ++i) {
    text += i ? ", [" : "[";
    for (int j = 0; j < n; ++j) {
      if (j) text += ", ";
      const int seed = i * 31 + j * 17 + 3;
      // The first digit runs from '1' to '9', so an entry has no leading zero and keeps its full
      // length. For i = 0, j = 1 the seed is 20: the first digit is '1' + 2 = '3', then (140 + 13)
      // % 10 = 3 and (140 + 26) % 10 = 6, giving 336 and so on.
      text += static_cast<char>('1' + seed % 9);
      for (int d = 1; d < digits; ++d) text += static_cast<char>('0' + (seed * 7 + d * 13) % 10);
    }
    text += "]";
  }
  return text + "]";
}

TEST(HostileForms, EveryFormComesBackAsAnAnswer) {
  struct Case {
    const char* name;
    data::ComputeRequest request;
    std::optional<std::string> outcome;  // none: any answer will do
    std::string message_part;            // empty: any message
  };
  // The brackets balance around a single 1, so only the depth of this text is unusual.
  const std::string deep = std::string(100000, '[') + "1" + std::string(100000, ']');
  // The NUL case passes its length, 17, because a string built from the bare literal would end at
  // the NUL. The 300-digit cases turn on magnitude: a double ends near 1.8e308, so multiplying
  // even two such entries leaves its range. The inverse of the 10 x 10 matrix still solves
  // although its determinant is refused, since the entries of an inverse shrink roughly as the
  // entries of the matrix grow.
  const Case cases[] = {
      {"5 MB of digits", request("determinant", {row("A", std::string(5 << 20, '7'))}), "INVALID_INPUT", ""},
      {"100000-deep brackets", request("determinant", {row("A", deep)}), std::nullopt, ""},
      {"100000 brackets never closed", request("matrix_transpose", {row("A", std::string(100000, '['))}),
       "INVALID_INPUT", ""},
      {"100000-deep brackets as the exponent", request("matrix_power", {row("A", "[[1]]"), row("k", deep, "integer")}),
       "INVALID_INPUT", ""},
      {"bytes that are not UTF-8", request("determinant", {row("A", "[[1, \xff\xfe], [\xc0\xa0, 4]]")}),
       "INVALID_INPUT", ""},
      {"not UTF-8 in the key and the symbol", request("determinant\xff", {row("A\xc3", "[[1]]")}), "INVALID_INPUT",
       ""},
      {"NUL bytes", request("determinant", {row("A", std::string("[[1, 2], [3,\0 4]]", 17))}), "INVALID_INPUT", ""},
      {"every row blank", request("minor_cofactor", {row("A", " "), row("i", "\t", "integer"), row("j", "\u3000")}),
       "NEEDS_INPUT", ""},
      {"an empty symbol", request("determinant", {row("", "[[1]]")}), "INVALID_INPUT", ""},
      {"entry past the float range", request("determinant", {row("A", "[[1e999999, 1], [1, 1]]")}), "INVALID_INPUT",
       ""},
      {"exponent past the float range", request("matrix_power", {row("A", "[[1, 1], [0, 1]]"), row("k", "1e999999")}),
       "INVALID_INPUT", ""},
      {"scalar past the float range",
       request("scalar_matrix_multiplication", {row("k", "-1e999999", "number"), row("A", "[[1]]")}), "INVALID_INPUT",
       ""},
      {"entry below the smallest float", request("determinant", {row("A", "[[1e-999999, 1], [1, 1]]")}),
       "INVALID_INPUT", "A: '1e-999999' is smaller than the smallest number this program can represent"},
      {"exponent of 23 digits",
       request("matrix_power", {row("A", "[[1, 1], [0, 1]]"), row("k", "99999999999999999999999", "integer")}),
       "INVALID_INPUT", ""},
      {"10 x 10 of 300 digits to the 50th", request("matrix_power", {row("A", digit_matrix(10, 300)), row("k", "50")}),
       "INVALID_INPUT", "at most 6 rows and columns"},
      {"6 x 6 of 300 digits to the 64th", request("matrix_power", {row("A", digit_matrix(6, 300)), row("k", "64")}),
       "INVALID_INPUT", "too large for floating-point numbers"},
      {"6 x 6 of long decimals to the 64th",
       request("matrix_power",
               {row("A", "[[0.123456789012345, 0.2, 0.3, 0.4, 0.5, 0.6], [0.7, 0.8, 0.9, 0.11, 0.12, 0.13], "
                         "[0.14, 0.15, 0.16, 0.17, 0.18, 0.19], [0.21, 0.22, 0.23, 0.24, 0.25, 0.26], "
                         "[0.27, 0.28, 0.29, 0.31, 0.32, 0.33], [0.34, 0.35, 0.36, 0.37, 0.38, 0.987654321098765]]"),
                row("k", "64")}),
       "SOLVED", ""},
      {"determinant of 10 x 10 of 300 digits", request("determinant", {row("A", digit_matrix(10, 300))}),
       "INVALID_INPUT", "larger than the largest number this program can represent"},
      {"inverse of 10 x 10 of 300 digits", request("matrix_inverse", {row("A", digit_matrix(10, 300))}), "SOLVED", ""},
      {"adjugate of 7 x 7 of 300 digits", request("adjugate", {row("A", digit_matrix(7, 300))}), "INVALID_INPUT",
       "comes out at about 1e1796, larger than the largest number this program can represent"},
  };
  for (const Case& c : cases) {
    // Puts the case's name into every failure reported from this pass of the loop.
    SCOPED_TRACE(c.name);
    const ComputeResult result = compute_request(compute_installed_linear_algebra(), c.request);
    EXPECT_FALSE(result.answer.outcome.empty());
    if (c.outcome) {
      // Only the first 200 characters of the message go into the failure output. Taking substr
      // from position 0 also works for a shorter or empty message.
      EXPECT_EQ(result.answer.outcome, *c.outcome) << result.answer.message.substr(0, 200);
    }
    if (!c.message_part.empty()) {
      EXPECT_NE(result.answer.message.find(c.message_part), std::string::npos) << result.answer.message;
    }
    // The flag and the outcome have to agree in both directions: NEEDS_INPUT with the flag set
    // fails just as SOLVED without it does.
    EXPECT_EQ(result.solved, result.answer.outcome == "SOLVED");
    if (!result.solved) {
      // An unsolved form must not carry result rows, not even partial ones.
      EXPECT_TRUE(result.answer.rows.empty());
    }
    // Whatever the form held, the request written for it is JSON with the key it was given.
    const auto written = json::json_parse(result.request_text);
    // The value is dereferenced next, so this has to be an ASSERT. It leaves the whole test, which
    // means the cases after a failing one are not run.
    ASSERT_TRUE(written.has_value()) << written.error().message;
    const json::JsonValue* key = written->find("key");
    ASSERT_NE(key, nullptr);
    // This checks the kind of value, not its text; one case's key ends in the byte 0xff.
    EXPECT_TRUE(key->is_string());
  }
}

// The last of the repeated rows is the matrix that was solved.
TEST(HostileForms, ARepeatedSymbolSolvesItsLastValue) {
  // A thousand identical rows come first and the differing one is appended last, so the order of
  // the rows decides the answer.
  std::vector<data::FormInput> rows(1000, row("A", "[[1, 2], [3, 4]]"));
  rows.push_back(row("A", "[[1, 2], [3, 5]]"));
  const ComputeResult result = compute_request(compute_installed_linear_algebra(), request("determinant", rows));
  ASSERT_TRUE(result.solved) << result.answer.message;
  ASSERT_EQ(result.answer.rows.size(), 1u);
  // The last matrix gives 1*5 - 2*3 = -1, while the repeated one would give 1*4 - 2*3 = -2, so the
  // figure shows which was used.
  EXPECT_EQ(result.answer.rows[0].full, "-1.0");
  // The 1001 rows collapse to a single "A" member holding the last value, so the request text
  // agrees with what was solved.
  EXPECT_EQ(result.request_text, R"({"key":"determinant","inputs":{"A":"[[1, 2], [3, 5]]"},"target":null})");
}

}  // namespace
}  // namespace hostile_forms_test
}  // namespace qv::compute
