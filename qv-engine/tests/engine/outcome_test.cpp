// Requests and outcomes: reading request values, the builders' fields, and the outcome's JSON form
// byte for byte.
#include "engine/outcome.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "json/json.hpp"

namespace qv::engine {
namespace outcome_test {
namespace {

// NaN compares unequal to everything, itself included, so the tests below look for it with
// std::isnan instead of EXPECT_EQ.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Bad JSON marks the test as failed but does not stop it; the caller goes on with a null value.
json::JsonValue parse(std::string_view text) {
  std::expected<json::JsonValue, json::JsonError> value = json::json_parse(text);
  if (!value) ADD_FAILURE() << value.error().message;
  return value ? std::move(*value) : json::JsonValue();
}

// `type` stays empty unless given; in the pack below only "pivot" sets it, to "choice".
pack::InputDecl input(std::string symbol, std::string kind, std::string meaning, std::string type = "") {
  pack::InputDecl decl;
  decl.symbol = std::move(symbol);
  decl.kind = std::move(kind);
  decl.meaning = std::move(meaning);
  decl.type = std::move(type);
  return decl;
}

pack::OutputDecl output(std::string symbol, std::string kind, std::string meaning) {
  pack::OutputDecl decl;
  decl.symbol = std::move(symbol);
  decl.kind = std::move(kind);
  decl.meaning = std::move(meaning);
  return decl;
}

// A pack with unit kinds and two procedures: one whose primary output is not its first ("lu"), one
// whose outputs are a matrix and a text ("scale").
pack::Pack test_pack() {
  pack::Pack pack;
  // The kind "number" has the unit "1" on purpose: engine_kind_unit must still give "" for it,
  // which a kind without a unit could not show.
  pack.kinds.emplace("number", pack::Kind{"number", "1", {}, false});
  pack.kinds.emplace("length", pack::Kind{"length", "m", units::dimension_of(0, 1), false});
  pack.kinds.emplace("time", pack::Kind{"time", "s", units::dimension_of(0, 0, 1), false});

  pack::Procedure lu;
  lu.key = "lu";
  lu.name = "LU \"decomposition\"";
  lu.method = "Doolittle elimination";
  lu.primary = "U";
  lu.inputs = {input("A", "length", "the matrix"), input("t", "time", "a time"),
               input("pivot", "number", "pivoting", "choice")};
  // Three traps in one list. "L" names a kind the pack doesn't have, so its unit must come out
  // empty. "U" is declared twice, and the first declaration must win: "m", not "s". The first
  // output is "P" while the primary is "U", which shows which fields of an outcome follow which of
  // the two.
  lu.outputs = {output("P", "number", "the permutation"), output("L", "missing", "the lower factor"),
                output("U", "length", "the upper factor"), output("U", "time", "a second declaration")};
  lu.assumptions = {"A is square", "no pivot is zero"};
  pack.procedures.push_back(std::move(lu));

  // No method, inputs or assumptions are set, so outcomes of this procedure show that empty fields
  // are left out of the JSON form.
  pack::Procedure scale;
  scale.key = "scale";
  scale.name = "Scale";
  scale.primary = "w";
  scale.outputs = {output("w", "number", "the scaled matrix")};
  pack.procedures.push_back(std::move(scale));
  return pack;
}

// The spelling of a number picks its alternative: "3" is an integer, "3.0" and "1e3" are floats.
// An integer past either end of the 64-bit range becomes the nearest double. -9223372036854775809
// rounds to -2^63, the same number as SmallestInt, so only the kind tells those two rows apart.
TEST(EngineInputFromJson, EachKindOfValue) {
  struct Case {
    const char* name;
    const char* json;
    InputValue expected;
  };
  const Case cases[] = {
      {"Integer", "3", std::int64_t{3}},
      {"NegativeZeroIsInt", "-0", std::int64_t{0}},
      {"LargestInt", "9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"SmallestInt", "-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
      {"PastTheRangeIsNearestFloat", "9223372036854775808", 9223372036854775808.0},
      {"BelowTheRangeIsNearestFloat", "-9223372036854775809", -9223372036854775808.0},
      {"PointMakesFloat", "3.0", 3.0},
      {"ExponentMakesFloat", "1e3", 1000.0},
      {"Fraction", "-2.5e-1", -0.25},
      {"InfiniteIsNaN", "1e400", kNaN},
      {"StringIsText", R"("3")", InputValue(std::in_place_index<1>, "3")},
      {"EmptyString", R"("")", InputValue(std::in_place_index<1>, "")},
      {"Null", "null", json::JsonValue()},
      {"True", "true", json::JsonValue::boolean(true)},
      {"List", "[1, [2.50]]", parse("[1,[2.50]]")},
      {"Object", R"({"b": 1, "a": 2})", parse(R"({"b":1,"a":2})")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputValue got = engine_input_from_json(parse(c.json));
    // This must stop the test on a mismatch: the std::get<double> below would throw if `got` held
    // another alternative.
    ASSERT_EQ(input_value_kind(got), input_value_kind(c.expected));
    // The row InfiniteIsNaN needs this branch, since comparing the variants with == would fail
    // even for a correct NaN.
    if (const double* x = std::get_if<double>(&c.expected); x != nullptr && std::isnan(*x)) {
      EXPECT_TRUE(std::isnan(std::get<double>(got)));
    } else {
      EXPECT_EQ(got, c.expected);
    }
  }
}

// The lookup is exact, so "Length" does not find "length". A kind that is not found gives an empty
// unit, not an error.
TEST(EngineKindUnit, NumberAndMissingKindsHaveNoUnit) {
  const pack::Pack pack = test_pack();
  EXPECT_EQ(engine_kind_unit(pack, "number"), "") << "even though the kind number has the unit 1";
  EXPECT_EQ(engine_kind_unit(pack, "length"), "m");
  EXPECT_EQ(engine_kind_unit(pack, "Length"), "");
  EXPECT_EQ(engine_kind_unit(pack, ""), "");
}

TEST(EngineOutputsFromNative, UnitOfTheFirstDeclaration) {
  const pack::Pack pack = test_pack();
  // The symbols are neither in declared order nor all declared. The results must keep the order
  // given here, and "X", which the procedure doesn't declare, must stay in the list with an empty
  // unit.
  std::vector<OutputValue> values = engine_outputs_from_native(
      {{"U", parse("[[1]]")}, {"L", parse("2")}, {"X", parse("true")}, {"P", parse("3")}}, pack.procedures[0], pack);
  ASSERT_EQ(values.size(), 4u);
  const char* expected[][2] = {{"U", "m"}, {"L", ""}, {"X", ""}, {"P", ""}};
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(values[i].symbol, expected[i][0]);
    EXPECT_EQ(values[i].unit, expected[i][1]);
  }
  EXPECT_EQ(values[0].value, parse("[[1]]"));
}

// The outcome of one result of the "lu" procedure, with two numbers and one choice read.
Outcome lu_outcome(const pack::Pack& pack, const char* u_json, double residual) {
  // `order` puts "t" before "A", against the order of the procedure's inputs, so a test can see
  // which of the two the given values follow.
  NumbersTable numbers{{"t", 2.0}, {"A", 1.5}};
  ChoicesTable choices{{"pivot", "partial"}};
  const std::vector<std::string> order{"t", "A"};
  const std::vector<SiValue> si{{"t", 2.0}, {"A", 1.5}};
  // Only the value of "U" and the residual vary between callers; the rest is fixed, so a
  // difference between two outcomes comes from one of these.
  std::vector<OutputValue> outputs{{"P", parse("[[0,1],[1,0]]"), ""}, {"U", parse(u_json), "m"}};
  return engine_outcome_from_result(pack.procedures[0], std::move(outputs), si, order, numbers, choices, residual,
                                    pack);
}

// The tolerance 1e-9 is inclusive: the residual 1e-9 is solved, the very next double is not. NaN
// must fail too, so the comparison has to be one that NaN does not satisfy; rejecting only what is
// greater than 1e-9 would let it through.
TEST(EngineOutcomeFromResult, ResidualDecidesTheCode) {
  const pack::Pack pack = test_pack();
  struct Case {
    const char* name;
    double residual;
    bool solved;
  };
  const Case cases[] = {
      {"Zero", 0.0, true},
      {"NegativeZero", -0.0, true},
      {"ExactlyTheTolerance", 1e-9, true},
      {"NextFloatAbove", std::nextafter(1e-9, 1.0), false},
      {"Large", 0.5, false},
      {"Infinite", kInf, false},
      {"NaN", kNaN, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome outcome = lu_outcome(pack, "4.5", c.residual);
    EXPECT_EQ(outcome.outcome, c.solved ? kSolved : kInternalError);
    EXPECT_EQ(outcome.message, c.solved ? "" : kFailedCheckMessage);
    // The number comes from the primary output "U", here the JSON number 4.5. When the check fails
    // it is absent altogether, not zero or NaN.
    EXPECT_EQ(outcome.value, c.solved ? std::optional<double>(4.5) : std::nullopt);
    // A solved outcome keeps both outputs. A failed check empties the list, so the unchecked
    // result can't be read from there either.
    EXPECT_EQ(outcome.values.size(), c.solved ? 2u : 0u);
    // Everything but the answer itself is kept when the check fails.
    EXPECT_EQ(outcome.unit, std::optional<std::string>("m"));
    // Both symbols are the procedure's primary output, not its first.
    EXPECT_EQ(outcome.solved_for, std::optional<std::string>("U"));
    EXPECT_EQ(outcome.target, std::optional<std::string>("U"));
    EXPECT_EQ(outcome.si.size(), 2u);
    // The phrase is the meaning of the first declared output, "P", even though the primary one is
    // "U".
    EXPECT_EQ(outcome.phrase, "the permutation");
    EXPECT_EQ(outcome.assumptions.size(), 2u);
    EXPECT_EQ(outcome.name, "LU \"decomposition\"");
    // The equation field carries the procedure's `method` text.
    EXPECT_EQ(outcome.equation, "Doolittle elimination");
  }
}

// Numbers come first, in the order of `order`, and choices after them. Each entry fills one of two
// fields: a number has an empty `text`, a choice has NaN as its `value`.
TEST(EngineOutcomeFromResult, GivenListsNumbersThenChoices) {
  const pack::Pack pack = test_pack();
  Outcome outcome = lu_outcome(pack, "4.5", 0.0);
  // Asserted, since the lines below index up to 2.
  ASSERT_EQ(outcome.given.size(), 3u);
  EXPECT_EQ(outcome.given[0].symbol, "t");
  EXPECT_EQ(outcome.given[0].unit, "s");
  EXPECT_EQ(outcome.given[0].value, 2.0);
  EXPECT_EQ(outcome.given[0].text, "");
  EXPECT_EQ(outcome.given[1].symbol, "A");
  EXPECT_EQ(outcome.given[1].unit, "m");
  EXPECT_EQ(outcome.given[2].symbol, "pivot");
  EXPECT_EQ(outcome.given[2].unit, "");
  EXPECT_TRUE(std::isnan(outcome.given[2].value));
  EXPECT_EQ(outcome.given[2].text, "partial");

  Outcome copy = outcome_clone(outcome);
  // The change goes into a nested value, the matrix of "P". If the copy shared it with the
  // original, the text below would end in ",null]".
  copy.values[0].value.push(json::JsonValue());
  EXPECT_EQ(json::json_write(outcome.values[0].value), "[[0,1],[1,0]]") << "copies are deep";
}

TEST(OutcomeJson, ByteForByte) {
  const pack::Pack pack = test_pack();
  // One entry for each way a number is written: 2.0 keeps its ".0", NaN becomes null, -0.0 loses
  // its sign, and 1e-7 has no zero padding in its exponent.
  const std::vector<SiValue> si{{"k", 2.0}, {"x", kNaN}, {"y", -0.0}, {"z", 1e-7}};
  // An optional field that holds an empty text differs from an absent one. With `unit` and
  // `target` set to "", both must appear as "", whereas PlainFailure has a null unit and no target
  // at all. The infinite value must be written as null, since JSON has no infinity.
  Outcome unit_absent = engine_outcome_failure(kOutOfScope, "");
  unit_absent.unit = "";
  unit_absent.value = -kInf;
  unit_absent.target = "";
  // A matrix as primary output has no single number, so "value" is null although the outcome is
  // solved. Inside the matrix the blanks go, but the numbers keep their spelling: 2.50, 3e0 and
  // -0.
  Outcome solved_matrix = engine_outcome_from_result(
      pack.procedures[1], {{"w", parse("[[1, 2.50], [3e0, -0]]"), ""}, {"note", json::JsonValue::string("é\n\t"), "x"}},
      {}, {}, {}, {}, 0.0, pack);
  struct Case {
    const char* name;
    Outcome outcome;
    const char* json;
  };
  // The first four keys, outcome, message, value and unit, are in each text, with null where there
  // is nothing to say; later keys appear only when they have content. In PrimaryNumberKeepsItsText
  // the same number appears in two forms: "value" is the double 4.5, while the entry under
  // "values" keeps 4.50e0. Changing the order of the keys or the form of a number breaks these
  // rows.
  const Case cases[] = {
      {"PlainFailure", engine_outcome_failure(kNeedsInput, "cholesky needs A (a matrix). Example: solve('cholesky')."),
       R"({"outcome":"NEEDS_INPUT","message":"cholesky needs A (a matrix). Example: solve('cholesky').",)"
       R"("value":null,"unit":null})"},
      {"InternalError", engine_outcome_internal_error(),
       R"({"outcome":"INTERNAL_ERROR","message":"Internal error: this is a defect in the engine, not a property of )"
       R"(your question. Please report it with the question.","value":null,"unit":null})"},
      {"RefusedWithNumbers", engine_outcome_refused(pack.procedures[0], si, "A must be square"),
       R"({"outcome":"INVALID_INPUT","message":"LU \"decomposition\": A must be square.","value":null,"unit":null,)"
       R"("solved_for":"U","si":[["k",2.0],["x",null],["y",0.0],["z",1e-7]]})"},
      {"RefusedWithoutNumbers", engine_outcome_refused(pack.procedures[1], {}, "w is wrong"),
       R"({"outcome":"INVALID_INPUT","message":"Scale: w is wrong.","value":null,"unit":null,"solved_for":"w"})"},
      {"EmptyUnitAndTargetAreWritten", unit_absent,
       R"({"outcome":"OUT_OF_SCOPE","message":"","value":null,"unit":"","target":""})"},
      {"SolvedWithScalarPrimary", lu_outcome(pack, "4.5", 1e-9),
       R"({"outcome":"SOLVED","message":"","value":4.5,"unit":"m","solved_for":"U","si":[["t",2.0],["A",1.5]],)"
       R"("values":[["P",[[0,1],[1,0]],""],["U",4.5,"m"]],"target":"U","phrase":"the permutation",)"
       R"("assumptions":["A is square","no pivot is zero"],"name":"LU \"decomposition\"",)"
       R"("equation":"Doolittle elimination"})"},
      {"PrimaryNumberKeepsItsText", lu_outcome(pack, "4.50e0", 0.0),
       R"({"outcome":"SOLVED","message":"","value":4.5,"unit":"m","solved_for":"U","si":[["t",2.0],["A",1.5]],)"
       R"("values":[["P",[[0,1],[1,0]],""],["U",4.50e0,"m"]],"target":"U","phrase":"the permutation",)"
       R"("assumptions":["A is square","no pivot is zero"],"name":"LU \"decomposition\"",)"
       R"("equation":"Doolittle elimination"})"},
      {"FailedCheck", lu_outcome(pack, "4.5", kNaN),
       R"({"outcome":"INTERNAL_ERROR","message":"I computed a value but it did not pass the checks, so I am not )"
       R"(showing it.","value":null,"unit":"m","solved_for":"U","si":[["t",2.0],["A",1.5]],"target":"U",)"
       R"("phrase":"the permutation","assumptions":["A is square","no pivot is zero"],)"
       R"("name":"LU \"decomposition\"","equation":"Doolittle elimination"})"},
      {"SolvedMatrixPrimary", solved_matrix,
       "{\"outcome\":\"SOLVED\",\"message\":\"\",\"value\":null,\"unit\":\"\",\"solved_for\":\"w\","
       "\"values\":[[\"w\",[[1,2.50],[3e0,-0]],\"\"],[\"note\",\"é\\n\\t\",\"x\"]],\"target\":\"w\","
       "\"phrase\":\"the scaled matrix\",\"name\":\"Scale\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compared as text rather than as parsed JSON, because key order, spacing and number spelling
    // are part of what is fixed here.
    EXPECT_EQ(outcome_json_text(c.outcome), c.json);
  }
}

}  // namespace
}  // namespace outcome_test
}  // namespace qv::engine
