// The capability tests' runs and descriptions, compiled once for every test file that uses them.
#include "capability_test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace qv::la {

// Recursion flattens nested arrays depth first, so [[1,2],[3]] gives 1, 2, 3 and the row lengths
// are lost. An empty array gives an empty vector, not nullopt, while one text, bool or null at any
// depth makes the whole result nullopt.
std::optional<std::vector<double>> numbers_of(const json::JsonValue& value) {
  if (value.is_number()) return std::vector<double>{read_double(value.number_text())};
  if (!value.is_array()) return std::nullopt;
  std::vector<double> out;
  for (const json::JsonValue& item : value.items()) {
    auto inner = numbers_of(item);
    if (!inner) return std::nullopt;
    out.insert(out.end(), inner->begin(), inner->end());
  }
  return out;
}

// The position of a symbol in `order` decides which argument of the compute it becomes, so a wrong
// order feeds values to the wrong parameter. The check gets the whole map and looks inputs up by
// symbol instead.
pack::NativeResult run_capability(const CapabilityUnderTest& capability, const pack::InputMap& inputs) {
  std::vector<py::Value> values;
  for (const std::string& symbol : capability.order) values.push_back(py::py_from_input(inputs.at(symbol)));
  return capability.check(capability.compute(values), inputs);
}

std::string describe_outputs(const pack::NativeResult& r) {
  if (const auto* refused = std::get_if<pack::Refused>(&r)) return "Refused " + refused->message;
  if (std::holds_alternative<pack::NotHandled>(r)) return "NotHandled";
  std::string text;
  // `text` is empty only before the first output, so the separating space never leads. A Solved
  // answer without outputs gives an empty string, which describe() tests for.
  for (const auto& [symbol, value] : std::get<pack::Solved>(r).outputs)
    text += (text.empty() ? "" : " ") + symbol + "=" + json::json_write(value);
  return text;
}

void expect_answer(const pack::NativeResult& result, const std::string& expected, double residual) {
  EXPECT_EQ(describe_outputs(result), expected);
  // Refused and NotHandled carry no residual, so for them the text comparison above is the whole
  // test.
  if (!std::holds_alternative<pack::Solved>(result)) return;
  if (residual == kPasses) {
    EXPECT_LE(residual_of(result), 1e-9);
  } else {
    EXPECT_EQ(residual_of(result), residual);
  }
}

pack::NativeResult dispatch(Compute compute, Check check, const std::vector<std::string>& symbols,
                            const pack::InputMap& inputs) {
  return run_capability(CapabilityUnderTest{symbols, compute, check}, inputs);
}

std::string describe(const pack::NativeResult& r) {
  const auto* solved = std::get_if<pack::Solved>(&r);
  if (solved == nullptr) return describe_outputs(r);
  const std::string outputs = describe_outputs(r);
  return "Solved " + la_residual_text(solved->residual) + (outputs.empty() ? "" : " " + outputs);
}

pack::InputMap map_of(const Inputs& inputs) {
  pack::InputMap map;
  for (const auto& [symbol, input] : inputs) map.emplace(symbol, input);
  return map;
}

py::Value result_dict(std::initializer_list<std::pair<std::string_view, py::Value>> entries) {
  std::vector<std::pair<py::Value, py::Value>> items;
  for (const auto& [key, value] : entries) items.emplace_back(py::make_str(key), value);
  return py::make_dict(std::move(items));
}

void expect_described(const pack::NativeResult& result, std::string_view expected, std::string_view name) {
  const std::string text = describe(result);
  // The "..." form is tried first, so an expectation such as "Solved pass..." would be matched as
  // literal text and its residual not judged.
  if (expected.ends_with("...")) {
    EXPECT_TRUE(text.starts_with(expected.substr(0, expected.size() - 3))) << name << ": " << text;
    return;
  }
  for (std::string_view judged : {"Solved pass", "Solved fail"}) {
    if (!expected.starts_with(judged)) continue;
    const auto* solved = std::get_if<pack::Solved>(&result);
    // A fatal assertion leaves only this function: the null pointer is not read below, and the
    // loop in expect_cases goes on with its next row.
    ASSERT_NE(solved, nullptr) << name << ": " << text;
    const bool passes = solved->residual <= 1e-9;
    EXPECT_EQ(passes, judged == "Solved pass") << name << ": residual " << solved->residual;
    // "Solved " is 7 characters long, so the search starts at the residual and finds the space
    // after it. "Solved 0.5 det=-2.0" leaves " det=-2.0", which is also what "Solved pass
    // det=-2.0" leaves once "Solved pass" is cut off.
    const std::string rest = text.substr(text.find(' ', 7));
    EXPECT_EQ(rest, expected.substr(judged.size())) << name;
    return;
  }
  EXPECT_EQ(text, expected) << name;
}

void expect_cases(std::span<const CapabilityCase> cases) {
  for (const CapabilityCase& c : cases) expect_described(run_capability(*c.capability, map_of(c.inputs)), c.expected,
   c.name);
}

void expect_forged(std::span<const ForgedCase> cases) {
  for (const ForgedCase& c : cases) expect_described(c.capability->check(c.claimed, map_of(c.inputs)), c.expected,
   c.name);
}

}  // namespace qv::la
