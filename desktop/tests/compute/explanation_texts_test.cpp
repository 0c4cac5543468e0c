// Every explanation reads as a sentence: for each capability's worked example, for inputs that reach
// every value of a choice or boolean output, for empty results, for typed line breaks and for large
// whole numbers, no filled template and no result row holds a raw choice or boolean word where its
// sentence needs other words, "[]", a line break, or a whole number below 10^15 in e-notation.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "compute/compute.hpp"
#include "data/example_inputs.hpp"
#include "data/model_index.hpp"
#include "explain/explain.hpp"
#include "json/json.hpp"
#include "text_matches.hpp"

namespace qv::compute {
namespace explanation_texts_test {
namespace {

struct Filled {
  std::string template_text;
  std::string text;
};
std::vector<Filled> filled;

// Fills with the real filler and records every template that fills, reporting none filled so that
// the standard template is tried after the short one.
std::optional<std::string> record_fill(std::string_view text, const json::JsonValue& answer_object) {
  if (std::optional<std::string> out = explain::explain_fill(text, answer_object))
    filled.push_back({std::string(text), std::move(*out)});
  return std::nullopt;
}

// The word a template would show for a choice or boolean output as it stands: a boolean's "yes" or
// "no", a text itself; none for numbers and lists, whose digits are not words.
std::optional<std::string> raw_word(const ResultRow& row) {
  const auto parsed = json::json_parse(row.full);
  if (!parsed) return row.full;
  if (parsed->is_bool()) return explain::explain_format_value(*parsed);
  return std::nullopt;
}

// The template's own text around each placeholder of the symbol (back to the end of the placeholder
// before, on to the start of the one after): the raw word between the two means the value was
// pasted in as it stands.
std::vector<std::string> pasted_forms(std::string_view template_text, std::string_view symbol, std::string_view word) {
  struct Piece {
    std::size_t start, end;  // of the placeholder, its braces included
    bool named;
  };
  std::vector<Piece> pieces;
  for (std::size_t at = template_text.find('{'); at != std::string_view::npos; at = template_text.find('{', at + 1)) {
    const std::optional<explain::Placeholder> placeholder = explain::explain_read_placeholder(template_text.substr(at + 1));
    if (!placeholder) continue;
    const bool named = placeholder->name == symbol && placeholder->kind != "unit" && placeholder->kind != "in";
    pieces.push_back({at, at + 1 + placeholder->length, named});
    at += placeholder->length;
  }
  std::vector<std::string> forms;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (!pieces[i].named) continue;
    const std::size_t from = i > 0 ? pieces[i - 1].end : 0;
    const std::size_t to = i + 1 < pieces.size() ? pieces[i + 1].start : template_text.size();
    forms.push_back(std::string(template_text.substr(from, pieces[i].start - from)) + std::string(word) +
                    std::string(template_text.substr(pieces[i].end, to - pieces[i].end)));
  }
  return forms;
}

// A number in e-notation that reads as whole and below 10^15, which must be written with all its
// digits. Six significant digits from 1e+06 up always read as whole, so a value with a fraction
// would be taken for one here, as would a whole value rounded beside one in its sentence; the
// inputs of these tests have neither unless their case says so.
std::optional<std::string> lost_digits(const std::string& text) {
  for (const auto& match : text_matches::find_all(text, R"((^|[^0-9.])(-?[0-9]+(\.[0-9]+)?e[+-][0-9]+))")) {
    const double x = std::stod(match.groups[2]);
    if (x > -1e15 && x < 1e15 && static_cast<double>(static_cast<std::int64_t>(x)) == x) return match.groups[2];
  }
  return std::nullopt;
}

std::vector<std::string> faults_of(const ComputeResult& result, bool rounded_beside_fractions = false) {
  std::vector<std::string> faults;
  if (!result.answer.explanation || result.answer.explanation->empty()) faults.push_back("no explanation");
  for (const ResultRow& row : result.answer.rows)
    if (const auto number = lost_digits(row.shown); number && !rounded_beside_fractions)
      faults.push_back("row " + row.symbol + " shows " + *number);
  for (const Filled& f : filled) {
    if (f.text.find("[]") != std::string::npos) faults.push_back("[] in: " + f.text);
    if (f.text.find_first_of("\r\n") != std::string::npos) faults.push_back("a line break in: " + f.text);
    if (const auto number = lost_digits(f.text); number && !rounded_beside_fractions)
      faults.push_back(*number + " in: " + f.text);
    for (const ResultRow& row : result.answer.rows) {
      const std::optional<std::string> word = raw_word(row);
      if (!word) continue;
      for (const std::string& pasted : pasted_forms(f.template_text, row.symbol, *word))
        if (f.text.find(pasted) != std::string::npos)
          faults.push_back(row.symbol + " pasted as '" + *word + "' in: " + f.text);
    }
  }
  return faults;
}

ComputeResult compute_recorded(const data::ComputeRequest& request) {
  filled.clear();
  const ComputeResult recorded = compute_request(compute_installed_linear_algebra(), request, &record_fill);
  // The shown explanation, which the recording fill never gives.
  ComputeResult shown = compute_request(compute_installed_linear_algebra(), request);
  shown.answer.rows = recorded.answer.rows;
  return shown;
}

// worked_explanations.txt: one line per capability, its key, a tab and its worked explanation.
std::map<std::string, std::string> golden_explanations() {
  std::ifstream file(std::string(QV_TEST_FIXTURES) + "/worked_explanations.txt");
  std::map<std::string, std::string> golden;
  for (std::string line; std::getline(file, line);)
    if (const std::size_t tab = line.find('\t'); tab != std::string::npos)
      golden[line.substr(0, tab)] = line.substr(tab + 1);
  return golden;
}

// The worked explanations are also pinned, so that a change meant for one value of one capability
// leaves every other text byte for byte as it was.
TEST(ExplanationTexts, EveryWorkedExampleReadsAsASentence) {
  const data::IndexModel* model = data::data_find_model(data::data_model_index(), "linear_algebra");
  ASSERT_NE(model, nullptr);
  const std::map<std::string, std::string> golden = golden_explanations();
  std::size_t examples = 0;
  for (const data::IndexTopic& topic : model->topics)
    for (const auto& triple : topic.caps) {
      SCOPED_TRACE(triple[0]);
      const auto form = data::data_example_inputs(triple[0]);
      ASSERT_TRUE(form.has_value());
      const ComputeResult result = compute_recorded(*form);
      ASSERT_TRUE(result.solved) << result.answer.message;
      for (const std::string& fault : faults_of(result)) ADD_FAILURE() << fault;
      const auto pinned = golden.find(triple[0]);
      ASSERT_NE(pinned, golden.end());
      EXPECT_EQ(result.answer.explanation, pinned->second);
      ++examples;
    }
  EXPECT_EQ(examples, 89u);
}

// Inputs that reach the other values of the choice and boolean outputs, the empty results, a single
// stored nonzero, typed line breaks and whole numbers of seven and more digits; each form is the
// worked example with the rows named here retyped.
TEST(ExplanationTexts, EveryOutputValueReadsAsASentence) {
  struct Case {
    const char* name;
    const char* key;
    std::map<std::string, std::string> rows;
    const char* explanation_part;  // a piece the shown explanation must hold
    bool rounded_beside_fractions = false;  // whole values share a sentence with rounded ones
  };
  const Case cases[] = {
      {"independent vectors", "linear_independence", {{"vectors", "1 0; 0 1"}}, "is linearly independent"},
      {"dependent vectors", "linear_independence", {{"vectors", "1 2; 2 4"}}, "is linearly dependent"},
      {"a unique solution", "linear_system_classification", {{"A", "1 0; 0 1"}, {"b", "1, 2"}}, "has a unique solution"},
      {"infinitely many solutions", "linear_system_classification", {{"A", "1 1; 1 1"}, {"b", "1, 1"}},
       "has infinitely many solutions"},
      {"no solution", "linear_system_classification", {{"A", "1 1; 1 1"}, {"b", "1, 2"}}, "has no solution"},
      {"positive definite", "positive_definiteness", {{"A", "2 -1; -1 2"}}, "is positive definite"},
      {"not positive definite", "positive_definiteness", {{"A", "1 2; 2 1"}}, "is not positive definite"},
      {"a trivial null space", "null_space", {{"A", "1 0; 0 1"}}, "holds only the zero vector: the nullity is 0"},
      {"a zero column space", "column_space", {{"A", "0 0; 0 0"}}, "the dimension is 0 and the basis is the empty set"},
      {"the rref of a zero matrix", "rref", {{"A", "0 0; 0 0"}}, "no pivot columns"},
      {"CSR of a zero matrix", "csr_format", {{"A", "0 0; 0 0"}}, "stores no values"},
      {"CSC of a zero matrix", "csc_format", {{"A", "0 0; 0 0"}}, "stores no values"},
      {"CSR of one nonzero", "csr_format", {{"A", "0 1; 0 0"}}, "stores 1 nonzero:"},
      {"CSC of one nonzero", "csc_format", {{"A", "0 1; 0 0"}}, "stores 1 nonzero:"},
      {"a matrix typed over lines", "matrix_transpose", {{"A", "1 2 3\n4 5 6"}}, "[[1, 2, 3], [4, 5, 6]]"},
      {"vectors typed over lines", "parallelogram_area", {{"u", "3,\n0"}, {"v", "1\r\n2"}}, "spanned by [3, 0] and [1, 2]"},
      {"a seven-digit length", "vector_norm", {{"v", "1234567, 0"}}, "length is 1234567,"},
      {"a ten-digit determinant", "determinant", {{"A", "1234567 0; 0 4194"}}, "is 5177773998."},
      // Beside a 2-norm that rounds, the whole norms are rounded too, so none reads as larger.
      {"norms near 1e12", "matrix_norms",
       {{"A", "1e12 1 1 1; 1 1e12 1 1; 1 1 1e12 1; 1 1 1 1e12"}},
       "Frobenius 2e+12, 1-norm 1e+12, infinity-norm 1e+12 and 2-norm 1e+12.", true},
      {"a negative zero angle", "rotate_vector_2d", {{"angle", "-0.0"}}, "by -0 degrees"},
      {"starting points of the secant method", "secant_root", {{"x0", "-1"}, {"x1", "-2"}}, "from x0 -1 and x1 -2"},
      // A whole number that no double holds is explained as the double the computation used.
      {"a factor no double holds", "scalar_vector_multiplication", {{"k", "9007199254740993"}},
       "by the scalar 9.0072e+15."},
      {"an angle no double holds", "rotate_vector_2d", {{"angle", "9007199254740993"}}, "by 9.0072e+15 degrees"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<data::ComputeRequest> form = data::data_example_inputs(c.key);
    ASSERT_TRUE(form.has_value());
    for (data::FormInput& row : form->rows)
      if (const auto retyped = c.rows.find(row.symbol); retyped != c.rows.end()) row.value_text = retyped->second;
    const ComputeResult result = compute_recorded(*form);
    ASSERT_TRUE(result.solved) << result.answer.message;
    for (const std::string& fault : faults_of(result, c.rounded_beside_fractions)) ADD_FAILURE() << fault;
    ASSERT_TRUE(result.answer.explanation.has_value());
    EXPECT_NE(result.answer.explanation->find(c.explanation_part), std::string::npos) << *result.answer.explanation;
  }
}

}  // namespace
}  // namespace explanation_texts_test
}  // namespace qv::compute
