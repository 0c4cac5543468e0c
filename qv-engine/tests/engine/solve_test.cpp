// The solve driver on a small fixture pack: every outcome a fake native computation can lead to,
// reading numbers with and without units, the checks before the computation, the expression path,
// and malformed requests that must still end in an Outcome.
#include "engine/solve.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "json/json.hpp"
#include "pack/pack.hpp"

namespace qv::engine {
namespace solve_test {
namespace {

// NaN compares unequal to itself, so an expected value that may be this one has to go through
// same_float or std::isnan; EXPECT_EQ on two NaNs would fail.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The pack is read from disk once, on the first call, and then shared as a constant by the tests
// of this program. A test that needs another callback or condition must change its own copy.
// Because the initializer runs once, a failed load is reported only in the test that happened to
// call first; later tests just see an empty pack.
const pack::Pack& fixture() {
  static const pack::Pack loaded = [] {
    // QV_TEST_FIXTURES must be defined by the build as a string naming the fixture directory. If
    // the file cannot be opened, nothing is copied into the stream and pack_load gets an empty
    // text.
    std::ifstream file(std::string(QV_TEST_FIXTURES) + "/solve_fixture.json");
    std::stringstream text;
    text << file.rdbuf();
    std::expected<pack::Pack, std::string> pack = pack::pack_load(text.str());
    if (!pack) ADD_FAILURE() << "fixture pack: " << pack.error();
    // ADD_FAILURE does not leave the function, so the error case still needs a value here;
    // dereferencing the empty expected would be undefined.
    return pack ? std::move(*pack) : pack::Pack();
  }();
  return loaded;
}

// Copies the shared fixture and fills the copy's callback slot, leaving the slot of fixture()
// empty. The case "no native computation installed" depends on that.
pack::Pack fixture_answering(pack::NativeResult result) {
  pack::Pack pack = fixture();
  // The result is captured by value because the callback outlives this function's parameter. It
  // looks at neither the key nor the inputs, so the same answer comes back however often and for
  // whatever procedure it is called.
  pack.native_compute = [result](std::string_view, const pack::InputMap&) { return result; };
  return pack;
}

// Bad JSON in a test is recorded as a failure and replaced by a default JsonValue, so the test
// runs on instead of reading an expected that holds an error.
json::JsonValue parse(std::string_view text) {
  std::expected<json::JsonValue, json::JsonError> value = json::json_parse(text);
  if (!value) ADD_FAILURE() << "test JSON: " << value.error().message;
  return value ? std::move(*value) : json::JsonValue();
}

// A request value as the request reader makes it from JSON text.
NamedInput json_input(std::string name, std::string_view json_text) {
  // Going through engine_input_from_json matters for numbers the conversion changes: JSON 1e400
  // arrives as NaN, while the same characters given to text_input are read as infinity.
  return NamedInput{std::move(name), engine_input_from_json(parse(json_text))};
}

// Alternative 1 of InputValue is text as a user typed it, alternative 0 a JSON value. Choosing by
// index keeps text such as "3" from being taken for JSON.
NamedInput text_input(std::string name, std::string text) {
  return NamedInput{std::move(name), InputValue(std::in_place_index<1>, std::move(text))};
}

// The two required inputs of fake_native, valid.
std::vector<NamedInput> with_required(std::vector<NamedInput> more) {
  // The valid A and b go in first and the case's own inputs after them. Since a name given twice
  // keeps its last value, a case can replace A or b simply by naming it again.
  std::vector<NamedInput> inputs;
  inputs.push_back(json_input("A", "[[1, 2], [3, 4]]"));
  inputs.push_back(json_input("b", "[1, 1]"));
  // The parameter is this function's own copy, so its elements can be moved out without touching
  // the caller's list.
  for (NamedInput& input : more) inputs.push_back(std::move(input));
  return inputs;
}

// Forwards to engine_solve and supplies an empty target, which only the test of ignored targets
// replaces.
Outcome solve(const pack::Pack& pack, std::string_view key, const std::vector<NamedInput>& inputs,
              const std::optional<std::string>& target = std::nullopt) {
  return engine_solve(pack, key, inputs, target);
}

// Answers with two outputs, the matrix X before the number s, so that a test can tell the primary
// output from the first one. With the residual as the only thing that varies, a change of outcome
// between two such results comes from the residual check alone.
pack::NativeResult solved_with_residual(double residual) {
  return pack::Solved{{{"X", parse("[[1, 2], [3, 4]]")}, {"s", parse("4.5")}}, residual};
}

// Treats two NaNs as equal and otherwise compares exactly, without a tolerance. Infinities match
// only with the same sign, while 0.0 and -0.0 count as equal.
bool same_float(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(EngineSolveTest, NativeResultsBecomeOutcomes) {
  // The two flags are separate because a refusal and a failed check both name the primary output
  // and the numbers read, yet neither may show a value.
  struct Case {
    const char* name;
    std::optional<pack::NativeResult> result;  // none: the pack's slot is empty
    std::string_view code;
    std::string message;
    bool shows_result;  // value, values and the answer's context
    bool names_primary;  // solved_for and si
  };
  // A failed check and an internal error share the code kInternalError, so the message is what
  // tells them apart, both in the table and in the computation of the flag for kept context below.
  const std::string failed(kFailedCheckMessage);
  const std::string internal(kInternalErrorMessage);
  // The residual limit of 1e-9 is inclusive: 1e-9 itself passes and the next double above it, made
  // by nextafter, fails. NaN needs its own row because a test written as "residual > limit" is
  // false for NaN and would let it through.
  const Case cases[] = {
      {"residual zero", solved_with_residual(0.0), kSolved, "", true, true},
      {"residual exactly at the tolerance", solved_with_residual(1e-9), kSolved, "", true, true},
      {"residual one float above", solved_with_residual(std::nextafter(1e-9, 1.0)), kInternalError, failed, false,
       true},
      {"residual NaN", solved_with_residual(kNaN), kInternalError, failed, false, true},
      {"residual infinite", solved_with_residual(kInf), kInternalError, failed, false, true},
      {"refused", pack::Refused{"A must be symmetric"}, kInvalidInput, "Fake native: A must be symmetric.", false,
       true},
      {"not handled", pack::NotHandled{}, kInternalError, internal, false, false},
      {"no native computation installed", std::nullopt, kInternalError, internal, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case without a result takes the plain fixture, whose callback slot is empty; the others
    // get a copy that answers with their result.
    const pack::Pack pack = c.result ? fixture_answering(*c.result) : fixture();
    // The extra k is there to give the si list something to hold. A and b are a matrix and a
    // vector and do not appear in it, which is why one entry is expected further down.
    const Outcome outcome = solve(pack, "fake_native", with_required({json_input("k", "2")}));
    EXPECT_EQ(outcome.outcome, c.code);
    EXPECT_EQ(outcome.message, c.message);
    // 4.5 is the value of s, the second output returned: the headline value follows the primary
    // output and not the order of the computation's answer.
    EXPECT_EQ(outcome.value, c.shows_result ? std::optional<double>(4.5) : std::nullopt);
    // This must be an ASSERT, since the lines below index into the list and would read past its
    // end if it were shorter.
    ASSERT_EQ(outcome.values.size(), c.shows_result ? 2u : 0u);
    if (c.shows_result) {
      EXPECT_EQ(outcome.values[0].symbol, "X");
      EXPECT_EQ(outcome.values[0].unit, "");
      // The callback's answer carries no units, so this "m" can only come from what the pack
      // declares for s.
      EXPECT_EQ(outcome.values[1].unit, "m");
    }
    // For the refused case solved_for is filled although target, checked below, stays empty; the
    // two fields are not interchangeable.
    EXPECT_EQ(outcome.solved_for, c.names_primary ? std::optional<std::string>("s") : std::nullopt);
    ASSERT_EQ(outcome.si.size(), c.names_primary ? 1u : 0u);
    if (c.names_primary) {
      EXPECT_EQ(outcome.si[0].symbol, "k");
    }
    // A computed result keeps its context whether or not it passed its check.
    const bool computed = c.code == kSolved || c.message == failed;
    // From here on the expectations follow the computed flag instead of the outcome code. A
    // residual of NaN, for example, ends in kInternalError without a value, but still reports
    // target "s", its unit, the phrase, the name, the equation and one assumption.
    EXPECT_EQ(outcome.target, computed ? std::optional<std::string>("s") : std::nullopt);
    EXPECT_EQ(outcome.unit, computed ? std::optional<std::string>("m") : std::nullopt);
    EXPECT_EQ(outcome.phrase, computed ? "the result matrix" : "");
    EXPECT_EQ(outcome.name, computed ? "Fake native" : "");
    EXPECT_EQ(outcome.equation, computed ? "asks the callback" : "");
    EXPECT_EQ(outcome.assumptions.size(), computed ? 1u : 0u);
  }
}

TEST(EngineSolveTest, NativeComputationReceivesTheTypedInputs) {
  pack::Pack pack = fixture();
  std::string seen_key;
  pack::InputMap seen;
  // The callback writes to locals by reference, which is sound only because the pack is used
  // within this test and the locals were declared before the call.
  pack.native_compute = [&](std::string_view key, const pack::InputMap& inputs) -> pack::NativeResult {
    seen_key = key;
    // The map is copied, not pointed to, because it is examined after engine_solve has returned.
    seen = inputs;
    return pack::Solved{{{"s", parse("1")}}, 0.0};
  };
  const Outcome outcome = solve(pack, "fake_native",
                                with_required({json_input("k", "2"), text_input("mode", " EXACT "),
                                               text_input("E", "A-B 4, B-C 2"), text_input("L", "3 km")}));
  // Stops here on failure: if the callback was never reached, the recorded map is empty and at()
  // would throw below.
  ASSERT_EQ(outcome.outcome, kSolved) << outcome.message;
  EXPECT_EQ(seen_key, "fake_native");
  EXPECT_EQ(seen.size(), 6u);  // n, T and dT were not given and are absent
  EXPECT_EQ(seen.at("A"), py::TypedInput(py::InputMatrix{{1, 2}, {3, 4}}));
  EXPECT_EQ(seen.at("b"), py::TypedInput(py::InputVector{1, 1}));
  EXPECT_EQ(seen.at("k"), py::TypedInput(2.0));
  // Units are resolved before the computation: "3 km" reaches the callback as the bare number
  // 3000, so a native computation works in base units and sees no unit text.
  EXPECT_EQ(seen.at("L"), py::TypedInput(3000.0));
  // The text " EXACT " loses its blanks and takes the spelling of the declared choice, so the
  // computation can compare it with plain equality.
  EXPECT_EQ(seen.at("mode"), py::TypedInput(std::string("exact")));
  // Reading edge texts needs the regular-expression paths that engine_solve installs.
  EXPECT_EQ(seen.at("E"), py::TypedInput(py::InputEdges{{"A", "B", 4.0}, {"B", "C", 2.0}}));
  // given: the numbers in reading order, then the choices.
  ASSERT_EQ(outcome.given.size(), 3u);
  // The inputs were given in the order k, mode, E, L. The list puts both numbers first, so L
  // precedes mode, and the matrix, vector and graph inputs are left out of it.
  EXPECT_EQ(outcome.given[0].symbol, "k");
  EXPECT_EQ(outcome.given[1].symbol, "L");
  EXPECT_EQ(outcome.given[1].unit, "m");
  EXPECT_EQ(outcome.given[1].value, 3000.0);
  EXPECT_EQ(outcome.given[2].symbol, "mode");
  EXPECT_EQ(outcome.given[2].text, "exact");
  // A choice has no number, so its value field holds NaN and the text field carries the answer; a
  // reader of the list must not take the value of such an entry for a result.
  EXPECT_TRUE(std::isnan(outcome.given[2].value));
}

TEST(EngineSolveTest, ProcedureKeyIgnoresTargetAndMatchesExactly) {
  const pack::Pack pack = fixture_answering(solved_with_residual(0.0));
  // X is a real output of this procedure, so if the target had any influence here the answer would
  // change from s to X.
  const Outcome targeted = solve(pack, "fake_native", with_required({}), std::string("X"));
  EXPECT_EQ(targeted.outcome, kSolved);
  EXPECT_EQ(targeted.target, "s");
  // A key of other letter case names no procedure and goes on to the relations, of which there are none.
  const Outcome other_case = solve(pack, "Fake_native", with_required({}));
  EXPECT_EQ(other_case.outcome, kInvalidInput);
  EXPECT_EQ(other_case.message, "unknown capability 'Fake_native'");
}

// Failures while reading and checking: the first failure is the outcome. Reading failures carry a
// code and a message only; refusals after reading also name the primary output and the numbers read.
TEST(EngineSolveTest, InputFailuresGiveTheirMessages) {
  // The inputs are built by a function so that they are made inside the loop, under the trace of
  // their case; a mistake in a case's JSON is then reported with that case's name.
  struct Case {
    const char* name;
    std::string_view key;
    std::function<std::vector<NamedInput>()> inputs;
    std::string_view code;
    std::string message;
    std::vector<std::string> si;  // symbols; non-empty only for refusals after reading
  };
  using V = std::vector<NamedInput>;
  // Inputs are read in the given order, and only then are missing ones looked for: a bad k alone
  // gives the message about k although A and b are absent. Messages quote typed text but write
  // JSON values as None or True. The smallest float is about 4.94e-324, so 2.47e-324, just under
  // half of it, rounds to 0.0 and is refused. For decay, e to the -1000 is about 5.1e-435, of
  // which the message keeps only the power of ten, 1e-435.
  const Case cases[] = {
      {"undeclared input reported before missing ones", "fake_native", [] { return V{json_input("zz", "1")}; },
       kInvalidInput,
       "'zz' is not an input of fake_native. It takes: A (a square matrix), k (a factor), n (a whole count), "
       "mode (the method), L (a length), T (a temperature), dT (a temperature change), b (a right-hand side), "
       "E (a graph).",
       {}},
      {"no inputs", "fake_native", [] { return V{}; }, kNeedsInput,
       "fake_native needs A, b (a square matrix; a right-hand side). Example: solve('fake_native', "
       "A='[[1, 2], [3, 4]]', b='[1, 1]').",
       {}},
      {"one required input missing", "fake_native", [] { return V{json_input("b", "[1]"), json_input("k", "1")}; },
       kNeedsInput,
       "fake_native needs A (a square matrix). Example: solve('fake_native', A='[[1, 2], [3, 4]]', b='[1, 1]').",
       {}},
      {"first failure ends the reading", "fake_native",
       [] { return V{text_input("k", "abc"), json_input("zz", "1")}; }, kInvalidInput, "k='abc' is not a number.",
       {}},
      {"null is no number", "fake_native", [] { return V{json_input("k", "null")}; }, kInvalidInput,
       "k=None is not a number.", {}},
      // A number below the floats reads as 0.0, which it is not: refused by its own text, typed or JSON.
      {"a typed number below the floats", "fake_native", [] { return V{text_input("k", "1e-400")}; }, kInvalidInput,
       "k: '1e-400' is smaller than the smallest number this program can represent (about 5e-324).", {}},
      {"a JSON number below the floats", "fake_native", [] { return V{json_input("k", "-2.5e-999")}; }, kInvalidInput,
       "k: '-2.5e-999' is smaller than the smallest number this program can represent (about 5e-324).", {}},
      {"a typed number nearer 0 than the smallest float", "fake_native", [] { return V{text_input("k", "2.47e-324")}; },
       kInvalidInput, "k: '2.47e-324' is smaller than the smallest number this program can represent (about 5e-324).",
       {}},
      {"a list is no number", "fake_native", [] { return V{json_input("k", "[1]")}; }, kInvalidInput,
       "k=[1] is not a number.", {}},
      {"bad quantity", "fake_native", [] { return V{text_input("L", "abc")}; }, kInvalidInput,
       "cannot read L='abc': give a number and a unit of length (e.g. '3 m').", {}},
      {"unknown unit", "fake_native", [] { return V{text_input("L", "3 furlongs")}; }, kInvalidInput,
       "cannot read L='3 furlongs': give a number and a unit of length (e.g. '3 m').", {}},
      {"boolean quantity", "fake_native", [] { return V{json_input("L", "true")}; }, kInvalidInput,
       "cannot read L=True: give a number and a unit of length (e.g. '3 m').", {}},
      {"unit of another dimension", "fake_native", [] { return V{text_input("L", "3 s")}; }, kInvalidInput,
       "L is a length: its unit must be like m, not 's'.", {}},
      {"kind name with blanks", "fake_native", [] { return V{text_input("dT", "2 m")}; }, kInvalidInput,
       "dT is a temperature difference: its unit must be like K, not 'm'.", {}},
      {"coercion refusal without a message", "fake_native", [] { return V{json_input("A", "5")}; }, kInvalidInput,
       "A: expected a matrix, got 5.", {}},
      {"coercion refusal with a message", "fake_native", [] { return V{text_input("A", "1 2; 3")}; },
       kInvalidInput, "A: expected a rectangular matrix (rows of equal length).", {}},
      {"choice not among the choices", "fake_native", [] { return V{text_input("mode", "slow")}; }, kInvalidInput,
       "mode: one of fast, exact; got 'slow'.", {}},
      {"type unsupported outside native procedures", "choice_only", [] { return V{json_input("v", "[1]")}; },
       kInvalidInput, "v: a vector input is not supported by this build.", {}},
      {"integer kind not whole", "fake_native", [] { return with_required({json_input("n", "1.5")}); },
       kInvalidInput, "Fake native: n must be a whole number.", {"n"}},
      {"integer kind NaN", "fake_native",
       [] { return with_required({json_input("k", "1"), text_input("n", "nan/1")}); }, kInvalidInput,
       "Fake native: n must be a whole number.", {"k", "n"}},
      {"condition fails", "circle_area", [] { return V{text_input("r", "-2 m")}; }, kInvalidInput,
       "Area of a circle: the condition r > 0 does not hold for these inputs.", {"r"}},
      {"no real value", "square_root", [] { return V{json_input("x", "-4")}; }, kInvalidInput,
       "Square root: y has no real value for these inputs.", {"x"}},
      {"effectively zero", "decay", [] { return V{json_input("x", "-1000")}; }, kInvalidInput,
       "Decay: with these inputs, y comes out at about 1e-435, smaller than the smallest number this program can "
       "represent (about 5e-324): it is effectively zero.",
       {"x"}},
      {"output overflows", "decay", [] { return V{json_input("x", "1000")}; }, kInternalError,
       std::string(kInternalErrorMessage), {}},
      {"output without a formula", "no_formula", [] { return V{}; }, kInternalError,
       std::string(kInternalErrorMessage), {}},
      {"equation that cannot be evaluated", "bad_equation", [] { return V{json_input("x", "1")}; }, kInternalError,
       std::string(kFailedCheckMessage), {"x"}},
      // The second equation's residual is NaN after a first one of 0: a plain maximum would pass.
      {"NaN equation residual after a good one", "nan_equation", [] { return V{json_input("x", "1")}; },
       kInternalError, std::string(kFailedCheckMessage), {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The installed callback would answer with a perfect residual, so a bad input for fake_native
    // that slipped past the checks would show up as kSolved instead of hiding behind some other
    // error.
    const Outcome outcome = solve(fixture_answering(solved_with_residual(0.0)), c.key, c.inputs());
    EXPECT_EQ(outcome.outcome, c.code);
    EXPECT_EQ(outcome.message, c.message);
    // Only the symbols are compared. One of the cases reads n as NaN, which could not be compared
    // by equality.
    std::vector<std::string> si;
    for (const SiValue& entry : outcome.si) si.push_back(entry.symbol);
    EXPECT_EQ(si, c.si);
    EXPECT_EQ(outcome.value, std::nullopt);
    EXPECT_TRUE(outcome.values.empty());
  }
}

// The value a number input is read as, seen in the outcome's si list.
TEST(EngineSolveTest, NumberInputsRead) {
  // The optional says which of two paths a case expects: a number that must appear in si, or a
  // refusal whose message ends in "is not a number."
  struct Case {
    const char* name;
    std::function<NamedInput()> input;
    std::optional<double> si;  // none: refused as not a number
  };
  // Blanks of any kind are dropped, so "1 000" is 1000. The words inf and nan count only as part
  // of a quotient: "inf/1" is read, "inf" alone is refused. A zero denominator is refused with
  // either sign. For temperatures the kind decides about the offset: "20 degC" is 20 + 273.15 =
  // 293.15 for T, but stays 20 for the difference dT. Too large a number gives infinity when typed
  // and NaN when it comes from JSON.
  const Case cases[] = {
      {"quotient", [] { return text_input("k", "3/4"); }, 0.75},
      {"blank inside", [] { return text_input("k", "1 000"); }, 1000.0},
      {"Unicode white space anywhere", [] { return text_input("k", "\u00a01\u2009000\n"); }, 1000.0},
      {"exponent", [] { return text_input("k", "2e3"); }, 2000.0},
      {"signed exponent, capital E", [] { return text_input("k", "-2.5E-1"); }, -0.25},
      {"leading point", [] { return text_input("k", ".5"); }, 0.5},
      {"trailing point", [] { return text_input("k", "5."); }, 5.0},
      {"plus sign", [] { return text_input("k", "+7"); }, 7.0},
      {"quotient with signs", [] { return text_input("k", "-1/-0.5"); }, 2.0},
      {"infinite quotient part", [] { return text_input("k", "inf/1"); }, kInf},
      {"NaN quotient part", [] { return text_input("k", "nan/1"); }, kNaN},
      {"beyond the float range", [] { return text_input("k", "1e400"); }, kInf},
      {"JSON true", [] { return json_input("k", "true"); }, 1.0},
      {"JSON false", [] { return json_input("k", "false"); }, 0.0},
      {"JSON integer", [] { return json_input("k", "3"); }, 3.0},
      {"JSON float", [] { return json_input("k", "3.0"); }, 3.0},
      {"JSON 1e400 passes as NaN", [] { return json_input("k", "1e400"); }, kNaN},
      {"JSON string", [] { return json_input("k", "\"3/4\""); }, 0.75},
      {"unit kind, unit given", [] { return text_input("L", "3 km"); }, 3000.0},
      {"unit kind, unit left out", [] { return text_input("L", "3"); }, 3.0},
      {"unit kind, plain number", [] { return json_input("L", "3"); }, 3.0},
      {"unit kind, prefix", [] { return text_input("L", "250 mm"); }, 0.25},
      {"temperature with offset", [] { return text_input("T", "20 degC"); }, 293.15},
      {"temperature difference without offset", [] { return text_input("dT", "20 degC"); }, 20.0},
      {"zero denominator", [] { return text_input("k", "1/0"); }, std::nullopt},
      {"negative zero denominator", [] { return text_input("k", "1/-0"); }, std::nullopt},
      {"second slash", [] { return text_input("k", "1/2/3"); }, std::nullopt},
      {"empty quotient part", [] { return text_input("k", "/2"); }, std::nullopt},
      {"letters", [] { return text_input("k", "abc"); }, std::nullopt},
      {"infinity word alone", [] { return text_input("k", "inf"); }, std::nullopt},
      {"hexadecimal", [] { return text_input("k", "0x10"); }, std::nullopt},
      {"empty text", [] { return text_input("k", ""); }, std::nullopt},
      {"only blanks", [] { return text_input("k", "   "); }, std::nullopt},
      {"exponent without digits", [] { return text_input("k", "1e"); }, std::nullopt},
      {"lone point", [] { return text_input("k", "."); }, std::nullopt},
      {"underscore", [] { return text_input("k", "1_000"); }, std::nullopt},
      {"alphabetic beyond ASCII", [] { return text_input("k", "2\u03c0"); }, std::nullopt},
      {"JSON object", [] { return json_input("k", "{}"); }, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The callback always solves, so even an input read as NaN or infinity ends in kSolved and its
    // value can be inspected; reading a number does not demand that it be finite.
    const Outcome outcome =
        solve(fixture_answering(solved_with_residual(0.0)), "fake_native", with_required({c.input()}));
    if (!c.si) {
      EXPECT_EQ(outcome.outcome, kInvalidInput);
      // Only the ending is compared because the front of the message repeats the input, which
      // differs from case to case.
      EXPECT_TRUE(outcome.message.ends_with(" is not a number.")) << outcome.message;
      continue;
    }
    ASSERT_EQ(outcome.outcome, kSolved) << outcome.message;
    // The required A and b add nothing to this list, so its single entry is the input under test,
    // whether that is k, L, T or dT.
    ASSERT_EQ(outcome.si.size(), 1u);
    // The comparison is exact, so 293.15 has to come out as the very double that the literal in
    // the table stands for.
    EXPECT_TRUE(same_float(outcome.si[0].value, *c.si)) << outcome.si[0].value;
  }
}

TEST(EngineSolveTest, InputGivenTwiceKeepsItsFirstPlaceAndLastValue) {
  // k is given as 1, then L, then k again as 5. The second k overwrites the value in the first
  // one's place, giving k = 5 followed by L. The tests of malformed values rely on this when they
  // append a bad A after the valid one.
  const Outcome outcome = solve(fixture_answering(solved_with_residual(0.0)), "fake_native",
                                with_required({json_input("k", "1"), text_input("L", "2 m"), json_input("k", "5")}));
  ASSERT_EQ(outcome.outcome, kSolved) << outcome.message;
  ASSERT_EQ(outcome.si.size(), 2u);
  EXPECT_EQ(outcome.si[0].symbol, "k");
  EXPECT_EQ(outcome.si[0].value, 5.0);
  EXPECT_EQ(outcome.si[1].symbol, "L");
}

TEST(EngineSolveTest, ExpressionPathSolves) {
  // The plain fixture has no native callback, so an answer here can come only from evaluating the
  // procedure's own formula.
  const Outcome area = solve(fixture(), "circle_area", {text_input("r", "200 cm")});
  ASSERT_EQ(area.outcome, kSolved) << area.message;
  // 200 cm is read as 2 m, so the area is 4 pi. Multiplying by 4 is exact in binary floating
  // point, which is why exact equality can be expected here.
  EXPECT_EQ(area.value, 4.0 * 3.141592653589793);
  EXPECT_EQ(area.unit, "m^2");
  ASSERT_EQ(area.values.size(), 1u);
  EXPECT_EQ(area.values[0].unit, "m^2");
  EXPECT_EQ(area.phrase, "the area");
  EXPECT_EQ(area.equation, "A = pi r^2");
  ASSERT_EQ(area.given.size(), 1u);
  EXPECT_EQ(area.given[0].unit, "m");
  // The numbers given back are the converted ones, 2 with the unit m, and not the 200 cm that was
  // typed.
  EXPECT_EQ(area.given[0].value, 2.0);

  // A choice is coerced on the expression path too, and given back with the declared spelling.
  const Outcome choice = solve(fixture(), "choice_only", {text_input("mode", " FAST ")});
  ASSERT_EQ(choice.outcome, kSolved) << choice.message;
  EXPECT_EQ(choice.value, 1.0);
  ASSERT_EQ(choice.given.size(), 1u);
  // The fixture spells this choice "Fast", so neither the typed " FAST " nor a lower-case form is
  // given back.
  EXPECT_EQ(choice.given[0].text, "Fast");

  // e to the -700 is small but a normal float: no refusal.
  const Outcome small = solve(fixture(), "decay", {json_input("x", "-700")});
  // The value is about 1e-304, well above the smallest normal double of about 2.2e-308. Together
  // with the refused x of -1000 this fixes the effectively-zero refusal to results that really
  // fall out of range.
  EXPECT_EQ(small.outcome, kSolved) << small.message;
}

TEST(EngineSolveTest, ConditionOperators) {
  // x is kept as text because "nan/1" is the way to hand a NaN to a number input; the word nan
  // alone would be refused before the condition is looked at.
  struct Case {
    const char* name;
    std::string op;
    std::string x;
    bool holds;
  };
  // "Not zero" has an absolute margin: 1e-13 still counts as zero, 1e-11 does not. NaN must fail
  // under "!=" too, although a plain C++ comparison of NaN with zero by != is true. The unknown
  // operator is tried at x = 0, where an equality would hold, to show that an operator the engine
  // does not know refuses the inputs.
  const Case cases[] = {
      {"greater, above", ">", "1", true},
      {"greater, at zero", ">", "0", false},
      {"greater, NaN", ">", "nan/1", false},
      {"less, below", "<", "-1", true},
      {"less, at zero", "<", "0", false},
      {"at least, at zero", ">=", "0", true},
      {"at least, NaN", ">=", "nan/1", false},
      {"at most, at zero", "<=", "0", true},
      {"at most, above", "<=", "1", false},
      {"not zero, within 1e-12", "!=", "1e-13", false},
      {"not zero, beyond 1e-12", "!=", "1e-11", true},
      {"not zero, NaN", "!=", "nan/1", false},
      {"unknown operator", "==", "0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, because the operator is overwritten in place and the shared
    // fixture must stay as loaded.
    pack::Pack pack = fixture();
    for (pack::Procedure& procedure : pack.procedures) {
      // The fixture has to give "guarded" at least one condition, since the index is not checked.
      // Only the operator changes; the expression compared with zero stays.
      if (procedure.key == "guarded") procedure.conditions[0].op = c.op;
    }
    const Outcome outcome = solve(pack, "guarded", {text_input("x", c.x)});
    EXPECT_EQ(outcome.outcome, c.holds ? kSolved : kInvalidInput) << outcome.message;
    if (!c.holds) {
      // The wording of the condition comes from the pack and not from the operator, so the same
      // sentence is expected for every operator in the table.
      EXPECT_EQ(outcome.message, "Guarded copy: the condition x against zero does not hold for these inputs.");
    }
  }
}

TEST(EngineSolveTest, ConditionWithoutRealValueFails) {
  pack::Pack pack = fixture();
  for (pack::Procedure& procedure : pack.procedures) {
    if (procedure.key == "guarded") {
      // Replaces the expression that is compared with zero by x to the power 0.5. It is 2 for x =
      // 4 and has no real value for x = -4.
      procedure.conditions[0].diff = expr::expr_power(expr::expr_symbol("x"), expr::expr_number(0.5));
    }
  }
  EXPECT_EQ(solve(pack, "guarded", {json_input("x", "4")}).outcome, kSolved);
  // A condition that cannot be evaluated to a real number counts as not fulfilled: the user gets a
  // refusal of the inputs and not an internal error.
  EXPECT_EQ(solve(pack, "guarded", {json_input("x", "-4")}).outcome, kInvalidInput);
}

// A NaN must survive in either position. std::max(0.0, NaN) returns 0.0 because its comparison is
// false, and a failed equation would then look like a perfect one. A later good residual must not
// wash out an earlier NaN either.
TEST(EngineSolveTest, ResidualMaximumKeepsNaN) {
  struct Case {
    const char* name;
    double running, residual, expected;
  };
  const Case cases[] = {
      {"larger wins", 1e-12, 2e-10, 2e-10},
      {"NaN later", 0.0, kNaN, kNaN},
      {"NaN first", kNaN, 1.0, kNaN},
      {"NaN over infinity", kInf, kNaN, kNaN},
      {"infinity stays", kInf, 0.0, kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(same_float(engine_residual_max(c.running, c.residual), c.expected));
  }
}

// Wraps the number 1 in the given count of arrays from the inside out, so a depth of 2 gives
// [[1]]. Building it in a loop avoids both recursion and the depth limit of the JSON reader.
json::JsonValue nested_array(int depth) {
  json::JsonValue value = json::JsonValue::number("1");
  for (int i = 0; i < depth; ++i) {
    json::JsonValue outer = json::JsonValue::array();
    // The inner value is moved into its new wrapper; a copy would duplicate all the levels built
    // so far in each round.
    outer.push(std::move(value));
    value = std::move(outer);
  }
  return value;
}

// A request value that the request reader would make from this JSON text, or the text itself when
// it is not JSON (as a user typed it).
InputValue request_value(std::string_view text) {
  std::expected<json::JsonValue, json::JsonError> json = json::json_parse(text);
  // Text that the reader rejects is still a legal request value. Brackets nested 600 deep take
  // this way and arrive as text, while 500 levels are parsed and arrive as an array.
  if (!json) return InputValue(std::in_place_index<1>, std::string(text));
  return engine_input_from_json(*json);
}

std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// A depth of 2 gives "[[1]]"; this is the textual counterpart of nested_array, meant to be put
// through the reader.
std::string nested_text(std::size_t depth) { return repeated("[", depth) + "1" + repeated("]", depth); }

// The name is also a key: the test of expected codes finds its values by it, so names must stay
// unique and a renamed entry has to be renamed there as well. Making the value on demand keeps the
// million-character texts from all being in memory at once.
struct BadValue {
  const char* name;
  std::function<InputValue()> make;
};

const std::vector<BadValue>& bad_values() {
  // The control characters need their explicit length of 3, since a string made from the literal
  // alone would end at the leading zero byte. In the ill-formed UTF-8 the blank before the 1 also
  // ends the hexadecimal escape, which would otherwise swallow the digit. Four hundred nines lie
  // beyond the range of a double, which ends near 1.8e308.
  static const std::vector<BadValue> values = {
      {"not JSON", [] { return request_value("{\"A\": [[1, 2"); }},
      {"unbalanced brackets", [] { return request_value("[[1, 2], [3, 4"); }},
      {"object", [] { return request_value("{\"a\": 1}"); }},
      {"null", [] { return request_value("null"); }},
      {"boolean", [] { return request_value("false"); }},
      {"list of objects", [] { return request_value("[{}, {}]"); }},
      {"huge integer", [] { return request_value("123456789012345678901234567890"); }},
      {"huge float", [] { return request_value("1e308"); }},
      {"1e400", [] { return request_value("1e400"); }},
      {"matrix of 1e400", [] { return request_value("[[1e400, 1], [1, 1]]"); }},
      {"400 nines as text", [] { return InputValue(std::in_place_index<1>, repeated("9", 400)); }},
      {"nan/1", [] { return request_value("\"nan/1\""); }},
      {"empty list", [] { return request_value("[]"); }},
      {"empty row", [] { return request_value("[[]]"); }},
      {"empty second row", [] { return request_value("[[1, 2], []]"); }},
      {"only separators", [] { return request_value("\";;,,\""); }},
      {"empty text", [] { return request_value("\"\""); }},
      {"nested 500 deep by the reader", [] { return request_value(nested_text(500)); }},
      {"nested 600 deep, beyond the reader", [] { return request_value(nested_text(600)); }},
      {"nested 100000 deep", [] { return InputValue(std::in_place_index<0>, nested_array(100000)); }},
      {"million digits", [] { return InputValue(std::in_place_index<1>, repeated("1", 1000000)); }},
      {"million letters", [] { return InputValue(std::in_place_index<1>, repeated("a", 1000000)); }},
      {"half a million entries", [] { return InputValue(std::in_place_index<1>, repeated("1,", 500000)); }},
      {"zero denominator of a million digits",
       [] { return InputValue(std::in_place_index<1>, "1/" + repeated("0", 1000000)); }},
      {"control characters", [] { return InputValue(std::in_place_index<1>, std::string("\0\x01\x7f", 3)); }},
      {"ill-formed UTF-8", [] { return InputValue(std::in_place_index<1>, std::string("\xff\xfe 1")); }},
  };
  return values;
}

// Lists the codes an outcome may carry. A new code has to be added here, or the malformed-request
// test fails as soon as it appears.
bool known_code(std::string_view code) {
  for (std::string_view known : {kSolved, kInvalidInput, kNeedsInput, kInternalError, kOutOfScope, kAmbiguous}) {
    if (code == known) return true;
  }
  return false;
}

// The minimum that holds for any outcome, whatever the input was. Messages may repeat the user's
// text, so ill-formed UTF-8 and control characters must not spoil the JSON form; parsing it back
// is what shows that.
void expect_sound(const Outcome& outcome) {
  EXPECT_TRUE(known_code(outcome.outcome)) << outcome.outcome;
  if (outcome.outcome != kSolved) {
    EXPECT_FALSE(outcome.message.empty());
  }
  // The JSON form is always writable and reads back.
  EXPECT_TRUE(json::json_parse(outcome_json_text(outcome)).has_value());
}

// Every malformed value given as every input of the fixture's procedures (after valid required
// inputs), then as a capability key and as an input name: always an Outcome, never a crash.
TEST(EngineSolveTest, MalformedRequestsGiveOutcomes) {
  // The answer holds just s, with a residual of 0, so a value that gets through reading ends in
  // kSolved and not in a failed check.
  const pack::Pack pack = fixture_answering(pack::Solved{{{"s", parse("1")}}, 0.0});
  struct Slot {
    std::string_view key;
    const char* symbol;
  };
  const Slot slots[] = {{"fake_native", "A"}, {"fake_native", "b"},    {"fake_native", "k"},
                        {"fake_native", "n"}, {"fake_native", "mode"}, {"fake_native", "L"},
                        {"fake_native", "E"}, {"circle_area", "r"},    {"guarded", "x"},
                        {"choice_only", "mode"}};
  for (const BadValue& bad : bad_values()) {
    for (const Slot& slot : slots) {
      SCOPED_TRACE(std::string(bad.name) + " as " + std::string(slot.key) + " " + slot.symbol);
      // Only fake_native takes A and b. Given to the other procedures they would be undeclared
      // inputs, refused before the bad value was reached.
      std::vector<NamedInput> inputs = slot.key == "fake_native" ? with_required({}) : std::vector<NamedInput>{};
      // Appended last so that, for the slots A and b, the bad value replaces the valid one given
      // before it.
      inputs.push_back(NamedInput{slot.symbol, bad.make()});
      expect_sound(solve(pack, slot.key, inputs));
    }
  }
  const std::string long_text = repeated("x", 1000000);
  // As keys: the empty text, a piece of broken JSON and a million letters. None names a procedure,
  // so these exercise the lookup and the message that repeats the key.
  for (const std::string& key : {std::string(), std::string("{\"key\": \"fake_native\""), long_text}) {
    expect_sound(solve(pack, key, {}));
  }
  // Here it is the input's name that is a million letters long, with a valid value, so the list of
  // declared inputs is what has to turn it away.
  expect_sound(solve(pack, "fake_native", with_required({json_input(long_text, "1")})));
}

// The same malformed values where the outcome is fixed: the procedure either refuses them or, for
// what still reads as a number, passes them on to the computation.
TEST(EngineSolveTest, MalformedRequestsExpectedCodes) {
  const pack::Pack pack = fixture_answering(pack::Solved{{{"s", parse("1")}}, 0.0});
  struct Case {
    const char* value;  // a name in bad_values()
    const char* symbol;
    std::string_view code;
  };
  // The same value can fare differently by kind. NaN is a number for k but not a whole one for n,
  // and "nan/1" is no quantity for L, whose text must be a number with an optional unit. The huge
  // integer passes for n because a double of that size is whole. A million digits for k overflow
  // to infinity, which is still read as a number.
  const Case cases[] = {
      {"object", "A", kInvalidInput},
      {"null", "A", kInvalidInput},
      {"list of objects", "A", kInvalidInput},
      {"matrix of 1e400", "A", kInvalidInput},
      {"empty list", "A", kInvalidInput},
      {"empty row", "A", kInvalidInput},
      {"empty second row", "A", kInvalidInput},
      {"only separators", "A", kInvalidInput},
      {"nested 500 deep by the reader", "A", kInvalidInput},
      {"nested 100000 deep", "A", kInvalidInput},
      {"million letters", "A", kInvalidInput},
      {"empty list", "b", kSolved},  // the empty vector is a vector
      {"half a million entries", "b", kInvalidInput},  // past the entry limit of a vector
      {"1e400", "k", kSolved},  // NaN reaches the computation, whose check judges it
      {"nan/1", "k", kSolved},
      {"million digits", "k", kSolved},
      {"zero denominator of a million digits", "k", kInvalidInput},
      {"1e400", "n", kInvalidInput},
      {"nan/1", "n", kInvalidInput},
      {"huge integer", "n", kSolved},
      {"million letters", "mode", kInvalidInput},
      {"nested 100000 deep", "mode", kInvalidInput},
      {"nan/1", "L", kInvalidInput},
      {"control characters", "k", kInvalidInput},
      {"ill-formed UTF-8", "k", kInvalidInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " as " + c.symbol);
    const BadValue* bad = nullptr;
    for (const BadValue& candidate : bad_values()) {
      // The pointer stays valid because the list is a static that nobody changes after it is made.
      if (std::string_view(candidate.name) == c.value) bad = &candidate;
    }
    // Catches a misspelled name in the table, which would otherwise lead to a null pointer being
    // used just below.
    ASSERT_NE(bad, nullptr);
    std::vector<NamedInput> inputs = with_required({});
    inputs.push_back(NamedInput{c.symbol, bad->make()});
    const Outcome outcome = solve(pack, "fake_native", inputs);
    // The message is cut because it may repeat an input of a million characters, which would flood
    // the test log.
    EXPECT_EQ(outcome.outcome, c.code) << outcome.message.substr(0, 200);
  }
}

}  // namespace
}  // namespace solve_test
}  // namespace qv::engine
