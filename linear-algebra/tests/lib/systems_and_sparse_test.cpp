// The linear-system and sparse-matrix capabilities through the engine's JSON entry: each worked
// example and a refusal of each with its exact message, the engine's own limits on their inputs,
// and every documented question form of theirs solved or refused as documented.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "json/json.hpp"
#include "lib/dispatch.hpp"
#include "lib/model.hpp"
#include "lib/solve_json.hpp"
#include "pack/pack_fields.hpp"

namespace qv::la {
namespace systems_and_sparse_test {
namespace {

// Sends JSON requests for the capabilities listed here through the engine's entry and compares the
// outcome as text. solve() turns a request into one line, either the solved values or the refusal,
// and refusal() builds the matching line from the model's own procedure name, so a test compares
// two strings. One test runs a table of fixed requests, one walks the forms stored in the model
// and picks out those that belong to a key in this set, and one looks for a dispatch row for each
// key. A key absent from the set is passed over by the last two.
const std::set<std::string> kKeys = {"conjugate_gradient",
                                     "csc_format",
                                     "csr_format",
                                     "csr_to_dense",
                                     "gauss_seidel",
                                     "jacobi_iteration",
                                     "linear_system_classification",
                                     "rref",
                                     "solve_2x2_system",
                                     "solve_3x3_system",
                                     "solve_linear_system",
                                     "sparse_matvec",
                                     "tridiagonal_solve"};

// The outcome of one request, "SOLVED <values JSON>" or "<code> <message>".
std::string solve(const std::string& key, const std::string& inputs) {
  // The inputs text is pasted in as it stands, so it must already be a JSON object, and the key is
  // not escaped.
  const std::string request = R"({"key": ")" + key + R"(", "inputs": )" + inputs + R"(, "target": null})";
  auto outcome = json::json_parse(engine_solve_json(la_get_model(), request));
  // ASSERT cannot be used in a function that returns a value, so the failure is recorded here and
  // the next line returns a text that equals no expected outcome.
  EXPECT_TRUE(outcome.has_value()) << request;
  if (!outcome) return "<no outcome>";
  const std::string code = pack::json_string_field(*outcome, "outcome");
  if (code != "SOLVED") return code + " " + pack::json_string_field(*outcome, "message");
  const json::JsonValue* values = outcome->find("values");
  // The values are compared as written text, so names, order and number form all count: 2.0 and 2
  // differ.
  return code + " " + (values ? json::json_write(*values) : "<no values>");
}

// The engine's text for a compute's refusal: the capability's name, the message, a full stop.
std::string refusal(const std::string& key, const std::string& message) {
  // The name is looked up in the model and not written out, so renaming a capability leaves the
  // tables valid. The code and space in front match what solve() puts before a message.
  for (const pack::Procedure& procedure : la_get_model().procedures)
    if (procedure.key == key) return "INVALID_INPUT " + procedure.name + ": " + message + ".";
  // No outcome from solve() reads like this, so a mistyped key fails the comparison and shows
  // itself in the output.
  return "<no procedure " + key + ">";
}

// The answers can be checked by hand. For 2x + 3y = 7, x - y = 1 the determinant is 2(-1) - 3(1) =
// -5 and the solution (2, 1). For [[4, 1], [1, 3]] with b = (1, 2) conjugate gradients must reach
// (1/11, 7/11).
TEST(SystemsAndSparseThroughTheEngine, WorkedExamplesAndRefusals) {
  struct Case {
    const char* key;
    const char* inputs;
    // A std::string, unlike the two pointers above, because refusal() builds its text at run time
    // and a pointer into that temporary would dangle.
    std::string expected;
  };
  // The CSR and CSC format cases use one matrix whose index arrays come out equal in both formats,
  // so only data tells them apart: 1, 2, 3, 4, 5 row by row against 1, 4, 5, 2, 3 column by
  // column. The Gauss-Seidel refusal needs a matrix that is diagonally dominant and still slow:
  // with 0.99999 off the diagonal, each sweep shrinks the error only by a factor of about 0.99998.
  // In the tridiagonal refusal the second pivot is 1 - 1 * 1 = 0.
  const Case cases[] = {
      {"solve_linear_system", R"({"A": "[[2, 1], [1, 3]]", "b": "3, 5"})", R"(SOLVED [["solution",[0.8,1.4],""]])"},
      {"solve_linear_system", R"({"A": "[[1, 2], [3, 4]]", "b": "3, 6, 9"})",
       refusal("solve_linear_system", "b must have exactly 2 entries")},
      {"solve_2x2_system", R"({"A": "2 3; 1 -1", "b": "7, 1"})",
       R"(SOLVED [["solution",[2.0,1.0],""],["det",-5.0,""]])"},
      {"solve_2x2_system", R"({"A": "1 1; 2 2", "b": "2, 4"})",
       refusal("solve_2x2_system",
               "the determinant of the coefficient matrix is 0: the system has no unique solution")},
      {"solve_3x3_system", R"({"A": "1 1 1; 2 -1 1; 1 2 -1", "b": "6, 3, 2"})",
       R"(SOLVED [["solution",[1.0,2.0,3.0],""],["det",7.0,""]])"},
      {"rref", R"({"A": "[[1, 2, 3], [4, 5, 6], [7, 8, 9]]"})",
       R"(SOLVED [["rref",[[1.0,0.0,-1.0],[0.0,1.0,2.0],[0.0,0.0,0.0]],""],["pivot_columns",[1.0,2.0],""],["rank",2.0,""]])"},
      {"linear_system_classification", R"({"A": "1 1; 2 2", "b": "2, 5"})",
       R"(SOLVED [["solutions","none",""],["rank_A",1.0,""],["rank_augmented",2.0,""]])"},
      {"jacobi_iteration", R"({"A": "[[4, 1], [2, 5]]", "b": "6, 12"})", R"(SOLVED [["solution",[1.0,2.0],""]])"},
      {"jacobi_iteration", R"({"A": "[[1, 2], [3, 4]]", "b": "1, 1"})",
       refusal("jacobi_iteration",
               "A must be strictly diagonally dominant by rows (then the Jacobi iteration converges)")},
      {"gauss_seidel", R"({"A": "[[4, 1], [2, 5]]", "b": "6, 12"})", R"(SOLVED [["solution",[1.0,2.0],""]])"},
      {"gauss_seidel", R"({"A": "[[1, 0.99999], [0.99999, 1]]", "b": "1, 1"})",
       refusal("gauss_seidel", "the iteration did not converge")},
      {"conjugate_gradient", R"({"A": "[[4, 1], [1, 3]]", "b": "1, 2"})",
       R"(SOLVED [["solution",[0.09090909090909091,0.6363636363636364],""]])"},
      {"tridiagonal_solve", R"({"sub": "1, 1", "diag": "4, 4, 4", "sup": "1, 1", "d": "5, 6, 5"})",
       R"(SOLVED [["solution",[1.0,1.0,1.0],""]])"},
      {"tridiagonal_solve", R"({"sub": "1", "diag": "1, 1", "sup": "1", "d": "1, 1"})",
       refusal("tridiagonal_solve",
               "a zero pivot arises: the Thomas algorithm needs nonzero pivots (e.g. a diagonally dominant matrix)")},
      {"csr_to_dense", R"({"data": "1, 2, 3", "indices": "0, 2, 1", "indptr": "0, 2, 3", "ncols": 3})",
       R"(SOLVED [["dense",[[1.0,0.0,2.0],[0.0,3.0,0.0]],""]])"},
      {"csr_to_dense", R"({"data": "[]", "indices": "[]", "indptr": "0, 0", "ncols": 2})",
       R"(SOLVED [["dense",[[0.0,0.0]],""]])"},
      {"csr_to_dense", R"({"data": "1, 2, 3", "indices": "0, 2, 1", "indptr": "0, 2, 3", "ncols": 2})",
       refusal("csr_to_dense", "every index must be a whole number from 0 to ncols - 1 (at most 50 rows)")},
      {"sparse_matvec", R"({"data": "1, 2, 3", "indices": "0, 2, 1", "indptr": "0, 2, 3", "x": "1, 1, 1"})",
       R"(SOLVED [["product",[3.0,3.0],""]])"},
      {"csr_format", R"({"A": "[[1, 0, 2], [0, 0, 3], [4, 5, 0]]"})",
       R"(SOLVED [["data",[1.0,2.0,3.0,4.0,5.0],""],["indices",[0,2,2,0,1],""],["indptr",[0,2,3,5],""],["nnz",5,""],["density",0.5555555555555556,""]])"},
      {"csc_format", R"({"A": "[[1, 0, 2], [0, 0, 3], [4, 5, 0]]"})",
       R"(SOLVED [["data",[1.0,4.0,5.0,2.0,3.0],""],["indices",[0,2,2,0,1],""],["indptr",[0,2,3,5],""],["nnz",5,""],["density",0.5555555555555556,""]])"},
  };
  // EXPECT lets the remaining cases run after a mismatch, and the key and inputs identify the one
  // that failed.
  for (const Case& c : cases) EXPECT_EQ(solve(c.key, c.inputs), c.expected) << c.key << " " << c.inputs;
}

// The inputs of each documented question that must be refused, and the message it gets.
struct RefusedForm {
  const char* key;
  // The test sends this text and not data from the form, so it must restate the question's numbers
  // by hand.
  const char* inputs;
  // Held without the procedure name and the final full stop, which refusal() adds.
  const char* message;
};

// The map key is the full question text and must equal the model's q character by character; a
// reworded question is not found and stops the test.
const std::map<std::string, RefusedForm>& refused_forms() {
  // Static, so that each call returns the same map: the test compares an iterator from one call
  // with end() from another, which is valid only within one container. Two refusals traced: [[1,
  // 2], [2, 1]] is symmetric but has determinant -3, so it is not positive definite; and with an x
  // of 2 entries the column index 2 lies outside 0 to 1.
  static const std::map<std::string, RefusedForm> forms = {
      {"Solve Ax = b for A = [[1, 2], [2, 4]] and b = (3, 6).",
       {"solve_linear_system", R"({"A": "[[1, 2], [2, 4]]", "b": "3, 6"})",
        "the system has no unique solution (the coefficient matrix is singular)"}},
      {"Solve Ax = b for A = [[1, 2], [3, 4]] and b = (3, 6, 9).",
       {"solve_linear_system", R"({"A": "[[1, 2], [3, 4]]", "b": "3, 6, 9"})", "b must have exactly 2 entries"}},
      {"Solve the system x + y = 2, 2x + 2y = 4.",
       {"solve_2x2_system", R"({"A": "[[1, 1], [2, 2]]", "b": "2, 4"})",
        "the determinant of the coefficient matrix is 0: the system has no unique solution"}},
      {"Solve the system x + y + z = 1, x + y + z = 2, x - y = 0.",
       {"solve_3x3_system", R"({"A": "[[1, 1, 1], [1, 1, 1], [1, -1, 0]]", "b": "1, 2, 0"})",
        "the determinant of the coefficient matrix is 0: the system has no unique solution"}},
      {"Solve Ax = b by the Jacobi iteration for A = [[1, 2], [3, 4]] and b = (1, 1).",
       {"jacobi_iteration", R"({"A": "[[1, 2], [3, 4]]", "b": "1, 1"})",
        "A must be strictly diagonally dominant by rows (then the Jacobi iteration converges)"}},
      {"Solve Ax = b by the Gauss-Seidel iteration for A = [[1, 3], [3, 1]] and b = (1, 1).",
       {"gauss_seidel", R"({"A": "[[1, 3], [3, 1]]", "b": "1, 1"})",
        "A must be strictly diagonally dominant or symmetric positive definite (then Gauss-Seidel converges)"}},
      {"Solve Ax = b by conjugate gradients for A = [[1, 2], [2, 1]] and b = (1, 2).",
       {"conjugate_gradient", R"({"A": "[[1, 2], [2, 1]]", "b": "1, 2"})", "A must be symmetric positive definite"}},
      {"Solve the tridiagonal system with sub-diagonal (1, 1), diagonal (4, 4, 4), super-diagonal (1, 1, 1) and "
       "right-hand side (5, 6, 5).",
       {"tridiagonal_solve", R"({"sub": "1, 1", "diag": "4, 4, 4", "sup": "1, 1, 1", "d": "5, 6, 5"})",
        "sup must have exactly 2 entries"}},
      {"Build the dense matrix with 2 columns from the CSR arrays data = [1, 2, 3], indices = [0, 2, 1], indptr = "
       "[0, 2, 3].",
       {"csr_to_dense", R"({"data": "1, 2, 3", "indices": "0, 2, 1", "indptr": "0, 2, 3", "ncols": 2})",
        "every index must be a whole number from 0 to ncols - 1 (at most 50 rows)"}},
      {"Multiply the CSR matrix data = [1, 2, 3], indices = [0, 2, 1], indptr = [0, 2, 3] by x = [1, 1].",
       {"sparse_matvec", R"({"data": "1, 2, 3", "indices": "0, 2, 1", "indptr": "0, 2, 3", "x": "1, 1"})",
        "every index must be a whole number from 0 to ncols - 1 (at most 50 rows)"}},
  };
  return forms;
}

// The key a refused form's question belongs to, by its own entry in the pack's questions.
std::string key_of_question(const std::string& q) {
  // The first procedure that lists the exact text wins, so a question shared by two procedures
  // would be credited to the earlier one.
  for (const pack::Procedure& procedure : la_get_model().procedures)
    for (const std::string& question : procedure.questions)
      if (question == q) return procedure.key;
  return "";
}

TEST(SystemsAndSparseThroughTheEngine, EveryDocumentedFormSolvesOrIsRefusedAsDocumented) {
  std::size_t solved_forms = 0;
  std::size_t checks = 0;
  // A set, so a question listed twice in the model counts once when compared with the table's
  // size.
  std::set<std::string> refused_seen;
  for (const json::JsonValue& form : la_get_model().forms) {
    const std::string q = pack::json_string_field(form, "q");
    SCOPED_TRACE(q);
    // Refused forms are tied to a capability through their question, solved ones below through
    // their key field.
    if (pack::json_string_field(form, "outcome") == "INVALID_INPUT") {
      if (!kKeys.contains(key_of_question(q))) continue;
      const auto refused = refused_forms().find(q);
      // ASSERT, since the iterator is dereferenced right after; a refused question of these
      // capabilities without a table entry ends the test here.
      ASSERT_NE(refused, refused_forms().end());
      refused_seen.insert(q);
      EXPECT_EQ(solve(refused->second.key, refused->second.inputs),
                refusal(refused->second.key, refused->second.message));
      continue;
    }
    const std::string key = pack::json_string_field(form, "key");
    if (!kKeys.contains(key)) continue;
    ++solved_forms;
    // Only the outcome is compared here, not the values; the table of worked examples pins those.
    EXPECT_TRUE(solve(key, json::json_write(*form.find("inputs"))).starts_with("SOLVED "));
    for (const json::JsonValue& check : form.find("checks")->items()) {
      ++checks;
      EXPECT_TRUE(solve(key, json::json_write(*check.find("inputs"))).starts_with("SOLVED "))
          << pack::json_string_field(check, "q");
    }
  }
  // Catches the reverse gap: a table entry whose question the model does not hold as a refused
  // form is never inserted, and the sizes differ.
  EXPECT_EQ(refused_seen.size(), refused_forms().size());
  // Adding or removing a solved question for one of the keys means changing this number.
  EXPECT_EQ(solved_forms, 23u);
  // Guards against a walk that finds no checks. It shows more than one check per form on average,
  // not at least one for each.
  EXPECT_GT(checks, solved_forms);
}

TEST(SystemsAndSparseThroughTheEngine, EveryCapabilityHasItsDispatchRow) {
  for (const std::string& key : kKeys) {
    // Kept in a local so that begin() and end() below come from the same object even if the call
    // returns by value.
    const auto rows = la_dispatch_table();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const DispatchRow& row) { return row.key == key; })) << key;
  }
}

}  // namespace
}  // namespace systems_and_sparse_test
}  // namespace qv::la
