// The readers that the list types share: coerce_number, coerce_json_row, split_number_tokens.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "coerce/coerce_internal.hpp"
#include "coerce_test_support.hpp"
#include "num/parse_float.hpp"

namespace qv::coerce::test {
namespace coerce_number_test {
namespace {

struct NumberCase {
  const char* name;
  InputValue value;
  std::expected<double, std::string> want;
};

std::unexpected<std::string> fails(std::string message) { return std::unexpected(std::move(message)); }

TEST_F(CoerceTest, CoerceNumberReadsOneFiniteNumber) {
  const NumberCase cases[] = {
      {"int", i64(-7), -7.0},
      {"float", f64(0.25), 0.25},
      {"text", text(" 2.5e1 "), 25.0},
      {"text_minus_sign", text("\u22123"), -3.0},
      {"text_thousands", text("1,234.5"), 1234.5},
      {"text_thousands_groups", text(" -12,345,678.25e-2 "), -123456.7825},
      {"text_comma_as_a_decimal_point", text("1,5"), fails("x: '1,5' is not a number")},
      {"text_comma_group_of_four", text("1,0000"), fails("x: '1,0000' is not a number")},
      {"text_comma_group_of_two", text("12,34"), fails("x: '12,34' is not a number")},
      {"text_comma_lead_of_four", text("1234,567"), fails("x: '1234,567' is not a number")},
      {"text_comma_in_the_fraction", text("1.500,5"), fails("x: '1.500,5' is not a number")},
      {"text_leading_zero_group", text("0,500.5"), 500.5},
      {"text_comma_then_underscore", text("1,000_0"), fails("x: '1,000_0' is not a number")},
      {"json_string_comma_as_a_decimal_point", raw_json(R"("6,4")"), fails("x: '6,4' is not a number")},
      {"text_underscore_between_digits", text("1_000"), 1000.0},
      {"json_string", raw_json(R"("\u22120.5")"), -0.5},
      {"json_number_text", raw_json("1e-3"), 0.001},
      {"text_fraction_is_not_a_number", text("3/4"), fails("x: '3/4' is not a number")},
      {"text_empty", text(""), fails("x: '' is not a number")},
      {"text_leading_underscore", text("_1"), fails("x: '_1' is not a number")},
      {"text_infinity", text("-Infinity"), fails("x: '-Infinity' is not a finite number")},
      {"text_nan", text("NaN"), fails("x: 'NaN' is not a finite number")},
      {"text_overflow", text("1e400"), fails("x: '1e400' is larger than the largest number this program can represent (about 1.8e308)")},
      {"float_infinity", f64(INFINITY), fails("x: inf is not a finite number")},
      {"json_number_overflow", raw_json("1e400"), fails("x: 1e400 is larger than the largest number this program can represent (about 1.8e308)")},
      {"json_true", raw_json("true"), fails("x: expected a number, got True")},
      {"json_null", raw_json("null"), fails("x: None is not a number")},
      {"json_object", raw_json(R"({"a": 1})"), fails("x: {'a': 1} is not a number")},
  };
  for (const auto& c : cases) EXPECT_EQ(coerce_number(c.value, "x"), c.want) << c.name;
}

// Plain decimals, the entries users type most, read as the full float syntax reads them, bit for
// bit: every digit count and place around the word-sized shortcut's edges (2^53, 22 places), signs,
// zeros and leading zeros, and the shapes it must leave to the full reading.
TEST_F(CoerceTest, CoerceNumberReadsPlainDecimalsAsTheFloatSyntaxDoes) {
  std::vector<std::string> texts = {"0", "-0", "+0.0", "-0.000", "007.50", "5.", ".5", "+.5", "-.25",
                                    "9007199254740992", "9007199254740993", "900719925474099.3", "0.9007199254740993",
                                    "1.2345678901234567890", "0.0000000000000000000001", "0.00000000000000000000001",
                                    "123456789012345.678", "1.23456789012345", "-9.87654321098765"};
  std::mt19937_64 generator(29u);
  for (int trial = 0; trial < 20000; ++trial) {
    std::string text = generator() % 3 == 0 ? "-" : "";
    const int whole = static_cast<int>(generator() % 18);
    const int places = static_cast<int>(generator() % 25);
    for (int k = 0; k < whole; ++k) text += static_cast<char>('0' + generator() % 10);
    if (places > 0 || generator() % 2 == 0) text += '.';
    for (int k = 0; k < places; ++k) text += static_cast<char>('0' + generator() % 10);
    texts.push_back(text);
  }
  for (const std::string& t : texts) {
    const std::optional<double> want = num::coerce_parse_float(t);
    const auto got = coerce_number(text(t), "x");
    if (!want) {
      EXPECT_FALSE(got.has_value()) << t;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << t;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*want)) << t;
  }
}

// JSON number texts, with and without fraction and exponent, read as the float syntax reads them,
// bit for bit; the plain ones take the word-sized shortcut.
TEST_F(CoerceTest, JsonNumberTextsReadAsTheFloatSyntaxDoes) {
  std::vector<std::string> texts = {"0", "-0", "0.0", "-0.000", "9007199254740992", "9007199254740993",
                                    "123456789012345678901234567890", "1e400", "-1e-400", "2.5E+3"};
  std::mt19937_64 generator(30u);
  for (int trial = 0; trial < 20000; ++trial) {
    std::string text = generator() % 2 == 0 ? "-" : "";
    const int whole = 1 + static_cast<int>(generator() % 20);
    text += static_cast<char>('1' + generator() % 9);
    for (int k = 1; k < whole; ++k) text += static_cast<char>('0' + generator() % 10);
    if (generator() % 4 == 0) text = text.starts_with('-') ? "-0" : "0";
    if (const int places = static_cast<int>(generator() % 24); places > 0) {
      text += '.';
      for (int k = 0; k < places; ++k) text += static_cast<char>('0' + generator() % 10);
    }
    if (generator() % 5 == 0) text += "e" + std::to_string(static_cast<int>(generator() % 60) - 30);
    texts.push_back(text);
  }
  for (const std::string& t : texts) {
    const std::optional<double> want = num::coerce_parse_float(t);
    ASSERT_TRUE(want.has_value()) << t;
    const std::optional<double> got = json_number_finite(t);
    if (!std::isfinite(*want)) {
      EXPECT_FALSE(got.has_value()) << t;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << t;
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*got), std::bit_cast<std::uint64_t>(*want)) << t;
  }
}

TEST_F(CoerceTest, CoerceJsonRowTypesListItemsAndTakesObjectKeys) {
  const InputValue list = raw_json(R"([1, 2.5, "a", null, true, [1], 9223372036854775808, 1e400])");
  auto row = coerce_json_row(list);
  ASSERT_TRUE(row.has_value());
  ASSERT_EQ(row->size(), 8u);
  const auto& items = std::get<0>(list).items();
  EXPECT_EQ((*row)[0], RowItem(std::in_place_index<2>, 1));
  EXPECT_EQ((*row)[1], RowItem(std::in_place_index<3>, 2.5));
  EXPECT_EQ((*row)[2], RowItem(std::in_place_index<1>, "a"));
  EXPECT_EQ((*row)[3], RowItem(std::in_place_index<0>, &items[3])) << "null stays Json, borrowed";
  EXPECT_EQ((*row)[4], RowItem(std::in_place_index<0>, &items[4]));
  EXPECT_EQ((*row)[5], RowItem(std::in_place_index<0>, &items[5]));
  EXPECT_EQ((*row)[6], RowItem(std::in_place_index<3>, 9223372036854775808.0));
  // Past the largest float: kept as JSON, for its reading to refuse it by its own text.
  EXPECT_EQ((*row)[7], RowItem(std::in_place_index<0>, &items[7]));

  auto keys = coerce_json_row(raw_json(R"({"b": 1, "a": 2})"));
  ASSERT_TRUE(keys.has_value());
  EXPECT_EQ(*keys, (std::vector<RowItem>{RowItem(std::in_place_index<1>, "b"), RowItem(std::in_place_index<1>, "a")}));

  struct NotARow {
    const char* name;
    InputValue value;
  };
  const NotARow not_rows[] = {
      {"text", text("[1, 2]")}, {"int", i64(1)},          {"float", f64(1.0)},
      {"null", raw_json("null")}, {"number", raw_json("1")}, {"string", raw_json(R"("ab")")},
      {"boolean", raw_json("false")},
  };
  for (const auto& c : not_rows) EXPECT_FALSE(coerce_json_row(c.value).has_value()) << c.name;
}

struct TokensCase {
  const char* name;
  std::string_view text;
  std::vector<std::string_view> tokens;
};

TEST_F(CoerceTest, SplitNumberTokensCutsAtBlanksCommasAndSemicolons) {
  const TokensCase cases[] = {
      {"bracketed", "[1, 2, 3]", {"1", "2", "3"}},
      {"blanks_and_tabs", " 1  2\t3 ", {"1", "2", "3"}},
      {"commas_and_semicolons", "1,2;3", {"1", "2", "3"}},
      {"em_space", "1\u20032", {"1", "2"}},
      {"empty", "", {}},
      {"empty_brackets", "[]", {}},
      {"one_bracket_alone", "[", {"["}},
      {"unclosed", "[1 2", {"[1", "2"}},
      {"only_one_pair_removed", "[[1, 2]]", {"[1", "2]"}},
      {"separators_only", " ,; ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_number_tokens(c.text), c.tokens) << c.name;
}


// Pieces of texts for the token cutter: every ASCII character, White_Space beyond ASCII of two and
// three bytes, other code points of two to four bytes (one whose last byte looks like a comma when
// its high bit is dropped: U+00AC), and ill-formed bytes: a lone lead byte before a separator, a
// cut-off sequence, a stray continuation byte.
std::vector<std::string> token_text_pieces() {
  std::vector<std::string> pieces;
  for (int c = 1; c < 0x80; ++c) pieces.emplace_back(1, static_cast<char>(c));
  for (const char* digits : {"1.5", "-2", "123456789012345", "0.25e3"}) pieces.insert(pieces.end(), 10, digits);
  for (const char* beyond : {"\u00a0", "\u0085", "\u2028", "\u3000", "\u2009", "\u00ac", "\u00e9", "\u2212",
                             "\U0001F600", "\xC2", "\xE2\x80", "\x80", "\xFF", "\xC2,", "\xE2\x80 "})
    pieces.insert(pieces.end(), 4, beyond);
  return pieces;
}

// The cutter finds ASCII separators a word at a time and decodes only beyond ASCII: on random
// texts of every byte kind, at every offset within a word and of lengths that end mid-word, it
// cuts where the walk over code points does, and the count that bounds a list before it is read
// counts those tokens.
TEST_F(CoerceTest, SplitNumberTokensCutsWhereTheCodePointWalkCuts) {
  const std::vector<std::string> pieces = token_text_pieces();
  std::mt19937_64 generator(8u);
  for (int trial = 0; trial < 20000; ++trial) {
    std::string text = generator() % 4 == 0 ? "[" : "";
    const int count = static_cast<int>(generator() % 24);
    for (int k = 0; k < count; ++k) text += pieces[generator() % pieces.size()];
    if (generator() % 4 == 0) text += ']';
    const std::vector<std::string_view> tokens = tokens_by_code_point(text);
    ASSERT_EQ(split_number_tokens(text), tokens) << testing::PrintToString(text);
    ASSERT_EQ(detail::number_token_count(text), tokens.size()) << testing::PrintToString(text);
  }
}

}  // namespace
}  // namespace coerce_number_test
}  // namespace qv::coerce::test
