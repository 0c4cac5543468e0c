// The relation path of a solve over the relations of relation_pack.json: every exit of the path
// (checked through the outcome's JSON form), the given list, name resolution and the wording of
// each solver failure.
#include "engine/relation.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/relation_words.hpp"
#include "fixture_pack.hpp"
#include "json/json.hpp"

namespace qv::engine {
namespace relation_test {
namespace {

// Loads the fixture pack on the first call and keeps it in a function-local static, so later calls
// share one parsed pack. The reference stays valid for the rest of the run, which relation_named
// relies on when it hands out references into this pack.
const pack::Pack& relation_pack() {
  static const pack::Pack pack = load_fixture_pack("relation_pack.json");
  return pack;
}

// Scans the relations in order and compares the key exactly, letter case included. The returned
// reference points into the shared pack, so callers must not keep a modified copy in its place or
// expect a fresh relation for each call.
const pack::Relation& relation_named(std::string_view key) {
  for (const pack::Relation& relation : relation_pack().relations) {
    if (relation.key == key) return relation;
  }
  // ADD_FAILURE marks the test as failed but lets it go on. The fatal FAIL() could not be used
  // here, because it returns from a function of type void and this one must return a reference.
  ADD_FAILURE() << "no relation " << key;
  // After a failed lookup the first relation stands in, so the caller still holds a valid
  // reference. This needs a pack with at least one relation, since front() on an empty list is
  // undefined.
  return relation_pack().relations.front();
}

// These helpers fix which type of value an input carries. A text is read as a number with an
// optional unit, while a plain number is taken in the unit of the symbol's kind: integer("t", 2)
// means 2 s for a time.
NamedInput text(std::string name, std::string value) { return NamedInput{std::move(name), std::move(value)}; }
// The parameter is std::int64_t, so a literal such as 2 arrives as an integer and not as a double.
// That keeps the integer path of input reading apart from the one that real() exercises.
NamedInput integer(std::string name, std::int64_t value) { return NamedInput{std::move(name), value}; }
NamedInput real(std::string name, double value) { return NamedInput{std::move(name), value}; }
// Builds an input that holds a parsed JSON value, for the cases where a caller passes something
// that is neither text nor a plain number. The messages quote such values in their own way: [3]
// appears as t=[3], and true appears as z=True.
NamedInput json_input(std::string name, std::string_view value) {
  std::expected<json::JsonValue, json::JsonError> parsed = json::json_parse(value);
  // JSON text that does not parse gives a default JsonValue without failing the test at this
  // point. A typing mistake in a case therefore shows up only later, as a message that differs
  // from the expected one.
  return NamedInput{std::move(name), parsed ? std::move(*parsed) : json::JsonValue()};
}

// One solve and its expected result. The name serves only to label a failure; the other fields are
// the arguments of engine_solve_relation and the exact text its outcome must turn into.
struct PathCase {
  const char* name;
  const char* key;
  // Order matters here. The si list follows the order in which symbols first received a value, and
  // reading stops at the first bad input, so swapping two inputs can change the expected text.
  std::vector<NamedInput> inputs;
  // Empty means the solve picks the target itself: the one quantity left without a value, or the
  // left-hand side of the equation when several are missing and it is among them. If several are
  // missing and the left-hand side is given, there is no target and the missing ones are asked
  // for.
  std::optional<std::string> target;
  std::string json;  // the outcome's compact JSON form
};

// The list of symbols as two messages print it, the one for an unknown input and the one for an
// unknown target. It names each symbol by its kind, as in "d (length, m)", whereas the messages
// about missing inputs use the description, "d (distance travelled, m)".
constexpr std::string_view kMotionSymbols = "d (length, m), v (velocity, m/s), t (time, s)";
// The leading blank is part of the text, because this sentence is appended straight after the full
// stop of the message before it.
constexpr std::string_view kCannotAllHold = " These inputs cannot all hold at once: check each value and its unit.";

// Expected JSON for an exit that names no solved_for: an unknown relation, an unreadable input or
// a bad target. The message is pasted in without escaping, so it must hold no double quote or
// backslash; the messages used here quote with single quotes.
std::string failure(std::string_view message) {
  return R"j({"outcome":"INVALID_INPUT","message":")j" + std::string(message) + R"j(","value":null,"unit":null})j";
}
// Same shape as failure(), with the code for missing inputs. There is no solved_for key even when
// the caller named a target, as the case that asks for t with d and v missing shows.
std::string needs(std::string_view message) {
  return R"j({"outcome":"NEEDS_INPUT","message":")j" + std::string(message) + R"j(","value":null,"unit":null})j";
}
// A code and message with solved_for and si (si_json "" leaves it out, as an empty list is).
std::string with_inputs(std::string_view code, std::string_view message, std::string_view solved_for,
                        std::string_view si_json) {
  // The object is left open here so that si can still be added, and the last line closes it. Value
  // and unit stay null even though the target is known, because these exits give no answer.
  std::string text = R"j({"outcome":")j" + std::string(code) + R"j(","message":")j" + std::string(message) +
                     R"j(","value":null,"unit":null,"solved_for":")j" + std::string(solved_for) + "\"";
  // si_json must already be a JSON array of [symbol, SI value] pairs. The comma is added together
  // with the key, so the text stays valid JSON when a relation such as "guarded" is solved with no
  // inputs at all.
  if (!si_json.empty()) text += R"j(,"si":)j" + std::string(si_json);
  return text + "}";
}

// The end of the expected JSON for motion cases solved for d, from the target key to the closing
// brace. It goes right after the comma that follows si. A case solved for another symbol needs its
// own ending, since target and phrase change.
constexpr std::string_view kMotionTail =
    R"j("target":"d","phrase":"distance travelled","assumptions":["the speed is constant","the situation is: constant speed, straight line"],"name":"Uniform motion","equation":"d = v t"})j";

// Comparing the whole JSON text pins the order of keys, which keys are left out and how numbers
// are written, as well as the values. The cases also fix the order of the checks: inputs are read
// first, then the target is tested, then missing or surplus quantities, and only then does the
// solver run.
TEST(EngineSolveRelation, Exits) {
  // A std::string copy is needed because a string literal cannot be joined to a std::string_view
  // with +.
  const std::string motion_symbols(kMotionSymbols);
  // Some of the numbers, worked out: 3 km/h is 0.8333 m/s and 2 min is 120 s, so d is 100 m.
  // Heating with 8368 J and the default 4184 J/K gives a rise of 2 K over 293.15 K, so T2 is
  // 295.15 K. For dT, an input of 5 degC counts as 5 K, but the default of one degree becomes
  // 274.15 K, hence Q = 4184 x 274.15. The raw strings use the delimiter j because an equation
  // ending in a bracket puts )" inside the text, which would end a plain raw string.
  const PathCase cases[] = {
      // Finding the relation and reading the inputs.
      {"a key that names no relation", "nope", {}, std::nullopt, failure("unknown capability 'nope'")},
      {"keys match exactly", "Uniform_motion", {}, std::nullopt, failure("unknown capability 'Uniform_motion'")},
      {"an input that names no symbol", "uniform_motion", {text("speedo", "3")}, std::nullopt,
       failure("'speedo' is not an input of uniform_motion. It takes: " + motion_symbols + ".")},
      {"a value that is no number", "uniform_motion", {text("v", "fast")}, std::nullopt,
       failure("cannot read v='fast': give a number and a unit of velocity (e.g. '3 m/s').")},
      {"a unit that does not read", "uniform_motion", {text("speed", "3 furlongs")}, std::nullopt,
       failure("cannot read speed='3 furlongs': give a number and a unit of velocity (e.g. '3 m/s').")},
      {"a JSON value", "uniform_motion", {json_input("t", "[3]")}, std::nullopt,
       failure("cannot read t=[3]: give a number and a unit of time (e.g. '3 s').")},
      {"a unit of another dimension, named as written", "uniform_motion", {text("Speed", "3 s")}, std::nullopt,
       failure("Speed is a velocity: its unit must be like m/s, not 's'.")},
      {"the first bad input ends the solve", "uniform_motion", {text("v", "3 s"), text("x", "1")}, std::nullopt,
       failure("v is a velocity: its unit must be like m/s, not 's'.")},
      // The target and what is missing.
      {"a target that names no symbol", "uniform_motion", {}, "mass",
       failure("target 'mass' is not a quantity of uniform_motion. It has: " + motion_symbols + ".")},
      {"a target that is also given", "uniform_motion", {text("d", "3 m")}, "length/",
       failure("d is given as an input and asked for as the target.")},
      {"the target test comes before the completeness test", "uniform_motion",
       {text("d", "3 m"), text("v", "1 m/s"), text("t", "3 s")}, "d",
       failure("d is given as an input and asked for as the target.")},
      {"every quantity given", "uniform_motion", {text("d", "3 m"), text("v", "1 m/s"), text("t", "3 s")},
       std::nullopt,
       failure("every quantity of uniform_motion is given; leave out the one to compute (or pass target=).")},
      {"defaults fill every quantity", "heating", {text("Q", "4184 J"), text("end temperature", "25 degC")},
       std::nullopt, failure("every quantity of heating is given; leave out the one to compute (or pass target=).")},
      {"nothing given: the lhs is the target", "uniform_motion", {}, std::nullopt,
       needs("uniform_motion needs v (speed, m/s), t (elapsed time, s). Example: solve('uniform_motion', "
             "v='... m/s', t='... s').")},
      {"two missing and the lhs given: no target", "uniform_motion", {text("d", "3 m")}, std::nullopt,
       needs("uniform_motion needs v (speed, m/s), t (elapsed time, s). Example: solve('uniform_motion', "
             "v='... m/s', t='... s').")},
      {"a target with others missing", "uniform_motion", {}, "t",
       needs("uniform_motion needs d (distance travelled, m), v (speed, m/s). Example: solve('uniform_motion', "
             "d='... m', v='... m/s').")},
      {"two missing with the lhs among them", "gap", {text("b", "1 m")}, std::nullopt,
       needs("gap needs a (first mark, m). Example: solve('gap', a='... m', b='... m').")},
      {"a default whose unit does not read stays missing", "warming", {text("dT", "5 degC")}, std::nullopt,
       needs("warming needs L (heat_loss, J). Example: solve('warming', C='... J/K', dT='... K', L='... J').")},
      {"a kind the pack lacks has no unit in messages", "mystery", {}, std::nullopt,
       needs("mystery needs z (the ratio, ). Example: solve('mystery', z='... ').")},
      // Solved, with inputs read in several ways.
      {"a plain number is in the kind's unit", "uniform_motion", {text("v", "3 m/s"), integer("t", 2)},
       std::nullopt,
       R"j({"outcome":"SOLVED","message":"","value":6.0,"unit":"m","solved_for":"d","si":[["v",3.0],["t",2.0]],)j" +
           std::string(kMotionTail)},
      {"a later input for a symbol wins, in the first place", "uniform_motion",
       {text("v", "3 m/s"), real("t", 2.5), text("speed", "4 m/s")}, std::nullopt,
       R"j({"outcome":"SOLVED","message":"","value":10.0,"unit":"m","solved_for":"d","si":[["v",4.0],["t",2.5]],)j" +
           std::string(kMotionTail)},
      {"units scale to SI and names resolve by kind and description", "uniform_motion",
       {text("velocity", "3 km/h"), text(" elapsed TIME ", "2 min")}, std::nullopt,
       R"j({"outcome":"SOLVED","message":"","value":100.0,"unit":"m","solved_for":"d","si":[["v",0.8333333333333334],["t",120.0]],)j" +
           std::string(kMotionTail)},
      {"defaults add their offset and their assumptions", "heating", {text("heat", "8368 J")}, std::nullopt,
       R"j({"outcome":"SOLVED","message":"","value":295.15,"unit":"K","solved_for":"T2","si":[["Q",8368.0],["C",4184.0],["T1",293.15]],"target":"T2","phrase":"final temperature","assumptions":["the body is a litre of water","default T1"],"name":"Heating a body","equation":"Q = C (T2 - T1)"})j"},
      {"no default for the target; an offset for an ordinary kind", "heating",
       {text("Q", "8368 J"), text("end temperature", "22 degC")}, "the capacity",
       R"j({"outcome":"SOLVED","message":"","value":4184.0,"unit":"J/K","solved_for":"C","si":[["Q",8368.0],["T2",295.15],["T1",293.15]],"target":"C","phrase":"heat capacity","assumptions":["default T1"],"name":"Heating a body","equation":"Q = C (T2 - T1)"})j"},
      {"no offset for a difference kind; an empty assumption", "warming", {text("dT", "5 degC"), integer("L", 0)},
       std::nullopt,
       R"j({"outcome":"SOLVED","message":"","value":20920.0,"unit":"J","solved_for":"Q","si":[["dT",5.0],["L",0.0],["C",4184.0]],"target":"Q","phrase":"heat supplied","assumptions":[""],"name":"Warming with losses","equation":"Q = C dT + L"})j"},
      {"a default adds its offset even for a difference kind", "warming", {text("L", "0 J")}, std::nullopt,
       R"j({"outcome":"SOLVED","message":"","value":1147043.5999999999,"unit":"J","solved_for":"Q","si":[["L",0.0],["C",4184.0],["dT",274.15]],"target":"Q","phrase":"heat supplied","assumptions":["","a rise of one degree"],"name":"Warming with losses","equation":"Q = C dT + L"})j"},
      {"a positive side is the one root", "square_plate", {text("A", "4 m^2")}, std::nullopt,
       R"j({"outcome":"SOLVED","message":"","value":2.0,"unit":"m","solved_for":"s","si":[["A",4.0]],"target":"s","phrase":"side","name":"Square plate","equation":"A = s^2"})j"},
      {"an exact zero is not imprecise", "gap", {text("a", "1 m"), text("b", "1 m")}, std::nullopt,
       R"j({"outcome":"SOLVED","message":"","value":0.0,"unit":"m","solved_for":"g","si":[["a",1.0],["b",1.0]],"target":"g","phrase":"gap","name":"Gap between marks","equation":"g = a - b"})j"},
      {"mended: a kind the pack lacks reads a plain number", "mystery", {text("z", "3")}, std::nullopt,
       R"j({"outcome":"SOLVED","message":"","value":6.0,"unit":"1","solved_for":"y","si":[["z",3.0]],"target":"y","phrase":"the double","name":"Doubling a ratio","equation":"y = 2 z"})j"},
      {"mended: a kind the pack lacks is dimensionless", "mystery", {text("z", "3 m")}, std::nullopt,
       failure("z is a ratio of things: its unit must be like 1, not 'm'.")},
      {"mended: a kind the pack lacks refuses what is no number", "mystery", {json_input("z", "true")},
       std::nullopt, failure("cannot read z=True: give a number and a unit of ratio of things (e.g. '3 1').")},
      {"a relation not marked dimensions_consistent", "scaled", {text("x", "3")}, std::nullopt,
       R"j({"outcome":"INTERNAL_ERROR","message":"","value":null,"unit":"1","solved_for":"y","si":[["x",3.0],["k",2.0]],"target":"y","phrase":"number","assumptions":["k is two"],"name":"Scaling","equation":"y = k x"})j"},
      // Solver failures, by variant.
      {"two values", "square", {text("A", "4 m^2")}, std::nullopt,
       with_inputs("AMBIGUOUS",
                   "Square: these inputs allow 2 values of side (s): 2 m, -2 m. The formula alone cannot choose "
                   "between them; use a capability or a condition that tells them apart.",
                   "s", R"j([["A",4.0]])j")},
      {"no real value", "square", {text("A", "-4 m^2")}, std::nullopt,
       with_inputs("INVALID_INPUT",
                   "Square: with these inputs, no real value of side (s) satisfies the formula (it would need, for "
                   "example, the square root or logarithm of a negative number, or a division by zero)." +
                       std::string(kCannotAllHold),
                   "s", R"j([["A",-4.0]])j")},
      {"an input of the wrong sign", "uniform_motion", {text("d", "-3 m"), text("v", "-1 m/s")}, std::nullopt,
       with_inputs("INVALID_INPUT",
                   "Uniform motion: distance travelled (d) must be zero or more, but it was given as -3 m. Check "
                   "this input.",
                   "t", R"j([["d",-3.0],["v",-1.0]])j")},
      {"a target of the wrong sign", "uniform_motion", {text("d", "3 m"), text("v", "-1 m/s")}, std::nullopt,
       with_inputs("INVALID_INPUT",
                   "Uniform motion: with these inputs, elapsed time (t) would come out as -3 s, which is "
                   "impossible: it must be greater than zero." +
                       std::string(kCannotAllHold),
                   "t", R"j([["d",3.0],["v",-1.0]])j")},
      {"an overflow", "uniform_motion", {text("d", "1e300 m"), text("t", "1e-10 s")}, std::nullopt,
       with_inputs("OUT_OF_SCOPE",
                   "Uniform motion: with these inputs, speed (v) comes out at about 1e310 m/s, larger than the "
                   "largest number this program can represent (about 1.8e308).",
                   "v", R"j([["d",1e+300],["t",1e-10]])j")},
      // A subnormal value is a float: answered, as every answer down to 5e-324 is.
      {"a value below the normal floats", "uniform_motion", {text("d", "1e-300 m"), text("t", "1e10 s")}, std::nullopt,
       R"j({"outcome":"SOLVED","message":"","value":1e-310,"unit":"m/s","solved_for":"v","si":[["d",1e-300],)j"
       R"j(["t",10000000000.0]],"target":"v","phrase":"speed","assumptions":["the speed is constant","the situation )j"
       R"j(is: constant speed, straight line"],"name":"Uniform motion","equation":"d = v t"})j"},
      {"an overflow of the wrong sign", "uniform_motion", {text("d", "1e300 m"), text("v", "-1e-10 m/s")},
       std::nullopt,
       with_inputs("INVALID_INPUT",
                   "Uniform motion: with these inputs, elapsed time (t) would come out at about -1e310 s, which "
                   "is impossible: it must be greater than zero." +
                       std::string(kCannotAllHold),
                   "t", R"j([["d",1e+300],["v",-1e-10]])j")},
      {"no digit survives", "cancel", {integer("a", 1), integer("b", 1)}, std::nullopt,
       with_inputs("OUT_OF_SCOPE",
                   "Cancelling logarithm: with these inputs number (y) cannot be computed reliably: nearly equal "
                   "quantities cancel in the formula and no digit of the result survives in double precision. "
                   "Check each value and its unit.",
                   "y", R"j([["a",1.0],["b",1.0]])j")},
      // The final check and the imprecise answer.
      {"a residual that cannot be evaluated at the answer", "guarded", {}, std::nullopt,
       with_inputs("INVALID_INPUT",
                   "Guarded reciprocal: with these inputs, no real value of the root (y) satisfies the formula (it "
                   "would need, for example, the square root or logarithm of a negative number, or a division by "
                   "zero)." +
                       std::string(kCannotAllHold),
                   "y", "")},
      {"three certain digits", "gap", {text("a", "1000 m"), text("b", "999.999999997 m")}, std::nullopt,
       with_inputs("OUT_OF_SCOPE",
                   "Gap between marks: with these inputs only about 3 significant digits of gap (g) are certain "
                   "(nearly equal quantities cancel in the formula): gap \u2248 3e-09 m. Give the inputs with more "
                   "significant digits, or check that they are not almost equal by mistake.",
                   "g", R"j([["a",1000.0],["b",999.999999997]])j")},
      {"two certain digits", "gap", {text("a", "1 m"), text("b", "0.99999999999982 m")}, std::nullopt,
       with_inputs("OUT_OF_SCOPE",
                   "Gap between marks: with these inputs only about 2 significant digits of gap (g) are certain "
                   "(nearly equal quantities cancel in the formula): gap \u2248 1.8e-13 m. Give the inputs with "
                   "more significant digits, or check that they are not almost equal by mistake.",
                   "g", R"j([["a",1.0],["b",0.99999999999982]])j")},
      {"one certain digit", "gap", {text("a", "1 m"), text("b", "0.999999999999982 m")}, std::nullopt,
       with_inputs("OUT_OF_SCOPE",
                   "Gap between marks: with these inputs gap (g) cannot be computed reliably: nearly equal "
                   "quantities cancel in the formula. Give the inputs with more significant digits, or check that "
                   "they are not almost equal by mistake.",
                   "g", R"j([["a",1.0],["b",0.999999999999982]])j")},
      {"an infinite uncertainty", "unbounded", {}, std::nullopt,
       with_inputs("OUT_OF_SCOPE",
                   "Unbounded value: with these inputs the value (y) cannot be computed reliably: nearly "
                   "equal quantities cancel in the formula. Give the inputs with more significant digits, or check "
                   "that they are not almost equal by mistake.",
                   "y", "")},
  };
  // Precision cases in numbers: 1000 - 999.999999997 leaves 3e-09 with about 3 certain digits, 1 -
  // 0.99999999999982 leaves 1.8e-13 with about 2, and 1 - 0.999999999999982 leaves so little that
  // the message shows no value. Equal inputs give an exact 0 and are solved. For range, 1e300 /
  // 1e-10 is 1e310 and overflows, but with a negative divisor the wrong sign is reported instead,
  // as invalid input.
  for (const PathCase& c : cases) {
    // The trace lives for one turn of the loop, so a failure is labelled with its own case.
    // EXPECT_EQ does not stop the test, so one run reports each case that differs.
    SCOPED_TRACE(c.name);
    const Outcome outcome = engine_solve_relation(relation_pack(), c.key, c.inputs, c.target);
    EXPECT_EQ(outcome_json_text(outcome), c.json);
  }
}

// given has no JSON form: each symbol in the order it received a value, its unit, SI value and text.
TEST(EngineSolveRelation, GivenList) {
  // Covers what the JSON comparison in Exits cannot see. The expected entries are in the order of
  // the list, with inputs first and the defaults that filled the gaps after them.
  struct GivenCase {
    const char* name;
    const char* key;
    std::vector<NamedInput> inputs;
    std::vector<GivenInput> given;
  };
  // The value is in SI while the text keeps the unit as written: 1.23456789 km/h is stored divided
  // by 3.6 but shown as "1.23457 km/h". A symbol given twice keeps one entry with the last value,
  // so t is 3.5 and not 2. A default's text is "default: " plus its assumption, which leaves a
  // trailing blank when the assumption is empty. "scaled" ends in an internal error, yet its list
  // is still filled.
  const GivenCase cases[] = {
      {"inputs then defaults", "heating", {text("heat", "8368 J")},
       {{"Q", "J", 8368.0, "8368 J"},
        {"C", "J/K", 4184.0, "default: the body is a litre of water"},
        {"T1", "K", 293.15, "default: "}}},
      {"texts keep the unit as written, six digits", "uniform_motion",
       {text("v", "1.23456789 km/h"), integer("t", 2), real("t", 3.5)},
       {{"v", "m/s", 1.23456789 / 3.6, "1.23457 km/h"}, {"t", "s", 3.5, "3.5 s"}}},
      {"a kind the pack lacks has no unit", "mystery", {text("z", "3")}, {{"z", "", 3.0, "3 1"}}},
      {"a failed check keeps the given list", "scaled", {integer("x", 3)},
       {{"x", "1", 3.0, "3 1"}, {"k", "1", 2.0, "default: k is two"}}},
  };
  for (const GivenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = engine_solve_relation(relation_pack(), c.key, c.inputs, std::nullopt);
    // This must be an ASSERT, since the loop below indexes both lists and a shorter one would be
    // read past its end. A wrong length ends the whole test, so the cases after it do not run.
    ASSERT_EQ(outcome.given.size(), c.given.size());
    for (std::size_t i = 0; i < c.given.size(); ++i) {
      EXPECT_EQ(outcome.given[i].symbol, c.given[i].symbol);
      EXPECT_EQ(outcome.given[i].unit, c.given[i].unit);
      // Compares within a few units in the last place, because the unit conversion in the engine
      // may round differently from the division by 3.6 written in the case.
      EXPECT_DOUBLE_EQ(outcome.given[i].value, c.given[i].value);
      EXPECT_EQ(outcome.given[i].text, c.given[i].text);
    }
  }
}

// Checks how a name written by a user is turned into a symbol of one relation. The rules are tried
// from strict to loose: the exact symbol, then the kind/role form, then labels, kinds and
// descriptions, where letter case and outer blanks no longer matter.
TEST(RelationResolveName, Cases) {
  struct NameCase {
    const char* key;
    const char* text;
    // Empty means that the name settles on no single symbol, either because nothing matches or
    // because several do. "temperature" is empty for heating, since T1 and T2 share that kind.
    std::optional<std::string> resolved;
  };
  // Adding a rule or moving one changes which case wins. "distance travelled" is the description
  // of d, yet it resolves to nothing, because a label with that wording is found first and ends
  // the search. "temperature/" also stops at its own rule: both temperatures of heating have a
  // role, so none is plain, while "length/" finds d.
  const NameCase cases[] = {
      {"heating", "T1", "T1"},
      {"heating", "temperature/initial", "T1"},
      {"heating", "temperature/final", "T2"},
      {"heating", "Temperature/initial", std::nullopt},   // the slash form is compared as written
      {"heating", "temperature/", std::nullopt},          // asks for the plain role, and never falls through
      {"heating", "start temperature/", std::nullopt},
      {"uniform_motion", "length/", "d"},
      {"uniform_motion", "length/plain", "d"},
      {"heating", "temperature", std::nullopt},           // a shared kind, no label, no description
      {"heating", "start temperature", "T1"},             // a label naming kind and role
      {"heating", " END  temperature", std::nullopt},     // inner blanks are kept
      {"heating", " End Temperature ", "T2"},
      {"heating", "warmth", std::nullopt},                // a label whose role and kind are both ambiguous
      {"heating", "the capacity", "C"},                   // a label whose role no symbol has: its kind
      {"heating", "heat", "Q"},
      {"heating", "Heat_Capacity", "C"},                  // the kind, in any letter case
      {"heating", "heat capacity", "C"},
      {"heating", "Final Temperature", "T2"},             // a description
      {"uniform_motion", "VELOCITY", "v"},
      {"uniform_motion", "elapsed_time", "t"},            // "_" reads as a blank, then the description
      {"uniform_motion", "distance travelled", std::nullopt},  // a label is final, even over a description
      {"uniform_motion", "d ", std::nullopt},             // only the later rules trim
      {"gap", "length", std::nullopt},
      {"gap", "First Mark", "a"},
      {"scaled", "number", std::nullopt},
      {"scaled", "the AMOUNT", "x"},
  };
  for (const NameCase& c : cases) {
    // The text is put in quotes so that leading and trailing blanks, which decide cases such as "d
    // ", can be seen in a failure report.
    SCOPED_TRACE(std::string(c.key) + ": '" + c.text + "'");
    EXPECT_EQ(relation_resolve_name(relation_named(c.key).symbols, relation_pack(), c.text), c.resolved);
  }
}

// Calls the wording function directly with hand-made failures, so it reaches forms that the solves
// in Exits do not produce, such as an underflow. The text has no relation name in front; in the
// outcomes of Exits the same sentences follow a prefix such as "Uniform motion: ".
TEST(RelationFailureDetail, Cases) {
  struct DetailCase {
    const char* name;
    const char* key;
    RelationFailure failure;
    std::string detail;
  };
  const std::string hold(kCannotAllHold);
  // The order of an out-of-range value is a power of ten rounded down: 434.29 gives 1e434, and
  // -308.5 gives 1e-309, not 1e-308. Its sign picks the wording, and 0 falls on the "larger" side.
  // When the sign is wrong too, it is put in front, so -1 with 350.7 reads -1e350. Other values
  // are cut to four significant digits: -1234567 becomes -1.235e+06, and the second value, 5, is
  // not shown.
  const DetailCase cases[] = {
      {"an input sign quotes the input as given", "uniform_motion", RelationInputSign{-0.5, "t"},
       "elapsed time (t) must be greater than zero, but it was given as -30 min. Check this input."},
      {"a target sign shows the first value", "uniform_motion", RelationTargetSign{"d", {-1234567, 5}},
       "with these inputs, distance travelled (d) would come out as -1.235e+06 m, which is impossible: it must be "
       "zero or more." +
           hold},
      {"a target sign of any other sign word", "square", RelationTargetSign{"s", {-2}},
       "with these inputs, side (s) would come out as -2 m, which is impossible: it must be valid." + hold},
      {"no real value, phrase from the kind", "scaled", RelationNoRealValue{"y"},
       "with these inputs, no real value of number (y) satisfies the formula (it would need, for example, the "
       "square root or logarithm of a negative number, or a division by zero)." +
           hold},
      {"several values, the unit 1 not shown", "scaled", RelationSeveralValues{"y", {0.5, -0.25, 3}},
       "these inputs allow 3 values of number (y): 0.5, -0.25, 3. The formula alone cannot choose between them; "
       "use a capability or a condition that tells them apart."},
      {"an overflow, the order rounded down", "heating", RelationOutOfRange{434.29, "C"},
       "with these inputs, heat capacity (C) comes out at about 1e434 J/K, larger than the largest number this "
       "program can represent (about 1.8e308)."},
      {"an order of exactly 0 counts as large", "heating", RelationOutOfRange{0, "C"},
       "with these inputs, heat capacity (C) comes out at about 1e0 J/K, larger than the largest number this "
       "program can represent (about 1.8e308)."},
      {"an underflow, the order rounded down", "heating", RelationOutOfRange{-308.5, "C"},
       "with these inputs, heat capacity (C) comes out at about 1e-309 J/K, smaller than the smallest number this "
       "program can represent (about 5e-324): it is effectively zero."},
      {"an overflow of a dimensionless kind has no unit", "scaled", RelationOutOfRange{400, "y"},
       "with these inputs, number (y) comes out at about 1e400, larger than the largest number this program can "
       "represent (about 1.8e308)."},
      {"unreliable", "mystery", RelationUnreliable{"z"},
       "with these inputs the ratio (z) cannot be computed reliably: nearly equal quantities cancel in the formula "
       "and no digit of the result survives in double precision. Check each value and its unit."},
      {"an overflow of the wrong sign", "uniform_motion", RelationOutOfRangeSign{-1, 350.7, "t"},
       "with these inputs, elapsed time (t) would come out at about -1e350 s, which is impossible: it must be "
       "greater than zero." +
           hold},
      {"an overflow of the wrong positive sign", "warming", RelationOutOfRangeSign{1, 999, "C"},
       "with these inputs, heat capacity of the body (C) would come out at about 1e999 J/K, which is impossible: "
       "it must be greater than zero." +
           hold},
  };
  // Maps a symbol to its input as the user wrote it. Only the input-sign failure in the table
  // quotes an input, so an entry for t is enough.
  pack::TextMap<std::string> texts;
  // The expected message shows "-30 min" and not the -0.5 held by the failure, which proves that
  // the wording takes the text from this map.
  texts.emplace("t", "-30 min");
  for (const DetailCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(relation_failure_detail(relation_named(c.key).symbols, relation_pack(), c.failure, texts), c.detail);
  }
}

// A dimensionless kind of the pack has the unit "1", while an unknown or empty kind gives an empty
// text instead of an error. That is why messages about "mystery" print its input as "z (the ratio,
// )" with nothing after the comma.
TEST(RelationKindUnit, Cases) {
  struct UnitCase {
    const char* kind;
    const char* unit;
  };
  const UnitCase cases[] = {{"velocity", "m/s"}, {"number", "1"}, {"ratio_of_things", ""}, {"", ""}};
  for (const UnitCase& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(relation_kind_unit(relation_pack(), c.kind), c.unit);
  }
}

// Values are written with four significant digits, fewer than the six kept in the texts of the
// given list, so the two must not be swapped.
TEST(FormatValueWithUnit, Cases) {
  struct FormatCase {
    double value;
    const char* unit;
    const char* text;
  };
  // 1234567 rounds to 1.235e+06. Small values switch to exponent form below 1e-4, so -0.0001234
  // stays a plain decimal and 1e-5 becomes 1e-05. An empty unit adds no trailing blank.
  const FormatCase cases[] = {
      {2, "m", "2 m"}, {1234567, "J", "1.235e+06 J"}, {0.5, "", "0.5"}, {-0.0001234, "s", "-0.0001234 s"},
      {1e-5, "1", "1e-05 1"},  // only the failure messages drop the unit 1
  };
  for (const FormatCase& c : cases) {
    // The table has no name column, so the expected text labels the case.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(format_value_with_unit(c.value, c.unit), c.text);
  }
}

}  // namespace
}  // namespace relation_test
}  // namespace qv::engine
