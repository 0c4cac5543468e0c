// coerce_input for the list types: vectors, matrices and edge lists, typed as text or sent as JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "coerce_input_cases.hpp"
#include "coerce_test_support.hpp"

namespace qv::coerce::test {
namespace coerce_lists_test {
namespace {

// Checks how coerce_input turns vectors, matrices and edge lists, typed as text or sent as JSON,
// into values or refusals. Most tests are tables: a row pairs a spec and an input with the wanted
// outcome, which is a value, a message through says, or shape() where the input does not have the
// form of the list at all, and run takes the whole table. The last test has no table of its own:
// it builds random texts and takes the wanted outcome from vector_by_entry and matrix_by_entry,
// slow readers that walk the text by code point and read each token with coerce_number. Many rows
// hold two faults at once, so they also fix which fault is reported first.
py::InputEdge edge(std::string u, std::string v) { return {std::move(u), std::move(v), std::nullopt}; }
// A weight is optional in an edge: the overload without one stores nullopt and not 0, so an
// expected list can tell a missing weight from a weight of zero.
py::InputEdge edge(std::string u, std::string v, double w) { return {std::move(u), std::move(v), w}; }

// A comma means different things by source. In typed text it separates, so "1,5" is the two
// entries 1 and 5; inside a JSON string the entry is already cut out, so "1,000" is the one number
// 1000. A JSON object gives its keys as entries and its values are ignored. Typed "5" is a vector
// of one entry, while the integer 5 is no list.
TEST_F(CoerceTest, VectorReadsTokensAndJsonLists) {
  const InputSpec v = spec("v", "vector");
  // Just one outer pair of brackets is taken off a vector text: "[[1, 2]]" becomes "[1, 2]", is
  // cut into "[1" and "2]", and the first of these is refused.
  const Case cases[] = {
      {"bracketed", v, text("[1, 2, 3]"), vec({1, 2, 3})},
      {"blanks", v, text("1 2 3"), vec({1, 2, 3})},
      {"commas_and_semicolons", v, text("1,2; 3"), vec({1, 2, 3})},
      {"json_numbers_and_strings", v, from_json(R"([1, "2", 3.0])"), vec({1, 2, 3})},
      {"empty_text_is_empty", v, text(""), vec({})},
      {"empty_brackets", v, text(" [] "), vec({})},
      {"comma_always_separates", v, text("1,5"), vec({1, 5})},
      {"no_break_space_separates", v, text("1\u00a02"), vec({1, 2})},
      {"minus_sign_u2212", v, text("\u22121.5 2"), vec({-1.5, 2})},
      {"one_number_text", v, text("5"), vec({5})},
      {"comma_inside_a_json_string_is_a_separator_of_thousands", v, from_json(R"(["1,000"])"), vec({1000})},
      {"object_keys", v, from_json(R"({"1": 0, "2.5": 1})"), vec({1, 2.5})},
      {"nested_text_keeps_a_bracket", v, text("[[1, 2]]"), says("v: '[1' is not a number")},
      {"first_fault_stops", v, text("1 x y"), says("v: 'x' is not a number")},
      {"json_true", v, from_json("[true]"), says("v: expected a number, got True")},
      {"json_null", v, from_json("[null]"), says("v: None is not a number")},
      {"json_nested_list", v, from_json("[[1]]"), says("v: [1] is not a number")},
      {"json_overflow_named", v, from_json("[1e400]"), says("v: 1e400 is larger than the largest number this program can represent (about 1.8e308)")},
      {"json_string_inf", v, from_json(R"(["inf"])"), says("v: 'inf' is not a finite number")},
      {"int_is_not_a_list", v, i64(5), shape()},
      {"float_is_not_a_list", v, f64(5.0), shape()},
      {"null_is_not_a_list", v, from_json("null"), shape()},
  };
  run(cases);
}

// A number written with a digit other than 0 whose float is 0 lies below the floats: refused by its
// input's name and its own text, however it is written; zeros written any way stay 0.
TEST_F(CoerceTest, ANumberBelowTheFloatsIsRefusedAndZerosStayZero) {
  const InputSpec v = spec("v", "vector");
  const InputSpec a = spec("A", "matrix");
  // Shared tail of the refusals. What stands before it shows the source: typed text and JSON
  // strings are quoted, as in '1e-400', while a bare JSON number is not.
  const std::string below = " is smaller than the smallest number this program can represent (about 5e-324)";
  // The smallest float above 0 is about 4.94e-324, so the rounding border is its half, about
  // 2.4703e-324. 2.47e-324 lies just under that and rounds to 0, hence refused; 2.5e-324 lies
  // above it and rounds up to 5e-324, hence accepted although it is not exact.
  const Case cases[] = {
      {"vector_text", v, text("1, 1e-400"), says("v: '1e-400'" + below)},
      {"vector_text_negative_mantissa", v, text("-2.5e-350"), says("v: '-2.5e-350'" + below)},
      {"vector_text_minus_sign", v, text("\u22123e-400"), says("v: '\u22123e-400'" + below)},
      // A long number is named by its head and its tail, not copied into the message.
      {"vector_digits_below", v, text("0." + std::string(400, '0') + "1"),
       says("v: '0." + std::string(21, '0') + "…" + std::string(14, '0') + "1'" + below)},
      {"nearer_zero_than_the_smallest_float", v, text("2.47e-324"), says("v: '2.47e-324'" + below)},
      {"a_tenth_of_the_smallest_float", v, text("1e-324"), says("v: '1e-324'" + below)},
      {"nearer_the_smallest_float_than_zero", v, text("2.5e-324, 3e-324"), vec({5e-324, 5e-324})},
      {"vector_json_number", v, from_json("[1, 1e-400]"), says("v: 1e-400" + below)},
      {"vector_json_string", v, from_json(R"(["1e-400"])"), says("v: '1e-400'" + below)},
      {"matrix_text", a, text("[[1e-400, 0], [0, 1]]"), says("A: '1e-400'" + below)},
      {"matrix_json", a, from_json("[[1e-400, 0], [0, 1]]"), says("A: 1e-400" + below)},
      {"zeros_stay_zero", v, text("0, 0.0, -0, 0e5, 0e-400, 0.000"), vec({0, 0, -0.0, 0, 0, 0})},
      {"json_zeros_stay_zero", v, from_json("[0, 0.0, -0, 0e5, 0e-400]"), vec({0, 0, -0.0, 0, 0})},
      {"subnormals_are_floats", v, text("1e-310, 5e-324"), vec({1e-310, 5e-324})},
  };
  run(cases);
}

// The declared bounds are checked once the entries have been read, so "x" with a minimum of 3 is
// refused as no number and not as too short. with_lengths takes the minimum first and then the
// maximum; {} leaves that side open. An empty text counts as 0 entries and still has to meet the
// minimum.
TEST_F(CoerceTest, VectorCountsAfterEveryEntryIsRead) {
  const Case cases[] = {
      {"under_min", with_lengths(spec("v", "vector"), 3, {}), text("1 2"), says("v: needs at least 3 entries, got 2")},
      {"over_max", with_lengths(spec("v", "vector"), {}, 2), from_json("[1, 2, 3]"), says("v: allows at most 2 entries, got 3")},
      {"within", with_lengths(spec("v", "vector"), 2, 2), text("1 2"), vec({1, 2})},
      {"empty_under_min", with_lengths(spec("v", "vector"), 1, {}), text(""), says("v: needs at least 1 entries, got 0")},
      {"number_fault_first", with_lengths(spec("v", "vector"), 3, {}), text("x"), says("v: 'x' is not a number")},
  };
  run(cases);
}

// Text rows may be cut by semicolons, line breaks or nested brackets, also mixed, and blank rows
// vanish. A JSON string standing as a row is read like a row of text: ["12", "34"] is a column of
// 12 and 34, not a square of digits. Unlike a vector, a matrix takes no JSON object, neither as
// the whole nor as a row.
TEST_F(CoerceTest, MatrixReadsRowsFromTextAndJson) {
  const InputSpec a = spec("A", "matrix");
  // One expected value for the many spellings, so that each of them has to give the same matrix.
  const Expected two_by_two = mat({{1, 2}, {3, 4}});
  const std::string rectangular = "A: expected a rectangular matrix (rows of equal length)";
  // A matrix without an entry has no unequal rows: its refusal says it is empty.
  const std::string empty = rectangular + ", got an empty matrix";
  // Three checks compete here and their order is fixed by rows with two faults. A JSON row that is
  // no list wins over a bad cell before it, as in [["x"], 3]; a bad cell wins over unequal row
  // lengths, as in "1 x; 3"; the rectangle is judged last.
  const Case cases[] = {
      {"nested_brackets", a, text("[[1, 2], [3, 4]]"), two_by_two},
      {"nested_brackets_tight", a, text("[[1,2],[3,4]]"), two_by_two},
      {"nested_brackets_without_comma", a, text("[[1 2] [3 4]]"), two_by_two},
      {"nested_brackets_over_lines", a, text("[[1, 2],\n [3, 4]]"), two_by_two},
      {"extra_outer_brackets", a, text(" [[[1, 2], [3, 4]]] "), two_by_two},
      {"semicolons", a, text("1 2; 3 4"), two_by_two},
      {"bracketed_rows_with_semicolons", a, text("[1, 2]; [3, 4]"), two_by_two},
      {"empty_rows_dropped", a, text("1 2;; 3 4; "), two_by_two},
      {"json_lists", a, from_json("[[1, 2], [3, 4]]"), two_by_two},
      {"semicolon_inside_nested_brackets", a, text("[[1 2; 3 4]]"), two_by_two},
      // One pair of brackets around semicolon rows, as the documented questions write matrices.
      {"one_bracket_pair_around_rows", a, text("[1 2; 3 4]"), two_by_two},
      {"one_bracket_pair_around_lines", a, text("[1, 2\n3, 4]"), two_by_two},
      {"one_bracket_pair_one_row", a, text("[1 2 3 4]"), mat({{1, 2, 3, 4}})},
      {"rows_on_lines", a, text("1 2\n3 4"), two_by_two},
      {"rows_on_crlf_lines", a, text("1, 2\r\n3, 4\r\n"), two_by_two},
      {"line_break_inside_a_nested_row", a, text("[[1, 2,\n3, 4]]"), two_by_two},
      {"bracketed_rows_on_lines", a, text("[1, 2]\n[3, 4]"), two_by_two},
      {"line_separator_u2028", a, text("1 2\u20283 4"), two_by_two},
      {"json_strings_are_row_texts", a, from_json(R"(["1 2", "3 4"])"), two_by_two},
      {"json_string_row_keeps_its_numbers_whole", a, from_json(R"(["12", "34"])"), mat({{12}, {34}})},
      {"json_string_row_in_brackets", a, from_json(R"(["[1, 2]", [3, 4]])"), two_by_two},
      {"json_object_is_no_matrix", a, from_json(R"({"12": 0, "34": 0})"), shape()},
      {"json_object_row_is_no_row", a, from_json(R"([{"1": 0, "2": 0}, [3, 4]])"), shape()},
      {"comma_inside_a_json_cell", a, from_json(R"([["1,5", 2], [3, 4]])"), says("A: '1,5' is not a number")},
      {"thousands_inside_a_json_cell", a, from_json(R"([["1,000", 2], [3, 4]])"), mat({{1000, 2}, {3, 4}})},
      {"one_text_row", a, text("1 2 3 4"), mat({{1, 2, 3, 4}})},
      {"ragged", a, text("1 2; 3"), says(rectangular)},
      {"ragged_nested", a, text("[[1,2],[3,4,5]]"), says(rectangular)},
      {"empty_text", a, text(""), says(empty)},
      {"only_separators", a, text(" ; ;"), says(empty)},
      {"empty_nested", a, text("[[]]"), says(empty)},
      {"json_empty", a, from_json("[]"), says(empty)},
      {"json_empty_first_row", a, from_json("[[], []]"), says(empty)},
      {"cell_fault", a, text("1 x; 3"), says("A: 'x' is not a number")},
      {"cell_fault_before_shape_of_rows", a, text("1 2; x"), says("A: 'x' is not a number")},
      {"json_cell_true", a, from_json("[[true]]"), says("A: expected a number, got True")},
      {"json_point_in_a_string_row", a, from_json(R"(["1.5"])"), mat({{1.5}})},
      {"json_empty_string_row", a, from_json(R"([""])"), says(empty)},
      {"json_row_not_a_list", a, from_json("[[1, 2], 3]"), shape()},
      {"json_row_null", a, from_json("[[1, 2], null]"), shape()},
      {"row_shape_wins_over_an_earlier_cell_fault", a, from_json(R"([["x"], 3])"), shape()},
      {"int_is_not_a_list", a, i64(5), shape()},
  };
  run(cases);
}

// Commas and semicolons cut the text into pieces, and each piece is either two names joined by a
// dash or words set apart by blanks, with an optional weight at the end. "A-B 4" is an edge from A
// to B of weight 4, but "A-B x" ends in no number and is read as an edge from the name "A-B" to
// "x". Repeated edges and loops are kept as they come.
TEST_F(CoerceTest, EdgesReadFromText) {
  const InputSpec g = spec("g", "edges");
  // The order of refusals matters: a later piece of the wrong form is reported before an earlier
  // bad weight, and a mix of weighted and unweighted edges before a count outside the bounds.
  const Case cases[] = {
      {"weighted_commas_and_semicolons", g, text("A-B 4, B-C 2; C-D 1"),
       edges({edge("A", "B", 4), edge("B", "C", 2), edge("C", "D", 1)})},
      {"en_dash_with_blanks", g, text("A \u2013 B"), edges({edge("A", "B")})},
      {"en_dash_tight_weighted", g, text("A\u2013B 3"), edges({edge("A", "B", 3)})},
      {"space_form", g, text("A B"), edges({edge("A", "B")})},
      {"space_form_weighted", g, text("A B 1e3"), edges({edge("A", "B", 1000)})},
      {"minus_sign_weight", g, text("A B \u22122"), edges({edge("A", "B", -2)})},
      {"hyphen_weight", g, text("A-B -2.5"), edges({edge("A", "B", -2.5)})},
      {"trailing_comma_adds_nothing", g, text("A-B, B-C,"), edges({edge("A", "B"), edge("B", "C")})},
      {"duplicates_and_loops_pass", g, text("A-A; A-A"), edges({edge("A", "A"), edge("A", "A")})},
      {"dashed_name_in_space_form", g, text("A-B x"), edges({edge("A-B", "x")})},
      {"empty_text_no_edges", g, text(""), edges({})},
      {"mixed_weights", g, text("A-B 4, B-C"), says("g: give a weight for every edge or for none")},
      {"two_dashes", g, text("A-B-C"), says("g: cannot read the edge 'A-B-C'; write 'A-B 4' or 'A B 4'")},
      {"four_words", g, text(" A B C D "), says("g: cannot read the edge 'A B C D'; write 'A-B 4' or 'A B 4'")},
      {"one_word", g, text("A, B-C"), says("g: cannot read the edge 'A'; write 'A-B 4' or 'A B 4'")},
      {"weight_with_two_points", g, text("A B 1.2.3"), says("g: '1.2.3' is not a number")},
      {"every_piece_read_before_weights", g, text("A B 1.2.3, A-B-C"),
       says("g: cannot read the edge 'A-B-C'; write 'A-B 4' or 'A B 4'")},
      {"under_min", with_lengths(g, 2, {}), text("A-B"), says("g: needs at least 2 entries, got 1")},
      {"over_max", with_lengths(g, {}, 1), text("A-B, B-C"), says("g: allows at most 1 entries, got 2")},
      {"weights_checked_before_counts", with_lengths(g, {}, 1), text("A-B 1, B-C"),
       says("g: give a weight for every edge or for none")},
  };
  run(cases);
}

// The entry limit is counted before any entry is read: an oversized matrix of text that is no
// number is refused for its size, not for its first cell.
TEST_F(CoerceTest, MatrixEntriesAreCountedBeforeTheyAreRead) {
  const InputSpec a = spec("A", "matrix");
  const std::size_t most = kMatrixEntriesMax;
  // Builds the large inputs. The final length is known, so one reserve spares the string from
  // growing again and again over 250001 appends.
  auto repeated = [](std::string_view piece, std::size_t n) {
    std::string text;
    text.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) text += piece;
    return text;
  };
  // Writes a matrix of ones as JSON text. For 2 rows of 3 columns the row starts as "[1,1,1," and
  // ends as "[1,1,1]", and the outer list is closed the same way. Both counts must be at least 1:
  // with 0 there is no trailing comma, and the opening bracket would be overwritten.
  auto json_rows = [&](std::size_t rows, std::size_t columns) {
    std::string row = "[" + repeated("1,", columns);
    // Turns the trailing comma into the closing bracket, since JSON allows no comma before it.
    row.back() = ']';
    std::string text = "[" + repeated(row + ",", rows);
    text.back() = ']';
    return from_json(text);
  };
  // The numbers are written out and not made from the constant, so a changed limit shows up here
  // as a failing message.
  const std::string too_many = "A: allows at most 250000 entries, got 250001";
  // The sizes sit on both sides of the limit: 500 by 500 is exactly 250000 entries and passes. The
  // count runs over all rows together, so 250001 rows of a single "x" are too many, and a JSON
  // string of 250000 tokens plus the row "2" makes 250001 although the list has two items. A row
  // that is no list is still reported ahead of the size.
  const Case cases[] = {
      {"largest_text_row", a, text(repeated("7 ", most)), mat({std::vector<double>(most, 7.0)})},
      {"one_more_text_entry", a, text(repeated("7 ", most + 1)), says(too_many)},
      {"one_more_across_text_rows", a, text(repeated("x;", most + 1)), says(too_many)},
      {"largest_json_square", a, json_rows(500, 500), mat(std::vector(500, std::vector<double>(500, 1.0)))},
      {"one_more_json_entry", a, json_rows(1, most + 1), says(too_many)},
      {"json_string_rows_counted_by_token", a, from_json("[\"" + repeated("1 ", most) + "\", \"2\"]"), says(too_many)},
      {"shape_before_size", a, from_json("[" + repeated("[1],", most + 1) + "3]"), shape()},
  };
  run(cases);
}

// A vector takes the matrices' entry limit, counted on the text or the JSON list before any entry
// is read: past it an entry that is no number is not looked at, and a declared maximum below the
// limit is the bound named.
TEST_F(CoerceTest, VectorEntriesAreCountedBeforeTheyAreRead) {
  const InputSpec v = spec("v", "vector");
  const std::size_t most = kVectorEntriesMax;
  // The cases below are sized by the vector limit and expect the same 250000 in their message;
  // should the two limits part, the test stops here before building them.
  ASSERT_EQ(most, kMatrixEntriesMax);
  auto repeated = [](std::string_view piece, std::size_t n) {
    std::string text;
    text.reserve(piece.size() * n);
    for (std::size_t i = 0; i < n; ++i) text += piece;
    return text;
  };
  // Repeats one item as a JSON list, closing it by overwriting the last comma: "true" twice gives
  // [true,true]. The count must be at least 1, or the opening bracket would be lost.
  auto json_list = [&](std::string_view item, std::size_t n) {
    std::string list = "[" + repeated(std::string(item) + ",", n);
    list.back() = ']';
    return from_json(list);
  };
  const std::string too_many = "v: allows at most 250000 entries, got 250001";
  // The last two rows differ by a single entry. With 250001 nulls the early count refuses the list
  // and names the declared maximum of 1000; with 250000 the early count lets it pass, and the
  // first null is refused before the maximum of 1000 comes into play. A declared maximum alone
  // therefore does not bring the early refusal.
  const Case cases[] = {
      {"largest_text", v, text(repeated("7 ", most)), vec(std::vector<double>(most, 7.0))},
      {"one_more_text_entry", v, text(repeated("7 ", most + 1)), says(too_many)},
      {"text_counted_before_read", v, text("x " + repeated("7,", most)), says(too_many)},
      {"largest_json_list", v, json_list("1", most), vec(std::vector<double>(most, 1.0))},
      {"one_more_json_entry", v, json_list("1", most + 1), says(too_many)},
      {"json_counted_before_read", v, json_list("true", most + 1), says(too_many)},
      {"declared_maximum_named", with_lengths(v, {}, 1000), json_list("null", most + 1),
       says("v: allows at most 1000 entries, got 250001")},
      {"within_the_limit_entries_first", with_lengths(v, {}, 1000), json_list("null", most), says("v: None is not a number")},
  };
  run(cases);
}

// A string row is taken character by character: "AB" is an edge from A to B, "AB3" adds the weight
// 3, and "ABCD" has four items and is refused. Numbers serve as node names by their text, and
// names are trimmed, so a blank one counts as missing; the refusal still shows the row untrimmed.
TEST_F(CoerceTest, EdgesReadFromJson) {
  const InputSpec g = spec("g", "edges");
  // Row forms are checked over the whole list first: in [["A"], null] the null decides the
  // outcome, although the one-item row before it is at fault too.
  const Case cases[] = {
      {"weighted_rows", g, from_json(R"([["A", "B", 2], ["B", "C", 3]])"), edges({edge("A", "B", 2), edge("B", "C", 3)})},
      {"two_character_strings", g, from_json(R"(["AB", "BC"])"), edges({edge("A", "B"), edge("B", "C")})},
      {"numbers_as_node_names", g, from_json("[[1, 2.5]]"), edges({edge("1", "2.5")})},
      {"node_names_trimmed", g, from_json(R"([[" A ", "B"]])"), edges({edge("A", "B")})},
      {"numeric_string_weight", g, from_json(R"([["A", "B", "1,500"]])"), edges({edge("A", "B", 1500)})},
      {"comma_weight_is_not_a_number", g, from_json(R"([["A", "B", "1,5"]])"), says("g: '1,5' is not a number")},
      {"one_item_row", g, from_json(R"([["A"]])"), says("g: each edge is (u, v) or (u, v, weight); got ['A']")},
      {"four_item_row", g, from_json(R"([["A", "B", 1], ["A", "B", 2, 3]])"),
       says("g: each edge is (u, v) or (u, v, weight); got ['A', 'B', 2, 3]")},
      {"four_character_string", g, from_json(R"(["ABCD"])"),
       says("g: each edge is (u, v) or (u, v, weight); got ['A', 'B', 'C', 'D']")},
      {"third_character_is_a_weight", g, from_json(R"(["AB3", "BCx"])"), says("g: 'x' is not a number")},
      {"blank_node", g, from_json(R"([[" ", "B"]])"), says("g: an edge needs two node names; got [' ', 'B']")},
      {"weight_true", g, from_json(R"([["A", "B", true]])"), says("g: expected a number, got True")},
      {"weight_list", g, from_json(R"([["A", "B", [1]]])"), says("g: [1] is not a number")},
      {"mixed_weights", g, from_json(R"([["A", "B", 1], ["B", "C"]])"), says("g: give a weight for every edge or for none")},
      {"row_not_a_list", g, from_json(R"([["A", "B"], 5])"), shape()},
      {"row_shape_wins_over_an_earlier_row_fault", g, from_json(R"([["A"], null])"), shape()},
      {"int_is_not_a_list", g, i64(5), shape()},
      {"json_true_is_not_a_list", g, from_json("true"), shape()},
  };
  run(cases);
}


// The rows of an unbracketed matrix text as the definition cuts them, one code point after another:
// at ";" and the line breaks (LF, VT, FF, CR, NEL, U+2028, U+2029), blank rows dropped.
std::vector<std::string_view> rows_by_code_point(std::string_view text) {
  // LF, VT, FF and CR are neighbours, 0x0A to 0x0D, so one range covers the four. CR LF counts as
  // two breaks; the empty row between them is dropped by keep.
  auto is_break = [](char32_t c) {
    return c == ';' || (c >= '\n' && c <= '\r') || c == 0x85 || c == 0x2028 || c == 0x2029;
  };
  // The rows are views into the caller's text, which has to outlive them.
  std::vector<std::string_view> rows;
  auto keep = [&](std::string_view row) {
    // Trimming serves only this test; the row is stored with its blanks. A row of a lone comma is
    // not blank, so it is kept and later yields a row without entries.
    if (!unicode::unicode_trim_white_space(row).empty()) rows.push_back(row);
  };
  text = unicode::unicode_trim_white_space(text);
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    // Ill-formed bytes get here too, and the loop ends only because each decoded length is at
    // least 1.
    const unicode::CodePoint c = unicode::unicode_decode(text.substr(i));
    if (is_break(c.value)) {
      keep(text.substr(start, i - start));
      // A separator takes one to three bytes, such as ";" with one, U+0085 with two and U+2028
      // with three, so the next row starts after the decoded length and not at i + 1.
      start = i + c.length;
    }
    i += c.length;
  }
  // The last row has no separator behind it: for "1 2;3 4" the loop keeps "1 2" and this call
  // keeps "3 4".
  keep(text.substr(start));
  return rows;
}

// What the readers give when every entry is read on its own by coerce_number: the first refusal in
// reading order, else the vector, or the matrix when its rows are of one length.
Expected vector_by_entry(std::string_view text) {
  std::vector<double> v;
  for (std::string_view token : tokens_by_code_point(text)) {
    // Index 1 is the text alternative of InputValue. The name "v" has to match the spec in the
    // random test, because the refusals carry it.
    const auto x = coerce_number(InputValue(std::in_place_index<1>, std::string(token)), "v");
    if (!x) return says(x.error());
    v.push_back(*x);
  }
  return vec(std::move(v));
}

// Cells are read row by row, and the first bad one returns at once, before row lengths are looked
// at; this is the order the matrix tables above expect. Brackets get no treatment, which suffices
// because the random texts contain none.
Expected matrix_by_entry(std::string_view text) {
  std::vector<std::vector<double>> m;
  for (std::string_view row : rows_by_code_point(text)) {
    // The reference stays valid while the row is filled, since m grows again only at the next row.
    std::vector<double>& cells = m.emplace_back();
    for (std::string_view token : tokens_by_code_point(row)) {
      const auto x = coerce_number(InputValue(std::in_place_index<1>, std::string(token)), "A");
      if (!x) return says(x.error());
      cells.push_back(*x);
    }
  }
  // Must come before the length check: rows that are all empty have equal lengths and would pass
  // as a matrix. all_of is also true when there are no rows, so an empty text ends here.
  if (std::ranges::all_of(m, [](const auto& r) { return r.empty(); }))
    return says("A: expected a rectangular matrix (rows of equal length), got an empty matrix");
  if (std::ranges::any_of(m, [&](const auto& r) { return r.size() != m.front().size(); }))
    return says("A: expected a rectangular matrix (rows of equal length)");
  return mat(std::move(m));
}

// The list readers cut rows and entries a word at a time and read plain decimals without the
// general reading: on random texts of numbers of many shapes, separators of one to three bytes,
// ill-formed bytes and entries that are no number, they give what cutting code point by code point
// and reading each entry with coerce_number gives, refusals included.
TEST_F(CoerceTest, ListTextsReadAsTheirEntriesOneByOne) {
  // Pieces are joined without a gap, so they also form new entries: "7" and "1.5" give 71.5, while
  // "1.5" twice gives "1.51.5", which is no number. "1,000" is cut into 1 and 000 here, as in any
  // typed list. 9007199254740993 is 2^53 + 1, which no double holds exactly, so it tests the
  // rounding. Adding a bracket to the pieces would need bracket handling in matrix_by_entry first.
  const std::vector<std::string> pieces = {
      "1.5", "-2", "123456789012345", "-9.87654321098765", "0.25e3", "7", "+.5", "9007199254740993", "1,000",
      "00000000000000000000001.5", "\u22123", "x", "1.2.3", " ", " ", " ", ", ", ",", ";", "\t", "\n", "\r\n", "\v",
      "\f", "\u0085", "\u2028", "\u2029", "\u00a0", "\u3000", "\u00ac", "\xC2"};
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937_64 generator(12u);
  for (int trial = 0; trial < 5000; ++trial) {
    std::string text;
    // From 0 to 29 pieces, far below the entry limit, which the slow readers do not apply. No
    // pieces at all gives an empty text: an empty vector, but a refused matrix.
    const int count = static_cast<int>(generator() % 30);
    for (int k = 0; k < count; ++k) text += pieces[generator() % pieces.size()];
    // The same text is read as a vector and as a matrix, so a line break is a plain blank in one
    // reading and the end of a row in the other.
    const Case cases[] = {{"vector", spec("v", "vector"), InputValue(std::in_place_index<1>, text), vector_by_entry(text)},
                          {"matrix", spec("A", "matrix"), InputValue(std::in_place_index<1>, text), matrix_by_entry(text)}};
    for (const Case& c : cases) {
      const CoerceResult got = coerce_input(c.spec, c.value);
      // Stops at the first mismatch and prints the text in escaped form, as blanks, line breaks
      // and broken bytes would be hard to see otherwise.
      ASSERT_TRUE(matches(got, c.want)) << c.name << " " << testing::PrintToString(text) << "\n  got:  " << describe(got)
                                        << "\n  want: " << describe(c.want);
    }
  }
}

}  // namespace
}  // namespace coerce_lists_test
}  // namespace qv::coerce::test
