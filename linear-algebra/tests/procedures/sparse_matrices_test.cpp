// The sparse-matrix capabilities run as the dispatcher runs them: the CSR reader's refusals in
// their order, exact sums of duplicates, the product, the compressed forms, and each check shown
// to withhold a wrong answer handed straight to it.
#include "procedures/systems/sparse_matrices.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "capability_test_support.hpp"
#include "py/records.hpp"

namespace qv::la {
namespace sparse_matrices_test {
namespace {

using py::InputMatrix;
using py::TypedInput;
using py::Value;
using Vector = std::vector<double>;

// The braces list the input names, then the compute, then the check. The two CSR readers share
// their first three names and differ only in the last, ncols here and x below.
const CapabilityUnderTest kDense{
    {"data", "indices", "indptr", "ncols"}, la_csr_to_dense_compute, la_csr_to_dense_check};
const CapabilityUnderTest kMatvec{{"data", "indices", "indptr", "x"}, la_sparse_matvec_compute, la_sparse_matvec_check};
const CapabilityUnderTest kCsr{{"A"}, la_csr_format_compute, la_csr_format_check};
const CapabilityUnderTest kCsc{{"A"}, la_csc_format_compute, la_csc_format_check};

// The refusal texts that recur are built from the header's own constants, so rewording a constant
// leaves these tests passing, while giving a different reason fails them. Refusals spelled out in
// the tables are compared with literal text instead.
const std::string kNcols = "Refused " + std::string(kNcolsRange);
const std::string kInconsistent = "Refused " + std::string(kInconsistentCsr);
const std::string kIndex = "Refused " + std::string(kCsrIndexRange);

// The arrays are taken by value and moved on, so a test can pass the same named vectors to many
// cases: each call empties only its own copy.
pack::InputMap csr(Vector data, Vector indices, Vector indptr, std::string last_symbol, TypedInput last) {
  return {{"data", std::move(data)},
          {"indices", std::move(indices)},
          {"indptr", std::move(indptr)},
          {std::move(last_symbol), std::move(last)}};
}
// ncols stays a TypedInput because its type is part of what is tested: the cases pass an integer,
// 3.0, 2.5 and true.
pack::InputMap dense(Vector data, Vector indices, Vector indptr, TypedInput ncols) {
  return csr(std::move(data), std::move(indices), std::move(indptr), "ncols", std::move(ncols));
}
// No column count is passed here. The length of x plays that part, which is why two entries of x
// make column 2 an index out of range.
pack::InputMap matvec(Vector data, Vector indices, Vector indptr, Vector x) {
  return csr(std::move(data), std::move(indices), std::move(indptr), "x", std::move(x));
}

// A row of `count` JSON numbers, all written as `entry`.
std::string repeated(std::size_t count, const std::string& entry) {
  // With count 3 and entry "[0.0]" the result is "[[0.0],[0.0],[0.0]]"; a count of zero gives
  // "[]".
  std::string text = "[";
  // The parentheses matter: + binds tighter than ?:, so without them each pass after the first
  // would append a comma and drop the entry.
  for (std::size_t k = 0; k < count; ++k) text += (k ? "," : "") + entry;
  return text + "]";
}

// The capability is held by pointer, so one table can mix CSR and CSC rows. The expected text is
// either the outputs as name=JSON, separated by spaces, or "Refused " followed by the reason.
struct Case {
  const char* name;
  const CapabilityUnderTest* capability;
  pack::InputMap inputs;
  std::string expected;
};

// Every solved case must pass its check exactly: the four checks recompute or rebuild the answer.
void run_cases(std::span<const Case> cases) {
  for (const Case& c : cases) {
    // The comparison happens inside a shared helper, so the trace is what ties a failure to its
    // row of the table.
    SCOPED_TRACE(c.name);
    expect_answer(run_capability(*c.capability, c.inputs), c.expected, 0.0);
  }
}

// Order is pinned by inputs that break two rules at once. Indices {0, 9} are both too short for
// the data and out of range, and the inconsistency must win; an infinite data entry must be
// reported before a NaN index. The row pointers {0, 1.5, 3} start at 0, never decrease and end at
// 3, so they pass the consistency test and are refused only afterwards.
TEST(CsrToDense, AnswersAndRefusalsInOrder) {
  // Row r owns the positions from indptr[r] up to, but not including, indptr[r + 1]. Row 0
  // therefore holds 1 in column 0 and 2 in column 2, and row 1 holds 3 in column 1.
  const Vector data{1, 2, 3}, indices{0, 2, 1}, indptr{0, 2, 3};
  // Declared as a 64-bit integer so that ncols arrives as an integer and stays distinct from the
  // row that passes 3.0.
  const std::int64_t three = 3;
  // There is one row fewer than there are entries in indptr, so the limit of 50 rows is met by 51
  // zeros and exceeded by 52. A single entry describes no row and gets its own refusal.
  const Case cases[] = {
      {"worked example", &kDense, dense(data, indices, indptr, three), "dense=[[1.0,0.0,2.0],[0.0,3.0,0.0]]"},
      {"a fourth column", &kDense, dense(data, indices, indptr, std::int64_t{4}),
       "dense=[[1.0,0.0,2.0,0.0],[0.0,3.0,0.0,0.0]]"},
      {"ncols 3.0", &kDense, dense(data, indices, indptr, 3.0), "dense=[[1.0,0.0,2.0],[0.0,3.0,0.0]]"},
      {"empty arrays: one zero row", &kDense, dense({}, {}, {0, 0}, three), "dense=[[0.0,0.0,0.0]]"},
      {"all in row 0", &kDense, dense(data, indices, {0, 3, 3}, three), "dense=[[1.0,3.0,2.0],[0.0,0.0,0.0]]"},
      // The exact 1/10 + 2/10 is 3/10; the float sum would be 0.30000000000000004.
      {"duplicates summed exactly", &kDense, dense({0.1, 0.2}, {1, 1}, {0, 2}, three), "dense=[[0.0,0.3,0.0]]"},
      {"-0.0 stored gives 0.0", &kDense, dense({-0.0}, {0}, {0, 1}, std::int64_t{1}), "dense=[[0.0]]"},
      {"1 and -1 cancel", &kDense, dense({1, -1}, {0, 0}, {0, 2}, std::int64_t{1}), "dense=[[0.0]]"},
      {"a whole float index", &kDense, dense({5}, {1.0}, {0, 1}, std::int64_t{2}), "dense=[[0.0,5.0]]"},
      {"50 rows accepted", &kDense, dense({}, {}, Vector(51, 0), std::int64_t{1}), "dense=" + repeated(50, "[0.0]")},
      {"a duplicate sum no float holds", &kDense, dense({1e308, 1e308}, {0, 0}, {0, 2}, std::int64_t{1}),
       "Refused with these inputs, dense comes out at about 2e308, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"index 2 with 2 columns", &kDense, dense(data, indices, indptr, std::int64_t{2}), kIndex},
      {"ncols 2.5", &kDense, dense(data, indices, indptr, 2.5), kNcols},
      {"ncols 0", &kDense, dense(data, indices, indptr, std::int64_t{0}), kNcols},
      {"ncols 51", &kDense, dense(data, indices, indptr, std::int64_t{51}), kNcols},
      {"ncols true", &kDense, dense(data, indices, indptr, true), kNcols},
      {"indptr (0) alone", &kDense, dense({}, {}, {0}, three), "Refused indptr needs at least 2 entries"},
      {"indptr not starting at 0", &kDense, dense(data, indices, {1, 2, 3}, three), kInconsistent},
      {"indptr decreasing", &kDense, dense(data, indices, {0, 2, 1, 3}, three), kInconsistent},
      {"indptr not ending at len(data)", &kDense, dense(data, indices, {0, 2, 2}, three), kInconsistent},
      {"indices shorter than data", &kDense, dense(data, {0, 2}, indptr, three), kInconsistent},
      {"index 1.5", &kDense, dense({5}, {1.5}, {0, 1}, three), kIndex},
      {"index -1", &kDense, dense({5}, {-1}, {0, 1}, three), kIndex},
      {"row pointer 1.5 after consistency", &kDense, dense(data, indices, {0, 1.5, 3}, three), kIndex},
      {"51 rows", &kDense, dense({}, {}, Vector(52, 0), std::int64_t{1}), kIndex},
      {"inconsistency before an index out of range", &kDense, dense(data, {0, 9}, indptr, three), kInconsistent},
      {"NaN in data", &kDense, dense({kNan}, {0}, {0, 1}, three), "Refused data must contain finite real numbers"},
      {"data read before indices", &kDense, dense({kInf}, {kNan}, {0, 1}, three),
       "Refused data must contain finite real numbers"},
  };
  run_cases(cases);
}

// For x = {1, 2, 3}, row 0 gives 1*1 + 2*3 = 7 and row 1 gives 3*2 = 6. The case with a NaN in x
// and inconsistent arrays fixes that x is read first.
TEST(SparseMatvec, AnswersAndRefusals) {
  const Vector data{1, 2, 3}, indices{0, 2, 1}, indptr{0, 2, 3};
  // The size limit falls on x here: 50 entries are accepted, with column 49 as the last valid
  // index, and 51 are refused for x itself.
  const Case cases[] = {
      {"worked example", &kMatvec, matvec(data, indices, indptr, {1, 1, 1}), "product=[3.0,3.0]"},
      {"another x", &kMatvec, matvec(data, indices, indptr, {1, 2, 3}), "product=[7.0,6.0]"},
      {"an empty row", &kMatvec, matvec({4}, {1}, {0, 0, 1}, {1, 2}), "product=[0.0,8.0]"},
      {"no stored values", &kMatvec, matvec({}, {}, {0, 0}, {5}), "product=[0.0]"},
      // 0.1 + 0.2 sums to exactly 3/10, whose float 0.3 is read back as 3/10: times 3 is 9/10.
      {"duplicates, then the product", &kMatvec, matvec({0.1, 0.2}, {0, 0}, {0, 2}, {3}), "product=[0.9]"},
      {"x entries exact", &kMatvec, matvec({0.1, 0.2}, {0, 1}, {0, 2}, {0.1, 0.2}), "product=[0.05]"},
      {"50 entries accepted", &kMatvec, matvec({1}, {49}, {0, 1}, Vector(50, 2)), "product=[2.0]"},
      {"a product no float holds", &kMatvec, matvec({1e300}, {0}, {0, 1}, {1e300}),
       "Refused with these inputs, product comes out at about 1e600, larger than the largest number this program can "
       "represent (about 1.8e308)"},
      {"column 2 with two entries of x", &kMatvec, matvec(data, indices, indptr, {1, 1}), kIndex},
      {"empty x", &kMatvec, matvec(data, indices, indptr, {}), "Refused x needs at least 1 entries"},
      {"51 entries", &kMatvec, matvec({1}, {0}, {0, 1}, Vector(51, 1)), "Refused x allows at most 50 entries"},
      {"x before the arrays", &kMatvec, matvec(data, indices, {1, 2, 3}, {kNan}),
       "Refused x must contain finite real numbers"},
      {"inconsistent arrays", &kMatvec, matvec(data, indices, {1, 2, 3}, {1, 1, 1}), kInconsistent},
  };
  run_cases(cases);
}

TEST(CompressedForms, ArraysOfTheWorkedExamplesAndEdges) {
  // Five of nine entries are nonzero, hence the density 5/9. By columns the values run 1, 4, 5, 2,
  // 3, yet indices and indptr happen to equal those of the row form, so for this matrix only data
  // tells the two forms apart.
  const InputMatrix example{{1, 0, 2}, {0, 0, 3}, {4, 5, 0}};
  // A matrix that is not square exposes swapped dimensions: its CSR form has 4 pointers and its
  // CSC form 3. The empty middle row shows as the repeated 1 in [0,1,1,2].
  const InputMatrix tall{{0, 7}, {0, 0}, {8, 0}};
  const Case cases[] = {
      {"CSR worked example",
       &kCsr,
       {{"A", example}},
       "data=[1.0,2.0,3.0,4.0,5.0] indices=[0,2,2,0,1] indptr=[0,2,3,5] nnz=5 density=0.5555555555555556"},
      {"CSC worked example",
       &kCsc,
       {{"A", example}},
       "data=[1.0,4.0,5.0,2.0,3.0] indices=[0,2,2,0,1] indptr=[0,2,3,5] nnz=5 density=0.5555555555555556"},
      {"CSR 3 x 2",
       &kCsr,
       {{"A", tall}},
       "data=[7.0,8.0] indices=[1,0] indptr=[0,1,1,2] nnz=2 density=0.3333333333333333"},
      {"CSC 3 x 2",
       &kCsc,
       {{"A", tall}},
       "data=[8.0,7.0] indices=[2,0] indptr=[0,1,2] nnz=2 density=0.3333333333333333"},
      // The CSC arrays of A are the CSR arrays of its transpose.
      {"CSR of the transpose",
       &kCsr,
       {{"A", InputMatrix{{0, 0, 8}, {7, 0, 0}}}},
       "data=[8.0,7.0] indices=[2,0] indptr=[0,1,2] nnz=2 density=0.3333333333333333"},
      {"CSR zeros",
       &kCsr,
       {{"A", InputMatrix(2, Vector(3, 0))}},
       "data=[] indices=[] indptr=[0,0,0] nnz=0 density=0.0"},
      {"CSC zeros",
       &kCsc,
       {{"A", InputMatrix(2, Vector(3, 0))}},
       "data=[] indices=[] indptr=[0,0,0,0] nnz=0 density=0.0"},
      {"1 x 1", &kCsr, {{"A", InputMatrix{{5}}}}, "data=[5.0] indices=[0] indptr=[0,1] nnz=1 density=1.0"},
      {"-0.0 not stored, 1e-300 stored",
       &kCsr,
       {{"A", InputMatrix{{-0.0, 1e-300}}}},
       "data=[1e-300] indices=[1] indptr=[0,1] nnz=1 density=0.5"},
      {"51 rows", &kCsr, {{"A", InputMatrix(51, Vector(1, 1))}}, "Refused A may have at most 50 rows and columns"},
      {"51 columns", &kCsc, {{"A", InputMatrix(1, Vector(51, 1))}}, "Refused A may have at most 50 rows and columns"},
      {"ragged", &kCsr, {{"A", InputMatrix{{1, 2}, {3}}}}, "Refused A must be rectangular (rows of equal length)"},
      {"infinite entry", &kCsc, {{"A", InputMatrix{{1, kInf}}}}, "Refused A must contain finite real numbers"},
  };
  run_cases(cases);
}

// This is the largest size the limit accepts, with nothing left out: 50 * 50 = 2500 stored values
// and a density of exactly 1.
TEST(CompressedForms, FiftyByFiftyWithoutZerosStoresEverything) {
  const InputMatrix full(50, Vector(50, 1.5));
  for (const CapabilityUnderTest* capability : {&kCsr, &kCsc}) {
    const pack::NativeResult result = run_capability(*capability, {{"A", full}});
    // get_if returns null for any other outcome, and the ASSERT then ends the test before the
    // pointer is used.
    const auto* solved = std::get_if<pack::Solved>(&result);
    ASSERT_NE(solved, nullptr);
    EXPECT_EQ(solved->residual, 0.0);
    // Outputs are picked by position, in the order data, indices, indptr, nnz, density. Reordering
    // them means changing the 3 and the 4 here.
    EXPECT_EQ(json::json_write(solved->outputs[3].second), "2500");
    EXPECT_EQ(json::json_write(solved->outputs[4].second), "1.0");
  }
}

// The input is one row without columns, so rows times columns is 0. The outcome must be
// NotHandled, which is distinct from the refusals with a reason in the table above.
TEST(CompressedForms, EmptyRowsAreNotHandled) {
  // Rows that are all empty pass the reader; the density would divide by zero.
  EXPECT_EQ(describe_outputs(run_capability(kCsr, {{"A", InputMatrix{{}}}})), "NotHandled");
}

// Kept apart from floats because the answers distinguish the kinds: indices and pointers are
// integers, while data and the dense entries are floats.
Value ints(std::initializer_list<std::int64_t> xs) {
  std::vector<Value> items;
  for (std::int64_t x : xs) items.push_back(Value::int64(x));
  return py::make_list(std::move(items));
}
// Whole numbers in the braces become doubles, so floats({1, 2}) holds 1.0 and 2.0.
Value floats(std::initializer_list<double> xs) {
  std::vector<Value> items;
  for (double x : xs) items.push_back(Value::float64(x));
  return py::make_list(std::move(items));
}

// The CSR answer of the worked example with one member replaced.
Value csr_answer(std::string_view replaced, Value value) {
  // This is the right answer, and its values must stay in step with the 3 x 3 matrix in the test
  // below.
  std::vector<std::pair<Value, Value>> members = {{py::make_str("data"), floats({1, 2, 3, 4, 5})},
                                                  {py::make_str("indices"), ints({0, 2, 2, 0, 1})},
                                                  {py::make_str("indptr"), ints({0, 2, 3, 5})},
                                                  {py::make_str("nnz"), Value::int64(5)},
                                                  {py::make_str("density"), Value::float64(5.0 / 9.0)}};
  // A name that matches no key changes nothing, so passing an empty one returns the right answer
  // whole.
  for (auto& [key, v] : members)
    if (py::str_view(key) == replaced) v = value;
  return py::make_dict(std::move(members));
}

// The claims go straight to the checks, without a compute. The table expects 1.0 where the
// structure is broken, even if the numbers are close: a stored 0 in place of 2 gives 1.0 and not
// 2/5. Plain wrong values give a ratio: 6 for 5 gives 1/5, and 4 for 3 in the dense form or the
// product gives 1/4.
TEST(SparseChecks, WithholdWrongAnswers) {
  // The table below keeps pointers to these three maps, so they must outlive it.
  const pack::InputMap example{{"A", InputMatrix{{1, 0, 2}, {0, 0, 3}, {4, 5, 0}}}};
  const pack::InputMap arrays = dense({1, 2, 3}, {0, 2, 1}, {0, 2, 3}, std::int64_t{3});
  const pack::InputMap product = matvec({1, 2, 3}, {0, 2, 1}, {0, 2, 3}, {1, 1, 1});
  auto one = [](std::string_view key, Value v) { return py::make_dict({{py::make_str(key), std::move(v)}}); };
  // Each row names its own check function, because the same claim can be right for one and wrong
  // for another: the CSR arrays score 0 as CSR. Read as CSC they rebuild the transpose, which is
  // off by at most 2 where the largest entry is 5, hence 0.4.
  struct Wrong {
    const char* name;
    CheckFn check;
    const pack::InputMap* inputs;
    Value claimed;
    double residual;
  };
  const Wrong cases[] = {
      {"CSR: the answer itself", la_csr_format_check, &example, csr_answer("", Value::none()), 0.0},
      {"CSR: indptr not ending at len(data)", la_csr_format_check, &example, csr_answer("indptr", ints({0, 2, 3, 4})),
       1.0},
      {"CSR: indptr one short", la_csr_format_check, &example, csr_answer("indptr", ints({0, 2, 5})), 1.0},
      {"CSR: indices unsorted in a row", la_csr_format_check, &example, csr_answer("indices", ints({2, 0, 2, 0, 1})),
       1.0},
      {"CSR: an index out of range", la_csr_format_check, &example, csr_answer("indices", ints({0, 3, 2, 0, 1})), 1.0},
      {"CSR: a stored zero", la_csr_format_check, &example, csr_answer("data", floats({1, 0, 3, 4, 5})), 1.0},
      {"CSR: decreasing pointers", la_csr_format_check, &example, csr_answer("indptr", ints({0, 3, 2, 5})), 1.0},
      {"CSR: a value off", la_csr_format_check, &example, csr_answer("data", floats({1, 2, 3, 4, 6})), 0.2},
      // A NaN beside right values must not pass as the smaller deviation.
      {"CSR: a NaN value", la_csr_format_check, &example, csr_answer("data", floats({1, 2, 3, 4, kNan})), 1.0},
      {"CSR: nnz off", la_csr_format_check, &example, csr_answer("nnz", Value::int64(4)), 1.0},
      {"CSR: density off", la_csr_format_check, &example, csr_answer("density", Value::float64(0.5)), 5.0 / 9.0 - 0.5},
      {"CSC: the CSR arrays", la_csc_format_check, &example, csr_answer("", Value::none()), 0.4},
      {"dense: one entry off", la_csr_to_dense_check, &arrays,
       one("dense", py::make_list({floats({1, 0, 2}), floats({0, 4, 0})})), 0.25},
      {"dense: a row missing", la_csr_to_dense_check, &arrays, one("dense", py::make_list({floats({1, 0, 2})})), 1.0},
      {"product off", la_sparse_matvec_check, &product, one("product", floats({3, 4})), 0.25},
      {"product too long", la_sparse_matvec_check, &product, one("product", floats({3, 3, 0})), 1.0},
  };
  for (const Wrong& c : cases) {
    SCOPED_TRACE(c.name);
    const pack::NativeResult result = c.check(c.claimed, *c.inputs);
    // A wrong claim still comes back as Solved; the error shows only in its residual. The ASSERT
    // also guards the read on the next line.
    ASSERT_TRUE(std::holds_alternative<pack::Solved>(result));
    // Expected values such as 5.0 / 9.0 - 0.5 are rounded, so a few units in the last place are
    // allowed. A NaN residual equals nothing and would fail.
    EXPECT_DOUBLE_EQ(residual_of(result), c.residual);
  }
}

// The last argument chooses whether the pointers delimit rows (true) or columns (false). In the
// first call row 0 takes 1 and 2, both in column 0, which add up to 3, and row 1 takes 3 in column
// 1.
TEST(ExpandSparse, SumsRepeatsAndReadsTheLineCount) {
  const Value data = floats({1, 2, 3});
  const Value indices = ints({0, 0, 1});
  const Value indptr = ints({0, 2, 3});
  const auto rows = la_expand_sparse(data, indices, indptr, Value::int64(2), Value::int64(2), Value::boolean(true));
  ASSERT_TRUE(rows);
  EXPECT_EQ(json::json_write(py::py_to_json(*rows)), "[[3.0,0.0],[0.0,3.0]]");
  // With pointers {0, 1, 3}, column 0 takes 1 in row 0, and column 1 takes 2 in row 0 and 3 in row
  // 1.
  const auto columns =
      la_expand_sparse(data, indices, ints({0, 1, 3}), Value::int64(2), Value::int64(2), Value::boolean(false));
  ASSERT_TRUE(columns);
  EXPECT_EQ(json::json_write(py::py_to_json(*columns)), "[[1.0,2.0],[0.0,3.0]]");
  // A count given as text must come back as an error value, even though "2" reads as a number.
  const auto text_count =
      la_expand_sparse(data, indices, indptr, py::make_str("2"), Value::int64(2), Value::boolean(true));
  ASSERT_FALSE(text_count);
  EXPECT_EQ(text_count.error(), py::type_error("an integer is required"));
}

}  // namespace
}  // namespace sparse_matrices_test
}  // namespace qv::la
