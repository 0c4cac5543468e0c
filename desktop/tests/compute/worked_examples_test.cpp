// Every capability of the index, opened as its worked-example form and computed through the bridge,
// is solved with the answer its worked example is known to have, and its result rows carry the
// model document's output meanings.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "compute/compute.hpp"
#include "data/example_inputs.hpp"
#include "data/model_document.hpp"
#include "data/model_index.hpp"

namespace qv::compute {
namespace worked_examples_test {
namespace {

// The complete digits of each output of each worked example, in output order: a wrong example
// value in the data files gives another answer here.
const std::map<std::string, std::vector<std::string>> kAnswers = {
    {"determinant_2x2", {"-2.0"}},
    {"determinant_3x3", {"6.0"}},
    {"determinant", {"4.0"}},
    {"minor_cofactor", {"-6.0", "6.0"}},
    {"adjugate", {"[[4.0,-2.0],[-3.0,1.0]]"}},
    {"matrix_multiplication", {"[[19.0,22.0],[43.0,50.0]]"}},
    {"matrix_power", {"[[1.0,3.0],[0.0,1.0]]"}},
    {"kronecker_product", {"[[0.0,1.0,0.0,2.0],[1.0,0.0,2.0,0.0],[0.0,3.0,0.0,4.0],[3.0,0.0,4.0,0.0]]"}},
    {"matrix_addition", {"[[6.0,8.0],[10.0,12.0]]"}},
    {"matrix_subtraction", {"[[4.0,5.0],[6.0,7.0]]"}},
    {"scalar_matrix_multiplication", {"[[3.0,6.0],[9.0,12.0]]"}},
    {"matrix_transpose", {"[[1.0,4.0],[2.0,5.0],[3.0,6.0]]"}},
    {"matrix_trace", {"5.0"}},
    {"matrix_rank", {"2.0"}},
    {"matrix_inverse", {"[[0.6,-0.7],[-0.2,0.4]]"}},
    {"least_squares_polynomial", {"[1.0,-3.0,2.0]"}},
    {"least_squares_line", {"0.8", "1.5", "0.64"}},
    {"least_squares_solution", {"[0.3333333333333333,0.3333333333333333]", "1.1547005383792515"}},
    {"pseudoinverse", {"[[0.6666666666666666,-0.3333333333333333,0.3333333333333333],"
                       "[-0.3333333333333333,0.6666666666666666,0.3333333333333333]]"}},
    {"projection_matrix", {"[[0.2,0.4],[0.4,0.8]]"}},
    {"column_space", {"2.0", "[[1.0,2.0],[3.0,7.0]]"}},
    {"change_of_basis", {"[2.0,1.0]"}},
    {"gram_schmidt", {"[[0.6,0.8],[0.7999999999999999,-0.6]]"}},
    {"linear_independence", {"false", "2.0"}},
    {"null_space", {"2.0", "[[-2.0,1.0,0.0],[-3.0,0.0,1.0]]"}},
    {"characteristic_polynomial", {"[1.0,-4.0,3.0]"}},
    {"eigenvalues_2x2", {"1.0", "3.0"}},
    {"general_eigenvalues", {"[0.999999999999998,1.9999999999999991,3.0000000000000018]", "3.0000000000000018"}},
    {"symmetric_eigenvalues", {"[0.585786437626905,2.0,3.4142135623730936]"}},
    {"symmetric_eigenvectors",
     {"[0.9999999999999998,2.9999999999999996]",
      "[[0.7071067811865476,-0.7071067811865476],[0.7071067811865476,0.7071067811865476]]"}},
    {"power_iteration", {"4.999999999999999", "[0.7071067811865475,0.7071067811865475]"}},
    {"inverse_iteration", {"2.0000000000000004", "[-0.447213595499958,0.894427190999916]"}},
    {"positive_definiteness", {"true", "[2.0,3.0]"}},
    {"solve_linear_system", {"[0.8,1.4]"}},
    {"solve_2x2_system", {"[2.0,1.0]", "-5.0"}},
    {"solve_3x3_system", {"[1.0,2.0,3.0]", "7.0"}},
    {"rref", {"[[1.0,0.0,-1.0],[0.0,1.0,2.0],[0.0,0.0,0.0]]", "[1.0,2.0]", "2.0"}},
    {"linear_system_classification", {"none", "1.0", "2.0"}},
    {"jacobi_iteration", {"[1.0,2.0]"}},
    {"gauss_seidel", {"[1.0,2.0]"}},
    {"conjugate_gradient", {"[0.09090909090909091,0.6363636363636364]"}},
    {"tridiagonal_solve", {"[1.0,1.0,1.0]"}},
    {"csr_to_dense", {"[[1.0,0.0,2.0],[0.0,3.0,0.0]]"}},
    {"sparse_matvec", {"[3.0,3.0]"}},
    {"csr_format", {"[1.0,2.0,3.0,4.0,5.0]", "[0,2,2,0,1]", "[0,2,3,5]", "5", "0.5555555555555556"}},
    {"csc_format", {"[1.0,4.0,5.0,2.0,3.0]", "[0,2,2,0,1]", "[0,2,3,5]", "5", "0.5555555555555556"}},
    {"lu_decomposition",
     {"[[0.0,1.0],[1.0,0.0]]", "[[1.0,0.0],[0.3333333333333333,1.0]]", "[[3.0,4.0],[0.0,0.6666666666666667]]"}},
    {"cholesky", {"[[2.0,0.0],[1.0,1.4142135623730951]]"}},
    {"qr_decomposition", {"[[0.5999999999999999,-0.7999999999999999],[0.7999999999999999,0.6000000000000001]]",
                          "[[5.0,2.1999999999999997],[0.0,0.40000000000000013]]"}},
    {"singular_values", {"[6.708203932499369,2.2360679774997894]"}},
    {"matrix_norms", {"5.477225575051661", "6.0", "7.0", "5.116672736016926"}},
    {"condition_number", {"4.0", "4.0"}},
    {"polar_decomposition", {"[[1.0,0.0],[0.0,1.0]]", "[[2.0,0.0],[0.0,3.0]]"}},
    {"low_rank_approximation", {"[[3.0,0.0],[0.0,0.0]]", "1.0", "1.0"}},
    {"matrix_square_root", {"[[1.9999999999999991,0.9999999999999996],[0.9999999999999996,1.9999999999999991]]"}},
    {"matrix_exponential", {"[[1.0,1.0],[0.0,1.0]]"}},
    {"vector_addition", {"[5.0,7.0,9.0]"}},
    {"vector_subtraction", {"[3.0,-4.0]"}},
    {"scalar_vector_multiplication", {"[4.0,-8.0,12.0]"}},
    {"dot_product", {"12.0"}},
    {"outer_product", {"[[3.0,4.0,5.0],[6.0,8.0,10.0]]"}},
    {"cross_product", {"[-3.0,6.0,-3.0]"}},
    {"vector_norm", {"5.0", "7.0", "4.0"}},
    {"unit_vector", {"[0.6,0.8]"}},
    {"distance_between_points", {"5.0"}},
    {"vector_projection", {"[2.0,0.0]", "2.0"}},
    {"angle_between_vectors", {"45.0", "0.7853981633974483"}},
    {"triple_scalar_product", {"1.0", "1.0"}},
    {"parallelogram_area", {"6.0", "3.0"}},
    {"matrix_vector_product", {"[17.0,39.0]"}},
    {"rotate_vector_2d", {"[0.0,1.0]"}},
    {"polynomial_evaluation", {"5.0", "20.0"}},
    {"bisection_root", {"1.414213562373095"}},
    {"newton_root", {"2.0945514815423265"}},
    {"secant_root", {"2.0945514815423265"}},
    {"trapezoid_rule", {"6.5"}},
    {"simpson_rule", {"4.666666666666667"}},
    {"midpoint_rule", {"2.625"}},
    {"gauss_legendre_rule", {"[-0.5773502691896257,0.5773502691896257]", "[1.0000000000000002,1.0000000000000002]"}},
    {"gauss_legendre_integral", {"6.666666666666669"}},
    {"numerical_derivative", {"[1.0,2.0,4.0,6.0,7.0]"}},
    {"poisson_1d", {"[0.09375,0.125,0.09375]", "0.25"}},
    {"poisson_2d", {"[[0.125,0.125],[0.12499999999999999,0.12499999999999999]]"}},
    {"linear_interpolation", {"2.5"}},
    {"lagrange_interpolation", {"2.875"}},
    {"newton_divided_differences", {"[1.0,3.0,1.0]"}},
    {"interpolating_polynomial", {"[1.0,1.0,1.0]"}},
    {"natural_cubic_spline", {"0.6875"}},
    {"clamped_cubic_spline", {"0.625"}},
};

// Joins three sources by capability key: the index gives the keys, the model document the output
// symbols and meanings, and kAnswers the digits. The walk starts from the index, so a capability
// listed there without an entry in kAnswers fails, while an entry whose key the index lacks is
// never looked at.
TEST(WorkedExamples, EveryCapabilitySolvesItsExample) {
  const data::IndexModel* row = data::data_find_model(data::data_model_index(), "linear_algebra");
  ASSERT_NE(row, nullptr);
  // The document is taken by position and the index row by name. Nothing here compares the two
  // directly; if they belonged to different models, the key lookup in the document below would
  // fail.
  const data::ModelDocument& document = data::data_model_document(0);
  for (const data::IndexTopic& topic : row->topics) {
    for (const auto& triple : topic.caps) {
      const std::string& key = triple[0];
      // Every capability runs through the same assertions, so a failure's source line alone would
      // not tell which one broke. The trace adds the key to each message.
      SCOPED_TRACE(key);
      // The form is computed exactly as the data files fill it, with no value replaced, so this
      // covers the example inputs as well as the engine.
      const auto form = data::data_example_inputs(key);
      // A failed ASSERT returns from the whole test, not just from this iteration, so the
      // capabilities after it are not run. It is used where going on would dereference something
      // absent or index past an end; the plain value checks use EXPECT and let the walk continue.
      ASSERT_TRUE(form.has_value());
      const ComputeResult result = compute_request(compute_installed_linear_algebra(), *form);
      // The outcome and the solved flag are separate members of the result, and both are expected
      // to report success. The streamed message shows what the computation answered when the
      // outcome is another one.
      EXPECT_EQ(result.answer.outcome, "SOLVED") << result.answer.message;
      EXPECT_TRUE(result.solved);
      const data::CapData* cap = document.find_cap(key);
      ASSERT_NE(cap, nullptr);
      // The loop below indexes the rows, the documented outputs and the known answers with one
      // counter, so all three sizes have to agree first. For least_squares_line that means three
      // rows, three documented outputs and the three texts 0.8, 1.5 and 0.64.
      ASSERT_EQ(result.answer.rows.size(), cap->outputs.size());
      // Looked up with find because kAnswers is const and operator[] would need to insert a
      // missing key. The iterator is checked before its second member is read.
      const auto answer = kAnswers.find(key);
      ASSERT_NE(answer, kAnswers.end());
      ASSERT_EQ(answer->second.size(), cap->outputs.size());
      // Outputs are matched by position, so their order is part of what is tested.
      // linear_system_classification must give "none", "1.0" and "2.0" in that order; the same
      // values in another order fail.
      for (std::size_t i = 0; i < cap->outputs.size(); ++i) {
        EXPECT_EQ(result.answer.rows[i].symbol, cap->outputs[i].symbol);
        EXPECT_EQ(result.answer.rows[i].meaning, cap->outputs[i].meaning);
        // Compared as text, with no tolerance. The gram_schmidt entry holds 0.7999999999999999, so
        // a result of 0.8 fails, and a change in the order of floating-point operations that moves
        // a last digit shows up here. The text also tells integers from floats: csr_format expects
        // its values as 1.0, 2.0 and so on, but its indices as 0, 2, 2, 0, 1.
        EXPECT_EQ(result.answer.rows[i].full, answer->second[i]);
      }
    }
  }
}

}  // namespace
}  // namespace worked_examples_test
}  // namespace qv::compute
