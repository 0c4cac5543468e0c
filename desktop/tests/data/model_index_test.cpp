// Tests of the model index: the compiled-in rows, the reader's filter and strict validation on small
// documents, and the once-only retained load.
#include "data/model_index.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

namespace qv::data {
namespace model_index_test {
namespace {

TEST(ModelIndex, CompiledInIndexHoldsTheInstalledRow) {
  const auto& rows = data_model_index();
  // Stops the test on any other count, because rows[0] is used right after.
  ASSERT_EQ(rows.size(), 1u);
  const IndexModel& row = rows[0];
  EXPECT_EQ(row.id, "linear_algebra");
  EXPECT_EQ(row.display, "Linear Algebra");
  EXPECT_EQ(row.field, "Mathematics & Statistics");
  EXPECT_EQ(row.version, "1.0.3");
  // Also guards the lines below, which index up to topics[12].
  ASSERT_EQ(row.topics.size(), 13u);
  // The topic names stand in byte order, capitals before small letters: "Numerical PDE" comes
  // before "Numerical methods" because P sorts before m.
  EXPECT_EQ(row.topics[0].name, "Decompositions");
  EXPECT_EQ(row.topics[1].name, "Determinants");
  EXPECT_EQ(row.topics[2].name, "Eigenvalues");
  EXPECT_EQ(row.topics[3].name, "Least squares");
  EXPECT_EQ(row.topics[4].name, "Linear systems");
  EXPECT_EQ(row.topics[5].name, "Linear transformations");
  EXPECT_EQ(row.topics[6].name, "Matrices");
  EXPECT_EQ(row.topics[7].name, "Matrix functions");
  EXPECT_EQ(row.topics[8].name, "Numerical PDE");
  EXPECT_EQ(row.topics[9].name, "Numerical methods");
  EXPECT_EQ(row.topics[10].name, "Sparse matrices");
  EXPECT_EQ(row.topics[11].name, "Vector spaces");
  EXPECT_EQ(row.topics[12].name, "Vectors");
  // A set, so the comparison below ignores order and a capability listed under two topics counts
  // once.
  std::set<std::string> keys;
  for (const auto& topic : row.topics) {
    for (const auto& cap : topic.caps) {
      // A capability is a triple of key, title and kind, at positions 0, 1 and 2. The key is
      // printed on failure to show which one is wrong.
      EXPECT_EQ(cap[2], "procedure") << cap[0];
      EXPECT_FALSE(cap[1].empty()) << cap[0];
      keys.insert(cap[0]);
    }
  }
  // Comparing whole sets catches a capability missing from the index as well as one added to it.
  EXPECT_EQ(keys, (std::set<std::string>{
                      "adjugate", "angle_between_vectors", "bisection_root", "change_of_basis",
                      "characteristic_polynomial", "cholesky", "clamped_cubic_spline", "column_space",
                      "condition_number", "conjugate_gradient", "cross_product", "csc_format", "csr_format",
                      "csr_to_dense", "determinant", "determinant_2x2", "determinant_3x3", "distance_between_points",
                      "dot_product", "eigenvalues_2x2", "gauss_legendre_integral", "gauss_legendre_rule",
                      "gauss_seidel", "general_eigenvalues", "gram_schmidt", "interpolating_polynomial",
                      "inverse_iteration", "jacobi_iteration", "kronecker_product", "lagrange_interpolation",
                      "least_squares_line", "least_squares_polynomial", "least_squares_solution", "linear_independence",
                      "linear_interpolation", "linear_system_classification", "low_rank_approximation",
                      "lu_decomposition", "matrix_addition", "matrix_exponential", "matrix_inverse",
                      "matrix_multiplication", "matrix_norms", "matrix_power", "matrix_rank", "matrix_square_root",
                      "matrix_subtraction", "matrix_trace", "matrix_transpose", "matrix_vector_product",
                      "midpoint_rule", "minor_cofactor", "natural_cubic_spline", "newton_divided_differences",
                      "newton_root", "null_space", "numerical_derivative", "outer_product", "parallelogram_area",
                      "poisson_1d", "poisson_2d", "polar_decomposition", "polynomial_evaluation",
                      "positive_definiteness", "power_iteration", "projection_matrix", "pseudoinverse",
                      "qr_decomposition", "rotate_vector_2d", "rref", "scalar_matrix_multiplication",
                      "scalar_vector_multiplication", "secant_root", "simpson_rule", "singular_values",
                      "solve_2x2_system", "solve_3x3_system", "solve_linear_system", "sparse_matvec",
                      "symmetric_eigenvalues", "symmetric_eigenvectors", "trapezoid_rule", "tridiagonal_solve",
                      "triple_scalar_product", "unit_vector", "vector_addition", "vector_norm", "vector_projection",
                      "vector_subtraction"}));
  // Within a topic the capabilities are in the order of their titles.
  EXPECT_EQ(row.topics[12].caps.front()[0], "angle_between_vectors");
  EXPECT_EQ(row.topics[12].caps.back()[0], "unit_vector");
  EXPECT_EQ(row.topics[8].caps.front()[0], "poisson_1d");
  // The positions pick topic, capability and part of the triple: 5, 1, 1 is the title of the
  // second capability under "Linear transformations".
  EXPECT_EQ(row.topics[5].caps[1][1], "Rotation of a plane vector");
  EXPECT_EQ(row.topics[1].caps[1][0], "determinant_2x2");
  EXPECT_EQ(row.topics[1].caps[1][1], "Determinant of a 2 x 2 matrix");
  // The same list every time, not a copy.
  EXPECT_EQ(&data_model_index(), &rows);
  // The result points into the list passed in, not to a copy, and is null when no row has exactly
  // this id.
  EXPECT_EQ(data_find_model(rows, "linear_algebra"), &rows[0]);
  EXPECT_EQ(data_find_model(rows, "Linear_Algebra"), nullptr);
}

// A valid row of the given id; extra is spliced in as further members.
std::string row(std::string_view id, std::string_view extra = "") {
  // The id goes in as raw JSON, so callers pass the quotes along with it; row("7") therefore makes
  // a row whose id is a number. extra lands behind the topics and has to start with a comma.
  return std::string(R"({"id":)") + std::string(id) +
         R"(,"display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["k","K","procedure"]]}])" +
         std::string(extra) + "}";
}

// The value that row() reads as for the same id, given here without JSON quotes. The two hold the
// same members, so a change to one needs the same change in the other.
IndexModel expected_row(std::string id) {
  return {std::move(id), "D", "F", "S", "1", {{"T", {{"k", "K", "procedure"}}}}};
}

// A row whose id is not installed is dropped without an error, so a read can succeed with an empty
// list.
TEST(ModelIndex, ReaderKeepsOnlyTheInstalledRowsInOrder) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<IndexModel> kept;
  };
  const IndexModel installed = expected_row("linear_algebra");
  // The order of the cases matters: the two-row text is read again below as cases[4]. Among the
  // unknown keys, the "id":3 inside "x" belongs to the nested object, so it neither replaces the
  // row's id nor counts as a repeat of it.
  const Case cases[] = {
      {"only the installed row", "[" + row(R"("linear_algebra")") + "]", {installed}},
      {"other models dropped", "[" + row(R"("calculus")") + "," + row(R"("linear_algebra")") + "]",
       {installed}},
      {"letter case differs", "[" + row(R"("Linear_Algebra")") + "]", {}},
      {"trailing blank", "[" + row(R"("linear_algebra ")") + "]", {}},
      {"two installed rows both kept",
       "[" + row(R"("linear_algebra")") + "," +
           R"({"id":"linear_algebra","display":"Second","field":"F","summary":"S","version":"1","topics":[]})" +
           "]",
       {installed, {"linear_algebra", "Second", "F", "S", "1", {}}}},
      {"empty document", "[]", {}},
      {"keys in another order",
       R"([{"topics":[{"caps":[["k","K","procedure"]],"name":"T"}],"version":"1","summary":"S","field":"F","display":"D","id":"linear_algebra"}])",
       {installed}},
      {"unknown keys with any values skipped",
       "[" + row(R"("linear_algebra")", R"(,"x":{"id":3,"a":[null]},"y":1.5e3,"z":null)") + "]",
       {installed}},
      {"records as arrays of their values",
       R"([["linear_algebra","D","F","S","1",[["T",[["k","K","procedure"]]]]]])", {installed}},
      {"white space after the document", "[" + row(R"("linear_algebra")") + "]\n\t ", {installed}},
  };
  for (const auto& c : cases) {
    auto read = data_load_index(c.text);
    // Dereferencing read needs a value, so a refused text stops the test here and prints the
    // reader's reason.
    ASSERT_TRUE(read.has_value()) << c.name << ": " << read.error();
    EXPECT_EQ(*read, c.kept) << c.name;
  }
  // Lookups take the first of two rows with the same id.
  auto two = data_load_index(cases[4].text);
  // The second row has the display "Second", so "D" shows that the first one was found.
  EXPECT_EQ(data_find_model(*two, "linear_algebra")->display, "D");
}

// Unlike the model document reader, which gives an empty document, this reader returns a
// description of the fault, with rows, topics and capabilities counted from 1.
TEST(ModelIndex, ReaderRefusesEveryBrokenRow) {
  struct Case {
    const char* name;
    std::string text;
    std::string error_part;  // a piece of the reader's description
  };
  // A complete row without the array around it. Alone it serves as the text that is not an array,
  // and with just an opening bracket as the malformed one.
  const std::string ok = row(R"("linear_algebra")");
  const std::string topics = R"("topics":[])";
  // Validation comes before the filter: the row "other" would be dropped, yet its missing summary
  // refuses the whole index. A repeated key is reported ahead of a wrong type, so "id":1 followed
  // by a second id counts as a duplicate. The array form needs the exact number of values, 6 for a
  // model and 2 for a topic; there is no filling up with defaults as in the model document.
  const Case cases[] = {
      {"malformed JSON", "[" + ok, "line 1 column"},
      {"trailing characters", "[" + ok + "] x", "line 1 column"},
      {"not an array", ok, "not an array of models"},
      {"row is a number", "[1]", "row 1"},
      {"missing summary in a dropped row",
       "[" + ok + R"(,{"id":"other","display":"D","field":"F","version":"1",)" + topics + "}]",
       "missing field `summary` in model at row 2"},
      {"repeated id", "[" + row(R"("linear_algebra")", R"(,"id":"x")") + "]",
       "duplicate field `id`"},
      {"repeated key with a mistyped first value",
       R"([{"id":1,"id":"linear_algebra","display":"D","field":"F","summary":"S","version":"1","topics":[]}])",
       "duplicate field `id`"},
      {"skipped key twice", "[" + row(R"("linear_algebra")", R"(,"x":1,"x":[])") + "]", "duplicate field `x`"},
      {"skipped key twice in a topic",
       R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[],"n":1,"n":2}]}])",
       "duplicate field `n` in topic at row 1 topic 1"},
      {"id as a number", "[" + row("7") + "]", "field `id` at row 1 is not a string"},
      {"topics not an array",
       R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":{}}])",
       "field `topics`"},
      {"topic missing caps",
       R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T"}]}])",
       "missing field `caps` in topic at row 1 topic 1"},
      {"topic name mistyped",
       R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":null,"caps":[]}]}])",
       "field `name`"},
      {"triple of two strings",
       R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["k","K"]]}]}])",
       "row 1 topic 1 capability 1 is not an array of 3 strings"},
      {"triple of four strings",
       R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["k","K","p","q"]]}]}])",
       "not an array of 3 strings"},
      {"triple holding a number",
       R"([{"id":"a","display":"D","field":"F","summary":"S","version":"1","topics":[{"name":"T","caps":[["k",2,"p"]]}]}])",
       "not an array of 3 strings"},
      {"model array form one value short", R"([["linear_algebra","D","F","S","1"]])",
       "has 5 values, expected 6"},
      {"topic array form one value too many",
       R"([["a","D","F","S","1",[["T",[],"extra"]]]])", "has 3 values, expected 2"},
  };
  for (const auto& c : cases) {
    auto read = data_load_index(c.text);
    ASSERT_FALSE(read.has_value()) << c.name;
    // Looks for a piece of the description, so the wording around it can change without breaking
    // the case.
    EXPECT_NE(read.error().find(c.error_part), std::string::npos) << c.name << ": " << read.error();
  }
}

TEST(ModelIndex, RetainedIndexLoadsOnceAcrossThreads) {
  // The row "other" is there to be filtered out, which the size check after the threads relies on.
  const std::string text = "[" + row(R"("linear_algebra")") + "," + row(R"("other")") + "]";
  RetainedIndex retained(text);
  // Starts as null pointers, and a failed get() also leaves null, so the check on seen[0] covers
  // both.
  std::vector<const std::vector<IndexModel>*> seen(8, nullptr);
  {
    // The inner block ends the life of the threads: std::jthread joins when destroyed, so all the
    // writes to seen are finished before the checks below.
    std::vector<std::jthread> threads;
    for (auto& slot : seen) {
      // slot refers to a different element in each round, so the threads share no element and need
      // no lock. The reference stays good after the round ends, as seen is not resized.
      threads.emplace_back([&retained, &slot] { slot = retained.get().value_or(nullptr); });
    }
  }
  EXPECT_EQ(retained.loads(), 1);
  // Has to hold before seen[0] is dereferenced in the next line.
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0]->size(), 1u);
  // One address for all 8 callers: they share the retained list instead of getting copies.
  for (const auto* rows : seen) EXPECT_EQ(rows, seen[0]);
}

TEST(ModelIndex, FailedLoadStoresNothingAndRunsAgain) {
  // A model in array form with 1 of its 6 values, which the reader refuses.
  RetainedIndex retained(R"([["linear_algebra"]])");
  // Two rounds, because the first alone can't show whether the failure was remembered.
  for (int attempt = 1; attempt <= 2; ++attempt) {
    auto rows = retained.get();
    ASSERT_FALSE(rows.has_value());
    // The fixed opening is put before the description of the fault; just that opening is checked
    // here.
    EXPECT_TRUE(rows.error().starts_with("the bundled index is valid: ")) << rows.error();
    // loads() counts failed loads too: 1 after the first call and 2 after the second, so get()
    // went through the load again.
    EXPECT_EQ(retained.loads(), attempt);
  }
}

}  // namespace
}  // namespace model_index_test
}  // namespace qv::data
