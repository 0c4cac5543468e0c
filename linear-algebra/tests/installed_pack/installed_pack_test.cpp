// The compiled-in engine pack: it loads, keeps its one-line sorted format, and each capability record
// agrees with its declared signature, its structured example and its documented question forms.
#include "installed_pack/installed_pack.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "json/json.hpp"
#include "pack/pack.hpp"

namespace installed_pack_test {
namespace {

using qv::json::JsonValue;
using qv::pack::Pack;
using qv::pack::Procedure;

// The pack is parsed on the first call and kept in a function-local static, so the tests and
// helpers that come after share one read-only copy. If loading fails, the failure is recorded
// once, against whichever test called first, and later callers get an empty Pack: their loops over
// procedures then run zero times, and the checks on totals are what fail.
const Pack& installed() {
  static const Pack pack = [] {
    auto loaded = qv::pack::pack_load(qv::la::installed_pack_text());
    // ADD_FAILURE records the error and carries on. A fatal ASSERT_ macro would not compile here,
    // because it returns void and this lambda has to return a Pack.
    if (!loaded) ADD_FAILURE() << loaded.error();
    return loaded ? std::move(*loaded) : Pack{};
  }();
  return pack;
}

// Scans the shared pack from the front and returns a pointer into it, so the result outlives the
// test that asked and must not be freed. An unknown key gives null, which callers have to rule out
// before they dereference.
const Procedure* find_procedure(std::string_view key) {
  for (const Procedure& procedure : installed().procedures)
    if (procedure.key == key) return &procedure;
  return nullptr;
}

// Loads a copy of its own instead of using installed(), so a load error stops this test with the
// loader's message before anything is read from the result.
TEST(InstalledPack, LoadsWithTheDocumentValues) {
  auto loaded = qv::pack::pack_load(qv::la::installed_pack_text());
  ASSERT_TRUE(loaded) << loaded.error();
  EXPECT_EQ(loaded->model, "linear_algebra");
  EXPECT_EQ(loaded->distribution, "linear-algebra-qelvon");
  EXPECT_EQ(loaded->version, "1.0.3");
  EXPECT_TRUE(loaded->relations.empty());
  EXPECT_TRUE(loaded->labels.empty());
  // The size is fixed along with the lookup below, so a second kind added beside "number" fails
  // here.
  ASSERT_EQ(loaded->kinds.size(), 1u);
  const auto& number = loaded->kinds.at("number");
  EXPECT_EQ(number.unit, "1");
  EXPECT_FALSE(number.difference);
  ASSERT_TRUE(loaded->terms.is_object());
  // These members must be present as well as empty: an absent one fails the null check, which also
  // guards the dereference after it. A string or an object in place of the array fails too.
  for (std::string_view member : {"context", "implied", "refine", "role_default_tags", "sign", "unsupported"}) {
    const JsonValue* list = loaded->terms.find(member);
    ASSERT_NE(list, nullptr) << member;
    EXPECT_TRUE(list->is_array() && list->items().empty()) << member;
  }
  // This member is checked apart from the list above because its empty value is an object, not an
  // array.
  const JsonValue* kind_tags = loaded->terms.find("kind_tags");
  ASSERT_NE(kind_tags, nullptr);
  EXPECT_TRUE(kind_tags->is_object() && kind_tags->members().empty());
}

// Every member list in the document is sorted, so a value's position never depends on the order in
// which a data file happened to write it.
void expect_sorted(const JsonValue& value, const std::string& where) {
  // Array items may stand in any order; they are only descended into, to reach the objects inside
  // them. The path marks an array with "[]" and gives no index, so a failure inside a form's
  // inputs reads "$.forms[].inputs".
  if (value.is_array()) {
    for (const JsonValue& item : value.items()) expect_sorted(item, where + "[]");
  } else if (value.is_object()) {
    std::string previous;
    // The flag exempts the first key from the comparison. Comparing it with the initial empty
    // string instead would reject an object whose first key is itself empty.
    bool first = true;
    for (const auto& member : value.members()) {
      if (!first) {
        // The comparison is strict, so a repeated key fails as well as one out of order. Strings
        // compare by byte value: upper case comes before lower case ("A" before "b"), and a prefix
        // before the longer word ("max" before "max_length").
        EXPECT_LT(previous, member.key) << where;
      }
      first = false;
      previous = member.key;
      expect_sorted(member.value, where + "." + member.key);
    }
  }
}

TEST(InstalledPack, IsOneSortedAsciiLine) {
  const std::string_view text = qv::la::installed_pack_text();
  // The accepted bytes run from 0x20 to 0x7E. A newline (0x0A) or a tab is below that range, so
  // this check is also what holds the text to one line. The cast makes the upper bound work where
  // char is unsigned; where char is signed, bytes from 0x80 up are negative and already fail the
  // lower bound.
  EXPECT_TRUE(std::all_of(text.begin(), text.end(),
                          [](char c) { return c >= 0x20 && static_cast<unsigned char>(c) < 0x7F; }));
  // Pins the spacing after colons and commas, which parsing discards and the sorted check below
  // therefore cannot see.
  EXPECT_TRUE(text.starts_with("{\"distribution\": \"linear-algebra-qelvon\", \"forms\": ["));
  auto parsed = qv::json::json_parse(text);
  ASSERT_TRUE(parsed) << parsed.error().message;
  expect_sorted(*parsed, "$");
}

// What one input must declare. Empty braces, or a length left out, mean that the pack must declare
// no such bound, which differs from a bound of 0. Bounds are held as text and compared as text, so
// "1" would not match a bound written "1.0".
struct InputCase {
  std::string_view symbol;
  std::string_view type;
  std::optional<std::string_view> min;
  std::optional<std::string_view> max;
  std::optional<std::uint64_t> min_length = std::nullopt;
  std::optional<std::uint64_t> max_length = std::nullopt;
};

// One row of the expected signatures. The order of inputs and of outputs is part of the
// expectation, since both are compared position by position. The string views point at literals,
// so a row stays valid for the whole run.
struct CapabilityCase {
  std::string_view key;
  std::string_view topic;
  std::vector<InputCase> inputs;
  std::vector<std::string_view> outputs;
  std::string_view primary;
  // The outputs of kind "text" (a yes-or-no answer); every other output is a "number".
  std::vector<std::string_view> text_outputs{};
};

// The expected signatures, written out by hand so that the pack is compared with something other
// than itself. A capability added to the pack, or one whose inputs or outputs change, needs its
// row changed here too. Rows are looked up by key, so their order does not affect the result.
const std::vector<CapabilityCase>& capability_cases() {
  // These shared lists are copied into the static table when it is first built, so the table keeps
  // no reference to them after the function returns.
  const std::vector<InputCase> kSystemInputs = {{"A", "matrix", {}, {}}, {"b", "vector", {}, {}}};
  const std::vector<std::string_view> kCompressedOutputs = {"data", "indices", "indptr", "nnz", "density"};
  const InputCase kCoefficients = {"coefficients", "vector", {}, {}};
  const std::vector<InputCase> kTable = {{"x", "vector", {}, {}}, {"y", "vector", {}, {}}};
  const std::vector<InputCase> kTableAt = {{"x", "vector", {}, {}}, {"y", "vector", {}, {}}, {"at", "number", {}, {}}};
  // To read a row: in low_rank_approximation, k is {"k", "integer", "1", {}}, an integer of at
  // least 1 with no upper bound. In csr_to_dense, the trailing 0 on data is a declared minimum
  // length of 0. In linear_independence, the last list makes "independent" a text output, while
  // "rank" stays a number.
  static const std::vector<CapabilityCase> cases = {
      {"adjugate", "determinants / cofactor expansion", {{"A", "matrix", {}, {}}}, {"adjugate"}, "adjugate"},
      {"angle_between_vectors", "vectors / products of vectors",
       {{"u", "vector", {}, {}}, {"v", "vector", {}, {}}}, {"angle_degrees", "angle_radians"}, "angle_degrees"},
      {"bisection_root", "numerical methods / root finding",
       {kCoefficients, {"a", "number", {}, {}}, {"b", "number", {}, {}}}, {"root"}, "root"},
      {"change_of_basis", "vector spaces / bases and coordinates",
       {{"basis", "matrix", {}, {}}, {"v", "vector", {}, {}}}, {"coordinates"}, "coordinates"},
      {"characteristic_polynomial", "eigenvalues / characteristic polynomial", {{"A", "matrix", {}, {}}},
       {"coefficients"}, "coefficients"},
      {"cholesky", "decompositions / Cholesky", {{"A", "matrix", {}, {}}}, {"L"}, "L"},
      {"clamped_cubic_spline", "numerical methods / splines",
       {{"x", "vector", {}, {}}, {"y", "vector", {}, {}}, {"slope_start", "number", {}, {}}, {"slope_end", "number", {}, {}},
        {"at", "number", {}, {}}},
       {"value"}, "value"},
      {"column_space", "vector spaces / fundamental subspaces", {{"A", "matrix", {}, {}}}, {"dimension", "basis"},
       "dimension"},
      {"condition_number", "matrices / norms and conditioning", {{"A", "matrix", {}, {}}}, {"cond2", "cond1"}, "cond2"},
      {"conjugate_gradient", "linear systems / iterative methods", kSystemInputs, {"solution"}, "solution"},
      {"cross_product", "vectors / products of vectors",
       {{"u", "vector", {}, {}, 3, 3}, {"v", "vector", {}, {}, 3, 3}}, {"cross"}, "cross"},
      {"csc_format", "sparse matrices / storage formats", {{"A", "matrix", {}, {}}}, kCompressedOutputs, "nnz"},
      {"csr_format", "sparse matrices / storage formats", {{"A", "matrix", {}, {}}}, kCompressedOutputs, "nnz"},
      {"csr_to_dense", "sparse matrices / storage formats",
       {{"data", "vector", {}, {}, 0}, {"indices", "vector", {}, {}, 0}, {"indptr", "vector", {}, {}},
        {"ncols", "integer", "1", "50"}},
       {"dense"}, "dense"},
      {"determinant", "determinants / general determinants", {{"A", "matrix", {}, {}}}, {"det"}, "det"},
      {"determinant_2x2", "determinants / small determinants", {{"A", "matrix", {}, {}}}, {"det"}, "det"},
      {"determinant_3x3", "determinants / small determinants", {{"A", "matrix", {}, {}}}, {"det"}, "det"},
      {"distance_between_points", "vectors / length and distance",
       {{"p", "vector", {}, {}}, {"r", "vector", {}, {}}}, {"distance"}, "distance"},
      {"dot_product", "vectors / products of vectors",
       {{"u", "vector", {}, {}}, {"v", "vector", {}, {}}}, {"dot"}, "dot"},
      {"eigenvalues_2x2", "eigenvalues / small matrices", {{"A", "matrix", {}, {}}}, {"lambda1", "lambda2"}, "lambda1"},
      {"gauss_legendre_integral", "numerical methods / quadrature",
       {{"coefficients", "vector", {}, {}}, {"a", "number", {}, {}}, {"b", "number", {}, {}}, {"n", "integer", "1", "40"}},
       {"integral"}, "integral"},
      {"gauss_legendre_rule", "numerical methods / quadrature", {{"n", "integer", "1", "40"}}, {"nodes", "weights"},
       "nodes"},
      {"gauss_seidel", "linear systems / iterative methods", kSystemInputs, {"solution"}, "solution"},
      {"general_eigenvalues", "eigenvalues / general matrices", {{"A", "matrix", {}, {}}},
       {"eigenvalues", "spectral_radius"}, "spectral_radius"},
      {"gram_schmidt", "vector spaces / orthogonality", {{"vectors", "matrix", {}, {}}}, {"orthonormal"},
       "orthonormal"},
      {"interpolating_polynomial", "numerical methods / interpolation", kTable, {"coefficients"}, "coefficients"},
      {"inverse_iteration", "eigenvalues / iterative methods", {{"A", "matrix", {}, {}}},
       {"eigenvalue", "eigenvector"}, "eigenvalue"},
      {"jacobi_iteration", "linear systems / iterative methods", kSystemInputs, {"solution"}, "solution"},
      {"kronecker_product", "matrices / matrix arithmetic",
       {{"A", "matrix", {}, {}}, {"B", "matrix", {}, {}}}, {"kron"}, "kron"},
      {"lagrange_interpolation", "numerical methods / interpolation", kTableAt, {"value"}, "value"},
      {"least_squares_line", "least squares / line fitting", {{"x", "vector", {}, {}}, {"y", "vector", {}, {}}},
       {"slope", "intercept", "r_squared"}, "slope"},
      {"least_squares_polynomial", "least squares / polynomial fitting",
       {{"x", "vector", {}, {}}, {"y", "vector", {}, {}}, {"degree", "integer", "0", "8"}}, {"coefficients"},
       "coefficients"},
      {"least_squares_solution", "least squares / overdetermined systems",
       {{"A", "matrix", {}, {}}, {"b", "vector", {}, {}}}, {"solution", "residual_norm"}, "solution"},
      {"linear_independence", "vector spaces / independence and span", {{"vectors", "matrix", {}, {}}},
       {"independent", "rank"}, "independent", {"independent"}},
      {"linear_interpolation", "numerical methods / interpolation", kTableAt, {"value"}, "value"},
      {"linear_system_classification", "linear systems / existence and uniqueness", kSystemInputs,
       {"solutions", "rank_A", "rank_augmented"}, "solutions", {"solutions"}},
      {"low_rank_approximation", "decompositions / singular value decomposition",
       {{"A", "matrix", {}, {}}, {"k", "integer", "1", {}}}, {"approximation", "error2", "errorF"}, "error2"},
      {"lu_decomposition", "decompositions / LU", {{"A", "matrix", {}, {}}}, {"P", "L", "U"}, "U"},
      {"matrix_addition", "matrices / matrix arithmetic",
       {{"A", "matrix", {}, {}}, {"B", "matrix", {}, {}}}, {"sum"}, "sum"},
      {"matrix_exponential", "matrix functions / exponential", {{"A", "matrix", {}, {}}}, {"exponential"},
       "exponential"},
      {"matrix_inverse", "matrices / inverses", {{"A", "matrix", {}, {}}}, {"inverse"}, "inverse"},
      {"matrix_multiplication", "matrices / matrix arithmetic",
       {{"A", "matrix", {}, {}}, {"B", "matrix", {}, {}}}, {"product"}, "product"},
      {"matrix_norms", "matrices / norms and conditioning", {{"A", "matrix", {}, {}}},
       {"frobenius", "norm1", "norm_inf", "norm2"}, "frobenius"},
      {"matrix_power", "matrices / matrix arithmetic",
       {{"A", "matrix", {}, {}}, {"k", "integer", "0", "64"}}, {"power"}, "power"},
      {"matrix_rank", "matrices / rank", {{"A", "matrix", {}, {}}}, {"rank"}, "rank"},
      {"matrix_square_root", "matrix functions / square root", {{"A", "matrix", {}, {}}}, {"sqrt"}, "sqrt"},
      {"matrix_subtraction", "matrices / matrix arithmetic",
       {{"A", "matrix", {}, {}}, {"B", "matrix", {}, {}}}, {"difference"}, "difference"},
      {"matrix_trace", "matrices / matrix arithmetic", {{"A", "matrix", {}, {}}}, {"trace"}, "trace"},
      {"matrix_transpose", "matrices / matrix arithmetic", {{"A", "matrix", {}, {}}}, {"transpose"}, "transpose"},
      {"matrix_vector_product", "linear transformations / matrix-vector product",
       {{"A", "matrix", {}, {}}, {"x", "vector", {}, {}}}, {"image"}, "image"},
      {"midpoint_rule", "numerical methods / quadrature",
       {{"coefficients", "vector", {}, {}}, {"a", "number", {}, {}}, {"b", "number", {}, {}}, {"n", "integer", "1", "1000"}},
       {"integral"}, "integral"},
      {"minor_cofactor", "determinants / cofactor expansion",
       {{"A", "matrix", {}, {}}, {"i", "integer", "1", {}}, {"j", "integer", "1", {}}},
       {"minor", "cofactor"}, "cofactor"},
      {"natural_cubic_spline", "numerical methods / splines", kTableAt, {"value"}, "value"},
      {"newton_divided_differences", "numerical methods / interpolation", kTable, {"coefficients"}, "coefficients"},
      {"newton_root", "numerical methods / root finding", {kCoefficients, {"x0", "number", {}, {}}}, {"root"}, "root"},
      {"null_space", "vector spaces / fundamental subspaces", {{"A", "matrix", {}, {}}}, {"nullity", "basis"},
       "nullity"},
      {"numerical_derivative", "numerical methods / differentiation", {{"y", "vector", {}, {}}, {"h", "number", {}, {}}},
       {"derivative"}, "derivative"},
      {"outer_product", "vectors / products of vectors",
       {{"u", "vector", {}, {}}, {"v", "vector", {}, {}}}, {"outer"}, "outer"},
      {"parallelogram_area", "vectors / products of vectors",
       {{"u", "vector", {}, {}, 2, 3}, {"v", "vector", {}, {}, 2, 3}}, {"area", "triangle_area"}, "area"},
      {"poisson_1d", "numerical PDE / discrete Poisson problems", {{"f", "vector", {}, {}}, {"L", "number", {}, {}}},
       {"u", "h"}, "u"},
      {"poisson_2d", "numerical PDE / discrete Poisson problems", {{"f", "matrix", {}, {}}, {"h", "number", {}, {}}},
       {"u"}, "u"},
      {"polar_decomposition", "decompositions / polar decomposition", {{"A", "matrix", {}, {}}}, {"U", "P"}, "P"},
      {"polynomial_evaluation", "numerical methods / polynomials", {kCoefficients, {"x", "number", {}, {}}},
       {"value", "derivative"}, "value"},
      {"positive_definiteness", "eigenvalues / definiteness", {{"A", "matrix", {}, {}}},
       {"positive_definite", "leading_minors"}, "positive_definite", {"positive_definite"}},
      {"power_iteration", "eigenvalues / iterative methods", {{"A", "matrix", {}, {}}},
       {"eigenvalue", "eigenvector"}, "eigenvalue"},
      {"projection_matrix", "least squares / orthogonal projections", {{"A", "matrix", {}, {}}}, {"projection"},
       "projection"},
      {"pseudoinverse", "least squares / pseudoinverse", {{"A", "matrix", {}, {}}}, {"pseudoinverse"},
       "pseudoinverse"},
      {"qr_decomposition", "decompositions / QR", {{"A", "matrix", {}, {}}}, {"Q", "R"}, "R"},
      {"rotate_vector_2d", "linear transformations / transformations of the plane",
       {{"v", "vector", {}, {}, 2, 2}, {"angle", "number", {}, {}}}, {"rotated"}, "rotated"},
      {"rref", "linear systems / row reduction", {{"A", "matrix", {}, {}}}, {"rref", "pivot_columns", "rank"}, "rref"},
      {"scalar_matrix_multiplication", "matrices / matrix arithmetic",
       {{"k", "number", {}, {}}, {"A", "matrix", {}, {}}}, {"product"}, "product"},
      {"scalar_vector_multiplication", "vectors / vector arithmetic",
       {{"k", "number", {}, {}}, {"v", "vector", {}, {}}}, {"product"}, "product"},
      {"secant_root", "numerical methods / root finding",
       {kCoefficients, {"x0", "number", {}, {}}, {"x1", "number", {}, {}}}, {"root"}, "root"},
      {"simpson_rule", "numerical methods / quadrature", {{"x", "vector", {}, {}}, {"y", "vector", {}, {}}}, {"integral"},
       "integral"},
      {"singular_values", "decompositions / singular value decomposition", {{"A", "matrix", {}, {}}},
       {"singular_values"}, "singular_values"},
      {"solve_2x2_system", "linear systems / small systems", kSystemInputs, {"solution", "det"}, "solution"},
      {"solve_3x3_system", "linear systems / small systems", kSystemInputs, {"solution", "det"}, "solution"},
      {"solve_linear_system", "linear systems / Gaussian elimination", kSystemInputs, {"solution"}, "solution"},
      {"sparse_matvec", "sparse matrices / sparse operations",
       {{"data", "vector", {}, {}, 0}, {"indices", "vector", {}, {}, 0}, {"indptr", "vector", {}, {}},
        {"x", "vector", {}, {}}},
       {"product"}, "product"},
      {"symmetric_eigenvalues", "eigenvalues / symmetric matrices", {{"A", "matrix", {}, {}}}, {"eigenvalues"},
       "eigenvalues"},
      {"symmetric_eigenvectors", "eigenvalues / symmetric matrices", {{"A", "matrix", {}, {}}},
       {"eigenvalues", "eigenvectors"}, "eigenvectors"},
      {"trapezoid_rule", "numerical methods / quadrature", {{"x", "vector", {}, {}}, {"y", "vector", {}, {}}}, {"integral"},
       "integral"},
      {"tridiagonal_solve", "linear systems / banded and sparse systems",
       {{"sub", "vector", {}, {}}, {"diag", "vector", {}, {}}, {"sup", "vector", {}, {}}, {"d", "vector", {}, {}}},
       {"solution"}, "solution"},
      {"triple_scalar_product", "vectors / products of vectors",
       {{"u", "vector", {}, {}, 3, 3}, {"v", "vector", {}, {}, 3, 3}, {"w", "vector", {}, {}, 3, 3}},
       {"triple", "volume"}, "triple"},
      {"unit_vector", "vectors / length and distance", {{"v", "vector", {}, {}}}, {"unit"}, "unit"},
      {"vector_addition", "vectors / vector arithmetic",
       {{"u", "vector", {}, {}}, {"v", "vector", {}, {}}}, {"sum"}, "sum"},
      {"vector_norm", "vectors / length and distance", {{"v", "vector", {}, {}}}, {"norm", "norm1", "norm_inf"},
       "norm"},
      {"vector_projection", "vectors / projections",
       {{"u", "vector", {}, {}}, {"v", "vector", {}, {}}}, {"projection", "scalar_projection"}, "projection"},
      {"vector_subtraction", "vectors / vector arithmetic",
       {{"u", "vector", {}, {}}, {"v", "vector", {}, {}}}, {"difference"}, "difference"},
  };
  return cases;
}

// Goes from the table to the pack, row by row; the count after the loop covers the other
// direction. A failed ASSERT ends the whole test, so the rows after it go unchecked in that run,
// whereas a failed EXPECT lets them continue.
TEST(InstalledPack, DeclaresEachCapabilitySignature) {
  for (const CapabilityCase& c : capability_cases()) {
    SCOPED_TRACE(c.key);
    const Procedure* procedure = find_procedure(c.key);
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->topic, c.topic);
    EXPECT_EQ(procedure->primary, c.primary);
    EXPECT_TRUE(procedure->native);
    EXPECT_TRUE(procedure->conditions.empty() && procedure->equations.empty());
    // A keyword is an everyday name of the result in the capability's own words: its templates
    // or its outputs' meanings say it ("eigenvalue of largest magnitude").
    std::string own;
    // The space added after each text keeps the last word of one from fusing with the first word
    // of the next, which could hide a missing keyword behind an accidental match.
    for (const std::string& text : procedure->templates) own += text + " ";
    for (const auto& output : procedure->outputs) own += output.meaning + " ";
    // The search is a case-sensitive substring match over the joined text, so a keyword must be
    // spelled as the templates or meanings spell it, capitals included.
    for (const std::string& keyword : procedure->keywords)
      EXPECT_NE(own.find(keyword), std::string::npos) << keyword;
    EXPECT_FALSE(procedure->name.empty() || procedure->method.empty() || procedure->questions.empty() ||
                 procedure->templates.empty());
    // This must be fatal: the loop below indexes the pack's inputs by the table's positions and
    // would read past the end of a shorter list.
    ASSERT_EQ(procedure->inputs.size(), c.inputs.size());
    for (std::size_t i = 0; i < c.inputs.size(); ++i) {
      const auto& input = procedure->inputs[i];
      EXPECT_EQ(input.symbol, c.inputs[i].symbol);
      EXPECT_EQ(input.type, c.inputs[i].type);
      EXPECT_EQ(input.kind, "number");
      EXPECT_TRUE(input.required && input.choices.empty());
      // Both sides become an optional view, so one comparison covers presence and text together.
      // For gauss_legendre_rule, n must give "1" here and "40" for the maximum; for a plain matrix
      // both sides must be empty. The view borrows the pack's string, which lives on in the static
      // pack.
      EXPECT_EQ(input.min ? std::optional<std::string_view>(input.min->text) : std::nullopt, c.inputs[i].min);
      EXPECT_EQ(input.max ? std::optional<std::string_view>(input.max->text) : std::nullopt, c.inputs[i].max);
      // The optionals are compared whole, so a declared length of 0 does not equal an absent one.
      // Defaulting absent lengths to 0 would lose the difference that the data and indices inputs
      // depend on.
      EXPECT_EQ(input.min_length, c.inputs[i].min_length);
      EXPECT_EQ(input.max_length, c.inputs[i].max_length);
    }
    ASSERT_EQ(procedure->outputs.size(), c.outputs.size());
    for (std::size_t i = 0; i < c.outputs.size(); ++i) {
      EXPECT_EQ(procedure->outputs[i].symbol, c.outputs[i]);
      // A row that lists no text outputs has an empty list, so the search reaches its end at once
      // and "number" is expected for each of its outputs.
      const bool text = std::ranges::find(c.text_outputs, c.outputs[i]) != c.text_outputs.end();
      EXPECT_EQ(procedure->outputs[i].kind, text ? "text" : "number");
      EXPECT_FALSE(procedure->outputs[i].expr.has_value());
    }
  }
  // Each row has found its procedure by now. With keys distinct on both sides, equal counts leave
  // no procedure in the pack without a row in the table.
  EXPECT_EQ(installed().procedures.size(), capability_cases().size());
}

// The size of the capability set as a whole: a data file dropped from the build, or an input,
// output or form lost from one, changes one of these totals.
TEST(InstalledPack, HoldsTheWholeCapabilitySet) {
  // The totals are summed from the pack and compared with literals, not with the table above. An
  // entry lost from both the pack and the table would still pass the signature test, but fails
  // here. A deliberate change to the capability set has to update these numbers.
  std::size_t inputs = 0;
  std::size_t outputs = 0;
  for (const Procedure& procedure : installed().procedures) {
    inputs += procedure.inputs.size();
    outputs += procedure.outputs.size();
  }
  EXPECT_EQ(installed().procedures.size(), 89u);
  EXPECT_EQ(inputs, 162u);
  EXPECT_EQ(outputs, 135u);
  EXPECT_EQ(installed().forms.size(), 245u);
  // The count is a signed difference type, hence the plain 62 below beside the unsigned literals
  // above. With 245 forms in total, 62 refused ones leave 183 that must be solved.
  const auto refused = std::ranges::count_if(installed().forms, [](const JsonValue& form) {
    return qv::pack::json_string_field(form, "outcome") == "INVALID_INPUT";
  });
  EXPECT_EQ(refused, 62);
}

// The strict comparison rules out repeated keys as well as disorder, which is what makes
// find_procedure's first match the only one. Because previous starts empty, an empty first key
// fails too. Names follow no order, so their uniqueness needs the set.
TEST(InstalledPack, ProceduresAreInKeyOrderWithUniqueNames) {
  std::set<std::string> names;
  std::string previous;
  for (const Procedure& procedure : installed().procedures) {
    EXPECT_LT(previous, procedure.key);
    previous = procedure.key;
    EXPECT_TRUE(names.insert(procedure.name).second) << "repeated name " << procedure.name;
  }
}

// The symbols a structured example names, in order: solve('key', s=v, ...) where a vector or matrix
// value is quoted and a number bare. Returns nothing when the text does not have that shape.
std::optional<std::vector<std::string>> example_symbols(const Procedure& procedure) {
  // A view over the procedure's own string, consumed from the front as parsing goes on; only the
  // symbols are copied out.
  std::string_view text = procedure.structured_example;
  const std::string head = "solve('" + procedure.key + "'";
  // The head ends in a quote and the text must end in ")", so a text that passes is at least one
  // character longer than the head, and the length computed below cannot wrap around.
  if (!text.starts_with(head) || !text.ends_with(")")) return std::nullopt;
  // Drops the head and the closing parenthesis. From "solve('gauss_legendre_rule', n=5)" this
  // leaves ", n=5"; a call with no arguments would leave nothing and give an empty list.
  text = text.substr(head.size(), text.size() - head.size() - 1);
  std::vector<std::string> symbols;
  // Each turn consumes one ", s=v". With ", n=5" left, the separator goes first, "=" is then found
  // at position 1, "n" is stored, and the value "5" has length 1, which empties the text and ends
  // the loop.
  while (!text.empty()) {
    // The separator is required before the first argument as well, because the head stops right
    // after the quote that closes the key.
    if (!text.starts_with(", ")) return std::nullopt;
    text.remove_prefix(2);
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos || equals == 0) return std::nullopt;
    symbols.emplace_back(text.substr(0, equals));
    text.remove_prefix(equals + 1);
    std::size_t end = 0;
    if (text.starts_with("'")) {
      // The search starts at 1 to step over the opening quote, and end is then moved past the
      // closing one. Commas inside a quoted vector or matrix therefore do not cut the value short.
      end = text.find('\'', 1);
      if (end == std::string_view::npos) return std::nullopt;
      ++end;
    } else {
      // The last bare value has no comma after it, so find returns npos and the minimum brings
      // that down to the length of the text. A value of length 0, as in "n=, x=1", is rejected.
      end = std::min(text.find(','), text.size());
      if (end == 0) return std::nullopt;
    }
    // Finds the declaration of the symbol just read. An undeclared symbol gives null and is not
    // refused here: it stays in the returned list, where the caller's comparison with the declared
    // inputs fails and shows it.
    const auto* input = [&]() -> const qv::pack::InputDecl* {
      for (const auto& decl : procedure.inputs)
        if (decl.symbol == symbols.back()) return &decl;
      return nullptr;
    }();
    // Has to be read before the value is removed below, since it looks at the value's first
    // character.
    const bool quoted = text.starts_with("'");
    // Matrices and vectors must be quoted, and other types, "number" and "integer" alike, must be
    // bare. A mismatch in either direction rejects the whole example.
    if (input && quoted != (input->type == "matrix" || input->type == "vector")) return std::nullopt;
    // Whatever follows the value must open the next argument, so stray text after a closing quote
    // fails the separator check on the next turn.
    text.remove_prefix(end);
  }
  return symbols;
}

TEST(InstalledPack, StructuredExampleNamesTheInputsInOrder) {
  for (const Procedure& procedure : installed().procedures) {
    SCOPED_TRACE(procedure.key);
    std::vector<std::string> declared;
    for (const auto& input : procedure.inputs) declared.push_back(input.symbol);
    const auto named = example_symbols(procedure);
    // Fatal, since the optional is dereferenced next. The message prints the example itself, as
    // the parser does not say where it gave up.
    ASSERT_TRUE(named) << procedure.structured_example;
    // The lists are compared in order, so an input that is left out, repeated, misspelled or moved
    // fails.
    EXPECT_EQ(*named, declared);
  }
}

// Takes a pointer so that the result of find can be passed in unchecked. A missing member or a
// non-object gives an empty list, which then fails the comparison with the expected names instead
// of crashing the test. The names keep the order in which the object yields them.
std::vector<std::string> member_names(const JsonValue* object) {
  std::vector<std::string> names;
  if (object && object->is_object())
    for (const auto& member : object->members()) names.push_back(member.key);
  return names;
}

// A solved form and each of its variants give a value for exactly the inputs of the capability they
// name; a refused form carries nothing but its question and outcome.
TEST(InstalledPack, FormsNameTheirCapabilityInputs) {
  std::set<std::string> keys_with_forms;
  std::set<std::string> questions;
  for (const JsonValue& form : installed().forms) {
    const std::string q = qv::pack::json_string_field(form, "q");
    SCOPED_TRACE(q);
    EXPECT_FALSE(q.empty());
    // Solved and refused forms share this one set, so the same question cannot appear once with
    // each outcome. The questions of the variants are not entered in it.
    EXPECT_TRUE(questions.insert(q).second) << "repeated question";
    const std::string outcome = qv::pack::json_string_field(form, "outcome");
    if (outcome == "INVALID_INPUT") {
      // The comparison is with the exact list, in the document's sorted order, so an extra member
      // such as a key or inputs on a refused form fails.
      EXPECT_EQ(member_names(&form), (std::vector<std::string>{"outcome", "q"}));
      // A refused form names no capability, so the lookup and input checks below would fail on it.
      continue;
    }
    // With refused forms already skipped, any other outcome, or none, ends the test here.
    ASSERT_EQ(outcome, "SOLVED");
    const std::string key = qv::pack::json_string_field(form, "key");
    const Procedure* procedure = find_procedure(key);
    ASSERT_NE(procedure, nullptr) << key;
    keys_with_forms.insert(key);
    std::vector<std::string> declared;
    for (const auto& input : procedure->inputs) declared.push_back(input.symbol);
    // The declaration keeps the order of the signature, while an object's members are sorted by
    // key. For least_squares_polynomial, x, y, degree has to become degree, x, y before the two
    // can be compared.
    std::sort(declared.begin(), declared.end());
    EXPECT_EQ(member_names(form.find("inputs")), declared);
    const JsonValue* checks = form.find("checks");
    // The pointer is tested first, so a form without checks fails cleanly. At least one variant is
    // required; with an empty list the loop below would pass without checking anything.
    ASSERT_TRUE(checks && checks->is_array() && !checks->items().empty());
    for (const JsonValue& check : checks->items()) {
      EXPECT_FALSE(qv::pack::json_string_field(check, "q").empty());
      // A variant is held to the same sorted names as its form: it may change the values or the
      // wording, but not which inputs are given.
      EXPECT_EQ(member_names(check.find("inputs")), declared);
    }
  }
  // Only keys found in the pack enter the set, so equal sizes mean that each procedure has at
  // least one solved form.
  EXPECT_EQ(keys_with_forms.size(), installed().procedures.size());
}

}  // namespace
}  // namespace installed_pack_test
