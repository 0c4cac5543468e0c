// The vector and linear-transformation capabilities through the engine's JSON entry: each worked
// example, the documented questions that are refused with their exact messages (the engine's own
// length rules before any compute), answers withheld by their checks, and every documented solved
// form of these topics with each of its variants.
#include <gtest/gtest.h>

#include <string>

#include "json/json.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"
#include "pack/pack.hpp"

namespace qv::la {
namespace solve_json_vectors_test {
namespace {

json::JsonValue solve(const std::string& request) {
  auto parsed = json::json_parse(engine_solve_json(la_get_model(), request));
  EXPECT_TRUE(parsed.has_value()) << request;
  return parsed.value_or(json::JsonValue());
}

std::string text_of(const json::JsonValue& outcome, std::string_view member) {
  const json::JsonValue* value = outcome.find(member);
  if (value == nullptr) return "<missing>";
  return value->is_string() ? value->as_string() : json::json_write(*value);
}

std::string request(std::string_view key, std::string_view inputs) {
  return R"({"key": ")" + std::string(key) + R"(", "inputs": )" + std::string(inputs) + R"(, "target": null})";
}

constexpr std::string_view kWithheld = "I computed a value but it did not pass the checks, so I am not showing it.";

TEST(VectorRequests, WorkedExamplesSolve) {
  struct Case {
    std::string_view key;
    std::string_view inputs;
    std::string values;
  };
  const Case cases[] = {
      {"vector_addition", R"({"u": "1, 2, 3", "v": "4, 5, 6"})", R"([["sum",[5.0,7.0,9.0],""]])"},
      {"vector_subtraction", R"({"u": "5, 3", "v": "2, 7"})", R"([["difference",[3.0,-4.0],""]])"},
      {"scalar_vector_multiplication", R"({"k": 4, "v": "1, -2, 3"})", R"([["product",[4.0,-8.0,12.0],""]])"},
      {"dot_product", R"({"u": "1, 2, 3", "v": "4, -5, 6"})", R"([["dot",12.0,""]])"},
      {"outer_product", R"({"u": "1, 2", "v": "3, 4, 5"})", R"([["outer",[[3.0,4.0,5.0],[6.0,8.0,10.0]],""]])"},
      {"cross_product", R"({"u": "1, 2, 3", "v": "4, 5, 6"})", R"([["cross",[-3.0,6.0,-3.0],""]])"},
      {"vector_norm", R"({"v": "3, 4"})", R"([["norm",5.0,""],["norm1",7.0,""],["norm_inf",4.0,""]])"},
      {"unit_vector", R"({"v": "3, 4"})", R"([["unit",[0.6,0.8],""]])"},
      {"distance_between_points", R"({"p": "1, 2", "r": "4, 6"})", R"([["distance",5.0,""]])"},
      {"vector_projection", R"({"u": "2, 3", "v": "1, 0"})",
       R"([["projection",[2.0,0.0],""],["scalar_projection",2.0,""]])"},
      {"angle_between_vectors", R"({"u": "1, 0", "v": "1, 1"})",
       R"([["angle_degrees",45.0,""],["angle_radians",0.7853981633974483,""]])"},
      {"triple_scalar_product", R"({"u": "1, 0, 0", "v": "0, 1, 0", "w": "0, 0, 1"})",
       R"([["triple",1.0,""],["volume",1.0,""]])"},
      {"parallelogram_area", R"({"u": "3, 0", "v": "1, 2"})", R"([["area",6.0,""],["triangle_area",3.0,""]])"},
      {"matrix_vector_product", R"({"A": "[[1, 2], [3, 4]]", "x": "5, 6"})", R"([["image",[17.0,39.0],""]])"},
      {"matrix_vector_product", R"({"A": "1 2 3; 4 5 6", "x": "1, 0, -1"})", R"([["image",[-2.0,-2.0],""]])"},
      {"rotate_vector_2d", R"({"v": "1, 0", "angle": 90})", R"([["rotated",[0.0,1.0],""]])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::string(c.inputs));
    const json::JsonValue outcome = solve(request(c.key, c.inputs));
    EXPECT_EQ(text_of(outcome, "outcome"), "SOLVED") << text_of(outcome, "message");
    EXPECT_EQ(text_of(outcome, "values"), c.values);
  }
}

// A whole angle turns by its exact remainder of 360 degrees, also beyond 2^53, where its nearest
// double is another turn (9007199254740993 lies 33 degrees past whole turns, its double 32); a
// decimal angle turns as its float read at its shortest decimal, as the exact inputs read it (1e23
// as 10^23, 280 degrees past whole turns, where the double 1e23 is 32 past). The answer reports the
// angle as given where its double names the turn it made (720), and the remainder it turned by
// where the double names another.
TEST(VectorRequests, WholeAnglesTurnByTheirExactRemainder) {
  struct Case {
    const char* angle;
    const char* same_turn;  // a small angle that must give the same rotated vector
    const char* si;         // the angle the answer reports
  };
  const Case cases[] = {
      {R"("9007199254740993")", "33", R"([["angle",33.0]])"},
      {"9007199254740993", "33", R"([["angle",33.0]])"},
      {R"("-9007199254740993")", "327", R"([["angle",327.0]])"},
      {R"("123456789012345678901234567890")", "90", R"([["angle",90.0]])"},
      {R"("-123456789012345678901234567890")", "270", R"([["angle",270.0]])"},
      {R"("9 007 199 254 740 993")", "33", R"([["angle",33.0]])"},
      {R"("+720")", "0", R"([["angle",720.0]])"},
      {R"("-0")", "0", nullptr},
      {R"("9007199254740993.0")", "32", R"([["angle",9007199254740992.0]])"},
      {"1e23", "280", R"([["angle",1e+23]])"},
      {R"("1e23")", "280", nullptr},
      {R"("100000000000000000000000")", "280", R"([["angle",280.0]])"},
      {"100000000000000000000000", "280", R"([["angle",1e+23]])"},
      {"-1e23", "80", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const auto turned = [](const char* angle) {
      return solve(request("rotate_vector_2d", R"({"v": "1, 2", "angle": )" + std::string(angle) + "}"));
    };
    const json::JsonValue outcome = turned(c.angle);
    const json::JsonValue expected = turned(c.same_turn);
    EXPECT_EQ(text_of(outcome, "outcome"), "SOLVED") << text_of(outcome, "message");
    EXPECT_EQ(text_of(outcome, "values"), text_of(expected, "values"));
    if (c.si != nullptr) {
      EXPECT_EQ(text_of(outcome, "si"), c.si);
    }
  }
}

TEST(VectorRequests, RefusalsAndWithheldAnswers) {
  struct Case {
    const char* name;
    std::string_view key;
    std::string_view inputs;
    std::string_view outcome;
    std::string message;
  };
  const Case cases[] = {
      // The documented questions that expect a refusal, with the inputs they give.
      {"Add the vectors (1, 2, 3) and (4, 5).", "vector_addition", R"({"u": "1, 2, 3", "v": "4, 5"})", "INVALID_INPUT",
       "Sum of two vectors: u and v must have the same number of entries."},
      {"Find the dot product of (1, 2, 3) and (4, 5).", "dot_product", R"({"u": "1, 2, 3", "v": "4, 5"})",
       "INVALID_INPUT", "Dot product of two vectors: u and v must have the same number of entries."},
      {"Find the cross product of (1, 2) and (3, 4).", "cross_product", R"({"u": "1, 2", "v": "3, 4"})",
       "INVALID_INPUT", "u: needs at least 3 entries, got 2."},
      {"Normalize the vector (0, 0, 0).", "unit_vector", R"({"v": "0, 0, 0"})", "INVALID_INPUT",
       "Unit vector in the direction of a vector: the zero vector has no direction, so it has no unit vector."},
      {"Project the vector [1, 2] onto [0, 0].", "vector_projection", R"({"u": "1, 2", "v": "0, 0"})",
       "INVALID_INPUT", "Projection of one vector onto another: cannot project onto the zero vector."},
      {"Find the angle between the vectors (0, 0) and (1, 1).", "angle_between_vectors",
       R"({"u": "0, 0", "v": "1, 1"})",
       "INVALID_INPUT", "Angle between two vectors: the angle with the zero vector is undefined."},
      {"Multiply the matrix [[1, 2], [3, 4]] by the vector (5, 6, 7).", "matrix_vector_product",
       R"({"A": "[[1, 2], [3, 4]]", "x": "5, 6, 7"})", "INVALID_INPUT",
       "Matrix times vector (image under a linear map): the number of columns of A must equal the length of x."},
      {"Rotate the vector (1, 2, 3) by 90 degrees.", "rotate_vector_2d", R"({"v": "1, 2, 3", "angle": 90})",
       "INVALID_INPUT", "v: allows at most 2 entries, got 3."},
      // The declared lengths are the engine's; a compute's own length rules are met only past them.
      {"a fourth entry of v", "cross_product", R"({"u": "1, 2, 3", "v": "1, 2, 3, 4"})", "INVALID_INPUT",
       "v: allows at most 3 entries, got 4."},
      {"two entries of w", "triple_scalar_product", R"({"u": "1, 0, 0", "v": "0, 1, 0", "w": "0, 1"})", "INVALID_INPUT",
       "w: needs at least 3 entries, got 2."},
      {"one side of one entry", "parallelogram_area", R"({"u": "1", "v": "1, 2"})", "INVALID_INPUT",
       "u: needs at least 2 entries, got 1."},
      {"sides of 2 and 3 entries", "parallelogram_area", R"({"u": "1, 2", "v": "1, 2, 3"})", "INVALID_INPUT",
       "Area of the parallelogram (and triangle) spanned by two vectors: u and v must have the same number of "
       "entries (2 or 3)."},
      {"points of different dimensions", "distance_between_points", R"({"p": "1, 2", "r": "1, 2, 3"})",
       "INVALID_INPUT", "Distance between two points: the two points must have the same number of coordinates."},
      {"eleven entries of an outer factor", "outer_product", R"({"u": "1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1", "v": "1"})",
       "INVALID_INPUT", "Outer product of two vectors: u allows at most 10 entries."},
      {"an 11 x 1 matrix", "matrix_vector_product",
       R"({"A": "[[1], [1], [1], [1], [1], [1], [1], [1], [1], [1], [1]]", "x": "1"})", "INVALID_INPUT",
       "Matrix times vector (image under a linear map): A may have at most 10 rows and columns."},
      // An answer beyond the float range is refused with its size.
      {"sum beyond the floats", "vector_addition", R"({"u": "1e308", "v": "1e308"})", "INVALID_INPUT",
       "Sum of two vectors: with these inputs, sum comes out larger than the largest number this program can "
       "represent (about 1.8e308)."},
      {"coordinates beyond the floats", "change_of_basis", R"({"basis": "1e-10, 0; 0, 1", "v": "1e300, 1"})",
       "INVALID_INPUT",
       "Coordinates of a vector in a basis: with these inputs, coordinates comes out at about 1e310, larger than the "
       "largest number this program can represent (about 1.8e308)."},
      // Squares beyond the float range, answers inside it: answered.
      {"norm of squares beyond the floats", "vector_norm", R"({"v": "1e200, 1"})", "SOLVED", ""},
      {"distance of squares beyond the floats", "distance_between_points", R"({"p": "1e200", "r": "-1e200"})",
       "SOLVED", ""},
      {"area of squares beyond the floats", "parallelogram_area", R"({"u": "1e160, 0", "v": "0, 1e140"})", "SOLVED",
       ""},
      {"area beyond the floats", "parallelogram_area", R"({"u": "1e160, 0", "v": "0, 1e160"})", "INVALID_INPUT",
       "Area of the parallelogram (and triangle) spanned by two vectors: with these inputs, area comes out larger "
       "than the largest number this program can represent (about 1.8e308)."},
      {"projection onto a v whose float norm underflows", "vector_projection", R"({"u": "1, 0", "v": "1e-170, 0"})",
       "SOLVED", ""},
      {"unit vector of three 1e308", "unit_vector", R"({"v": "1e308, 1e308, 1e308"})", "SOLVED", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json::JsonValue outcome = solve(request(c.key, c.inputs));
    EXPECT_EQ(text_of(outcome, "outcome"), c.outcome);
    EXPECT_EQ(text_of(outcome, "message"), c.message);
  }
}

// Tiny vectors through the whole engine: shown with their true length and direction.
TEST(VectorRequests, TinyVectorsAreAnswered) {
  struct Case {
    std::string_view key;
    std::string_view inputs;
    std::string values;
  };
  const Case cases[] = {
      {"vector_norm", R"({"v": "1e-200, 0"})", R"([["norm",1e-200,""],["norm1",1e-200,""],["norm_inf",1e-200,""]])"},
      {"unit_vector", R"({"v": "0, 1e-200"})", R"([["unit",[0.0,1.0],""]])"},
      {"distance_between_points", R"({"p": "1e-200", "r": "0"})", R"([["distance",1e-200,""]])"},
      {"parallelogram_area", R"({"u": "1e-160, 0", "v": "0, 1"})",
       R"([["area",1e-160,""],["triangle_area",5e-161,""]])"},
      {"angle_between_vectors", R"({"u": "1e-170, 0", "v": "0, 1e-170"})",
       R"([["angle_degrees",90.0,""],["angle_radians",1.5707963267948966,""]])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::string(c.inputs));
    const json::JsonValue outcome = solve(request(c.key, c.inputs));
    EXPECT_EQ(text_of(outcome, "outcome"), "SOLVED") << text_of(outcome, "message");
    EXPECT_EQ(text_of(outcome, "values"), c.values);
  }
}

// "[1,1,...]" of n ones, as callers write a JSON list.
std::string ones(std::size_t n) {
  std::string list = "[";
  for (std::size_t i = 0; i < n; ++i) list += i == 0 ? "1" : ",1";
  return list + "]";
}

// A vector sent as a JSON list takes the entry limit that a typed one does, refused with the
// count however long the list (an 8 MB request line at four million entries).
TEST(VectorRequests, JsonListsPastTheEntryLimitAreRefusedWithTheirCount) {
  struct Case {
    std::string_view key;
    std::string inputs;
    std::string message;
  };
  const Case cases[] = {
      {"vector_norm", R"({"v": )" + ones(250'001) + "}", "v: allows at most 250000 entries, got 250001."},
      {"vector_norm", R"({"v": )" + ones(4'000'000) + "}", "v: allows at most 250000 entries, got 4000000."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.message);
    const json::JsonValue outcome = solve(request(c.key, c.inputs));
    EXPECT_EQ(text_of(outcome, "outcome"), "INVALID_INPUT");
    EXPECT_EQ(text_of(outcome, "message"), c.message);
  }
}

bool in_these_topics(const std::string& key) {
  for (const pack::Procedure& procedure : la_get_model().procedures)
    if (procedure.key == key)
      return procedure.topic.starts_with("vectors / ") || procedure.topic.starts_with("linear transformations / ");
  return false;
}

// Every documented question of these topics that expects an answer, and every variant of it,
// solves with the inputs it records.
TEST(DocumentedForms, EverySolvedFormAndVariantSolvesWithItsInputs) {
  std::size_t solved = 0;
  for (const json::JsonValue& form : la_get_model().forms) {
    if (pack::json_string_field(form, "outcome") != "SOLVED") continue;
    const std::string key = pack::json_string_field(form, "key");
    if (!in_these_topics(key)) continue;
    std::vector<const json::JsonValue*> asked{&form};
    if (const json::JsonValue* checks = form.find("checks"))
      for (const json::JsonValue& check : checks->items()) asked.push_back(&check);
    for (const json::JsonValue* question : asked) {
      SCOPED_TRACE(pack::json_string_field(*question, "q"));
      const json::JsonValue* inputs = question->find("inputs");
      ASSERT_NE(inputs, nullptr);
      const json::JsonValue outcome = solve(request(key, json::json_write(*inputs)));
      EXPECT_EQ(text_of(outcome, "outcome"), "SOLVED") << text_of(outcome, "message");
      ++solved;
    }
  }
  // 38 documented questions with 182 variants.
  EXPECT_EQ(solved, 220u);
}

}  // namespace
}  // namespace solve_json_vectors_test
}  // namespace qv::la
