// Hostile input: texts of a million characters, brackets nested 100,000 deep, empty rows, numbers
// beyond the float range, huge integers, bytes that are not UTF-8. Each gives a typed value or a
// refusal meant for a person; none crashes or hangs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "coerce_test_support.hpp"

namespace qv::coerce::test {
namespace bad_input_test {
namespace {

// Pushes hostile values through coerce_input in two ways. The first test compares each result with
// an exact value or message. The second runs a list of values against eight type names and asks
// broken_promise only whether the result keeps the general rules, so a new value needs no expected
// answer there. The helpers build the big inputs: repeat makes long texts and nested_json makes
// deep lists, with kMillion and kDeep as their usual sizes. Failure output is cut with substr,
// since a message may quote a whole input of a million characters.
constexpr std::size_t kMillion = 1'000'000;
constexpr std::size_t kDeep = 100'000;

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  // One allocation for the final size, so that the loop does not regrow a text of a million bytes.
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A JSON list nested `depth` deep around `inner`, built by moves: copying would recurse.
InputValue nested_json(std::size_t depth, json::JsonValue inner) {
  json::JsonValue v = std::move(inner);
  for (std::size_t i = 0; i < depth; ++i) {
    std::vector<json::JsonValue> items;
    // An initializer list would copy its element, so the vector is filled by push_back from a
    // moved value. The moved-from v gets its new value on the next line.
    items.push_back(std::move(v));
    v = json::JsonValue::array(std::move(items));
  }
  // The alternative is chosen by position, so the JSON value must stay first in InputValue.
  return InputValue(std::in_place_index<0>, std::move(v));
}

struct Case {
  const char* name;
  std::string_view type;
  InputValue value;
  Expected want;
};

TEST_F(CoerceTest, HostileInputGivesAnAnswerOrAMessage) {
  const std::string million_x = repeat("x", kMillion);
  const std::string open_brackets = repeat("[", kDeep);
  const std::string deep_one = open_brackets + "1" + repeat("]", kDeep);
  // 400 digits are too many for a 64-bit integer, which has at most 19, and for a double, which
  // ends near 1.8e308.
  const std::string huge_digits = repeat("9", 400);
  const std::string one_then_400_zeros = "1" + repeat("0", 400);
  // Two levels fewer than the input, because the matrix reader takes off the outer list and the
  // row before it quotes the entry. The vector and edge readers take off one level, so their rows
  // put one pair of brackets back around this text.
  const std::string deep_json_repr = repeat("[", kDeep - 2) + "1" + repeat("]", kDeep - 2);
  // A matrix without an entry has no unequal rows; its refusal says it is empty.
  const std::string empty_matrix = "s: expected a rectangular matrix (rows of equal length), got an empty matrix";
  // Some sizes follow from the pieces: "1 " repeated 500,000 times gives as many entries, twice
  // the limit of 250,000, and "A-B 1, " has 7 characters, so a million characters hold 142,857
  // edges. Balanced brackets in text collapse to the matrix with the single entry 1, while the
  // same depth in JSON is refused. The 30-digit JSON integer is accepted by the vector reader and
  // rounded to the nearest double.
  const Case cases[] = {
      {"vector_million_letters", "vector", text(million_x), says("s: '" + million_x + "' is not a number")},
      {"vector_million_entries", "vector", text(repeat("1 ", kMillion / 2)), says("s: allows at most 250000 entries, got 500000")},
      {"vector_unclosed_brackets", "vector", text(open_brackets), says("s: '" + open_brackets + "' is not a number")},
      {"vector_deep_json", "vector", nested_json(kDeep, parse("1")), says("s: [" + deep_json_repr + "] is not a number")},
      {"matrix_unclosed_brackets", "matrix", text(open_brackets), says(empty_matrix)},
      {"matrix_balanced_deep_brackets", "matrix", text(deep_one), mat({{1}})},
      {"matrix_deep_json", "matrix", nested_json(kDeep, parse("1")), says("s: " + deep_json_repr + " is not a number")},
      {"matrix_empty_rows_only", "matrix", text(";;;"), says(empty_matrix)},
      {"matrix_json_empty_rows", "matrix", from_json("[[], []]"), says(empty_matrix)},
      {"matrix_empty_text", "matrix", text(""), says(empty_matrix)},
      {"matrix_json_no_rows", "matrix", from_json("[]"), says(empty_matrix)},
      {"matrix_one_empty_row_of_two", "matrix", from_json("[[1, 2], []]"), says("s: expected a rectangular matrix (rows of equal length)")},
      {"edges_unclosed_brackets", "edges", text(open_brackets),
       says("s: cannot read the edge '" + open_brackets + "'; write 'A-B 4' or 'A B 4'")},
      {"edges_million_letters", "edges", text(million_x),
       says("s: cannot read the edge '" + million_x + "'; write 'A-B 4' or 'A B 4'")},
      {"edges_many_pieces", "edges", text(repeat("A-B 1, ", kMillion / 7)),
       edges(std::vector<py::InputEdge>(kMillion / 7, py::InputEdge{"A", "B", 1.0}))},
      {"edges_deep_json", "edges", nested_json(kDeep, parse("1")),
       says("s: each edge is (u, v) or (u, v, weight); got [" + deep_json_repr + "]")},
      {"edges_only_separators", "edges", text(", ;,"), edges({})},
      {"edges_weight_nan_over_one", "edges", text("A B nan/1"),
       says("s: cannot read the edge 'A B nan/1'; write 'A-B 4' or 'A B 4'")},
      {"edges_not_utf8", "edges", text("A\xff-B"), shape()},
      {"integer_million_digits", "integer", text(repeat("9", kMillion)),
       says("s: expected a whole number written exactly, got '" + repeat("9", kMillion) + "'")},
      {"integer_huge_text", "integer", text(huge_digits), says("s: expected a whole number written exactly, got '" + huge_digits + "'")},
      {"integer_text_1e400", "integer", text("1e400"), says("s: '1e400' is larger than the largest number this program can represent (about 1.8e308)")},
      {"integer_json_1e400", "integer", from_json("1e400"), says("s: nan is not a finite number")},
      {"integer_nan_over_one", "integer", text("nan/1"), says("s: 'nan/1' is not a number")},
      {"vector_text_1e400", "vector", text("1 1e400"), says("s: '1e400' is larger than the largest number this program can represent (about 1.8e308)")},
      {"vector_digits_past_the_range", "vector", text(one_then_400_zeros), says("s: " + named_input("'" + one_then_400_zeros + "'") + " is larger than the largest number this program can represent (about 1.8e308)")},
      {"vector_json_huge_integer", "vector", from_json("[123456789012345678901234567890]"), vec({1.2345678901234568e29})},
      {"vector_nan_over_one", "vector", text("nan/1"), says("s: 'nan/1' is not a number")},
      {"vector_nul_byte", "vector", text(std::string("1\0", 2)), says(R"(s: '1\x00' is not a number)")},
      {"vector_not_utf8", "vector", text("\xff"), says("s: '\xff' is not a number")},
      {"boolean_million_letters", "boolean", text(million_x), says("s: expected true or false, got '" + million_x + "'")},
      {"text_million_letters_over_max", "text", text(million_x), says("s: allows at most 10 entries, got 1000000")},
      {"choice_deep_json", "choice", nested_json(3, parse("null")), says("s: one of a, b; got [[[None]]]")},
  };
  // The spec refers to these strings through a span, so the vector is declared outside the loop
  // and outlives each spec.
  const std::vector<std::string> choices{"a", "b"};
  for (const auto& c : cases) {
    InputSpec s = spec("s", c.type);
    s.choices = choices;
    // Set for the text row alone. max_length also limits the entries of a vector, so a general
    // limit of 10 could change the answer expected from vector_million_entries.
    if (c.type == "text") s.max_length = 10;
    const CoerceResult got = coerce_input(s, c.value);
    EXPECT_TRUE(matches(got, c.want)) << c.name << "\n  got:  " << describe(got).substr(0, 300)
                                      << "\n  want: " << describe(c.want).substr(0, 300);
  }
}

// What every result promises, whatever the input: a message headed by the symbol and without a
// final period, or a typed value that keeps its type's invariants.
std::string broken_promise(const CoerceResult& got) {
  // True for an empty list, so a vector without entries passes.
  auto all_finite = [](const std::vector<double>& xs) { return std::ranges::all_of(xs, [](double x) { return std::isfinite(x); }); };
  if (!got) {
    // A refusal may come without a message, so the pointer-like value is tested before it is read.
    // The prefix "s: " matches the symbol given to spec by the caller; another symbol there would
    // make each message look badly formed.
    const auto& m = got.error().message;
    if (m && (!m->starts_with("s: ") || m->ends_with("."))) return "badly formed message";
    return "";
  }
  // The kind selects the branch and std::get then reads by index, so the numbers 4, 5 and 6 must
  // agree with the order of alternatives in the typed value. A mismatch throws.
  switch (py::typed_input_kind(*got)) {
    case py::TypedInputKind::Float: return "coercion never makes a Float";
    case py::TypedInputKind::Vector: return all_finite(std::get<4>(*got)) ? "" : "vector entry not finite";
    case py::TypedInputKind::Matrix: {
      const auto& m = std::get<5>(*got);
      // Tested first because front() on an empty matrix is undefined, and the loop below measures
      // each row against the first one.
      if (m.empty() || m.front().empty()) return "empty matrix";
      for (const auto& row : m)
        if (row.size() != m.front().size() || !all_finite(row)) return "ragged or not finite";
      return "";
    }
    case py::TypedInputKind::Edges: {
      const auto& es = std::get<6>(*got);
      for (const auto& e : es) {
        if (e.u.empty() || e.v.empty()) return "empty node name";
        // Either each edge has a weight or none has. front() is valid here since the body runs
        // only if the list has an edge; an empty edge list passes.
        if (e.weight.has_value() != es.front().weight.has_value()) return "weights mixed";
        if (e.weight && !std::isfinite(*e.weight)) return "weight not finite";
      }
      return "";
    }
    // The remaining kinds have no rule to check here.
    default: return "";
  }
}

TEST_F(CoerceTest, EveryTypeKeepsItsPromisesOnHostileInput) {
  // "number" is not a type that coerce_input reads, so it tests that this refusal is well formed
  // too.
  const std::string_view types[] = {"text", "choice", "integer", "boolean", "vector", "matrix", "edges", "number"};
  std::vector<InputValue> values;
  // Blanks, lone separators, unbalanced brackets, bare dashes and numbers at the edges of their
  // ranges: 1e400 is too large for a double, 1e-400 too small, and the two 19-digit integers lie
  // one past either end of the 64-bit range.
  for (std::string_view t : {"", " ", ";", ",", "[[", "]]", "[]]", "[[1,2],", "[[1, 2], [3]]", "1e400", "-1e400", "nan",
                             "nan/1", "\u2212", "1,,", "_", "A-", "-", "\u2013", "A B \u2212", "A B 1e999", "1e-400",
                             "9223372036854775808", "-9223372036854775809", "\u00a0", "\xff\xfe"})
    values.push_back(text(t));
  // A NUL byte needs an explicit length; as a plain literal in the list above, the view would end
  // before it and repeat the empty text.
  values.push_back(text(std::string("\0", 1)));
  values.push_back(text(repeat("x", kMillion)));
  values.push_back(text(repeat("[", kDeep)));
  values.push_back(text(repeat("9", 5000)));
  // 100,000 short pieces, which tests width where the line with open brackets tests depth.
  values.push_back(text(repeat("1;", kDeep)));
  values.push_back(nested_json(kDeep, parse("null")));
  for (std::string_view j : {"{}", "[]", "[[]]", "[null]", "[[[]]]", "[{}]", R"([""])", R"(["", ""])", "[1e400]",
                             R"([["A", "B", 1e400]])", "[[1, 2], [1e400, 3]]", "true", "null", "1e400", "-0"})
    values.push_back(raw_json(j));
  // Doubles handed over directly skip the parsing of text, so NaN, the infinities and negative
  // zero reach the readers as they are.
  for (double x : {std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300, -0.0}) values.push_back(f64(x));
  for (std::int64_t n : {INT64_MIN, INT64_MAX, std::int64_t{0}}) values.push_back(i64(n));
  const std::vector<std::string> choices{"a", "b"};
  for (std::string_view type : types) {
    InputSpec s = spec("s", type);
    s.choices = choices;
    const CoerceLimit one{1.0, "1"};
    // The lower bound is set for each type, including those that have no use for a number.
    s.min = one;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const CoerceResult got = coerce_input(s, values[i]);
      // The position in the list is printed because several values are blank, unprintable or too
      // long to recognise.
      EXPECT_EQ(broken_promise(got), "") << type << " value #" << i << ": " << describe(got).substr(0, 200);
    }
  }
}

}  // namespace
}  // namespace bad_input_test
}  // namespace qv::coerce::test
