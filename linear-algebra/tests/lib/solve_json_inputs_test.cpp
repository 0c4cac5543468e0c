// Requests through the engine's JSON entry that are easily answered for an input the user did not
// mean or with a wrong SOLVED value, each with the outcome and message it must give; and the entry
// limit of the matrix capabilities that have no size limit of their own.
#include "lib/solve_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "coerce/coerce.hpp"
#include "json/json.hpp"

namespace qv::la {
namespace solve_json_inputs_test {
namespace {

struct Answer {
  std::string outcome;
  std::string message;
  std::string values;  // the "values" member as compact JSON, or "" when there is none
};

Answer solve(std::string_view request) {
  auto outcome = json::json_parse(engine_solve_json(la_get_model(), request));
  EXPECT_TRUE(outcome.has_value()) << request;
  if (!outcome) return {};
  const json::JsonValue* values = outcome->find("values");
  return {std::string(json::json_string_member(*outcome, "outcome")),
          std::string(json::json_string_member(*outcome, "message")),
          values != nullptr ? json::json_write(*values) : std::string()};
}

std::string effectively_zero(std::string_view name, std::string_view symbol, std::string_view order) {
  return std::string(name) + ": with these inputs, " + std::string(symbol) + " comes out at about 1e" +
         std::string(order) +
         ", smaller than the smallest number this program can represent (about 5e-324): it is effectively zero.";
}

std::string too_large(std::string_view name, std::string_view symbol, std::string_view size) {
  return std::string(name) + ": with these inputs, " + std::string(symbol) + " comes out at about " +
         std::string(size) + ", larger than the largest number this program can represent (about 1.8e308).";
}

constexpr std::string_view kDetN = "Determinant of an n x n matrix";

TEST(EngineSolveJsonInputs, EachMisreadOrOutOfRangeAnswerIsMended) {
  struct Case {
    const char* name;
    std::string request;
    std::string outcome;
    std::string message;  // SOLVED: ""
    std::string values;   // refusals: ""
  };
  const Case cases[] = {
      // A determinant that rounds to 0.0 would call an invertible matrix singular.
      {"det of 1e-200 I underflows", R"({"key": "determinant", "inputs": {"A": [[1e-200, 0], [0, 1e-200]]}})",
       "INVALID_INPUT", effectively_zero(kDetN, "det", "-400"), ""},
      {"2 x 2 det underflows", R"({"key": "determinant_2x2", "inputs": {"A": "[[1e-200, 0], [0, 1e-200]]"}})",
       "INVALID_INPUT", effectively_zero("Determinant of a 2 x 2 matrix", "det", "-400"), ""},
      {"3 x 3 det underflows",
       R"({"key": "determinant_3x3", "inputs": {"A": "[[1e-200, 0, 0], [0, 1e-200, 0], [0, 0, 1]]"}})",
       "INVALID_INPUT", effectively_zero("Determinant of a 3 x 3 matrix", "det", "-400"), ""},
      {"minor underflows",
       R"({"key": "minor_cofactor", "inputs": {"A": "[[1e-200, 0, 0], [0, 1e-200, 0], [0, 0, 1]]", "i": 3, "j": 3}})",
       "INVALID_INPUT", effectively_zero("Minor and cofactor of an entry", "minor", "-400"), ""},
      {"the same matrix inverts", R"({"key": "matrix_inverse", "inputs": {"A": [[1e-200, 0], [0, 1e-200]]}})",
       "SOLVED", "", R"([["inverse",[[1e+200,0.0],[0.0,1e+200]],""]])"},
      {"and has rank 2", R"({"key": "matrix_rank", "inputs": {"A": [[1e-200, 0], [0, 1e-200]]}})", "SOLVED", "",
       R"([["rank",2.0,""]])"},
      {"det overflows", R"({"key": "determinant", "inputs": {"A": [[1e308, 0], [0, 1e308]]}})", "INVALID_INPUT",
       too_large(kDetN, "det", "1e616"), ""},
      {"trace overflows", R"({"key": "matrix_trace", "inputs": {"A": [[1e308, 0], [0, 1e308]]}})", "INVALID_INPUT",
       too_large("Trace of a square matrix", "trace", "2e308"), ""},
      // An answer below the normal floats is its nearest float; refused only where that float is 0.
      {"det nearer 0 than the smallest float",
       R"({"key": "determinant_2x2", "inputs": {"A": "[[1e-162, 0], [0, 2.47e-162]]"}})", "INVALID_INPUT",
       effectively_zero("Determinant of a 2 x 2 matrix", "det", "-324"), ""},
      {"det past halfway to the smallest float",
       R"({"key": "determinant_2x2", "inputs": {"A": "[[1e-162, 0], [0, 2.5e-162]]"}})", "SOLVED", "",
       R"([["det",5e-324,""]])"},
      {"trace of the smallest float", R"({"key": "matrix_trace", "inputs": {"A": "[[5e-324, 0], [0, 0]]"}})",
       "SOLVED", "", R"([["trace",5e-324,""]])"},
      {"trace of a subnormal", R"({"key": "matrix_trace", "inputs": {"A": "[[1e-310, 0], [0, 0]]"}})", "SOLVED", "",
       R"([["trace",1e-310,""]])"},
      {"sum of subnormal matrices",
       R"({"key": "matrix_addition", "inputs": {"A": "[[1e-310, 0], [0, 0]]", "B": "[[2e-310, 0], [0, 5e-324]]"}})",
       "SOLVED", "", R"([["sum",[[3e-310,0.0],[0.0,5e-324]],""]])"},
      {"power overflow keeps its own reason", R"({"key": "matrix_power", "inputs": {"A": [[1e308]], "k": 2}})",
       "INVALID_INPUT", "Power of a square matrix: the entries of A^k are too large for floating-point numbers.",
       ""},
      // A semicolon and a line break separate rows wherever they stand.
      {"semicolon inside brackets", R"({"key": "matrix_rank", "inputs": {"A": "[[1 2; 3 4]]"}})", "SOLVED", "",
       R"([["rank",2.0,""]])"},
      {"rows on lines", R"({"key": "matrix_rank", "inputs": {"A": "1 2\n3 4"}})", "SOLVED", "", R"([["rank",2.0,""]])"},
      {"transpose of rows on lines", R"({"key": "matrix_transpose", "inputs": {"A": "1 2\r\n3 4"}})", "SOLVED", "",
       R"([["transpose",[[1.0,3.0],[2.0,4.0]],""]])"},
      {"transpose of semicolon rows in brackets", R"({"key": "matrix_transpose", "inputs": {"A": "[[1 2; 3 4]]"}})",
       "SOLVED", "", R"([["transpose",[[1.0,3.0],[2.0,4.0]],""]])"},
      {"one row of four stays one row", R"({"key": "matrix_transpose", "inputs": {"A": "1 2 3 4"}})", "SOLVED", "",
       R"([["transpose",[[1.0],[2.0],[3.0],[4.0]],""]])"},
      // A string that stands for a row is a row text; an object is no matrix.
      {"string rows are row texts", R"({"key": "determinant", "inputs": {"A": ["1 2", "3 4"]}})", "SOLVED", "",
       R"([["det",-2.0,""]])"},
      {"a string row is not its digits", R"({"key": "determinant", "inputs": {"A": ["12", "34"]}})", "INVALID_INPUT",
       std::string(kDetN) + ": A must be square.", ""},
      {"string rows of whole numbers", R"({"key": "matrix_transpose", "inputs": {"A": ["12", "34"]}})", "SOLVED", "",
       R"([["transpose",[[12.0,34.0]],""]])"},
      {"an object is no matrix", R"({"key": "determinant", "inputs": {"A": {"12": 0, "34": 0}}})", "INVALID_INPUT",
       "A: expected a matrix, got {'12': 0, '34': 0}.", ""},
      {"an object is no row", R"({"key": "determinant", "inputs": {"A": [{"1": 0, "2": 0}, [3, 4]]}})",
       "INVALID_INPUT", "A: expected a matrix, got [{'1': 0, '2': 0}, [3, 4]].", ""},
      // A comma inside one number separates thousands only.
      {"comma as a decimal point", R"({"key": "determinant", "inputs": {"A": [["1,5", 2], [3, 4]]}})",
       "INVALID_INPUT", "A: '1,5' is not a number.", ""},
      {"comma in a whole number", R"({"key": "matrix_power", "inputs": {"A": [[1]], "k": "6,4"}})", "INVALID_INPUT",
       "k: '6,4' is not a number.", ""},
      {"thousands separators", R"({"key": "determinant", "inputs": {"A": [["12,345.5", 0], [0, "1,000"]]}})", "SOLVED",
       "", R"([["det",12345500.0,""]])"},
      {"commas between entries still separate", R"({"key": "determinant", "inputs": {"A": "[[1,5],[3,4]]"}})", "SOLVED",
       "", R"([["det",-11.0,""]])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Answer got = solve(c.request);
    EXPECT_EQ(got.outcome, c.outcome);
    EXPECT_EQ(got.message, c.message);
    EXPECT_EQ(got.values, c.values);
  }
}

// "[[v, v, ...], ...]": rows x columns entries, every one v.
std::string matrix_json(std::size_t rows, std::size_t columns, std::string_view v) {
  std::string row = "[";
  for (std::size_t j = 0; j < columns; ++j) {
    if (j > 0) row += ',';
    row += v;
  }
  row += ']';
  std::string matrix = "[";
  for (std::size_t i = 0; i < rows; ++i) {
    if (i > 0) matrix += ',';
    matrix += row;
  }
  return matrix + "]";
}

// The five capabilities without a size limit of their own take the largest matrix there is and
// refuse one entry more, naming the input and the limit, before any entry is read.
TEST(EngineSolveJsonInputs, UnboundedCapabilitiesTakeAtMostTheEntryLimit) {
  ASSERT_EQ(coerce::kMatrixEntriesMax, 250'000u);
  const std::string largest = matrix_json(500, 500, "2");
  const std::string one_more = matrix_json(1, 250'001, "2");
  const std::string small = "[[1]]";
  struct Case {
    const char* key;
    std::string inputs_largest;
    std::string inputs_one_more;
    std::string refused_input;
  };
  const Case cases[] = {
      {"matrix_transpose", R"({"A": )" + largest + "}", R"({"A": )" + one_more + "}", "A"},
      {"matrix_trace", R"({"A": )" + largest + "}", R"({"A": )" + one_more + "}", "A"},
      {"matrix_addition", R"({"A": )" + largest + R"(, "B": )" + largest + "}",
       R"({"A": )" + small + R"(, "B": )" + one_more + "}", "B"},
      {"matrix_subtraction", R"({"A": )" + largest + R"(, "B": )" + largest + "}",
       R"({"A": )" + one_more + R"(, "B": )" + small + "}", "A"},
      {"scalar_matrix_multiplication", R"({"k": 3, "A": )" + largest + "}", R"({"k": 3, "A": )" + one_more + "}",
       "A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const Answer accepted = solve(R"({"key": ")" + std::string(c.key) + R"(", "inputs": )" + c.inputs_largest + "}");
    EXPECT_EQ(accepted.outcome, "SOLVED");
    EXPECT_EQ(accepted.message, "");
    const Answer refused = solve(R"({"key": ")" + std::string(c.key) + R"(", "inputs": )" + c.inputs_one_more + "}");
    EXPECT_EQ(refused.outcome, "INVALID_INPUT");
    EXPECT_EQ(refused.message, c.refused_input + ": allows at most 250000 entries, got 250001.");
  }
  // The trace of the 500 x 500 matrix of twos is 1000.
  EXPECT_EQ(solve(R"({"key": "matrix_trace", "inputs": {"A": )" + largest + "}}").values, R"([["trace",1000.0,""]])");
}

}  // namespace
}  // namespace solve_json_inputs_test
}  // namespace qv::la
