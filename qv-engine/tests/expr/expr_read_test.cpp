// Reading expression nodes from JSON: which member decides, every reader failure text, and short
// lists that must never be read past.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "expr_test_support.hpp"

namespace qv::expr {
namespace expr_read_test {
namespace {

using testing::json_of;

// Short forms for the expected trees below. They go through the same factory functions as other
// code, so the reader is compared with trees that were not themselves read from JSON.
ExprTree x() { return expr_symbol("x"); }
ExprTree n(double v) { return expr_number(v); }

// A case expects either a tree or an error text, and the presence of the tree decides which of the
// two is checked.
struct ReadCase {
  const char* name;
  const char* json;
  // Without a value the read must fail. A tree with no children, such as the empty sum, is still a
  // value and means success.
  std::optional<ExprTree> tree;  // the tree read, or none when error is expected
  // Compared in full, so changing the wording of a reader message breaks these cases. It is empty
  // and not looked at when a tree is expected.
  const char* error;
};

// Which member decides does not depend on the order in the text: {"s": "x", "n": 2} reads as the
// number 2. A member of the wrong type is treated in two ways: "k" and "q" are passed over, so
// {"k": 1, "s": "x"} reads as x, while "n", "c", "s" and the lists fail. Numbers that do not fit a
// double fail under "n", but inside a quotient or complex constant they fall back like text, so
// [2, 1e400] reads as 2/1.
std::vector<ReadCase> read_cases() {
  // For LambertW the second argument picks the function kind: none or 0 gives LambertW0, -1 gives
  // LambertWm1, and the branch node stays in the tree as a second child. Because the branch is
  // checked first, an unknown constant as first argument is reported only if the branch is good:
  // with branch 1 the error names the branch, with -1 it names tau. A refused branch is printed
  // without an exponent, so 1.25e-7 appears as 0.000000125.
  return {
      // Numbers: the text must read as a finite double.
      {"number", R"({"n": 1.5})", n(1.5), ""},
      {"number_underflow_reads_as_zero", R"({"n": 1e-999})", n(0.0), ""},
      {"number_overflow", R"({"n": 1e999})", std::nullopt, "bad number"},
      {"number_as_text", R"({"n": "1"})", std::nullopt, "bad number"},
      {"number_null", R"({"n": null})", std::nullopt, "bad number"},
      {"number_decides_before_symbol", R"({"s": "x", "n": 2})", n(2.0), ""},
      // Constants.
      {"constant_e", R"({"k": "e"})", n(2.718281828459045), ""},
      {"constant_pi", R"({"k": "pi"})", n(3.141592653589793), ""},
      {"constant_unknown", R"({"k": "tau"})", std::nullopt, "unknown constant tau"},
      {"constant_not_text_passed_over", R"({"k": 1, "s": "x"})", x(), ""},
      // Quotients: a non-number element is 0 above and 1 below the bar.
      {"quotient", R"({"q": [1, 3]})", expr_quotient(1, 3), ""},
      {"quotient_text_denominator", R"({"q": [1, "x"]})", expr_quotient(1, 1), ""},
      {"quotient_text_numerator", R"({"q": [null, 4]})", expr_quotient(0, 4), ""},
      {"quotient_huge_denominator", R"({"q": [2, 1e400]})", expr_quotient(2, 1), ""},
      {"quotient_extra_ignored", R"({"q": [1, 2, 3]})", expr_quotient(1, 2), ""},
      {"quotient_not_list_passed_over", R"({"q": 5, "c": [1, 2]})", expr_complex_const(1, 2), ""},
      {"quotient_one_element", R"({"q": [1]})", std::nullopt, "bad quotient"},
      {"quotient_empty", R"({"q": []})", std::nullopt, "bad quotient"},
      // Complex constants.
      {"complex", R"({"c": [1, -2]})", expr_complex_const(1, -2), ""},
      {"complex_non_numbers", R"({"c": [true, 1e999, 7]})", expr_complex_const(0, 0), ""},
      {"complex_not_list", R"({"c": "1+2i"})", std::nullopt, "bad complex"},
      {"complex_one_element", R"({"c": [1]})", std::nullopt, "bad complex"},
      // Symbols.
      {"symbol", R"({"s": "x"})", x(), ""},
      {"symbol_not_text", R"({"s": 3})", std::nullopt, "bad symbol"},
      // Sums and products.
      {"sum", R"({"+": [{"n": 1}, {"s": "x"}]})", expr_sum({n(1), x()}), ""},
      {"sum_empty", R"({"+": []})", expr_sum({}), ""},
      {"sum_not_list", R"({"+": {"n": 1}})", std::nullopt, "bad list"},
      {"sum_element_not_object", R"({"+": [{"n": 1}, 3]})", std::nullopt, "an expression node must be an object"},
      {"sum_first_error_wins", R"({"+": [{"k": "tau"}, {"n": "1"}]})", std::nullopt, "unknown constant tau"},
      {"product", R"({"*": [{"n": 2}, {"k": "pi"}, {"s": "r"}]})",
       expr_product({n(2), n(3.141592653589793), expr_symbol("r")}), ""},
      {"product_not_list", R"({"*": null})", std::nullopt, "bad list"},
      // Powers: the last two elements count, every element is read.
      {"power", R"({"^": [{"s": "x"}, {"q": [1, 3]}]})", expr_power(x(), expr_quotient(1, 3)), ""},
      {"power_last_two", R"({"^": [{"n": 9}, {"n": 2}, {"n": 3}]})", expr_power(n(2), n(3)), ""},
      {"power_one_element", R"({"^": [{"n": 2}]})", std::nullopt, "bad power"},
      {"power_empty", R"({"^": []})", std::nullopt, "bad power"},
      {"power_ignored_element_still_read", R"({"^": [{"k": "tau"}, {"n": 2}, {"n": 3}]})", std::nullopt,
       "unknown constant tau"},
      {"power_not_list", R"({"^": 2})", std::nullopt, "bad list"},
      // Calls.
      {"call", R"({"f": "sin", "a": [{"s": "x"}]})", expr_call(ExprFunc::Sin, {x()}), ""},
      {"call_keeps_extra_arguments", R"({"f": "Abs", "a": [{"s": "x"}, {"n": 1}]})",
       expr_call(ExprFunc::Abs, {x(), n(1)}), ""},
      {"call_unknown_function", R"({"f": "sqrt", "a": [{"n": 4}]})", std::nullopt, "unsupported function sqrt"},
      {"call_name_case_matters", R"({"f": "Sin", "a": [{"n": 4}]})", std::nullopt, "unsupported function Sin"},
      {"call_name_not_text", R"({"f": 3, "a": [{"n": 4}]})", std::nullopt, "unsupported function "},
      {"call_name_checked_first", R"({"f": "sqrt", "a": 5})", std::nullopt, "unsupported function sqrt"},
      {"call_arguments_not_list", R"({"f": "exp", "a": 5})", std::nullopt, "bad list"},
      {"call_without_arguments", R"({"f": "exp", "a": []})", std::nullopt, "bad exp arguments"},
      {"call_without_a_member", R"({"f": "exp"})", std::nullopt, "unknown expression node"},
      {"call_bad_argument", R"({"f": "exp", "a": [{"s": 1}]})", std::nullopt, "bad symbol"},
      // Lambert W: the branch is read before the arguments.
      {"lambert_w", R"({"f": "LambertW", "a": [{"s": "x"}]})", expr_call(ExprFunc::LambertW0, {x()}), ""},
      {"lambert_w_branch_zero", R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0}]})",
       expr_call(ExprFunc::LambertW0, {x(), n(0)}), ""},
      {"lambert_w_lower_branch", R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -1}]})",
       expr_call(ExprFunc::LambertWm1, {x(), n(-1)}), ""},
      {"lambert_w_no_arguments", R"({"f": "LambertW", "a": []})", std::nullopt, "bad LambertW arguments"},
      {"lambert_w_three_arguments", R"({"f": "LambertW", "a": [{"n": 1}, {"n": 0}, {"n": 0}]})", std::nullopt,
       "bad LambertW arguments"},
      {"lambert_w_arguments_not_list", R"({"f": "LambertW", "a": {"n": 1}})", std::nullopt,
       "bad LambertW arguments"},
      {"lambert_w_branch_one", R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1}]})", std::nullopt,
       "unsupported LambertW branch 1"},
      {"lambert_w_branch_half", R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 0.5}]})", std::nullopt,
       "unsupported LambertW branch 0.5"},
      {"lambert_w_branch_negative", R"({"f": "LambertW", "a": [{"s": "x"}, {"n": -2.5}]})", std::nullopt,
       "unsupported LambertW branch -2.5"},
      {"lambert_w_branch_large_plain", R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1e20}]})", std::nullopt,
       "unsupported LambertW branch 100000000000000000000"},
      {"lambert_w_branch_small_plain", R"({"f": "LambertW", "a": [{"s": "x"}, {"n": 1.25e-7}]})", std::nullopt,
       "unsupported LambertW branch 0.000000125"},
      {"lambert_w_branch_symbol", R"({"f": "LambertW", "a": [{"s": "x"}, {"s": "k"}]})", std::nullopt,
       "bad LambertW branch"},
      {"lambert_w_branch_not_object", R"({"f": "LambertW", "a": [{"s": "x"}, -1]})", std::nullopt,
       "bad LambertW branch"},
      {"lambert_w_branch_text", R"({"f": "LambertW", "a": [{"s": "x"}, {"n": "-1"}]})", std::nullopt,
       "bad LambertW branch"},
      {"lambert_w_branch_before_argument", R"({"f": "LambertW", "a": [{"k": "tau"}, {"n": 1}]})", std::nullopt,
       "unsupported LambertW branch 1"},
      {"lambert_w_argument_after_branch", R"({"f": "LambertW", "a": [{"k": "tau"}, {"n": -1}]})", std::nullopt,
       "unknown constant tau"},
      // Nodes that are no node.
      {"no_known_member", R"({"x": 1})", std::nullopt, "unknown expression node"},
      {"empty_object", R"({})", std::nullopt, "unknown expression node"},
      {"not_object_number", R"(3)", std::nullopt, "an expression node must be an object"},
      {"not_object_list", R"([{"n": 1}])", std::nullopt, "an expression node must be an object"},
      {"nested_error", R"({"*": [{"n": 2}, {"+": [{"s": "x"}, {"f": "cbrt", "a": [{"n": 1}]}]}]})", std::nullopt,
       "unsupported function cbrt"},
  };
}

// The constants e and pi are expected as plain number nodes, so after reading nothing tells {"k":
// "pi"} from the same number typed out.
TEST(ExprRead, Cases) {
  for (const ReadCase& c : read_cases()) {
    SCOPED_TRACE(c.name);
    ExprResult<ExprTree> read = expr_from_json(json_of(c.json));
    if (c.tree) {
      // The error is streamed only if the read failed, and stopping here keeps the comparison
      // below from dereferencing a missing tree.
      ASSERT_TRUE(read.has_value()) << read.error();
      // Compares whole trees, so kind, numbers and children must all agree. This is what shows
      // that a power read from 9, 2, 3 keeps only 2 and 3, while a call to Abs keeps its extra
      // argument.
      EXPECT_EQ(*read, *c.tree);
    } else {
      // Stops the test before the error is asked for, since a successful read has none.
      ASSERT_FALSE(read.has_value());
      EXPECT_EQ(read.error(), c.error);
    }
  }
}

// Covers the entry points that the table reaches only through whole nodes: a null pointer standing
// for an absent member, the operand list check, and the reading of a list by itself.
TEST(ExprRead, AbsentNodeAndLists) {
  // An absent node gives the same text as a node of the wrong type, so callers can pass on a
  // failed member lookup without testing it first.
  EXPECT_EQ(expr_from_json(nullptr).error(), "an expression node must be an object");
  // Null is handled before the type is looked at, and gives the same answer as the object tried
  // next.
  EXPECT_EQ(expr_operand_list(nullptr).error(), "bad list");
  json::JsonValue object = json_of(R"({"n": 1})");
  EXPECT_EQ(expr_operand_list(&object).error(), "bad list");

  json::JsonValue list = json_of(R"([{"n": 1}, {"s": "x"}])");
  // Takes the elements and not the list value, so the caller must already know that it holds a
  // list.
  ExprResult<std::vector<ExprTree>> trees = expr_list_from_json(list.items());
  ASSERT_TRUE(trees.has_value());
  // The outer parentheses are needed: without them the preprocessor would split the macro
  // arguments at the comma inside the braces. The trees must also come back in the order of the
  // list.
  EXPECT_EQ(*trees, (std::vector<ExprTree>{n(1), x()}));

  // The second and third elements are both wrong, in different ways, so the text that comes back
  // tells which one was reported.
  json::JsonValue bad = json_of(R"([{"n": 1}, {"s": 2}, {"k": "tau"}])");
  // Reading stops at the first failure from the left: "bad symbol" from the second element, not
  // "unknown constant tau" from the third. The good first element is not returned.
  EXPECT_EQ(expr_list_from_json(bad.items()).error(), "bad symbol");
}

}  // namespace
}  // namespace expr_read_test
}  // namespace qv::expr
